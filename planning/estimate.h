#pragma once
// The grid estimate: how many columns and rows cover the sphere with the overlap held.
#include <QString>

struct PlanState;

struct GridEstimate {
    int columns = 0;
    int rows = 0;
};

// Columns and rows from HFOV, VFOV and OVERLAP (before the sliders clamp them).
GridEstimate estimateGrid(const PlanState& s);

// "Optimize camera X3, estimated size 17148x8042, FOH 83.97° FOV 67.14°"
QString estimateStatus(const PlanState& s);

// "CAM X3 APP tarvioSpherical GIMBAL drone ZENITH 0"
QString readOutStatus(const PlanState& s);

// "Simulate camera X3 tarvioSpherical No AEB" / "... AEB 3"
QString simulateStatus(const PlanState& s);

// Number of zenith shots for the zenith combo index: 0, 2, 5, 9.
int zenithShots(int zenithIndex);
