// "Stitch with Hugin ..." as the window runs it: offered for an import only, in the
// background with a progress dialog that stops it, ending with the panorama's name and
// a button that opens it; the tools that are missing named with their packages.
#include "app_fixture.h"
#include "import/dji_fixture.h"
#include "stitch/card_fixture.h"
#include "panorama_facts.h"
#include "panorama_tags.h"

#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three images of a row in the pano folder 100_0001.
QString importRow(AppFixture& f)
{
    // The last part of the path matters: the window uses 100_0001 in its messages and as the base
    // name of the panorama.
    const QString folder = makeFolder(f.home, QStringLiteral("card/100_0001"));
    // Writes DJI_0001.JPG to DJI_0003.JPG. One angle steps by 120, giving +0.00, +120.00 and
    // +240.00, so the three shots spread over a full turn; the other values stay the same.
    for (int i = 0; i < 3; ++i)
        fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i + 1),
                              fixture::djiShot(QStringLiteral("L1D-20c"), QStringLiteral("2026:05:01 10:00:00"),
                                               QStringLiteral("+%1.00").arg(120 * i), QStringLiteral("-10.00"),
                                               QStringLiteral("+0.00"), QStringLiteral("+0.00"),
                                               QStringLiteral("+50.00")));
    // The answer has to be queued before the trigger, because the command asks for the folder
    // while trigger() is still running.
    f.dialogs.fileAnswers.push_back(folder);
    form(f.w()).actionCreate_XML_from_Exif->trigger();
    return folder;
}

// Looks the dialog up afresh on each call and gives null when the window has none, so callers need
// not keep a pointer to a dialog that may be deleted.
QProgressDialog* progressOf(MainWindow& w) { return w.findChild<QProgressDialog*>(); }

// Starts the stitch into `out` and gives its progress dialog once it shows the first
// stage; null when there is none by then.
QProgressDialog* startStitch(AppFixture& f, const QString& out)
{
    f.dialogs.fileAnswers.push_back(out);
    form(f.w()).actionStitch->trigger();
    // The wait below runs the event loop, in which the stitch may end and its dialog be deleted.
    // QPointer turns null then, where a plain pointer would dangle.
    const QPointer<QProgressDialog> progress = progressOf(f.w());
    // A vanished dialog also ends the wait, so a stitch that stops early does not cost the full
    // default timeout of five seconds.
    const bool shown = QTest::qWaitFor(
        [&] { return !progress || progress->labelText().contains(QStringLiteral("matching")); });
    // Null comes out in two ways: the wait timed out, or the dialog went away and the QPointer is
    // null.
    return shown ? progress.data() : nullptr;
}

}  // namespace

// Follows the command through three contents of the window: a plan from the settings disables it,
// an import enables it, and a GO4 pattern that replaces the import disables it again.
TEST(StitchWindow, OfferedOnlyWhileAnImportIsShown)
{
    AppFixture f;
    MainWindow& w = f.w();
    EXPECT_EQ(form(w).actionStitch->text(), QStringLiteral("Stitch with Hugin ..."));
    EXPECT_TRUE(form(w).menuAbout->actions().contains(form(w).actionStitch));
    w.planner().createXml();
    EXPECT_FALSE(form(w).actionStitch->isEnabled()) << "a plan has no images";
    importRow(f);
    EXPECT_TRUE(form(w).actionStitch->isEnabled());
    form(w).actionMavic->trigger();
    EXPECT_FALSE(form(w).actionStitch->isEnabled());
}

