// How control changes ripple through the planning handlers.
#include "camera.h"
#include "help.h"
#include "planner_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

// Starts a planner through the fixture, makes choices as a control would, and checks the state,
// the controls and the last status text. A choice runs a read-out; many also run an estimate,
// which moves the sliders, and each column or row slider that moves runs a read-out of its own
// inside that estimate. Some choices then go on to make the plan at once. The tests rely on a
// control set to its present value running nothing, so a step that must run a handler has to be a
// real change.
TEST(Cascades, SelectingMavicProReEstimatesThroughNestedReadOuts)
{
    PlannerFixture f;
    f.started();
    // Two blank shots play the part of a plan, so an empty list afterwards proves that the camera
    // change dropped it.
    f.s().plan.shots = {Shot{}, Shot{}};
    const QString textBefore = f.p().document().text;

    f.p().setValue(Control::Camera, 5);

    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    EXPECT_EQ(f.p().value(Control::Columns), 8);
    EXPECT_EQ(f.p().value(Control::Rows), 4);
    EXPECT_EQ(f.p().value(Control::Tilt), 20);
    // COLUMNS and ROWS only change through the read-outs that the slider moves run.
    EXPECT_EQ(f.s().COLUMNS, 8);
    EXPECT_EQ(f.s().ROWS, 4);
    EXPECT_EQ(f.s().MAX_TILT, 20);
    EXPECT_EQ(f.s().TILT_OVERRIDE, 20);
    EXPECT_EQ(f.p().control(Control::TiltLabel).text, QStringLiteral("20°"));
    // The last status belongs to the estimate, not to a read-out: the nested runs report first and
    // the estimate reports when they are done. The size fits 360 / 65.47 × 4000 = 21994.8 by 180 /
    // 50.73 × 3000 = 10644.6, cut to whole numbers.
    EXPECT_EQ(f.p().statusText(), QStringLiteral("Optimize camera MAV, estimated size 21994x10644, FOH 65.47° FOV 50.73°"));
    // Dropping the plan empties the preview's shots only; the text area keeps what it showed.
    EXPECT_EQ(f.p().document().text, textBefore);
    EXPECT_TRUE(f.p().isEnabled(Control::Portrait));
}

TEST(Cascades, PortraitAndDistortionOnTheMavicPro)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Camera, 5);
    f.p().setChecked(Control::Portrait, true);
    // The portrait box runs only a read-out, so the sliders keep the landscape estimate until
    // optimize() is called. With the fields swapped to 50.73 by 65.47, the narrower width needs 10
    // columns instead of 8 and the greater height 3 rows instead of 4.
    f.p().optimize();
    EXPECT_EQ(f.s().HFOV, 50.73);
    EXPECT_EQ(f.s().VFOV, 65.47);
    EXPECT_EQ(f.p().value(Control::Columns), 10);
    EXPECT_EQ(f.p().value(Control::Rows), 3);

    // Portrait goes off first, so that the square field below comes from the distortion box alone.
    // It cuts the width to the height, 50.73 both ways, which gives portrait's 10 columns together
    // with landscape's 4 rows.
    f.p().setChecked(Control::Portrait, false);
    f.p().setChecked(Control::Distortion, true);  // runs its own estimate
    EXPECT_EQ(f.s().HFOV, 50.73);
    EXPECT_EQ(f.s().VFOV, 50.73);
    EXPECT_EQ(f.s().RATIO, QStringLiteral("1:1"));
    EXPECT_EQ(f.p().value(Control::Columns), 10);
    EXPECT_EQ(f.p().value(Control::Rows), 4);
}

// Being disabled only bars the user from a box; its checked state still counts. The portrait
// choice made on one camera therefore turns the fields of the next one, although the box can no
// longer be unticked there.
TEST(Cascades, PortraitStaysInForceOnAnotherCamera)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Camera, 5);
    f.p().setChecked(Control::Portrait, true);
    f.p().setValue(Control::Camera, 6);  // Mavic Air

    EXPECT_FALSE(f.p().isEnabled(Control::Portrait));
    EXPECT_TRUE(f.p().isChecked(Control::Portrait));
    EXPECT_TRUE(f.s().PORTRAIT);
    EXPECT_EQ(f.s().ROLL, 90);

    // The expected fields come from the lens functions on a fresh state that holds only the camera
    // and the portrait flag, so anything left over from the previous camera would show as a
    // difference.
    PlanState expected;
    expected.CAMERA = QStringLiteral("AIR");
    expected.PORTRAIT = true;
    deriveLens(expected, 12, 24);
    deriveFieldOfView(expected);
    EXPECT_EQ(f.s().HFOV, expected.HFOV);
    EXPECT_EQ(f.s().VFOV, expected.VFOV);
    // The expected values come from the same functions the planner uses, so a swap missing in both
    // would pass the two comparisons above. This one checks the turned frame on its own.
    EXPECT_LT(f.s().HFOV, f.s().VFOV);
    EXPECT_EQ(f.s().PIXEL_WIDTH, 3040);
}

