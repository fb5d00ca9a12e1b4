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

// "covered 97.8 % · 2 holes, largest 1.9 % at yaw 0 pitch 90 · weakest shot 12: 14.0 % shared";
// without a usable lens or shots, the reason.
QString coverageFigures(const Coverage& coverage);

// {"hfov", "vfov", "shots": [{"id", "yaw", "pitch"}], "covered_percent", "holes":
// [{"area_percent", "yaw", "pitch"}], "shared_percent": [...], "min_shared_percent"}.
// The lens and shot angles are written exactly (a value that is not finite as null);
// percents are rounded to 3 places and hole centres to 2.
QByteArray coverageJson(const Coverage& coverage);

// What the stitcher will stumble over in an imported folder.
enum class ImportWarningKind {
    NoAngles,   // an image read without angles (Shot::noAngles), or whose yaw and pitch read as exactly 0
    AllAtZero,  // every image with angles (at least two) reads 0/0: the known firmware fault; replaces their NoAngles
    Isolated,   // a counted shot sharing less than kMinSharedPercent with the others (two or more shots)
};

struct ImportWarning {
    ImportWarningKind kind = ImportWarningKind::NoAngles;
    int shot = -1;  // NoAngles: index into Plan::shots; Isolated: index into Coverage::shots
};

// Only shots with a file (imported images) are looked at for missing angles.
QVector<ImportWarning> importWarnings(const Plan& plan, const Coverage& coverage);

QString importWarningText(const ImportWarning& warning, const Plan& plan, const Coverage& coverage);