// Runs one stitch from start to opened panorama with the fixture's stitcher, which is held at its
// first stage until release is set. That makes the checks on the running stitch independent of
// timing.
TEST(StitchWindow, StitchesInTheBackgroundAndOffersToOpenThePanorama)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = importRow(f);
    const QString out = makeFolder(f.home, QStringLiteral("panoramas"));
    // Queued before the start, since the offer comes up by itself when the stitch ends; true
    // stands for pressing Open panorama.
    f.dialogs.offerAnswers.push_back(true);
    QProgressDialog* progress = startStitch(f, out);

    // The command returned while the stitch goes on, and the window follows its stages.
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->labelText(), QStringLiteral("Stitching 100_0001: matching ..."));
    EXPECT_TRUE(f.dialogs.boxes.empty());
    // Triggered again while the first stitch is held; the count of starts must stay at 1.
    form(w).actionStitch->trigger();
    EXPECT_EQ(f.stitcher.started, 1) << "one stitch at a time";

    f.stitcher.release = true;
    // The end of the background work reaches the window through the event loop, so the test has to
    // keep it turning until the box is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.dialogs.boxes.empty(); }));
    EXPECT_EQ(f.stitcher.asked.folder, folder);
    EXPECT_EQ(f.stitcher.asked.outputDir, out);
    const FakeDialogs::Box& box = f.dialogs.boxes.back();
    EXPECT_EQ(box.kind, QStringLiteral("offer"));
    // The figures, and the report that keeps them.
    EXPECT_EQ(box.text, QStringLiteral("The panorama of 100_0001 is ") + out
                            + QStringLiteral("/100_0001.jpg\n\n21 images, 412 control points (mean 0.26 px), metadata "
                                             "off by 0.41° (largest 1.20°), covered 71.3 %, 38.2 s\nReport: ")
                            + out + QStringLiteral("/stitch-report.json"));
    EXPECT_EQ(box.acceptText, QStringLiteral("Open panorama"));
    ASSERT_EQ(f.dialogs.urls.size(), 1u);
    EXPECT_EQ(f.dialogs.urls.back(), QUrl::fromLocalFile(out + QStringLiteral("/100_0001.jpg")));
    // A dialog given to deleteLater() lives on until its DeferredDelete event is handled. Sending
    // those events here makes the check below certain instead of dependent on the last pass of the
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(progressOf(w), nullptr);
}

// Two stitches in one window: the first is cancelled and leaves a status message but no box, the
// second fails and ends in a warning. The second start also shows that a cancelled stitch does not
// block the next.
TEST(StitchWindow, CancelStopsTheStitchAndAFailureIsReported)
{
    AppFixture f;
    MainWindow& w = f.w();
    importRow(f);
    const QString out = makeFolder(f.home, QStringLiteral("panoramas"));
    QProgressDialog* progress = startStitch(f, out);
    ASSERT_NE(progress, nullptr);
    // A real click on the dialog's button covers the whole path from the button to the stitcher,
    // which calling cancel() would cut short.
    QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.statusText() == QStringLiteral("Stitch of 100_0001 cancelled"); }));
    EXPECT_TRUE(f.stitcher.sawCancel);
    EXPECT_TRUE(f.dialogs.boxes.empty());

    f.stitcher.outcome = FolderOutcome::Failed;
    f.stitcher.error = QStringLiteral("cpfind found no control points");
    // Set before the trigger, so this stitch runs straight through to its failure without being
    // held.
    f.stitcher.release = true;
    // The output folder is asked for at each start, so the answer used by the cancelled stitch has
    // to be queued again.
    f.dialogs.fileAnswers.push_back(out);
    form(w).actionStitch->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.dialogs.boxes.empty(); }));
    EXPECT_EQ(f.dialogs.boxes.back().kind, QStringLiteral("warning"));
    // The report is named after a failure too, so the user can look up what went wrong.
    EXPECT_EQ(f.dialogs.boxes.back().text,
              QStringLiteral("The stitch of 100_0001 failed: cpfind found no control points\n\nReport: ") + out
                  + QStringLiteral("/stitch-report.json"));
    EXPECT_TRUE(f.dialogs.urls.empty());
}

