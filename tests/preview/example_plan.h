#pragma once
// The plan figures of the start-up X3 estimate (6 x 3, 30 % overlap), the state
// every preview test draws from.
#include "planstate.h"

inline PlanState x3ExamplePlan()
{
    PlanState s;
    s.SCALE = 1.5;
    s.AHO = 6;
    s.AVE = 3;
    s.KAMERA = QStringLiteral("X3");
    s.FOV = 67.14;
    s.FOH = 83.97;
    s.FOCAL = 3.428;
    s.CROP = 5.835;
    s.CUT = 30;
    s.PIXH = 4000;
    s.PIXV = 3000;
    return s;
}

// Shots that a window with its preview at (x, y) shows at the window points `shown`.
inline void showAt(PlanState& s, const QVector<ShotPoint>& shown, int x, int y)
{
    s.plan.shots.clear();
    for (const ShotPoint& p : shown) {
        Shot shot;
        shot.point = ShotPoint{p.x - x, p.y - y};
        s.plan.shots.append(shot);
    }
}
