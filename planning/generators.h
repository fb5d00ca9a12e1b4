#pragma once
// The two grid generators. Both rebuild the plan's texts, proposed paths and shot
// list in PlanState from the lens values that plan generation has just set.
#include <QString>

class Clock;
struct PlanState;

// Column by column (the up-down modes, and the hand-held gimbal).
void shootColumnWise(PlanState& s, const Clock& clock, int h, int v);

// Row by row (the left-right modes); also writes the JavaScript mission.
void shootRowWise(PlanState& s, const Clock& clock, int h, int v);

// One CSV shot line "yaw;pitch" (both truncated).
QString csvLine(double x, double y);
