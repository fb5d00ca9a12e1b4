#pragma once
// The extra shots that close a plan's holes: a short list, in an order the gimbal
// follows without turning back, of shots with the plan's lens that cover every hole
// the camera can reach. A picture's centre can tilt from straight down to the
// camera's highest tilt, so its pictures reach up to that tilt plus half their
// height; what lies above stays open and is reported, not chased.
//
// The holes are looked at on a map of half a degree (a quarter where that leaves too
// much open); the candidates are the whole degrees of yaw and pitch, taken greedily by
// the open area their pictures cover, until the coverage finds the reachable sphere
// closed to 99.9 %. Shots that the others make superfluous are dropped again.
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
    // The share of the sphere up to reachPitch covered with the extra shots (100 without holes).
    double reachableCoveredPercent = 100.0;
};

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

// "3 extra shots close 2.1 %", "no holes: the sphere is closed", with " · the sky above
// pitch 71 cannot be reached with this camera: 0.8 % stays open" where that is so.
QString fillFigures(const FillShots& fill);

// The extra shots as the program's CSV shot list: a title line naming the plan they
// complete, "YAW;PITCH", one csvLine per shot.
QString fillShotsCsv(const PlanState& s, const FillShots& fill);

// The extra shots as a Papywizard document: the header of the plan's own document
// (or the generic mission's header where the plan has none), one plannedEntries entry per
// shot with ids from 1, and the closing lines.
QString fillShotsXml(const PlanState& s, const Clock& clock, const FillShots& fill);
