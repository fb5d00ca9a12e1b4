// A folder of aircraft pictures through the import into a Hugin project: Hugin's
// nona must put every picture back where it was taken.
#include "camera.h"
#include "clock.h"
#include "dji_fixture.h"
#include "exifimport.h"
#include "fakes.h"
#include "hugin.h"
#include "planning/hugin_fixture.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace huginfix;

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// DJI writes its angles with a sign and two decimals.
QString djiAngle(double degrees) { return QString::asprintf("%+.2f", degrees); }

// Encodes in memory so that the tags can be put into the bytes before anything reaches the disk.
// The buffer writes straight into the byte array, which is declared first and so outlives it.
QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Carries the filled state out with the outcome, because the tests go on to build a project from
// the plan even after an import that gave none.
struct Imported {
    PlanState state;
    ImportOutcome outcome = ImportOutcome::Failed;
};

// The import as the window runs it: a Mavic Pro recognised, its lens derived.
Imported importFolder(const QString& folder, bool aeb = false)
{
    Imported out;
    // The import and the lens callback below work on this one state. The callback holds it by
    // reference, which is good here because the host that keeps the callback ends with this
    // function.
    PlanState& s = out.state;
    s.AEB = aeb;
    s.documentsFolder = QStringLiteral("/home/u/Documents/zorvane");
    s.PLATFORM = QStringLiteral("Linux");
    s.CAMERA = QStringLiteral("MAV");
    RecordingHost host;
    host.onCalc = [&s] {
        deriveLens(s, LENS_FOCAL_LENGTHS[0], 24);
        deriveFieldOfView(s);
    };
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    // A fixed time keeps whatever the import stamps with the clock the same from run to run.
    const FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0)));
    out.outcome = runImport(s, folder, host, reader, facts, clock);
    return out;
}

}  // namespace

TEST(HuginImport, AnAircraftsFolderRemapsOntoThePanoramaItWasTakenOf)
{
    REQUIRE_HUGIN_TOOLS();
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/DCIM/PANORAMA/100_0001");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QImage pano = sourcePanorama();
    // Yaws as the aircraft reports them, in [-180, 180]; a positive roll turns the
    // camera clockwise as seen from behind, as an aircraft banks to the right.
    const View views[]
        = {{10, 0, 0}, {75, 5, 8}, {140, -5, 0}, {-155, 0, -10}, {-90, 10, 0}, {-30, -10, 12}, {40, 50, 0},
            {160, 45, 15}, {-80, 55, 0}, {100, -50, -9}, {-140, -45, -12}, {-20, -55, 0}, {0, -90, 0}, {30, 88, 0}};
    // Counted up before use, so the names run from DJI_0001 to DJI_0014. After the loop n is 14,
    // the number the shots, the project's images and the remapped layers are held against.
    int n = 0;
    for (const View& v : views) {
        ++n;
        const QString name = QStringLiteral("DJI_%1.JPG").arg(n, 4, 10, QLatin1Char('0'));
        // One picture stored upright in portrait, one smaller: the import reads their sizes.
        const QSize size = n == 5 ? QSize(240, 320) : n == 9 ? QSize(160, 120) : QSize(320, 240);
        // Taken at the 35 mm equivalent focal length their tags give (djiShot's 24 mm).
        const double angle = angleOfViewFrom35mm(24.0, size);
        // Gimbal yaw and aircraft yaw get the same value, so the choice between them cannot move a
        // picture. The aircraft pitch stays at 0, because one above 30 would replace a gimbal
        // pitch of 0.
        fixture::Tags tags = fixture::djiShot(QStringLiteral("FC220"),
            QStringLiteral("2024:05:01 10:00:%1").arg(n, 2, 10, QLatin1Char('0')), djiAngle(v.yaw), djiAngle(v.pitch),
            djiAngle(v.yaw), QStringLiteral("+0.00"), QStringLiteral("+30.00"));
        // Roll is added by hand since djiShot has no argument for it.
        tags.append({QStringLiteral("Xmp.drone-dji.GimbalRollDegree"), djiAngle(v.roll)});
        const QByteArray bytes = fixture::tagged(jpeg(renderView(pano, v, angle, size)), tags);
        ASSERT_TRUE(fixture::writeFile(folder + QLatin1Char('/') + name, bytes));
    }
    const Imported imported = importFolder(folder);
    // A failed import leaves its explanation in XMLTEXT, which is why that text is printed here.
    ASSERT_EQ(imported.outcome, ImportOutcome::Succeeded) << str(imported.state.XMLTEXT);
    ASSERT_EQ(imported.state.plan.shots.size(), n);

    // The project beside the card's folders, as a user keeps them.
    const QString pto = dir.path() + QStringLiteral("/stitch/100_0001.pto");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pto).absolutePath()));
    const PtoProject project = ptoProject(imported.state.plan, pto);
    ASSERT_TRUE(project.ok()) << str(project.error);
    ASSERT_TRUE(writeBytes(pto, project.text));
    // Picture names are written relative to the project's own folder: from stitch one step up,
    // then down into DCIM.
    EXPECT_TRUE(project.text.contains(" n\"../DCIM/PANORAMA/100_0001/DJI_0001.JPG\"\n"));

    const Check check = checkpto(pto);
    EXPECT_EQ(check.images, n) << check.output;
    // One lens for each picture size: 320x240 for twelve pictures, 240x320 for the fifth and
    // 160x120 for the ninth.
    EXPECT_EQ(check.lenses, 3) << check.output;
    ToolRun r;
    const QStringList layers = remapWithNona(pto, &r);
    ASSERT_EQ(layers.size(), n) << str(r.output);
    const Agreement a = compareWithSource(pano, layers);
    // The limit leaves room for JPEG loss and for resampling twice. The coverage floor belongs
    // with it, since layers that landed on very little of the panorama could also show a small
    // difference.
    EXPECT_LT(a.meanDifference, 5.0);
    EXPECT_GT(a.covered, 0.6);
}