TEST(Cascades, TheLinearBoxAlwaysShowsTheModesRowLayout)
{
    struct Case {
        int app;
        bool linear;
        const char* mode;
        const char* raster;
        bool split;
    };
    // Modes 3 and 4 share both words and differ only in the split flag, while 0 and 1 share the
    // mode word and differ in the raster. The table needs all the columns to tell the five modes
    // apart.
    const Case cases[] = {
        {0, true, "Litchi", "linear", false},
        {1, false, "Litchi", "spherical", false},
        {2, true, "tarvioLinear", "linear", false},
        {3, false, "tarvioSpherical", "spherical", false},
        {4, false, "tarvioSpherical", "spherical", true},
    };
    PlannerFixture f;
    f.started();
    for (const Case& c : cases) {
        f.p().setValue(Control::App, c.app);
        SCOPED_TRACE(c.app);
        EXPECT_EQ(f.p().isChecked(Control::Linear), c.linear);
        // Asks for the opposite of what the mode demands; the read-out that this starts has to put
        // the box back.
        f.p().setChecked(Control::Linear, !f.p().isChecked(Control::Linear));
        EXPECT_EQ(f.p().isChecked(Control::Linear), c.linear);
        EXPECT_EQ(gridDirectionWord(f.s().GRID_DIRECTION), QString::fromLatin1(c.mode));
        EXPECT_EQ(rasterWord(f.s().RASTER), QString::fromLatin1(c.raster));
        EXPECT_EQ(f.s().SPLIT, c.split);
        // An app change ends with the status of a plan, so a text that begins with a read-out's
        // "CAM" shows that the click ran read-outs and made no new plan.
        EXPECT_TRUE(f.p().statusText().startsWith(QStringLiteral("CAM X3 APP ") + QString::fromLatin1(c.mode)));
    }
}

TEST(Cascades, SlidersClampTheEstimate)
{
    PlannerFixture spark;
    spark.started();
    spark.p().setValue(Control::Overlap, 20);
    EXPECT_EQ(spark.p().value(Control::Rows), 3);  // the overlap box alone changes nothing
    spark.p().setValue(Control::Camera, 9);
    EXPECT_EQ(spark.p().value(Control::Rows), 3);  // estimate 2, clamped
    // The slider already stood at 3, so the clamped estimate does not move it and no nested
    // read-out runs. The state must hold the clamped 3 all the same, not the raw 2.
    EXPECT_EQ(spark.s().ROWS, 3);
    EXPECT_EQ(spark.p().control(Control::RowsLabel).text, QStringLiteral("3"));
    EXPECT_EQ(spark.s().MAX_TILT, 0);

    // A second planner, so that neither the overlap of 20 nor the camera of the first part carries
    // over.
    PlannerFixture x5;
    x5.started();
    x5.p().setValue(Control::Camera, 2);
    x5.p().setValue(Control::Lens, 4);  // 45mm
    x5.p().setValue(Control::Overlap, 40);
    // The lens choice estimated with the overlap of 30 still in force. The new 40 only counts once
    // an estimate runs, and the overlap box starts none.
    x5.p().optimize();
    EXPECT_EQ(x5.p().value(Control::Columns), 25);  // 27 estimated
    EXPECT_EQ(x5.p().value(Control::Rows), 12);    // 13 estimated
    EXPECT_EQ(x5.s().COLUMNS, 25);
    EXPECT_EQ(x5.s().ROWS, 12);
}

TEST(Cascades, RowsOfTheX5SDependOnTheApp)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Camera, 3);
    // setValue also works on a disabled control, so the lens change below would pass even if the
    // list were closed to the user; hence this check.
    EXPECT_TRUE(f.p().isEnabled(Control::Lens));
    f.p().setValue(Control::Lens, 4);
    EXPECT_EQ(f.s().FOCAL, 45);
    // The planner starts in mode 3, so going to 2 first makes each step of the loop a real change
    // that runs the estimate.
    for (int app : {2, 3, 4}) {
        f.p().setValue(Control::App, app);
        EXPECT_EQ(f.p().value(Control::Rows), 12) << app;
    }
    for (int app : {0, 1}) {
        f.p().setValue(Control::App, app);
        EXPECT_EQ(f.p().value(Control::Rows), 11) << app;
    }
}

