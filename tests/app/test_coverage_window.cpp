// "Show coverage" in the window: the holes of the plan shown, following every new plan,
// and nothing of it while it is off.
#include "app_fixture.h"
#include "coverage_overlay.h"
#include "preview.h"
#include "import/dji_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every preview is brought to one pixel format without transparency, so two grabs can be compared
// with == and differ only in what was drawn.
QImage previewPixels(MainWindow& w) { return form(w).widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A shaded pixel leans to the magenta of the uncovered sky.
bool shaded(const QImage& img, int x, int y)
{
    // Red must exceed green by more than 60 and blue by more than 40. A pixel of 150/60/120
    // passes, as 150 > 120 and 120 > 100, while a grey has equal parts and never does.
    const QColor c = img.pixelColor(x, y);
    return c.red() > c.green() + 60 && c.blue() > c.green() + 40;
}

// Pixels of exactly one colour.
int pixelsOf(const QImage& img, const QColor& colour)
{
    // Each match adds 1. Blended edge pixels do not match the colour exactly, so the tests ask for
    // a minimum number and not for an exact one.
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += QColor(img.pixel(x, y)).rgb() == colour.rgb();
    return n;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so a comparison with the expected document fails
    // instead of stopping the helper.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // A short write counts as failure. The file is flushed and closed when f goes out of scope, so
    // the text can be read by the time the caller continues.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Three images of a row, at yaw 0, 60 and 120, pitch -10.
QString importedRow(AppFixture& f)
{
    // The images lie in a folder below the fixture's home, and its name 100_0001 comes back in the
    // comparison's message.
    const QString folder = makeFolder(f.home, QStringLiteral("100_0001"));
    const QStringList yaws{QStringLiteral("+0.00"), QStringLiteral("+60.00"), QStringLiteral("+120.00")};
    for (int i = 0; i < yaws.size(); ++i)
        fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i + 1),
                              fixture::djiShot(QStringLiteral("L1D-20c"), QStringLiteral("2026:05:01 10:00:00"), yaws[i],
                                               QStringLiteral("-10.00"), QStringLiteral("+0.00"),
                                               QStringLiteral("+0.00"), QStringLiteral("+50.00")));
    // The folder has to be queued before the import is triggered, since the import asks for it
    // straight away.
    f.dialogs.fileAnswers.push_back(folder);
    form(f.w()).actionCreate_XML_from_Exif->trigger();
    return folder;
}

// A tele camera's grid in four rows with its 9 zenith shots: the holes between its
// rows lie within the camera's reach.
void planWithHolesWithinReach(MainWindow& w)
{
    // The controls are chosen by index, so inserting an entry before these in either list changes
    // the camera or the zenith shots that the tests rely on.
    form(w).comboBox_D->setCurrentIndex(19);
    form(w).comboBox_Z->setCurrentIndex(3);
    form(w).verticalSlider_V->setValue(4);
    // The plan is made after all three controls are set, so it reflects the whole combination.
    w.planner().createXml();
}

// "Compare with plan" answered with `plan`: the plan is read and paired away from the
// window, so nothing shows until the window's events run.
void compareWith(AppFixture& f, const QString& plan)
{
    // Counting first lets the helper work in a test that has already seen boxes: it waits for one
    // more, not for the first.
    const size_t boxes = f.dialogs.boxes.size();
    f.dialogs.fileAnswers.push_back(plan);
    form(f.w()).actionCompare_plan->trigger();
    // No event loop has run between trigger() and this check, so a box here would mean that the
    // command did its work before returning.
    EXPECT_EQ(f.dialogs.boxes.size(), boxes) << "the comparison does not hold up the window";
    // Waiting runs the event loop, which lets the result arrive, and ends as soon as the box is
    // there. A timeout after 20 seconds fails the test but does not end it, so callers check the
    // boxes themselves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.dialogs.boxes.size() > boxes; }, 20000));
}

}  // namespace

