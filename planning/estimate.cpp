/*
 * Turns the lens values and settings held in the plan state into a grid estimate and one-line
 * status texts, changing nothing in that state.
 */
#include "estimate.h"

#include "camera.h"
#include "numbers.h"
#include "planstate.h"

GridEstimate estimateGrid(const PlanState& s)
{
    GridEstimate e;
    // The plus one is for columns only: deriveGrid in the generators counts h columns as h - 1
    // steps but adds a row to v itself.
    e.columns = get_cam::stepsToCover(360, s.FOH, s.CUT) + 1;
    e.rows = get_cam::stepsToCover(verticalSpan(s, s.FOV, SpanUse::Estimate), s.FOV, s.CUT);
    return e;
}

QString estimateStatus(const PlanState& s)
{
    // Pixels per degree times the full circle, so FOH must not be zero: 4000 pixels over 83.97°
    // give 17148.98, shown as 17148.
    const double width = s.PIXH / s.FOH * 360;
    const double height = 180 / s.FOV * s.PIXV;
    return QStringLiteral("Optimize camera ") + s.KAMERA + QStringLiteral(", estimated size ")
        + num::intText(num::truncToInt(width)) + QStringLiteral("x") + num::intText(num::truncToInt(height))
        + QStringLiteral(", FOH ") + num::decimalText(s.FOH) + QStringLiteral("° FOV ") + num::decimalText(s.FOV)
        + QStringLiteral("°");
}

QString readOutStatus(const PlanState& s)
{
    return QStringLiteral("CAM ") + s.KAMERA + QStringLiteral(" APP ") + s.GRID_DIRECTION + QStringLiteral(" GIMBAL ")
        + s.GIMBAL + QStringLiteral(" ZENITH ") + num::intText(s.ZENITH_INDEX);
}

QString simulateStatus(const PlanState& s)
{
    return QStringLiteral("Simulate camera ") + s.KAMERA + QStringLiteral(" ") + s.GRID_DIRECTION
        + (s.AEB ? QStringLiteral(" AEB 3") : QStringLiteral(" No AEB"));
}

int zenithShots(int zenithIndex)
{
    static const int shots[] = {0, 2, 5, 9};
    return zenithIndex >= 0 && zenithIndex < 4 ? shots[zenithIndex] : 0;
}
