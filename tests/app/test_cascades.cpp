// How control changes ripple through the planning handlers.
#include "app_fixture.h"
#include "camera.h"
#include "help.h"

#include <gtest/gtest.h>

#include <cmath>

// Selecting a camera runs one read-out and then the estimate. The estimate moves the column, row
// and tilt sliders, and the column and row moves each start a read-out of their own before the
// estimate has finished. That nesting is what brings the new counts into the plan state.
TEST(Cascades, SelectingMavicProReEstimatesThroughNestedReadOuts)
{
    AppFixture f;
    MainWindow& w = f.w();
    // Two blank shots are planted so that the later isEmpty() check proves the camera change
    // dropped a plan. Without them it could pass with nothing to drop.
    f.s().plan.shots = {Shot{}, Shot{}};
    const QString textBefore = form(w).textEdit->toPlainText();

    form(w).comboBox_D->setCurrentIndex(5);

    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 8);
    EXPECT_EQ(form(w).verticalSlider_V->value(), 4);
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 20);
    // AHO and AVE only change through the read-outs that the slider moves run.
    EXPECT_EQ(f.s().AHO, 8);
    EXPECT_EQ(f.s().AVE, 4);
    EXPECT_EQ(f.s().MAXGIMB, 20);
    EXPECT_EQ(f.s().MAXGIMBOVER, 20);
    EXPECT_EQ(form(w).label_MG->text(), QStringLiteral("20°"));
    EXPECT_EQ(f.statusText(), QStringLiteral("Optimize camera MAV, estimated size 21994x10644, FOH 65.47° FOV 50.73°"));
    // The camera change empties the preview but creates no new document, so the text area must
    // keep what it held.
    EXPECT_EQ(form(w).textEdit->toPlainText(), textBefore);
    EXPECT_TRUE(form(w).checkBox_MavP->isEnabled());
}

// Follows the field of view through the two options. Landscape is 65.47 by 50.73, portrait swaps
// the pair to 50.73 by 65.47, and the distortion option makes it square at 50.73. A narrower
// picture needs more columns and a taller one fewer rows, hence 8x4, 10x3 and 10x4.
TEST(Cascades, PortraitAndDistortionOnTheMavicPro)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(5);
    form(w).checkBox_MavP->setChecked(true);
    // The portrait box runs only a read-out, so the sliders would keep their old counts without
    // this explicit estimate.
    w.planner().optimize();
    EXPECT_EQ(f.s().FOH, 50.73);
    EXPECT_EQ(f.s().FOV, 65.47);
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 10);
    EXPECT_EQ(form(w).verticalSlider_V->value(), 3);

    // Portrait is switched off first, so that the square figures below come from the distortion
    // option alone.
    form(w).checkBox_MavP->setChecked(false);
    form(w).checkBox_dis->setChecked(true);  // runs its own estimate
    EXPECT_EQ(f.s().FOH, 50.73);
    EXPECT_EQ(f.s().FOV, 50.73);
    EXPECT_EQ(f.s().RATIO, QStringLiteral("1:1"));
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 10);
    EXPECT_EQ(form(w).verticalSlider_V->value(), 4);
}

// Leaving the Mavic Pro disables the portrait box but does not clear it, so the next camera is
// still planned in portrait with a roll of 90.
TEST(Cascades, PortraitStaysInForceOnAnotherCamera)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(5);
    form(w).checkBox_MavP->setChecked(true);
    form(w).comboBox_D->setCurrentIndex(6);  // Mavic Air

    EXPECT_FALSE(form(w).checkBox_MavP->isEnabled());
    EXPECT_TRUE(form(w).checkBox_MavP->isChecked());
    EXPECT_TRUE(f.s().MAVP);
    EXPECT_EQ(f.s().ROLL, 90);

    // The expected angles come from the same derivation functions on a fresh state with only the
    // camera and the portrait flag set. The test therefore holds whatever the catalogue figures
    // are, as long as the window passes the flag on.
    PlanState expected;
    expected.KAMERA = QStringLiteral("AIR");
    expected.MAVP = true;
    deriveLens(expected, 12, 24);
    deriveFieldOfView(expected);
    EXPECT_EQ(f.s().FOH, expected.FOH);
    EXPECT_EQ(f.s().FOV, expected.FOV);
    // Guards against both sides losing the swap together: with portrait in force the horizontal
    // angle must be the smaller one.
    EXPECT_LT(f.s().FOH, f.s().FOV);
    EXPECT_EQ(f.s().PIXH, 3040);
}