TEST(CoverageWindow, TheViewMenuHoldsTheCoverageAndItsCommands)
{
    AppFixture f;
    MainWindow& w = f.w();
    // Titles are gathered in menu bar order, so the View menu must come directly after APP: at
    // position 4, say, if APP is at 3.
    QStringList menus;
    for (const QAction* a : form(w).menubar->actions())
        menus << a->menu()->title();
    EXPECT_EQ(menus.indexOf(QStringLiteral("View")), menus.indexOf(QStringLiteral("APP")) + 1);
    EXPECT_TRUE(form(w).menuView->actions().contains(form(w).actionShow_coverage));
    EXPECT_FALSE(form(w).menuAPP->actions().contains(form(w).actionShow_coverage));
    EXPECT_EQ(form(w).actionShow_coverage->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+H")));

    // Extra shots exist only while the coverage is shown and has holes within reach; a
    // comparison only for images.
    planWithHolesWithinReach(w);
    // This plan does have holes within reach, so the command is disabled only because the coverage
    // is off.
    EXPECT_FALSE(form(w).actionSave_fill_shots->isEnabled());
    EXPECT_FALSE(form(w).actionCompare_plan->isEnabled());
    form(w).actionShow_coverage->trigger();
    EXPECT_TRUE(form(w).actionSave_fill_shots->isEnabled());
    form(w).actionShow_coverage->trigger();
    EXPECT_FALSE(form(w).actionSave_fill_shots->isEnabled());
    importedRow(f);
    EXPECT_TRUE(form(w).actionCompare_plan->isEnabled());
    // The import above enabled the comparison; a GO4 document takes the place of the images, and
    // the command has to go with them.
    form(w).actionMavic->trigger();
    EXPECT_FALSE(form(w).actionCompare_plan->isEnabled());
}

TEST(CoverageWindow, TheExtraShotsAreDrawnCountedAndSavedAsTheFilterChosen)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    planWithHolesWithinReach(w);
    // Shows that the marker colour does not occur in the plain preview, so the pixels counted
    // later can only come from the markers.
    EXPECT_EQ(pixelsOf(previewPixels(w), coverage_overlay::kFillMarker), 0);
    form(w).actionShow_coverage->trigger();
    // A reference into the coverage the window shows now. Nothing in the rest of this test may
    // switch the coverage off or make a new plan while it is in use.
    const FillShots& fill = w.coverageShown()->fill;
    ASSERT_FALSE(fill.shots.isEmpty());
    // Asks for more than 40 pixels a shot on average: five shots, for example, need over 200.
    EXPECT_GT(pixelsOf(previewPixels(w), coverage_overlay::kFillMarker), 40 * fill.shots.size());
    // The second line carries the figure for the extra shots. value() gives an empty string if
    // there is no such line, so the check fails without an index error.
    EXPECT_TRUE(coverageLines(*w.coverageShown()).value(1).contains(QStringLiteral(" close ")));

    const QString csv = f.home.filePath(QStringLiteral("extra.csv"));
    f.dialogs.fileAnswers.push_back(csv);
    form(w).actionSave_fill_shots->trigger();
    EXPECT_EQ(f.dialogs.fileFilters.last(), QStringLiteral("CSV shot list (*.csv);;Papywizard XML (*.xml)"));
    // A short name after the plan, beside its XML, whose own long name stays.
    EXPECT_EQ(f.dialogs.fileProposals.last(), QFileInfo(f.s().XMLFILE).path() + QStringLiteral("/AI3T-18x4-extra.csv"));
    EXPECT_TRUE(f.s().XMLFILE.contains(QStringLiteral(" gimbal=")));
    // No filter answer was queued for this save, so the first filter, the CSV one, decides the
    // format.
    EXPECT_EQ(readAll(csv), fillShotsCsv(f.s(), fill).toUtf8());
    EXPECT_EQ(f.statusText(), QStringLiteral("File ") + csv + QStringLiteral("saved"));

    // The name has no suffix on purpose: only the chosen filter can tell the command to write XML.
    const QString xml = f.home.filePath(QStringLiteral("extra"));
    f.dialogs.fileAnswers.push_back(xml);
    f.dialogs.filterAnswers.push_back(QStringLiteral("Papywizard XML (*.xml)"));
    form(w).actionSave_fill_shots->trigger();
    const QByteArray document = readAll(xml);
    // The expected document is built with the fixture's clock, so it does not depend on the time
    // of the run.
    EXPECT_EQ(document, fillShotsXml(f.s(), f.clock, fill).toUtf8());
    EXPECT_EQ(document.count("<pict "), fill.shots.size());
}

