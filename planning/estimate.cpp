/*
 * Works out grid counts from the lens and overlap in PlanState and words status lines from the
 * same state, which it leaves unchanged.
 */
#include "estimate.h"

#include "camera.h"
#include "numbers.h"
#include "planstate.h"

GridEstimate estimateGrid(const PlanState& s)
{
    GridEstimate e;
    // Only columns get one more than the steps: the generators count h - 1 steps around, but add
    // the extra row to v themselves.
    e.columns = optics::stepsToCover(360, s.HFOV, s.OVERLAP) + 1;
    e.rows = optics::stepsToCover(verticalSpan(s, s.VFOV, SpanUse::Estimate), s.VFOV, s.OVERLAP);
    return e;
}

QString estimateStatus(const PlanState& s)
{
    // Pixels per degree times the full turn: 4000 pixels over 83.97° give 17148.98, shown
    // truncated as 17148.
    const double width = s.PIXEL_WIDTH / s.HFOV * 360;
    const double height = 180 / s.VFOV * s.PIXEL_HEIGHT;
    return QStringLiteral("Optimize camera ") + s.CAMERA + QStringLiteral(", estimated size ")
        + num::intText(num::truncToInt(width)) + QStringLiteral("x") + num::intText(num::truncToInt(height))
        + QStringLiteral(", FOH ") + num::decimalText(s.HFOV) + QStringLiteral("° FOV ") + num::decimalText(s.VFOV)
        + QStringLiteral("°");
}

QString readOutStatus(const PlanState& s)
{
    return QStringLiteral("CAM ") + s.CAMERA + QStringLiteral(" APP ") + gridDirectionWord(s.GRID_DIRECTION) + QStringLiteral(" GIMBAL ")
        + gimbalWord(s.GIMBAL) + QStringLiteral(" ZENITH ") + num::intText(s.ZENITH_INDEX);
}

QString simulateStatus(const PlanState& s)
{
    return QStringLiteral("Simulate camera ") + s.CAMERA + QStringLiteral(" ") + gridDirectionWord(s.GRID_DIRECTION)
        + (s.AEB ? QStringLiteral(" AEB 3") : QStringLiteral(" No AEB"));
}

int zenithShots(int zenithIndex)
{
    // These match the drone's zenith blocks: 5 and 9 are a ring of 4 or 8 plus one shot straight
    // up.
    static const int shots[] = {0, 2, 5, 9};
    return zenithIndex >= 0 && zenithIndex < 4 ? shots[zenithIndex] : 0;
}