TEST(HuginImport, CheckptoReadsTheProjectsOfSmallFolders)
{
    REQUIRE_HUGIN_TOOLS();
    // Lenses follow the distinct picture sizes. Stacks follow the bracketing: without it each
    // picture is a stack of its own, with it three pictures in a row share one, so six give two.
    const struct {
        const char* name;
        bool aeb;
        QVector<QSize> sizes;  // one image each
        int lenses, stacks;
    } cases[] = {
        {"three pictures", false, {{32, 24}, {32, 24}, {32, 24}}, 1, 3},
        {"two bracketed positions", true, QVector<QSize>(6, QSize(32, 24)), 1, 2},
        {"landscape, portrait and smaller pictures", false, {{32, 24}, {24, 32}, {16, 12}, {32, 24}}, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        int n = 0;
        for (const QSize& size : c.sizes) {
            // The yaw grows by 25.5 degrees with each picture, also inside a bracketed group, so
            // the expected stacks come from the bracketing flag and not from equal angles.
            ++n;
            ASSERT_TRUE(fixture::writeDjiJpeg(
                dir.filePath(QStringLiteral("DJI_%1.JPG").arg(n, 4, 10, QLatin1Char('0'))),
                fixture::djiShot(QStringLiteral("FC220"), QStringLiteral("2024:05:01 10:00:00"), djiAngle(n * 25.5),
                    QStringLiteral("-12.30"), djiAngle(n * 25.5), QStringLiteral("+0.00"), QStringLiteral("+30.00")),
                size.width(), size.height()));
        }
        const Imported imported = importFolder(dir.path(), c.aeb);
        ASSERT_EQ(imported.outcome, ImportOutcome::Succeeded);
        const QString pto = dir.filePath(QStringLiteral("project.pto"));
        const PtoProject project = ptoProject(imported.state.plan, pto);
        ASSERT_TRUE(project.ok()) << str(project.error);
        ASSERT_TRUE(writeBytes(pto, project.text));
        const Check check = checkpto(pto);
        EXPECT_EQ(check.images, n) << check.output;
        EXPECT_EQ(check.lenses, c.lenses) << check.output;
        EXPECT_EQ(check.stacks, c.stacks) << check.output;
        // The exit code is expected to equal the number of stacks, so a nonzero code from checkpto
        // is no failure here.
        EXPECT_EQ(check.exitCode, c.stacks) << check.output;
    }
}

TEST(HuginImport, AFolderWithoutReadableImagesGivesNoProject)
{
    QTemporaryDir dir;
    // Two files with qualifying names and some content get past the name rule and the check for
    // empty files, so what fails is the reading of the picture itself.
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0001.JPG")), "not a picture"));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0002.JPG")), "nor this"));
    const Imported imported = importFolder(dir.path());
    const PtoProject project = ptoProject(imported.state.plan, dir.filePath(QStringLiteral("pano.pto")));
    EXPECT_FALSE(project.ok());
    // A failed project carries an error and no text, so there is nothing half built that a caller
    // could write to disk.
    EXPECT_TRUE(project.text.isEmpty());
    EXPECT_EQ(str(project.error), "No image could be read, so no Hugin project was written.");
}