TEST(CoverageWindow, AnImportComparedWithItsPlanMarksTheMissingShot)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    importedRow(f);
    const QString plan = f.home.filePath(QStringLiteral("row.xml"));
    // The plan has yaws 0, 60, 120 and 180 at pitch -10. The first three match the imported row
    // and the fourth, 60 * 3 = 180, has no image.
    QByteArray picts;
    for (int i = 0; i < 4; ++i)
        picts += QStringLiteral("<pict id=\"%1\" bracket=\"1\"><position yaw=\"%2\" pitch=\"-10\"/></pict>\n")
                     .arg(i + 1)
                     .arg(60 * i)
                     .toUtf8();
    ASSERT_TRUE(writeText(plan, "<?xml version=\"1.0\"?>\n<papywizard version=\"c\">\n<shoot>\n" + picts
                                     + "</shoot>\n</papywizard>\n"));
    compareWith(f, plan);
    EXPECT_EQ(f.dialogs.fileFilters.back().toStdString(), "Papywizard plan (*.xml);;All Files (*)");

    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes.back().kind, QStringLiteral("information"));
    EXPECT_EQ(f.dialogs.boxes.back().text.toStdString(),
              "100_0001: 3 of 4 planned shots taken, 1 missing, 0 images far from every planned shot\n"
              "missing planned shot 4: yaw 180 pitch -10");
    ASSERT_NE(w.coverageShown(), nullptr) << "the coverage opens to show the marks";
    EXPECT_TRUE(form(w).actionShow_coverage->isChecked());
    // Pairing leaves one planned shot over, and it keeps the id it has in the plan file, 4, not
    // its position in the list of missing shots.
    ASSERT_EQ(w.coverageShown()->missing.size(), 1);
    EXPECT_EQ(w.coverageShown()->missing.front().id, 4);
    EXPECT_GT(pixelsOf(previewPixels(w), coverage_overlay::kMissingMarker), 20);
    // Off and on again, the marks stay with the images they were made for; a new plan drops them.
    form(w).actionShow_coverage->trigger();
    // Switching off and on goes through the same command, so the marks must be kept somewhere that
    // outlasts the coverage display.
    form(w).actionShow_coverage->trigger();
    EXPECT_EQ(w.coverageShown()->missing.size(), 1);
    w.planner().createXml();
    EXPECT_TRUE(w.coverageShown()->missing.isEmpty());
}

TEST(CoverageWindow, AComparisonThatEndsAfterAnotherPlanIsShownMarksNothing)
{
    AppFixture f;
    MainWindow& w = f.w();
    importedRow(f);
    const QString plan = f.home.filePath(QStringLiteral("row.xml"));
    // The planned shot at 200/40 is far from all three images, which lie at pitch -10, so a result
    // that was applied by mistake would show a missing shot.
    ASSERT_TRUE(writeText(plan, "<papywizard><shoot><pict id=\"1\"><position yaw=\"200\" pitch=\"40\"/></pict>"
                                "</shoot></papywizard>"));
    // compareWith() is not used here because it waits for the result, and this test has to act
    // before the result arrives.
    f.dialogs.fileAnswers.push_back(plan);
    form(w).actionCompare_plan->trigger();
    // Proves that the reading is still pending when trigger() returns; otherwise the steps below
    // would test nothing.
    ASSERT_TRUE(w.comparingWithPlan());
    // A second comparison waits for the first to end.
    form(w).actionCompare_plan->trigger();
    // The second command did not even open its dialog, so no second answer had to be queued.
    EXPECT_EQ(f.dialogs.fileTitles.count(QStringLiteral("Compare with plan")), 1);
    // No events have been processed since the comparison began, so its result cannot reach the
    // window before this new plan does.
    w.planner().createXml();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.comparingWithPlan(); }, 20000));
    // The outdated result is dropped without a message, and it does not open the coverage either.
    EXPECT_TRUE(f.dialogs.boxes.empty());
    EXPECT_EQ(w.coverageShown(), nullptr);
}

