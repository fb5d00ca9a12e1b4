// The GO4 menu entries as the window runs them.
#include "app_fixture.h"

#include <gtest/gtest.h>

namespace {

// Counts the shots of a document by their opening tags. The space after the name keeps longer tag
// names that begin the same way out of the count.
int entries(const QString& xml) { return xml.count(QStringLiteral("<pict ")); }

}  // namespace

TEST(Go4Window, MavicProSelectsTheCameraFixesTheTiltAndShowsThePattern)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).actionMavic->trigger();
    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 5);
    EXPECT_EQ(f.s().CAMERA, QStringLiteral("MAV"));
    EXPECT_EQ(gridDirectionWord(f.s().GRID_DIRECTION), QStringLiteral("DJI GO4"));
    // The tilt of 15 is kept in three places, the locked slider, its label and the override in the
    // state, and they have to agree.
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 15);
    EXPECT_FALSE(form(w).verticalSlider_MG->isEnabled());
    EXPECT_EQ(form(w).label_MG->text(), QStringLiteral("15°"));
    EXPECT_EQ(f.s().TILT_OVERRIDE, 15);
    // The number at the end of the name follows the zenith combo: 0 here, where it is untouched,
    // and 2 in the Spark test, which sets index 2.
    EXPECT_EQ(f.s().XMLFILE, f.s().documentsFolder + QStringLiteral("/MAV-GO4-ZENITH-0.xml"));
    EXPECT_EQ(entries(f.s().XMLTEXT), 34);
    // The document and the list of shots behind the preview must describe the same 34 images.
    EXPECT_EQ(f.s().plan.shots.size(), 34);
    EXPECT_EQ(form(w).textEdit->toPlainText(), f.s().XMLTEXT);
    EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(form(w).textEdit->font().pointSize(), 14);
    EXPECT_EQ(f.statusText(), QStringLiteral("DJI GO4"));
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("    <title>DJI GO4 MAV</title>\n")));

    // "Create XML" makes no new plan in this mode and reports the mode word.
    const QString doc = f.s().XMLTEXT;
    form(w).actionCreate_XML->trigger();
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_EQ(f.statusText(), QStringLiteral("Simulate camera MAV DJI GO4 No AEB"));

    // A change of the zenith combo makes a generated plan again and frees the tilt slider.
    form(w).comboBox_Z->setCurrentIndex(2);
    EXPECT_EQ(gridDirectionWord(f.s().GRID_DIRECTION), QStringLiteral("tarvioSpherical"));
    EXPECT_TRUE(form(w).verticalSlider_MG->isEnabled());
    // The slider is not merely freed; it also leaves the fixed 15 of the mode for a value of 20.
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 20);
}

TEST(Go4Window, SparkWithFiveZenithAndZoomDisablesItsSlider)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_Z->setCurrentIndex(2);
    form(w).actionSpark->trigger();
    EXPECT_EQ(entries(f.s().XMLTEXT), 51);
    // The document ends with a shot at pitch 90, followed directly by the closing tags.
    EXPECT_TRUE(f.s().XMLTEXT.endsWith(QStringLiteral("<position pitch=\"90\" roll=\"0\" yaw=\"0\"/></pict>\n</shoot>\n</papywizard>\n")));
    EXPECT_TRUE(f.s().XMLFILE.endsWith(QStringLiteral("/SPA-GO4-ZENITH-2.xml")));

    // Triggered while the Spark pattern is still active, so one entry of the mode must replace
    // another without a reset in between.
    form(w).actionMavic_2_Zoom->trigger();
    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 8);
    EXPECT_FALSE(form(w).verticalSlider_ZO->isEnabled());
    EXPECT_FALSE(form(w).label_ZO->isEnabled());
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 13);
}

TEST(Go4Window, AnEntryForTheSelectedCameraRunsNoEstimate)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(1);  // X4S: the estimate moves the sliders
    // Set after the camera, whose own estimate would overwrite it. The value 20 then serves as a
    // mark: it survives only if no further estimate runs.
    form(w).horizontalSlider_H->setValue(20);
    form(w).actionP4P->trigger();
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 20);  // no estimate ran
    EXPECT_EQ(entries(f.s().XMLTEXT), 34);

    // A second window with start settings of its own, so the camera chosen above has no influence
    // on this half.
    AppFixture other;
    form(other.w()).horizontalSlider_H->setValue(20);
    form(other.w()).actionMavic_Air->trigger();  // another camera: re-read and estimate first
    EXPECT_NE(form(other.w()).horizontalSlider_H->value(), 20);
    EXPECT_EQ(other.statusText(), QStringLiteral("DJI GO4"));
    EXPECT_EQ(entries(other.s().XMLTEXT), 25);
}
