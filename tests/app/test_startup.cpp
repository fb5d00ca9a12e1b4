// The window as it comes up.
#include "app_fixture.h"
#include "help.h"
#include "startup.h"

#include <gtest/gtest.h>

// Pins the controls, the texts and the plan state of a window nobody has touched yet. No command
// runs between construction and the checks, so a changed default, or a handler that fires once
// more or once less during set-up, shows up here.
TEST(StartUp, WindowStateAfterConstruction)
{
    AppFixture f;
    MainWindow& w = f.w();

    EXPECT_EQ(w.windowTitle(), QStringLiteral("zorvane 2.6.0 Linux studio 64bit"));
    EXPECT_EQ(f.statusText(), QStringLiteral("Optimize camera X3, estimated size 17148x8042, FOH 83.97° FOV 67.14°"));

    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 0);
    EXPECT_EQ(form(w).comboBox_D->currentText(), QStringLiteral("Phantom 3 Pro, X3"));
    EXPECT_EQ(form(w).comboBox_P->currentIndex(), 3);
    EXPECT_EQ(form(w).comboBox_P->currentText(), QStringLiteral("tarvio left right spherical"));
    EXPECT_EQ(form(w).comboBox_F->currentIndex(), 0);
    EXPECT_FALSE(form(w).comboBox_F->isEnabled());
    EXPECT_EQ(form(w).comboBox_Z->currentIndex(), 0);
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 6);
    EXPECT_EQ(form(w).label_H->text(), QStringLiteral("6"));
    EXPECT_EQ(form(w).verticalSlider_V->value(), 3);
    EXPECT_EQ(form(w).label_V->text(), QStringLiteral("3"));
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 30);
    EXPECT_EQ(form(w).label_MG->text(), QStringLiteral("30°"));
    EXPECT_TRUE(form(w).verticalSlider_MG->isEnabled());
    EXPECT_EQ(form(w).verticalSlider_ZO->value(), 24);
    EXPECT_EQ(form(w).label_ZO->text(), QStringLiteral("24mm"));
    EXPECT_FALSE(form(w).verticalSlider_ZO->isEnabled());
    EXPECT_FALSE(form(w).label_ZO->isEnabled());
    EXPECT_EQ(form(w).spinBoxCut->value(), 30);
    EXPECT_TRUE(form(w).checkBox_nadir->isChecked());
    for (QCheckBox* box : {form(w).checkBox_O, form(w).checkBox_lin, form(w).checkBox_dis, form(w).checkBox_MavP, form(w).checkBox_AEB})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_FALSE(form(w).checkBox_MavP->isEnabled());
    EXPECT_TRUE(form(w).checkBox_dis->isEnabled());
    // No plan has been made yet, so there is no JavaScript to save, while Save XML is already
    // offered.
    EXPECT_FALSE(form(w).actionSave_JavaScript->isEnabled());
    EXPECT_TRUE(form(w).actionSave_XML->isEnabled());

    // The help text stands in the text area and in XMLTEXT alike, so both have to be filled
    // together at start-up.
    EXPECT_EQ(form(w).textEdit->toPlainText(), helpText());
    EXPECT_EQ(f.s().XMLTEXT, helpText());
    // 13 points are the form's 9 plus the font increment of 4 checked below; on Windows the
    // increment is 0 and the 9 stays.
    EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(form(w).textEdit->font().pointSize(), 13);
    // The widget's font and the font at the text cursor are separate in QTextEdit, so enlarging
    // one does not prove the other.
    EXPECT_EQ(form(w).textEdit->currentFont().pointSize(), 13);

    const PlanState& s = f.s();
    EXPECT_EQ(s.CAMERA, QStringLiteral("X3"));
    EXPECT_EQ(gridDirectionWord(s.GRID_DIRECTION), QStringLiteral("tarvioSpherical"));
    EXPECT_EQ(rasterWord(s.RASTER), QStringLiteral("spherical"));
    EXPECT_EQ(gimbalWord(s.GIMBAL), QStringLiteral("drone"));
    EXPECT_EQ(s.COLUMNS, 6);
    EXPECT_EQ(s.ROWS, 3);
    EXPECT_EQ(s.OVERLAP, 30.0);
    EXPECT_EQ(s.MAX_TILT, 30);
    EXPECT_EQ(s.TILT_OVERRIDE, 30);
    EXPECT_EQ(s.HFOV, 83.97);
    EXPECT_EQ(s.VFOV, 67.14);
    EXPECT_EQ(w.previewFrame().xoffset, 20);
    // The tool bar's height is read from the window because it depends on style and font; a fixed
    // number would tie the test to one desktop.
    EXPECT_EQ(w.previewFrame().yoffset, 100 + form(w).toolBar->height());
    EXPECT_EQ(s.SCALE, 1.5);
    EXPECT_EQ(s.START_TIME, QStringLiteral("2026-03-01_14h05m09s"));
    EXPECT_EQ(s.END_TIME, s.START_TIME);
    EXPECT_EQ(s.documentsFolder, f.home.path() + QStringLiteral("/Documents/zorvane"));
    // The settings are filled in, but shots appear when a plan is created, not at start-up.
    EXPECT_TRUE(s.plan.shots.isEmpty());
    EXPECT_EQ(w.planner().lensFocalLengths(), (std::array<int, 5>{12, 15, 17, 25, 45}));
    EXPECT_EQ(w.planner().fontIncrement(), 4);
    EXPECT_FALSE(w.previewBackground().isNull());
    EXPECT_EQ(w.previewBackground().size(), QSize(540, 270));
}

// Compares the two layouts through the platform name handed to the fixture, so the Windows branch
// is tested on a Linux machine too.
TEST(StartUp, WindowsKeepsTheFormFontsAndTextAreaHeight)
{
    AppFixture windows(QStringLiteral("Windows"));
    EXPECT_EQ(windows.w().planner().fontIncrement(), 0);
    EXPECT_EQ(form(windows.w()).textEdit->height(), 201);
    EXPECT_EQ(form(windows.w()).textEdit->font().pointSize(), 9);
    // The menu bar sits above the preview only on Windows.
    EXPECT_EQ(windows.w().previewFrame().yoffset,
              100 + form(windows.w()).menubar->height() + form(windows.w()).toolBar->height());

    // The trailing underscore is needed: GCC in its GNU modes predefines linux as a macro, which
    // would turn the declaration into a syntax error.
    AppFixture linux_;
    // Off Windows the text area gains the height of the menu bar, on top of the form's 201 pixels.
    EXPECT_EQ(form(linux_.w()).textEdit->height(), 201 + form(linux_.w()).menubar->height());
}
