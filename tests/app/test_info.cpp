// Help text, About and announcement boxes, the mission dialog and the outside links.
#include "app_fixture.h"
#include "help.h"
#include "mission.h"
#include "zorvane_config.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QUrlQuery>
#include <gtest/gtest.h>

// Checks the texts and links that the window offers besides planning: the help, the About and
// announcement boxes, the outside addresses and the mission dialog. Expected addresses come from
// the macros of zorvane_config.h, so they are not repeated here as text. The fixture records boxes
// and opened addresses in the order of the triggers, and the tests compare these records, so the
// order of the calls matters.
TEST(Help, TenLinesEndingWithAnEmptyLine)
{
    const QString text = helpText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 14);  // ten lines, three followed by an empty one, and the final line feed
    EXPECT_EQ(lines[0], QStringLiteral("The general workflow is:"));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[5], QStringLiteral("Use the <Create XML from Exif> button to select the image folder. DJI* or PANO* must be included in the image name."));
    EXPECT_EQ(lines[8], QStringLiteral("For information on creating Zenith shots, please watch my videos on YouTube ") + QStringLiteral(ZORVANE_URL_VIDEOS));
    EXPECT_EQ(lines[9], QStringLiteral("For more information visit ") + QStringLiteral(ZORVANE_URL_PRODUCT));
    EXPECT_EQ(lines[10], QString());
    EXPECT_EQ(lines[11], QStringLiteral("Happy Stitching!"));
    // Two line feeds at the end give two empty pieces when the text is split, which are entries 12
    // and 13 of the 14 counted above.
    EXPECT_TRUE(text.endsWith(QStringLiteral("Happy Stitching!\n\n")));
}

TEST(Help, ReadmeReplacesAPlanAndSaveXmlThenWritesTheHelp)
{
    AppFixture f;
    form(f.w()).actionCreate_XML->trigger();
    // Makes sure that the state does not hold the help already, so that finding it there
    // afterwards is the work of Readme.
    ASSERT_NE(f.s().XMLTEXT, helpText());
    form(f.w()).actionReadme->trigger();
    // The help goes into the state as well as onto the screen. Showing it in the text area alone
    // would leave the plan in XMLTEXT.
    EXPECT_EQ(f.s().XMLTEXT, helpText());
    EXPECT_EQ(form(f.w()).textEdit->toPlainText(), helpText());
    EXPECT_EQ(form(f.w()).textEdit->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(form(f.w()).textEdit->font().pointSize(), 13);
}

TEST(About, BoxesTitlesAndTexts)
{
    AppFixture f;
    form(f.w()).actionVersion->trigger();
    form(f.w()).actionEqui_2_Cube->trigger();
    form(f.w()).actionCube_2_Equi->trigger();
    ASSERT_EQ(f.dialogs.boxes.size(), 3u);
    EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("about"));
    // The version is written out in the expected title, so a new version number has to be entered
    // here too.
    EXPECT_EQ(f.dialogs.boxes[0].title, QStringLiteral("Zorvane Pro Version, dark theme 2.6.0"));
    EXPECT_TRUE(f.dialogs.boxes[0].text.startsWith(QStringLiteral("<b></b><p>A program for optimized stitching, lens calculation for individual overlaping 20% to 40% with Autopano and PtGui, papywizard xml import for DJI APP's DJI Fly, DJI Pilot, tarvio 3D, Litchi</p><p>")));
    // Only the beginning and the end are compared; what stands between them may vary.
    // QT_VERSION_STR is the Qt version the test was compiled with.
    EXPECT_TRUE(f.dialogs.boxes[0].text.endsWith(QStringLiteral(" 64bit QT ") + QStringLiteral(QT_VERSION_STR) + QStringLiteral("</p>")));
    EXPECT_EQ(f.dialogs.boxes[1].title, QStringLiteral("Coming soon "));
    EXPECT_EQ(f.dialogs.boxes[1].text, QStringLiteral("Equirectangular to Cube panorama tool, coming soon..."));
    EXPECT_EQ(f.dialogs.boxes[2].title, QStringLiteral("Coming soon "));
    EXPECT_EQ(f.dialogs.boxes[2].text, QStringLiteral("Cube to Equirectangular panorama tool, coming soon..."));
}

