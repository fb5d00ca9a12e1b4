#pragma once
// The plan figures of the start-up X3 estimate (6 x 3, 30 % overlap), the state
// every preview test draws from.
#include "planstate.h"

inline PlanState x3ExamplePlan()
{
    PlanState s;
    s.SCALE = 1.5;
    s.COLUMNS = 6;
    s.ROWS = 3;
    s.CAMERA = QStringLiteral("X3");
    s.VFOV = 67.14;
    s.HFOV = 83.97;
    s.FOCAL = 3.428;
    s.CROP = 5.835;
    s.OVERLAP = 30;
    s.PIXEL_WIDTH = 4000;
    s.PIXEL_HEIGHT = 3000;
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