TEST(CoverageWindow, AMalformedPlanIsRefusedWithWhereAndChangesNothing)
{
    AppFixture f;
    MainWindow& w = f.w();
    importedRow(f);
    const QString plan = f.home.filePath(QStringLiteral("bad.xml"));
    // The bad yaw stands in the third line of the text, which the message has to name. Its column
    // is left open in the check.
    ASSERT_TRUE(writeText(plan, "<papywizard>\n<shoot>\n  <pict id=\"1\"><position yaw=\"east\" pitch=\"0\"/></pict>\n"));
    compareWith(f, plan);
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes.back().kind, QStringLiteral("warning"));
    EXPECT_TRUE(f.dialogs.boxes.back().text.contains(plan));
    EXPECT_TRUE(f.dialogs.boxes.back().text.contains(QStringLiteral("line 3, column ")))
        << f.dialogs.boxes.back().text.toStdString();
    // A refused plan must not open the coverage, as a successful comparison does.
    EXPECT_EQ(w.coverageShown(), nullptr);
    EXPECT_FALSE(form(w).actionShow_coverage->isChecked());
}

// A named pipe (or a terminal) chosen as the plan would wait in open() for a writer that
// never comes, and the window waits for its reading when it closes: only files are read.
TEST(CoverageWindow, APipeChosenAsThePlanIsRefusedAndHoldsNothingUp)
{
    AppFixture f;
    MainWindow& w = f.w();
    importedRow(f);
    const QString pipe = f.home.filePath(QStringLiteral("plan.xml"));
    // The name is encoded the way QFile does it, so the pipe and the path given to the dialog mean
    // the same file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    compareWith(f, pipe);
    // Reached only if the comparison is still running after the helper's wait, that is, when the
    // reader is blocked in open().
    if (w.comparingWithPlan()) {
        // Let the stuck reading go, so that the test ends.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        // With a reader waiting, the non-blocking open succeeds and releases it, and closing then
        // gives it the end of the file. Without a reader, open() fails at once and there is
        // nothing to close.
        if (fd >= 0)
            ::close(fd);
        QTest::qWaitFor([&] { return !w.comparingWithPlan(); }, 20000);
    }
    // The helper's checks do not stop the test, so the count is asserted before back() is used.
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes.back().kind, QStringLiteral("warning"));
    EXPECT_EQ(f.dialogs.boxes.back().text.toStdString(),
        (QStringLiteral("Could not read the plan ") + pipe + QStringLiteral(": not a regular file")).toStdString());
    EXPECT_EQ(w.coverageShown(), nullptr);
}

TEST(CoverageWindow, OffAtStartAndLeavesThePreviewAsItWas)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    EXPECT_TRUE(form(w).actionShow_coverage->isCheckable());
    EXPECT_FALSE(form(w).actionShow_coverage->isChecked());
    // The plan is made before the first grab, so the only difference between the pictures is the
    // coverage.
    w.planner().createXml();
    const QImage before = previewPixels(w);
    form(w).actionShow_coverage->trigger();
    EXPECT_NE(previewPixels(w), before);
    form(w).actionShow_coverage->trigger();
    EXPECT_EQ(w.coverageShown(), nullptr);
    // Compared pixel by pixel: switching off has to remove shading, markers and figures
    // completely.
    EXPECT_EQ(previewPixels(w), before);
}

TEST(CoverageWindow, ThePlansFiguresAtTheTopStayWhiteOverTheShading)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    form(w).comboBox_Z->setCurrentIndex(0);  // the sky above the top row open: shaded where the figures are
    w.planner().createXml();
    const QImage plain = previewPixels(w);
    form(w).actionShow_coverage->trigger();
    const QImage shown = previewPixels(w);
    // Without shading at this spot the letters would stay white in any case, and the test would
    // prove nothing.
    ASSERT_TRUE(shaded(shown, 100, 2));
    // The letters alone, drawn where the preview draws them.
    QImage letters(plain.size(), QImage::Format_ARGB32_Premultiplied);
    // On a transparent ground the alpha value tells which pixels belong to the drawn figures.
    letters.fill(Qt::transparent);
    {
        // The block ends the painter before the image is read, so all drawing is finished by then.
        QPainter p(&letters);
        paintScreenPlanFigures(p, f.s(), PreviewFrame{0, 0, w.planner().fontIncrement()}, QPen(Qt::black));
    }
    int white = 0, kept = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < letters.width(); ++x) {
            const QColor l = QColor::fromRgba(letters.pixel(x, y));
            // Only nearly opaque, light pixels count. Blended edges and dark parts of the drawing
            // are skipped, as the shading may show through or beside them.
            if (l.alpha() < 200 || l.lightness() < 180)
                continue;
            ++white;
            const QColor c = shown.pixel(x, y);
            // A letter pixel must be light and not lean to red. White passes with a difference of
            // 0; 255/150/255 is light enough, but its difference of 105 marks it as tinted.
            kept += c.lightness() > 150 && c.red() - c.green() < 40;
        }
    // Guards the next check, which would also hold with no letter pixels at all.
    ASSERT_GT(white, 50);
    EXPECT_EQ(kept, white) << "white letters, not magenta ones";
    EXPECT_EQ(previewPixels(w).size(), plain.size());
}