// The linear box reports the app mode and cannot be set on its own: a click flips it and the
// read-out that follows flips it back. Modes 3 and 4 share the mode word and the raster and differ
// only in SPLIT, so all three fields are checked.
TEST(Cascades, TheLinearBoxAlwaysShowsTheModesRowLayout)
{
    struct Case {
        int app;
        bool linear;
        const char* mode;
        const char* raster;
        bool split;
    };
    const Case cases[] = {
        {0, true, "Litchi", "linear", false},
        {1, false, "Litchi", "spherical", false},
        {2, true, "tarvioLinear", "linear", false},
        {3, false, "tarvioSpherical", "spherical", false},
        {4, false, "tarvioSpherical", "spherical", true},
    };
    // One window serves all cases, so each mode is entered from the one before it and must
    // overwrite its flags.
    AppFixture f;
    MainWindow& w = f.w();
    for (const Case& c : cases) {
        form(w).comboBox_P->setCurrentIndex(c.app);
        SCOPED_TRACE(c.app);
        EXPECT_EQ(form(w).checkBox_lin->isChecked(), c.linear);
        form(w).checkBox_lin->click();
        EXPECT_EQ(form(w).checkBox_lin->isChecked(), c.linear);
        EXPECT_EQ(f.s().GRID_DIRECTION, QString::fromLatin1(c.mode));
        EXPECT_EQ(f.s().RASTER, QString::fromLatin1(c.raster));
        EXPECT_EQ(f.s().SPLIT, c.split);
        EXPECT_TRUE(f.statusText().startsWith(QStringLiteral("CAM X3 APP ") + QString::fromLatin1(c.mode)));
    }
}

// The estimate may fall outside a slider's range. The slider then clamps it, and since AHO and AVE
// are read back from the sliders, the plan state holds the clamped count and not the estimated
// one.
TEST(Cascades, SlidersClampTheEstimate)
{
    AppFixture spark;
    form(spark.w()).spinBoxCut->setValue(20);
    EXPECT_EQ(form(spark.w()).verticalSlider_V->value(), 3);  // the overlap box alone changes nothing
    form(spark.w()).comboBox_D->setCurrentIndex(9);
    EXPECT_EQ(form(spark.w()).verticalSlider_V->value(), 3);  // estimate 2, clamped
    EXPECT_EQ(spark.s().AVE, 3);
    EXPECT_EQ(form(spark.w()).label_V->text(), QStringLiteral("3"));
    EXPECT_EQ(spark.s().MAXGIMB, 0);

    // A second window tests the upper ends, with a long lens and the largest overlap of these
    // tests. 27 columns become 25 and 13 rows become 12.
    AppFixture x5;
    form(x5.w()).comboBox_D->setCurrentIndex(2);
    form(x5.w()).comboBox_F->setCurrentIndex(4);  // 45mm
    form(x5.w()).spinBoxCut->setValue(40);
    // The overlap box starts nothing by itself, so the estimate has to be asked for.
    x5.w().planner().optimize();
    EXPECT_EQ(form(x5.w()).horizontalSlider_H->value(), 25);  // 27 estimated
    EXPECT_EQ(form(x5.w()).verticalSlider_V->value(), 12);    // 13 estimated
    EXPECT_EQ(x5.s().AHO, 25);
    EXPECT_EQ(x5.s().AVE, 12);
}

// With the same camera, lens and overlap, the tarvio modes get 12 rows and the Litchi modes 11. An
// app change must therefore estimate again and not just relabel the plan.
TEST(Cascades, RowsOfTheX5SDependOnTheApp)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(3);
    EXPECT_TRUE(form(w).comboBox_F->isEnabled());
    form(w).comboBox_F->setCurrentIndex(4);
    EXPECT_EQ(f.s().FOCAL, 45);
    for (int app : {2, 3, 4}) {
        form(w).comboBox_P->setCurrentIndex(app);
        EXPECT_EQ(form(w).verticalSlider_V->value(), 12) << app;
    }
    // Runs after the tarvio modes, so the slider has to come down from 12. A count that could only
    // grow would fail here.
    for (int app : {0, 1}) {
        form(w).comboBox_P->setCurrentIndex(app);
        EXPECT_EQ(form(w).verticalSlider_V->value(), 11) << app;
    }
}

