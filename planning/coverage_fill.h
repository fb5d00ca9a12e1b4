#pragma once
// The extra shots that close a plan's holes: a short list, in an order the gimbal
// follows without turning back, of shots with the plan's lens that close every hole
// lying wholly within the camera's reach. A picture's centre can tilt from straight
// down to the camera's highest tilt, so its pictures reach up to that tilt plus half
// their height. A hole that reaches beyond that is open sky: no shot of this camera
// closes it, and closing the notches along its edge would leave it as open as it was,
// so it is reported with its extent and share and left alone.
//
// The holes are looked at on a map of half a degree (a quarter where that leaves too
// much open); the candidates are the whole degrees of yaw and pitch, taken greedily by
// the open area their pictures cover, until the coverage finds the holes within reach
// closed to 99.9 % of their area. Shots that the others make superfluous are dropped.
#include "coverage.h"

#include <QString>
#include <QVector>

class Clock;
struct PlanState;

struct FillShot {
    double yaw = 0.0;  // whole degrees, in [-180, 180)
    double pitch = 0.0;
};

struct FillShots {
    CoverageStatus status = CoverageStatus::NoShots;
    QVector<FillShot> shots;  // in shooting order: rows from the top down, yaw turning right
    double highestTilt = 90.0;       // the highest pitch a shot was given
    double reachPitch = 90.0;        // the highest latitude a picture reaches
    double closedPercent = 0.0;      // share of the sphere that the extra shots cover and no shot did
    double unreachablePercent = 0.0; // share of the sphere above reachPitch that no shot covers
    // The holes that reach beyond reachPitch: their share of the sphere and the lowest
    // pitch they come down to (their whole extent, the notches under the sky included).
    double openSkyPercent = 0.0;
    double openSkyPitch = 90.0;
    // The share of the sphere the holes within reach take, and how much of it the
    // extra shots close (100 without such holes).
    double reachableHolesPercent = 0.0;
    double reachableClosedPercent = 100.0;
};

// A hole reaches beyond the camera when it rises above reachPitch by more than the
// coverage's own rounding of its extent.
bool reachesBeyond(const CoverageHole& hole, double reachPitch);

// How much, in percent, of the area of the holes within reach of `before` (those that
// do not reach beyond reachPitch) `after`, the coverage of the same plan with more
// shots, has closed; 100 when there are none. Open specks too small to be holes count
// for neither.
double reachableHolesClosed(const Coverage& before, const Coverage& after, double reachPitch);

// The highest pitch the plan's shots take (the camera's tilt as the plan uses it), at
// most 90; -90 without shots. A pitch that is NaN counts as 0, as in the coverage.
double highestTilt(const Plan& plan);

// The extra shots for a plan whose camera tilts at most to highestTilt degrees (NaN:
// 90). `coverage` is the plan's computeCoverage. Nothing to do without a usable lens or
// without shots: the status says which.
FillShots fillShots(const Plan& plan, const Coverage& coverage, double highestTilt);
FillShots fillShots(const Plan& plan, double highestTilt);

// The plan with the extra shots appended, their ids going on from the plan's highest.
Plan withFillShots(const Plan& plan, const FillShots& fill);

// "3 extra shots close 2.1 %", "no holes: the sphere is closed", "no hole within
// reach", with " · open sky 15.0 % above pitch 42" where a hole reaches beyond the tilt.
QString fillFigures(const FillShots& fill);

// What would close the open sky, empty without one: "the sky above pitch 45 cannot be
// reached with this camera: add zenith shots or a higher tilt". `zenithOption` names
// where the zenith shots are chosen (" (--zenith 2)" on the command line) and may be empty.
QString openSkyText(const FillShots& fill, const QString& zenithOption);

// The open sky's share and extent, then what would close it: "open sky 15.0 % above
// pitch 42 · the sky above pitch 45 cannot be reached ..."; empty without one.
QString openSkyLine(const FillShots& fill, const QString& zenithOption);

// The extra shots as the program's CSV shot list: a title line naming the plan they
// complete, "YAW;PITCH", one csvLine per shot.
QString fillShotsCsv(const PlanState& s, const FillShots& fill);

// The extra shots as a Papywizard document: the header of the plan's own document
// (or the generic mission's header where the plan has none), one plannedEntries entry per
// shot with ids from 1, and the closing lines.
QString fillShotsXml(const PlanState& s, const Clock& clock, const FillShots& fill);