// The tools are checked before the folder is asked for, so the user does not choose a folder for a
// stitch that cannot run. The second half checks the real stitcher's own list.
TEST(StitchWindow, MissingToolsAreNamedWithTheirPackagesAndNothingStarts)
{
    AppFixture f;
    importRow(f);
    f.stitcher.missing = QStringLiteral("cpfind is not installed (Debian package hugin-tools)");
    // The import has already gone through a file dialog, so the count is compared with its value
    // here and not with zero.
    const int asked = f.dialogs.fileTitles.size();
    form(f.w()).actionStitch->trigger();
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes.back().kind, QStringLiteral("warning"));
    EXPECT_EQ(f.dialogs.boxes.back().text, QStringLiteral("The stitch needs tools that are not installed:\n"
                                                          "cpfind is not installed (Debian package hugin-tools)"));
    EXPECT_EQ(f.dialogs.fileTitles.size(), asked) << "no folder asked for";
    EXPECT_EQ(f.stitcher.started, 0);

    // The real one looks the tools up on the search path it is given.
    const HuginStitcher nowhere{QString()};
    // With nothing on its search path the stitcher finds none of its tools, whatever this machine
    // has installed, so the expected names hold everywhere.
    const QString missing = nowhere.missingTools(false);
    EXPECT_TRUE(missing.contains(QStringLiteral("cpfind is not installed (Debian package hugin-tools)")))
        << missing.toStdString();
    EXPECT_TRUE(missing.contains(QStringLiteral("enblend is not installed (Debian package enblend)")))
        << missing.toStdString();
    // The window's JPEG is cut by jpegtran; tiffcrop and enfuse it does not start.
    EXPECT_TRUE(missing.contains(QStringLiteral("jpegtran is not installed (Debian package libjpeg-turbo-progs)")))
        << missing.toStdString();
    EXPECT_FALSE(missing.contains(QStringLiteral("tiffcrop"))) << missing.toStdString();
    EXPECT_FALSE(missing.contains(QStringLiteral("enfuse"))) << missing.toStdString();
    // The argument widens the list: enfuse is absent with false and named with true.
    EXPECT_TRUE(nowhere.missingTools(true).contains(QStringLiteral("enfuse is not installed (Debian package enfuse)")));
}

// The stitch is never released, so cancelling is the way it ends here; a window that closed
// without stopping it would leave sawCancel false or hang.
TEST(StitchWindow, ClosingTheWindowStopsTheStitch)
{
    AppFixture f;
    importRow(f);
    ASSERT_NE(startStitch(f, makeFolder(f.home, QStringLiteral("panoramas"))), nullptr);
    // Destroys the window while the stitch runs. The check follows with no event loop in between,
    // so the stitcher must have seen the cancel by the time the destructor returns.
    f.window.reset();
    EXPECT_TRUE(f.stitcher.sawCancel);
}