TEST(Cascades, ZoomCamerasEnableTheZoomSlider)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(19);  // AI3T
    EXPECT_EQ(form(w).comboBox_D->currentText(), QStringLiteral("Air 3, 3S  70mm"));
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 18);
    EXPECT_EQ(form(w).verticalSlider_V->value(), 9);

    form(w).comboBox_D->setCurrentIndex(8);  // ZOO
    EXPECT_TRUE(form(w).verticalSlider_ZO->isEnabled());
    EXPECT_TRUE(form(w).label_ZO->isEnabled());
    // A zoom move re-plans at once, which the "Simulate camera" status below confirms: that
    // message comes at the end of Create.
    form(w).verticalSlider_ZO->setValue(48);
    EXPECT_EQ(form(w).label_ZO->text(), QStringLiteral("48mm"));
    EXPECT_EQ(f.s().FOH, 41.12);
    EXPECT_EQ(f.s().FOV, 30.92);
    EXPECT_TRUE(f.statusText().startsWith(QStringLiteral("Simulate camera ZOO tarvioSpherical")));

    form(w).comboBox_D->setCurrentIndex(0);
    EXPECT_FALSE(form(w).verticalSlider_ZO->isEnabled());
    EXPECT_EQ(form(w).label_ZO->text(), QStringLiteral("48mm"));  // keeps its text
}

// An override set on the tilt slider survives Create, because Create does not estimate. A zenith
// change does estimate first, which puts the camera's own 30 back before the plan is made.
TEST(Cascades, TiltOverrideReachesThePlanOnlyUntilTheNextEstimate)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).verticalSlider_MG->setValue(50);
    EXPECT_EQ(f.s().MAXGIMBOVER, 50);
    EXPECT_EQ(f.s().MAXGIMB, 50);
    EXPECT_EQ(form(w).label_MG->text(), QStringLiteral("50°"));

    form(w).actionCreate_XML->trigger();
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<position pitch=\"50\" roll=\"0\" yaw=\"0\"/></pict>")));
    // Rules out a plan that mixes the override with rows still at the camera's own tilt.
    EXPECT_FALSE(f.s().XMLTEXT.contains(QStringLiteral("pitch=\"30\"")));

    form(w).comboBox_Z->setCurrentIndex(1);
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 30);
    EXPECT_EQ(f.s().MAXGIMB, 30);
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<position pitch=\"30\" roll=\"0\" yaw=\"0\"/></pict>")));
}

// The column-wise modes accept both gimbals, while the row-wise ones appear here with the drone
// gimbal only. Saving JavaScript is enabled for modes 3 and 4 alone, since the shared mode word
// "Litchi" or "tarvioLinear" excludes the others.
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
        // Each case gets its own window, so an enabled save action or a plan cannot carry over
        // from the case before.
        AppFixture f;
        MainWindow& w = f.w();
        form(w).comboBox_P->setCurrentIndex(c.app);
        form(w).checkBox_O->setChecked(c.osmo);
        // Puts the help text into XMLTEXT, which gives the newPlan check a known text that Create
        // has to replace.
        w.planner().showHelp();
        form(w).textEdit->setPlainText(QStringLiteral("edited"));
        form(w).actionCreate_XML->trigger();
        SCOPED_TRACE(std::to_string(c.app) + (c.osmo ? " osmo" : " drone"));
        EXPECT_EQ(f.statusText(), QStringLiteral("Simulate camera X3 ") + QString::fromLatin1(c.mode) + QStringLiteral(" No AEB"));
        EXPECT_EQ(form(w).actionSave_JavaScript->isEnabled(), c.saveJs);
        EXPECT_EQ(f.s().XMLTEXT != helpText(), c.newPlan);
        EXPECT_EQ(form(w).textEdit->toPlainText(), f.s().XMLTEXT);  // the edit is replaced either way
        EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Courier New"));
        EXPECT_EQ(form(w).textEdit->font().pointSize(), 14);
    }
}