// The zoom slider and its label open only for a camera with a zoom. Moving the slider there
// derives the fields anew and plans at once, which is why the last status starts with "Simulate
// camera" rather than with a read-out's text.
TEST(Cascades, ZoomCamerasEnableTheZoomSlider)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Camera, 19);  // AI3T
    EXPECT_EQ(f.p().currentText(Control::Camera), QStringLiteral("Air 3, 3S  70mm"));
    EXPECT_EQ(f.p().value(Control::Columns), 18);
    EXPECT_EQ(f.p().value(Control::Rows), 9);

    f.p().setValue(Control::Camera, 8);  // ZOO
    EXPECT_TRUE(f.p().isEnabled(Control::Zoom));
    EXPECT_TRUE(f.p().isEnabled(Control::ZoomLabel));
    f.p().setValue(Control::Zoom, 48);
    EXPECT_EQ(f.p().control(Control::ZoomLabel).text, QStringLiteral("48mm"));
    EXPECT_EQ(f.s().HFOV, 41.12);
    EXPECT_EQ(f.s().VFOV, 30.92);
    EXPECT_TRUE(f.p().statusText().startsWith(QStringLiteral("Simulate camera ZOO tarvioSpherical")));

    f.p().setValue(Control::Camera, 0);
    EXPECT_FALSE(f.p().isEnabled(Control::Zoom));
    EXPECT_EQ(f.p().control(Control::ZoomLabel).text, QStringLiteral("48mm"));  // keeps its text
}

TEST(Cascades, TiltOverrideReachesThePlanOnlyUntilTheNextEstimate)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Tilt, 50);
    EXPECT_EQ(f.s().TILT_OVERRIDE, 50);
    EXPECT_EQ(f.s().MAX_TILT, 50);
    EXPECT_EQ(f.p().control(Control::TiltLabel).text, QStringLiteral("50°"));

    // Creating a plan runs no estimate, so the override of 50 survives into the shots and the
    // camera's own 30 appears in none of them.
    f.p().createXml();
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<position pitch=\"50\" roll=\"0\" yaw=\"0\"/></pict>")));
    EXPECT_FALSE(f.s().XMLTEXT.contains(QStringLiteral("pitch=\"30\"")));

    // A zenith choice estimates before it plans. The estimate moves the tilt back to 30 and the
    // new plan already uses it.
    f.p().setValue(Control::Zenith, 1);
    EXPECT_EQ(f.p().value(Control::Tilt), 30);
    EXPECT_EQ(f.s().MAX_TILT, 30);
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<position pitch=\"30\" roll=\"0\" yaw=\"0\"/></pict>")));
}

TEST(Cascades, CreateInEveryModeReportsAndEnablesSaveJsOnlyForTarvioSpherical)
{
    struct Case {
        int app;
        bool osmo;
        bool newPlan;
        bool saveJs;
        const char* mode;
    };
    const Case cases[] = {
        {0, false, true, false, "Litchi"},          {1, false, true, false, "Litchi"},
        {2, false, true, false, "tarvioLinear"},    {3, false, true, true, "tarvioSpherical"},
        {4, false, true, true, "tarvioSpherical"},  {0, true, true, false, "Litchi"},
        {2, true, true, false, "tarvioLinear"},
    };
    for (const Case& c : cases) {
        PlannerFixture f;
        f.started();
        f.p().setValue(Control::App, c.app);
        f.p().setChecked(Control::Osmo, c.osmo);
        // Puts the help text where the plan's text is kept. Choosing the app may already have made
        // a plan, so without this step the comparison with helpText() below could not tell whether
        // createXml() wrote a new one.
        f.p().showHelp();
        f.p().createXml();
        SCOPED_TRACE(std::to_string(c.app) + (c.osmo ? " osmo" : " drone"));
        EXPECT_EQ(f.p().statusText(), QStringLiteral("Simulate camera X3 ") + QString::fromLatin1(c.mode) + QStringLiteral(" No AEB"));
        EXPECT_EQ(f.p().isEnabled(Control::SaveJavaScript), c.saveJs);
        EXPECT_EQ(f.s().XMLTEXT != helpText(), c.newPlan);
        EXPECT_EQ(f.p().document().text, f.s().XMLTEXT);  // the text area shows the plan either way
        EXPECT_EQ(f.p().document().fontFamily, QStringLiteral("Courier New"));
        EXPECT_EQ(f.p().document().fontPoints, 14);
    }
}