TEST(Links, EveryLinkOpensItsOwnAddress)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).actionTarvio->trigger();
    form(w).commandLinkButton->click();
    // Differs from the first action only by its small t, but opens another address: the app's and
    // not the product page.
    form(w).actiontarvio->trigger();
    form(w).actionOstrani->trigger();
    form(w).actionDroneBlocks->trigger();
    form(w).actionLitchi->trigger();
    const std::vector<QUrl> expected = {
        QUrl(QStringLiteral(ZORVANE_URL_PRODUCT)),         QUrl(QStringLiteral(ZORVANE_URL_PRODUCT)),
        QUrl(QStringLiteral(ZORVANE_URL_TARVIO_APP)),      QUrl(QStringLiteral(ZORVANE_URL_OSTRANI_APP)),
        QUrl(QStringLiteral(ZORVANE_URL_DRONEBLOCKS_APP)), QUrl(QStringLiteral(ZORVANE_URL_LITCHI_APP)),
    };
    // Comparing the whole list finds a wrong order, a missing address and one opened twice.
    EXPECT_EQ(f.dialogs.urls, expected);
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

TEST(MissionDialog, OneModelessDialogWithItsTextAndLinks)
{
    AppFixture f;
    form(f.w()).actionMission->trigger();
    Mission* first = f.w().missionDialog();
    ASSERT_NE(first, nullptr);
    // A QPointer turns null when its object is destroyed. Comparing plain pointers would prove
    // nothing, since the new dialog may be given the address of the old one.
    QPointer<Mission> firstGuard(first);
    form(f.w()).actionMission->trigger();
    EXPECT_TRUE(firstGuard.isNull());  // the earlier dialog is gone
    Mission* m = f.w().missionDialog();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(m->isModal());
    // Without a parent the dialog is a window of its own, which is not destroyed or closed along
    // with the main window just by belonging to it.
    EXPECT_EQ(m->parentWidget(), nullptr);
    EXPECT_EQ(m->windowTitle(), QStringLiteral("DroneBlocks Mission Code"));

    const QUrl mission(QStringLiteral(ZORVANE_URL_SHARED_MISSION));
    EXPECT_EQ(m->textEdit->toPlainText(), QStringLiteral("DroneBlocks missions from ") + QStringLiteral(ZORVANE_MAKER_LABEL)
                                              + QStringLiteral("\n\nMavic 7 8 7 4 1\n\n") + mission.toString() + QStringLiteral("\n"));
    // The next two checks concern the configured address itself: it must carry share=1 and a
    // missionId that is not empty.
    EXPECT_EQ(QUrlQuery(mission).queryItemValue(QStringLiteral("share")), QStringLiteral("1"));
    EXPECT_FALSE(QUrlQuery(mission).queryItemValue(QStringLiteral("missionId")).isEmpty());
    EXPECT_TRUE(m->Titel->text().contains(QStringLiteral(ZORVANE_MAKER_LABEL) + QStringLiteral(" full sphercic mission")));

    // Enter presses neither button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent returns after the dialog has handled the key, so the list checked next already
    // shows the result.
    QApplication::sendEvent(m, &enter);
    EXPECT_TRUE(f.dialogs.urls.empty());

    m->commandLinkButton_mission->click();
    m->commandLinkButton_db->click();
    ASSERT_EQ(f.dialogs.urls.size(), 2u);
    EXPECT_EQ(f.dialogs.urls[0], mission);
    EXPECT_EQ(f.dialogs.urls[1], QUrl(QStringLiteral(ZORVANE_URL_DRONEBLOCKS_INFO)));
}
