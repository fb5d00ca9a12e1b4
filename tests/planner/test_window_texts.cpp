// The window's texts of itself, read without a window: the ones the window tests only
// see in part (the About box's whole body, the mission dialog's heading) in full.
#include "window_texts.h"
#include "zorvane_config.h"

#include <gtest/gtest.h>

// The facts are filled in by hand, so the expected texts do not depend on the machine that runs
// the test.
TEST(WindowTexts, TitleAndStartMessageNameTheSystem)
{
    PlatformFacts windows;
    windows.platformName = QStringLiteral("Windows");
    windows.hostName = QStringLiteral("PC-7");
    windows.pointerBits = 32;
    EXPECT_EQ(windowTitleText(QStringLiteral("2.6.0"), windows), QStringLiteral("zorvane 2.6.0 Windows PC-7 32bit"));
    // The runtime is the compiler's, three-part, with the pointer width of the facts.
    const QString runtime = runtimeVersionText(windows);
    // Only the ending is fixed here, because the version before it changes with the compiler that
    // built the test.
    EXPECT_TRUE(runtime.endsWith(QStringLiteral(" 32bit"))) << runtime.toStdString();
    EXPECT_EQ(startupStatusText(windows), QStringLiteral("Running zorvane on platform Windows, ") + runtime
                                              + QStringLiteral(" QT ") + QStringLiteral(QT_VERSION_STR));

    // An empty host keeps its place between the spaces.
    PlatformFacts bare;
    bare.platformName = QStringLiteral("Linux");
    // With no host name, two blanks stand between Linux and 64bit. The pointer width is not set
    // here either, so the check also relies on PlatformFacts starting with 64.
    EXPECT_EQ(windowTitleText(QStringLiteral("2.6.0"), bare), QStringLiteral("zorvane 2.6.0 Linux  64bit"));
}

TEST(WindowTexts, AboutAndComingSoonBoxes)
{
    PlatformFacts facts;
    facts.platformName = QStringLiteral("Linux");
    const MessageText about = aboutBox(QStringLiteral("2.6.0"), facts);
    EXPECT_EQ(about.title, QStringLiteral("Zorvane Pro Version, dark theme 2.6.0"));
    // The body is compared letter for letter, markup and spelling included, so any change to the
    // wording must be made here too. The runtime and Qt versions are put in from the build.
    EXPECT_EQ(about.text,
              QStringLiteral("<b></b><p>A program for optimized stitching, lens calculation for individual overlaping "
                             "20% to 40% with Autopano and PtGui, papywizard xml import for DJI APP's DJI Fly, DJI "
                             "Pilot, tarvio 3D, Litchi</p><p>")
                  + runtimeVersionText(facts) + QStringLiteral(" QT ") + QStringLiteral(QT_VERSION_STR)
                  + QStringLiteral("</p>"));

    const MessageText toCube = comingSoonBox(ComingSoonTool::EquirectangularToCube);
    const MessageText toEqui = comingSoonBox(ComingSoonTool::CubeToEquirectangular);
    // The blank at the end of the title is part of the expected text, and both tools share this
    // title; only the body tells them apart.
    EXPECT_EQ(toCube.title, QStringLiteral("Coming soon "));
    EXPECT_EQ(toCube.text, QStringLiteral("Equirectangular to Cube panorama tool, coming soon..."));
    EXPECT_EQ(toEqui.title, QStringLiteral("Coming soon "));
    EXPECT_EQ(toEqui.text, QStringLiteral("Cube to Equirectangular panorama tool, coming soon..."));
}

TEST(WindowTexts, TheMissionDialogsHeadingAndCode)
{
    // The heading is HTML, so the label is escaped before it is put in: an ampersand in it would
    // appear as &amp;.
    EXPECT_EQ(missionHeadingHtml(),
              QStringLiteral("<html><head/><body><p><span style=\" font-size:12pt;\">Mission Code</span></p><p>")
                  + QStringLiteral(ZORVANE_MAKER_LABEL).toHtmlEscaped()
                  + QStringLiteral(" full sphercic mission</p></body></html>"));
    // The code is plain text with newlines, so here the same label goes in unescaped. Label and
    // address come from the configuration macros, and the test follows when those change.
    EXPECT_EQ(missionCodeText(), QStringLiteral("DroneBlocks missions from ") + QStringLiteral(ZORVANE_MAKER_LABEL)
                                     + QStringLiteral("\n\nMavic 7 8 7 4 1\n\n")
                                     + QStringLiteral(ZORVANE_URL_SHARED_MISSION) + QStringLiteral("\n"));
}