TEST(CoverageWindow, BeforeAnyPlanItAsksForOneAndDrawsNothing)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    // The start-up estimate alone makes no plan; the message below depends on that.
    ASSERT_TRUE(f.s().plan.shots.isEmpty());
    const QImage before = previewPixels(w);
    form(w).actionShow_coverage->trigger();
    EXPECT_EQ(f.statusText().toStdString(), "Create a plan or import a folder first");
    EXPECT_EQ(previewPixels(w), before) << "no shading, no figures";
    EXPECT_FALSE(form(w).actionSave_fill_shots->isEnabled());
    // Still on, it shows the first plan made.
    w.planner().createXml();
    // The command is not triggered again: it stayed on, so making the plan must be enough to draw
    // the coverage.
    EXPECT_NE(previewPixels(w), before);
    ASSERT_NE(w.coverageShown(), nullptr);
    EXPECT_EQ(w.coverageShown()->coverage.status, CoverageStatus::Ok);
}

TEST(CoverageWindow, TheZenithShotsCloseTheHoleAtTheTop)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    form(w).actionShow_coverage->trigger();
    form(w).comboBox_Z->setCurrentIndex(0);  // X3, tarvio left right spherical, no zenith shots
    w.planner().createXml();
    ASSERT_NE(w.coverageShown(), nullptr);
    ASSERT_FALSE(w.coverageShown()->coverage.holes.isEmpty());
    // The zenith is at pitch 90, so a hole centred above 80 is the open sky that the missing
    // zenith shots leave.
    EXPECT_GT(w.coverageShown()->coverage.holes.front().pitch, 80) << "the largest hole is the open top";
    EXPECT_TRUE(shaded(previewPixels(w), 100, 2)) << "the sky above the top row is shaded";
    EXPECT_TRUE(coverageFigures(w.coverageShown()->coverage).startsWith(QStringLiteral("covered ")));

    form(w).comboBox_Z->setCurrentIndex(3);  // 9 zenith shots: the camera handler makes the plan anew
    // The pointer is fetched again because the new plan brings a new coverage; one kept from above
    // might no longer be valid.
    ASSERT_NE(w.coverageShown(), nullptr);
    for (const CoverageHole& hole : w.coverageShown()->coverage.holes)
        EXPECT_LT(hole.pitch, 60) << "no hole left at the top, " << hole.areaPercent << " % at pitch " << hole.pitch;
    // The same pixel that was shaded before the zenith shots were added.
    EXPECT_FALSE(shaded(previewPixels(w), 100, 2));
}

TEST(CoverageWindow, ImportedImagesWithoutAnglesAreNamed)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeFolder(f.home, QStringLiteral("flight"));
    // All three images carry yaw 0 and pitch 0, the same angles in each, which is the state the
    // warning has to name.
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i),
                                          fixture::djiShot(QStringLiteral("FC3411"), QStringLiteral("2026:05:01 10:00:00"),
                                                           QStringLiteral("+0.00"), QStringLiteral("+0.00"),
                                                           QStringLiteral("+0.00"), QStringLiteral("+0.00"),
                                                           QStringLiteral("+50.00"))));
    // Switched on before the import, so the coverage and its warning must come from the import
    // itself without another command.
    form(w).actionShow_coverage->trigger();
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_NE(w.coverageShown(), nullptr);
    // One warning covers the whole folder, not one for each of the three images.
    ASSERT_EQ(w.coverageShown()->warnings.size(), 1);
    EXPECT_TRUE(w.coverageShown()->warnings.front().contains(QStringLiteral("firmware fault")));
}
