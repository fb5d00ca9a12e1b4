#pragma once
// Which parts of the sphere the shots of a plan photograph: the covered share, the
// holes no shot covers, and how much of each picture its neighbours also cover, so
// that gaps and weak overlaps show before the flight and before the stitcher.
//
// A shot is a rectilinear picture lens.hfov wide and lens.vfov high, centred on its
// yaw and pitch and upright (its top and bottom edges level; roll is not used). Only
// shots that begin a camera position count (startsPosition): a bracket set counts
// once. A counted shot's id is the id of its first picture, or its position in the
// plan's list counted from 1 when it has no pictures.
//
// Angles as they come: a yaw counts modulo 360 and a pitch is held at +-90. A yaw or
// pitch that is NaN counts as 0 (the import already gives 0 for angles it cannot
// read); an infinite pitch is held at +-90, an infinite yaw counts as 0.
//
// The sphere is cut into rows of kCoverageRowDegrees of latitude; in each row the
// longitudes a picture covers are solved exactly on the row's middle line and weighed
// by the row's true area, so the poles weigh no more than the equator. In a row where
// a picture's outline turns or runs level (corners, middles of the top and bottom
// edge) the picture counts as wide as it is on average over the row, and a row in
// which a hole begins or ends is looked at along several lines. Holes are joined from
// the uncovered stretches of neighbouring lines: they wrap across yaw +-180, and all
// uncovered stretches around a pole that no picture holds meet there. A gap thinner
// than a row is seen only where one of these lines crosses it.
#include "plan.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

// Height of the rows the sphere is cut into.
constexpr double kCoverageRowDegrees = 0.75;
// Holes smaller than this share of the sphere are left out of the list.
constexpr double kMinHolePercent = 0.01;
// An imported shot that shares less of its picture with the others cannot be joined.
constexpr double kMinSharedPercent = 5.0;

enum class CoverageStatus {
    Ok,
    NoShots,  // no shot begins a position: nothing is covered
    BadLens,  // hfov or vfov not above 0 and below 180 degrees: nothing is covered
};

struct CoveredShot {
    int id = 0;
    int index = 0;       // position in Plan::shots
    double yaw = 0.0;    // the plan's angles, untouched (NaN and infinities as used)
    double pitch = 0.0;
};

struct CoverageHole {
    double areaPercent = 0.0;  // share of the sphere
    // Direction of the area-weighted mean of the hole's points, yaw in (-180, 180].
    // A hole whose mean vanishes (the whole sphere, a belt) gets yaw 0 pitch 0; one
    // centred on a pole gets yaw 0.
    double yaw = 0.0;
    double pitch = 0.0;
    // Where it reaches, to the row: its lowest and highest pitch, and the yaws from
    // yawMin turning right to yawMax (yawMin above yawMax when it spans yaw 180). A
    // hole that goes all round (a band between rows, a cap around a pole) has no yaw
    // extent; neither yaw nor pitch above is its centre for a band that holds no pole.
    double pitchMin = 0.0;
    double pitchMax = 0.0;
    double yawMin = 0.0;
    double yawMax = 0.0;
    bool allRound = false;
    bool aroundPole = false;  // it holds a pole that no picture holds
    bool hasCentre = true;    // false for a band that holds no pole
};

struct Coverage {
    CoverageStatus status = CoverageStatus::NoShots;
    double hfov = 0.0;
    double vfov = 0.0;
    QVector<CoveredShot> shots;  // the counted shots in plan order
    double coveredPercent = 0.0;
    QVector<CoverageHole> holes;  // every hole of at least kMinHolePercent, largest first
    // Per counted shot: the share of its picture that at least one other shot covers.
    QVector<double> sharedPercent;
    double minSharedPercent = 0.0;  // 0 without shots
    // Index into shots of the first with the least share (to 3 places), -1 without shots.
    int weakest = -1;
};

Coverage computeCoverage(const Plan& plan);

// The uncovered directions as an equirectangular map: row 0 at pitch +90, column 0 at
// yaw -180 (yaw 0 in the middle), one byte per pixel, row by row, 1 where no shot
// covers the pixel's centre. Empty for a size below 1 or above 8192 x 4096.
struct CoverageMask {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> uncovered;
    bool at(int x, int y) const
    {
        return uncovered[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
    }
};

CoverageMask uncoveredMask(const Plan& plan, int width, int height);

// Share of the sphere in percent above the latitude `pitch` that no shot covers.
double uncoveredPercentAbove(const Plan& plan, double pitch);

// The longitudes one picture of the lens at `pitch` covers on the latitude circle at
// `latitude` (degrees): up to two ranges of offsets from the picture's yaw, each
// taken on both sides of it, within [0, 180]. Empty for a lens that is not usable.
struct LatitudeRanges {
    int size = 0;
    double from[2] = {0.0, 0.0};
    double to[2] = {0.0, 0.0};
};
std::vector<LatitudeRanges> pictureAcross(const Lens& lens, double pitch, const std::vector<double>& latitudes);

// The angles as the coverage counts them (see above): a yaw in [-180, 180), a pitch
// within +-90.
double coverageYaw(double yaw);
double coveragePitch(double pitch);

// The report on a coverage comes with it for every reader of the coverage.
#include "coverage_report.h"