// The same path with the real Hugin tools and textured images, skipped where the tools are not
// installed. It checks the files on disk as well as the messages.
TEST(StitchWindow, ARealStitchOfAnImportEndsWithItsPanorama)
{
    REQUIRE_HUGIN_TOOLS();
    if (QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty())
        GTEST_SKIP() << "enblend is not installed";
    AppFixture f;
    const HuginStitcher hugin(QString::fromLocal8Bit(qgetenv("PATH")));
    f.services.stitcher = &hugin;
    // A window is given its services when it is built, so the fixture's window is replaced by a
    // new one that gets the real stitcher. The reference w is taken afterwards, as one to the old
    // window would dangle.
    f.window = std::make_unique<MainWindow>(f.services);
    MainWindow& w = f.w();
    cardfix::FolderSpec spec;
    spec.path = makeFolder(f.home, QStringLiteral("card/DCIM/PANORAMA/100_0001"));
    cardfix::writeFolder(cardfix::texturedPanorama(), spec);
    f.dialogs.fileAnswers.push_back(spec.path);
    form(w).actionCreate_XML_from_Exif->trigger();

    const QString out = makeFolder(f.home, QStringLiteral("panoramas"));
    QStringList stages;
    f.dialogs.fileAnswers.push_back(out);
    form(w).actionStitch->trigger();
    // Taken directly after the trigger: the dialog has to be there before any stage is reported.
    QProgressDialog* progress = progressOf(w);
    ASSERT_NE(progress, nullptr);
    // The stages are gathered by looking at the label on each poll, so a very short one can slip
    // through; the test therefore asks for the blending stage alone. The limit is 240000 ms, four
    // minutes, as real tools take far longer than the default wait allows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (progressOf(w) && !stages.contains(progressOf(w)->labelText()))
                stages << progressOf(w)->labelText();
            return !f.dialogs.boxes.empty();
        },
        240000));
    const FakeDialogs::Box& box = f.dialogs.boxes.back();
    EXPECT_EQ(box.kind, QStringLiteral("offer")) << box.text.toStdString();
    // Only the start of the text is fixed; control points, error and time differ between runs and
    // machines.
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("The panorama of 100_0001 is ") + out
                                    + QStringLiteral("/100_0001.jpg\n\n21 images, ")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("\nReport: ") + out + QStringLiteral("/stitch-report.json")))
        << box.text.toStdString();
    QFile report(out + QStringLiteral("/stitch-report.json"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so the spacing of the JSON counts as well as the value.
    EXPECT_TRUE(report.readAll().contains("\"outcome\": \"stitched\""));
    EXPECT_TRUE(stages.contains(QStringLiteral("Stitching 100_0001: blending ..."))) << stages.join(QLatin1Char('|')).toStdString();
    // The rows the pictures reach of a 2:1 sphere, its page beside it.
    QString error;
    const std::optional<PanoramaFacts> facts = readPanoramaFacts(out + QStringLiteral("/100_0001.jpg"), &error);
    ASSERT_TRUE(facts) << error.toStdString();
    EXPECT_EQ(facts->fullSize.width(), 2 * facts->fullSize.height());
    EXPECT_EQ(facts->imageSize.width(), facts->fullSize.width());
    // A height below the full one shows that the file holds a cropped band, not a sphere padded
    // with empty rows.
    EXPECT_LT(facts->imageSize.height(), facts->fullSize.height());
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/100_0001.html")));
    EXPECT_TRUE(form(w).actionOpen_360_view->isEnabled());
}

// Places a hand-made panorama where the stitch result is expected, so the colours the preview
// shows behind the shots can be worked out in advance. It then follows the 360° command, enabled
// by a stitch with a viewer page and disabled by one without.
TEST(StitchWindow, ThePanoramaLiesBehindTheShotsAndOpensAsA360View)
{
    AppFixture f;
    MainWindow& w = f.w();
    importRow(f);
    EXPECT_FALSE(form(w).actionOpen_360_view->isEnabled()) << "no panorama yet";
    EXPECT_EQ(form(w).actionOpen_360_view->text(), QStringLiteral("Open 360° view"));

    // The rows from 45 degrees up to 45 down of a sphere whose centre faces east: its
    // left quarter green, the rest red above the horizon and blue below.
    const QString out = makeFolder(f.home, QStringLiteral("panoramas"));
    QImage band(1024, 256, QImage::Format_RGB32);
    band.fill(Qt::blue);
    // Each temporary painter ends with its statement, so the image is free again before the next
    // one starts and before it is saved. Green is painted last because it covers both halves of
    // the left quarter.
    QPainter(&band).fillRect(0, 0, 1024, 128, Qt::red);
    QPainter(&band).fillRect(0, 0, 256, 256, Qt::green);
    const QString panorama = out + QStringLiteral("/100_0001.jpg");
    ASSERT_TRUE(band.save(panorama, "JPG", 95));
    PanoramaTags tags;
    tags.size = QSize(1024, 512);
    // The full sphere has 512 rows for 180 degrees, so 45 degrees are 128 rows: the band starts at
    // row 128 and its 256 rows reach down to 45 below the horizon.
    tags.croppedTop = 128;
    tags.croppedHeight = 256;
    // The centre column, 512, faces 90 degrees. A quarter turn is 1024 / 4 = 256 columns, so yaw 0
    // lies at column 256, the right edge of the green quarter.
    tags.heading = 90.0;
    // Has to follow the save, which would write a file without the tags. The function returns an
    // error text, empty on success, and comparing the text prints the reason when it fails.
    ASSERT_EQ(writePanoramaTags(panorama, tags).toStdString(), "");
    f.stitcher.viewerPage = out + QStringLiteral("/100_0001.html");
    ASSERT_NE(startStitch(f, out), nullptr);
    f.stitcher.release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.dialogs.boxes.empty(); }));
    EXPECT_TRUE(f.dialogs.urls.empty()) << "the offer was closed";

    const QImage& shown = w.previewBackground();
    const int width = shown.width(), height = shown.height();
    ASSERT_GT(width, 100);
    // Names the colour at a point. The limits are loose because JPEG and scaling shift the values;
    // a blended pixel gives '?', which matches none of the expected letters.
    const auto colourAt = [&shown](double x, double y) {
        const QColor c = shown.pixelColor(static_cast<int>(x), static_cast<int>(y));
        return c.red() > 200 && c.green() < 60 && c.blue() < 60   ? 'r'
            : c.green() > 200 && c.red() < 60 && c.blue() < 60 ? 'g'
            : c.blue() > 200 && c.red() < 60 && c.green() < 60 ? 'b'
            : c.red() < 20 && c.green() < 20 && c.blue() < 20  ? 'k'
                                                                : '?';
    };
    // Black where the panorama leaves out the sphere; its column of yaw 0 (a quarter
    // left of its centre) at the preview's centre, so the green quarter lies right of it.
    EXPECT_EQ(colourAt(width * 0.1, height * 0.1), 'k');
    EXPECT_EQ(colourAt(width * 0.1, height * 0.9), 'k');
    // Height 0.4 is 0.4 * 180 = 72 degrees from the top, 18 above the horizon, hence red; 0.6 is
    // 18 below, hence blue. Heights 0.1 and 0.9 lie 72 degrees from the horizon, outside the band.
    EXPECT_EQ(colourAt(width * 0.1, height * 0.4), 'r');
    EXPECT_EQ(colourAt(width * 0.1, height * 0.6), 'b');
    // Width 0.4 is a tenth of a turn left of yaw 0: column 256 - 102 = 154, within the green 0 to
    // 255. Width 0.3 gives column 51, also green, while 0.6 gives 358 and is red.
    EXPECT_EQ(colourAt(width * 0.4, height * 0.4), 'g');
    EXPECT_EQ(colourAt(width * 0.3, height * 0.6), 'g');
    EXPECT_EQ(colourAt(width * 0.6, height * 0.4), 'r');

    ASSERT_TRUE(form(w).actionOpen_360_view->isEnabled());
    form(w).actionOpen_360_view->trigger();
    // The offer was declined earlier, so this one address comes from the 360° command.
    ASSERT_EQ(f.dialogs.urls.size(), 1u);
    EXPECT_EQ(f.dialogs.urls.back(), QUrl::fromLocalFile(out + QStringLiteral("/100_0001.html")));

    // A panorama without a page leaves nothing to open.
    f.stitcher.viewerPage.clear();
    f.stitcher.release = true;
    f.dialogs.fileAnswers.push_back(out);
    form(w).actionStitch->trigger();
    // The first offer is still in the list, so waiting for a non-empty list would return at once;
    // the second box marks the end of this stitch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.dialogs.boxes.size() == 2; }));
    // The page of the earlier stitch must not stay on offer once a newer panorama has none.
    EXPECT_FALSE(form(w).actionOpen_360_view->isEnabled());
}
