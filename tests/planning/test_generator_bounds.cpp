// Plans at the far ends of the sliders: every number in the texts stays a number.
#include "generators.h"
#include "plan_setup.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plantest;

TEST(GeneratorBounds, SparkRowsPastTheNadirLeaveNoInfiniteOrMissingNumbers)
{
    // The Spark steps its rows by 30 degrees, so with many rows some lie past the nadir.
    for (App app : {App::LitchiLeftRight, App::TarvioLeftRight, App::LitchiUpDown}) {
        for (int v : {3, 4, 8, 12}) {
            Settings set;
            set.camera = QStringLiteral("SPA");
            set.app = app;
            PlanState s = makeState(set);
            const FixedClock clock(fixedMoment());
            if (isRowWise(app))
                shootRowWise(s, clock, 6, v);
            else
                shootColumnWise(s, clock, 6, v);
            SCOPED_TRACE(v);
            for (const QString& text : {s.XMLTEXT, s.CSVTEXT, s.JSTEXT}) {
                EXPECT_FALSE(text.contains(QStringLiteral("inf")));
                EXPECT_FALSE(text.contains(QStringLiteral("nan")));
                EXPECT_FALSE(text.contains(QStringLiteral("count < 0;")));
            }
            for (const Shot& shot : s.plan.shots) {
                EXPECT_TRUE(std::isfinite(shot.point.x));
                EXPECT_TRUE(std::isfinite(shot.point.y));
            }
            EXPECT_TRUE(s.XMLTEXT.endsWith(QStringLiteral("</shoot>\n</papywizard>\n")));
        }
    }
}