TEST(Cascades, CreateWithOsmoInARowWiseModeSaysSoAndKeepsThePreviousPlan)
{
    for (int app : {1, 3, 4}) {
        SCOPED_TRACE(app);
        AppFixture f;
        MainWindow& w = f.w();
        form(w).comboBox_D->setCurrentIndex(5);
        // A combo box emits nothing when it is set to the index it already has. Mode 3 is
        // therefore reached by way of 4, so that a plan is really made; for modes 1 and 4 the
        // second call changes nothing.
        form(w).comboBox_P->setCurrentIndex(app == 3 ? 4 : app);
        form(w).comboBox_P->setCurrentIndex(app);  // a row-wise plan of the drone gimbal
        // Changing the gimbal runs a read-out only, so the drone plan stays in place for Create to
        // keep.
        form(w).checkBox_O->setChecked(true);
        const QString text = form(w).textEdit->toPlainText();
        // A copy of the whole state, taken before Create, to compare the documents and shots with
        // afterwards.
        const PlanState before = f.s();
        const bool saveJs = form(w).actionSave_JavaScript->isEnabled();
        const QString status = f.statusText();
        // Without a plan the "unchanged" checks below would compare empty with empty.
        ASSERT_FALSE(before.plan.shots.isEmpty());

        form(w).actionCreate_XML->trigger();
        ASSERT_EQ(f.dialogs.boxes.size(), 1u);
        EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("information"));
        EXPECT_TRUE(f.dialogs.boxes[0].text.contains(QStringLiteral("column by column only")));
        EXPECT_TRUE(f.dialogs.boxes[0].text.contains(QStringLiteral("previous plan is unchanged")));
        EXPECT_EQ(form(w).textEdit->toPlainText(), text);
        EXPECT_EQ(f.s().XMLTEXT, before.XMLTEXT);
        EXPECT_EQ(f.s().CSVTEXT, before.CSVTEXT);
        EXPECT_EQ(f.s().JAVTEXT, before.JAVTEXT);
        EXPECT_EQ(f.s().XMLFILE, before.XMLFILE);
        EXPECT_EQ(f.s().plan.shots.size(), before.plan.shots.size());
        EXPECT_EQ(form(w).actionSave_JavaScript->isEnabled(), saveJs);
        EXPECT_EQ(f.statusText(), status);

        // The re-plans that other controls start stay quiet, as a slider moves step by step.
        form(w).comboBox_Z->setCurrentIndex(1);
        // The zenith change tried to plan with the same unsupported combination, yet the count
        // stays at the one box that Create raised.
        EXPECT_EQ(f.dialogs.boxes.size(), 1u);
    }
}

// The read-out status does not mention bracketing. It shows only in the message that ends Create,
// as "AEB 3" in place of "No AEB".
TEST(Cascades, BracketingShowsInTheLastStatus)
{
    AppFixture f;
    form(f.w()).checkBox_AEB->setChecked(true);
    EXPECT_EQ(f.statusText(), QStringLiteral("CAM X3 APP tarvioSpherical GIMBAL drone ZENITH 0"));
    form(f.w()).actionCreate_XML->trigger();
    EXPECT_EQ(f.statusText(), QStringLiteral("Simulate camera X3 tarvioSpherical AEB 3"));
}

TEST(Cascades, LitchiLeftRightPreparesJavaScriptButKeepsSaveJsDisabled)
{
    AppFixture f;
    form(f.w()).comboBox_P->setCurrentIndex(1);
    EXPECT_TRUE(f.s().JAVTEXT.startsWith(QStringLiteral("var yaw_angle;\n")));
    EXPECT_TRUE(f.s().JAVFILE.endsWith(QStringLiteral(".js")));
    EXPECT_FALSE(form(f.w()).actionSave_JavaScript->isEnabled());
}

// The code is written straight into the state, past the combo box, because the catalogue has no
// row for it. Create must then return before it reports or changes anything.
TEST(Cascades, CreateWithoutACatalogueCameraDoesNothing)
{
    AppFixture f;
    f.s().KAMERA = QStringLiteral("P4P");
    // A marker message: any status set by Create would replace it.
    form(f.w()).statusbar->showMessage(QStringLiteral("before"));
    const QString text = f.s().XMLTEXT;
    f.w().planner().createXml();
    EXPECT_EQ(f.statusText(), QStringLiteral("before"));
    EXPECT_EQ(f.s().XMLTEXT, text);
}

TEST(Cascades, NoControlCombinationLeavesAnUnusableEstimate)
{
    // Every camera in every app mode with both options and the extreme overlaps:
    // the estimate's figures stay finite and the sliders in range.
    AppFixture f;
    MainWindow& w = f.w();
    for (int cam = 0; cam < form(w).comboBox_D->count(); ++cam) {
        form(w).comboBox_D->setCurrentIndex(cam);
        for (int cut : {20, 40}) {
            form(w).spinBoxCut->setValue(cut);
            // The box ends each pass checked, so the next pass starts with a real change. That
            // change runs an estimate, which takes up the overlap just set.
            for (bool dis : {false, true}) {
                form(w).checkBox_dis->setChecked(dis);
                form(w).comboBox_P->setCurrentIndex((cam + cut) % 5);
                // This also catches a NaN, since any comparison with NaN is false.
                EXPECT_GT(f.s().FOH, 0);
                EXPECT_GT(f.s().FOV, 0);
                EXPECT_TRUE(std::isfinite(f.s().FOCAL));
                EXPECT_FALSE(f.statusText().contains(QStringLiteral("inf")));
                EXPECT_FALSE(f.statusText().contains(QStringLiteral("nan")));
            }
        }
    }
}
