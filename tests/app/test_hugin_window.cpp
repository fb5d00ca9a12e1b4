// "Save Hugin project ..." as the window runs it: a template of the plan shown, or
// the project of the imported folder.
#include "app_fixture.h"
#include "import/dji_fixture.h"
#include "planning/hugin_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Drives the Hugin save action through a real main window and checks the .pto file it leaves on
// disk. Each test builds its own AppFixture and queues the answers of the file dialogs before it
// triggers an action. It then looks at what the window proposed, enabled, reported or wrote. An
// unreadable file comes back as an empty array, so a save that wrote nothing shows up as a failed
// search for an image name.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(HuginWindow, EnabledWhileAPlanWithShotsIsShown)
{
    AppFixture f;
    MainWindow& w = f.w();
    EXPECT_FALSE(form(w).actionSave_Hugin->isEnabled()) << "the start-up estimate is no plan yet";
    // Plans on the planner itself and not through the menu, so the action has to follow the
    // planner's state without a click.
    w.planner().createXml();
    EXPECT_TRUE(form(w).actionSave_Hugin->isEnabled());
    form(w).checkBox_dis->setChecked(true);  // drops the plan shown
    EXPECT_FALSE(form(w).actionSave_Hugin->isEnabled());
    form(w).actionMavic->trigger();
    EXPECT_TRUE(form(w).actionSave_Hugin->isEnabled());
    f.dialogs.fileAnswers.push_back(makeFolder(f.home, QStringLiteral("empty")));
    form(w).actionCreate_XML_from_Exif->trigger();
    EXPECT_FALSE(form(w).actionSave_Hugin->isEnabled()) << "a folder without images";
}

TEST(HuginWindow, APlanIsSavedAsATemplateBesideItsDocument)
{
    REQUIRE_HUGIN_TOOLS();
    AppFixture f;
    MainWindow& w = f.w();
    w.planner().createXml();
    const QString pto = f.home.filePath(QStringLiteral("plan.pto"));
    f.dialogs.fileAnswers.push_back(pto);
    form(w).actionSave_Hugin->trigger();

    // Taking four characters off removes ".xml", so a document a.xml must lead to the proposal
    // a.pto. The answer queued above names another file, which keeps the proposal and the saved
    // path apart.
    ASSERT_EQ(f.dialogs.fileProposals.last(), f.s().XMLFILE.chopped(4) + QStringLiteral(".pto"));
    EXPECT_EQ(f.dialogs.fileFilters, QStringList{QStringLiteral("Hugin project (*.pto)")});
    const QByteArray text = readAll(pto);
    EXPECT_TRUE(text.contains("n\"shot_0001.jpg\"")) << text.constData();
    EXPECT_EQ(f.statusText(), QStringLiteral("File ") + pto + QStringLiteral("saved"));
    const huginfix::Check check = huginfix::checkpto(pto);
    // The count comes from checking the file on disk and must match the shots of the plan.
    EXPECT_EQ(check.images, f.s().plan.shots.size()) << check.output;
}

TEST(HuginWindow, AnImportIsSavedWithItsImagesAndAFailedWriteIsReported)
{
    REQUIRE_HUGIN_TOOLS();
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeFolder(f.home, QStringLiteral("flight"));
    const QStringList yaws{QStringLiteral("+0.00"), QStringLiteral("+60.00"), QStringLiteral("+120.00")};
    // The index starts at 0 and the file numbers at 1: yaw +0.00 goes to DJI_0001.JPG, +60.00 to
    // DJI_0002.JPG and +120.00 to DJI_0003.JPG.
    for (int i = 0; i < yaws.size(); ++i)
        ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i + 1),
                                          fixture::djiShot(QStringLiteral("L1D-20c"), QStringLiteral("2026:05:01 10:00:00"),
                                                           yaws[i], QStringLiteral("-10.00"), QStringLiteral("+0.00"),
                                                           QStringLiteral("+0.00"), QStringLiteral("+50.00"))));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_TRUE(form(w).actionSave_Hugin->isEnabled());

    const QString pto = folder + QStringLiteral("/flight.pto");
    f.dialogs.fileAnswers.push_back(pto);
    form(w).actionSave_Hugin->trigger();
    // Beside the images, named for their folder: the project's image names are relative to it.
    EXPECT_EQ(f.dialogs.fileProposals.last(), pto);
    EXPECT_EQ(f.dialogs.fileFilters, QStringList{QStringLiteral("Hugin project (*.pto)")});
    const QByteArray text = readAll(pto);
    EXPECT_TRUE(text.contains("DJI_0002.JPG")) << text.constData();
    EXPECT_FALSE(text.contains(folder.toUtf8())) << "names relative to the project's folder";
    EXPECT_EQ(huginfix::checkpto(pto).images, 3);

    const size_t boxes = f.dialogs.boxes.size();
    // The folder "missing" is not created by the test, so the project cannot be written there.
    f.dialogs.fileAnswers.push_back(f.home.filePath(QStringLiteral("missing/flight.pto")));
    form(w).actionSave_Hugin->trigger();
    // Must stop the test on failure, because back() on an empty container is undefined.
    ASSERT_EQ(f.dialogs.boxes.size(), boxes + 1);
    EXPECT_EQ(f.dialogs.boxes.back().kind, QStringLiteral("warning"));
    EXPECT_TRUE(f.dialogs.boxes.back().text.startsWith(QStringLiteral("Could not save the file ")));
}