TEST(Cascades, CreateWithOsmoInARowWiseModeSaysSoAndKeepsThePreviousPlan)
{
    for (int app : {1, 3, 4}) {
        SCOPED_TRACE(app);
        PlannerFixture f;
        f.started();
        f.p().setValue(Control::Camera, 5);
        // For 3, the mode the planner starts in, a detour through 4 makes the next line a real
        // change that plans. For 1 and 4 this line does the planning and the next has no effect.
        f.p().setValue(Control::App, app == 3 ? 4 : app);
        f.p().setValue(Control::App, app);  // a row-wise plan of the drone gimbal
        f.p().setChecked(Control::Osmo, true);
        const QString text = f.p().document().text;
        // A copy, not a reference, so it keeps the texts and shots as they were before createXml()
        // runs.
        const PlanState before = f.s();
        const bool saveJs = f.p().isEnabled(Control::SaveJavaScript);
        const QString status = f.p().statusText();
        ASSERT_FALSE(before.plan.shots.isEmpty());

        f.p().createXml();
        ASSERT_EQ(f.boxes().size(), 1u);
        EXPECT_EQ(f.boxes()[0].kind, PlannerEvent::Kind::Information);
        EXPECT_TRUE(f.boxes()[0].text.contains(QStringLiteral("column by column only")));
        EXPECT_TRUE(f.boxes()[0].text.contains(QStringLiteral("previous plan is unchanged")));
        EXPECT_EQ(f.p().document().text, text);
        EXPECT_EQ(f.s().XMLTEXT, before.XMLTEXT);
        EXPECT_EQ(f.s().CSVTEXT, before.CSVTEXT);
        EXPECT_EQ(f.s().JSTEXT, before.JSTEXT);
        EXPECT_EQ(f.s().XMLFILE, before.XMLFILE);
        EXPECT_EQ(f.s().plan.shots.size(), before.plan.shots.size());
        EXPECT_EQ(f.p().isEnabled(Control::SaveJavaScript), saveJs);
        // The refused creation reports only the box; even the "Create file..." status is absent.
        EXPECT_EQ(f.p().statusText(), status);

        // The re-plans that other controls start stay quiet, as a slider moves step by step.
        f.p().setValue(Control::Zenith, 1);
        EXPECT_EQ(f.boxes().size(), 1u);
    }
}

TEST(Cascades, BracketingShowsInTheLastStatus)
{
    PlannerFixture f;
    f.started();
    f.p().setChecked(Control::Aeb, true);
    // A read-out's status never names the bracketing, so the box seems to have no effect until a
    // plan is created.
    EXPECT_EQ(f.p().statusText(), QStringLiteral("CAM X3 APP tarvioSpherical GIMBAL drone ZENITH 0"));
    f.p().createXml();
    EXPECT_EQ(f.p().statusText(), QStringLiteral("Simulate camera X3 tarvioSpherical AEB 3"));
}

TEST(Cascades, LitchiLeftRightPreparesJavaScriptButKeepsSaveJsDisabled)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::App, 1);
    // The script text is prepared in this mode too, so a filled JSTEXT does not mean that it can
    // be saved: the button follows the mode.
    EXPECT_TRUE(f.s().JSTEXT.startsWith(QStringLiteral("var yaw_angle;\n")));
    EXPECT_TRUE(f.s().JSFILE.endsWith(QStringLiteral(".js")));
    EXPECT_FALSE(f.p().isEnabled(Control::SaveJavaScript));
}

TEST(Cascades, CreateWithoutACatalogueCameraDoesNothing)
{
    PlannerFixture f;
    f.started();
    // Written straight into the state, because the camera list offers only cameras of the
    // catalogue.
    f.s().CAMERA = QStringLiteral("P4P");
    const QString text = f.s().XMLTEXT;
    // Empties the list of events, so that the next take() holds only what createXml() reports.
    f.take();
    f.p().createXml();
    EXPECT_EQ(f.take(), "") << "no status, document, plan or box";
    EXPECT_EQ(f.s().XMLTEXT, text);
}

TEST(Cascades, NoControlCombinationLeavesAnUnusableEstimate)
{
    // Every camera in every app mode with both options and the extreme overlaps:
    // the estimate's figures stay finite and the sliders in range.
    PlannerFixture f;
    f.started();
    for (int cam = 0; cam < f.p().control(Control::Camera).items.size(); ++cam) {
        f.p().setValue(Control::Camera, cam);
        for (int cut : {20, 40}) {
            f.p().setValue(Control::Overlap, cut);
            for (bool dis : {false, true}) {
                // The overlap set above waits for an estimate. After the first pass the box flips
                // on each pass, and that flip runs the estimate with the new overlap.
                f.p().setChecked(Control::Distortion, dis);
                f.p().setValue(Control::App, (cam + cut) % 5);
                EXPECT_GT(f.s().HFOV, 0);
                EXPECT_GT(f.s().VFOV, 0);
                EXPECT_TRUE(std::isfinite(f.s().FOCAL));
                EXPECT_FALSE(f.p().statusText().contains(QStringLiteral("inf")));
                EXPECT_FALSE(f.p().statusText().contains(QStringLiteral("nan")));
            }
        }
    }
}
