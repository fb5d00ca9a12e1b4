// `zorvane stitch` on a small synthetic card, as a user runs it: pano folders of
// views rendered from a known panorama with the gimbal's angle errors, one folder
// that has nothing to match and one with a damaged picture.
#include "card_fixture.h"
#include "camera.h"
#include "clock.h"
#include "exifimport.h"
#include "exiv2_compat.h"
#include "hugin.h"
#include "import/fakes.h"
#include "stitch_run.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>

using namespace stitchrun;

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// The index into this list ties the tests together: 0 is the plain folder, 1 has the heading
// error, 2 has nothing to match and 3 holds the damaged picture. The report is expected in this
// order too.
const char* const kFolders[] = {"100_0001", "100_0002", "100_0003", "100_0004"};

// The metadata-only result: the project the import writes, remapped as it is.
QImage metadataRemap(const QString& folder, const QString& work)
{
    // The plan is declared before the host because the host's callback holds a reference to it.
    // The import fills the plan, the callback derives lens and field of view from it, and the
    // project text is then made from the same plan.
    PlanState s;
    s.PLATFORM = QStringLiteral("Linux");
    RecordingHost host;
    host.onCalc = [&s] {
        deriveLens(s, LENS_FOCAL_LENGTHS[0], 24);
        deriveFieldOfView(s);
    };
    const Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    // A fixed time keeps the import independent of the day the test runs.
    const FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0)));
    if (runImport(s, folder, host, reader, facts, clock) != ImportOutcome::Succeeded)
        return QImage();
    const QString pto = work + QStringLiteral("/meta.pto");
    const PtoProject project = ptoProject(s.plan, pto);
    // The project has to be on disk before nona is run on it. A failure up to here gives a null
    // image, which the caller asserts against.
    if (!project.ok() || !huginfix::writeBytes(pto, project.text))
        return QImage();
    // Pixels that no layer covers fully keep alpha 0, so a comparison has to leave them out by
    // their alpha.
    return composite(huginfix::remapWithNona(pto));
}

// Rows the sphere run photographs whole: from 20 degrees above the horizon to 75 below.
bool photographedRow(const QImage& image, int y)
{
    // The half pixel takes the middle of the row. In an image 512 rows high a row is about 0.35
    // degrees, so row 199 lies at 19.9 degrees and is the first that counts, and row 468 at -74.7
    // is the last.
    const double pitch = 90.0 - (y + 0.5) / image.height() * 180.0;
    return pitch <= 20.0 && pitch >= -75.0;
}

// Reads one tag as text. The key's prefix decides whether the XMP or the Exif data is searched,
// and a tag that is not there gives an empty string, so a comparison fails with a readable message
// instead of reading past the end.
QString exifValue(const QString& file, const char* key)
{
    exiv2compat::ImagePtr image = exiv2compat::open(std::make_unique<Exiv2::FileIo>(QFile::encodeName(file).toStdString()));
    image->readMetadata();
    const std::string k = key;
    if (k.rfind("Xmp.", 0) == 0) {
        const auto it = image->xmpData().findKey(Exiv2::XmpKey(k));
        return it == image->xmpData().end() ? QString() : QString::fromStdString(it->toString());
    }
    const auto it = image->exifData().findKey(Exiv2::ExifKey(k));
    return it == image->exifData().end() ? QString() : QString::fromStdString(it->toString());
}

// Sets access and modification time alike, in whole seconds, which is why the tests compare time
// stamps in seconds.
void setModified(const QString& file, const QDateTime& when)
{
    const struct timeval times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    utimes(QFile::encodeName(file).constData(), times);
}

class StitchCard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!huginfix::toolsInstalled() || QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty())
            return;
        dir_ = new QTemporaryDir;
        source_ = new QImage(cardfix::texturedPanorama());
        const QString panorama = dir_->path() + QStringLiteral("/card/DCIM/PANORAMA/");
        cardfix::FolderSpec spec;
        spec.path = panorama + QLatin1String(kFolders[0]);
        cardfix::writeFolder(*source_, spec);
        // The aircraft's heading 30 degrees off: the whole panorama turns, nothing else.
        spec.path = panorama + QLatin1String(kFolders[1]);
        spec.heading = 30.0;
        spec.firstMinute = 5;
        spec.latitude = -33.9;
        spec.longitude = 151.2;
        spec.altitude = -12.5;
        cardfix::writeFolder(*source_, spec);
        // Fog: nothing for the matcher to find.
        spec.path = panorama + QLatin1String(kFolders[2]);
        // (Filled: an image left unfilled holds whatever memory it got, which the matcher may match.)
        QImage fog(1024, 512, QImage::Format_RGB32);
        fog.fill(qRgb(200, 200, 200));
        cardfix::writeFolder(fog, spec);
        // A picture cut short on the way from the card.
        spec.path = panorama + QLatin1String(kFolders[3]);
        cardfix::writeFolder(*source_, spec);
        QFile damaged(spec.path + QStringLiteral("/DJI_0007.JPG"));
        damaged.open(QIODevice::WriteOnly);
        damaged.write("\xFF\xD8\xFF\xE1 cut short");
        damaged.close();
        // The whole canvas and no pages: what is looked at here is the stitch itself.
        first_ = new Result(stitch({dir_->path() + QStringLiteral("/card"), QStringLiteral("--output-dir"), out(),
            QStringLiteral("--width"), QStringLiteral("1024"), QStringLiteral("--keep-project"),
            QStringLiteral("--full-sphere"), QStringLiteral("--no-html")}));
    }
    static void TearDownTestSuite()
    {
        delete first_;
        delete source_;
        delete dir_;
    }
    void SetUp() override
    {
        if (!dir_)
            GTEST_SKIP() << "hugin-tools and enblend are not installed";
    }
    static QString out() { return dir_->path() + QStringLiteral("/out"); }
    static QString folder(int i) { return dir_->path() + QStringLiteral("/card/DCIM/PANORAMA/") + kFolders[i]; }
    static QString panorama(int i) { return out() + QLatin1Char('/') + kFolders[i] + QStringLiteral(".jpg"); }

    static QTemporaryDir* dir_;
    static QImage* source_;
    static Result* first_;
};

QTemporaryDir* StitchCard::dir_ = nullptr;
QImage* StitchCard::source_ = nullptr;
Result* StitchCard::first_ = nullptr;

}  // namespace

TEST_F(StitchCard, EachPanoramaMatchesItsSourceBetterThanTheMetadataAlone)
{
    // Two of the four folders fail, so the run reports 1 although it writes two panoramas. A
    // status of -1 would mean that it did not finish normally.
    ASSERT_EQ(first_->status, 1) << str(first_->err);
    for (int i : {0, 1}) {
        SCOPED_TRACE(kFolders[i]);
        const QImage stitched(panorama(i));
        ASSERT_FALSE(stitched.isNull()) << str(first_->err);
        EXPECT_EQ(stitched.size(), QSize(1024, 512));
        // The fit tries whole degrees of yaw on a coarse grid, then tenths around the best, and
        // measures that one on every pixel. The second folder's heading error therefore does not
        // count against it; the yaw found is only printed.
        const Fit fit = bestFit(*source_, stitched,
            [](const QImage& image, int, int y) { return photographedRow(image, y); });

        QTemporaryDir work;
        const QImage remapped = metadataRemap(folder(i), work.path());
        ASSERT_FALSE(remapped.isNull());
        const Fit metadata = bestFit(*source_, remapped, [](const QImage& image, int x, int y) {
            return photographedRow(image, y) && qAlpha(image.pixel(x, y)) == 255;
        });
        std::cout << kFolders[i] << ": stitched " << fit.meanDifference << " at yaw " << fit.yawShift
                  << ", metadata only " << metadata.meanDifference << " at yaw " << metadata.yawShift << "\n";
        // Both limits must hold. Below a metadata difference of 15 the relative one is the
        // stricter: 12 would demand less than 7.2. Above 15 the absolute limit of 9 decides.
        EXPECT_LT(fit.meanDifference, 9.0);
        EXPECT_LT(fit.meanDifference, metadata.meanDifference * 0.6);
    }
}

TEST_F(StitchCard, PanoramasCarryThePhotoSphereTagsThePositionAndTheDate)
{
    const QString first = panorama(0);
    ASSERT_TRUE(QFileInfo::exists(first)) << str(first_->err);
    const std::pair<const char*, const char*> expected[] = {
        {"Xmp.GPano.UsePanoramaViewer", "True"},
        {"Xmp.GPano.ProjectionType", "equirectangular"},
        {"Xmp.GPano.FullPanoWidthPixels", "1024"},
        {"Xmp.GPano.FullPanoHeightPixels", "512"},
        {"Xmp.GPano.CroppedAreaImageWidthPixels", "1024"},
        {"Xmp.GPano.CroppedAreaImageHeightPixels", "512"},
        {"Xmp.GPano.CroppedAreaLeftPixels", "0"},
        {"Xmp.GPano.CroppedAreaTopPixels", "0"},
        {"Exif.Image.DateTime", "2024:05:01 10:00:00"},
        {"Exif.GPSInfo.GPSLatitudeRef", "N"},
        {"Exif.GPSInfo.GPSLongitudeRef", "E"},
        // The mean of the pictures' heights, 480 m and 0.1 m more each.
        {"Exif.GPSInfo.GPSAltitude", "48100/100"},
        {"Exif.GPSInfo.GPSAltitudeRef", "0"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(str(exifValue(first, e.first)), e.second) << e.first;
    // The mean of the pictures' positions, 47.5 degrees and 0 to 20 millionths north.
    EXPECT_EQ(str(exifValue(first, "Exif.GPSInfo.GPSLatitude")), "47/1 30/1 4/100");
    EXPECT_EQ(str(exifValue(panorama(1), "Exif.GPSInfo.GPSLatitudeRef")), "S");
    // Below sea level: -12.5 m and 0.1 m more each.
    EXPECT_EQ(str(exifValue(panorama(1), "Exif.GPSInfo.GPSAltitude")), "1150/100");
    EXPECT_EQ(str(exifValue(panorama(1), "Exif.GPSInfo.GPSAltitudeRef")), "1");
    EXPECT_EQ(str(exifValue(panorama(1), "Exif.Image.DateTime")), "2024:05:01 10:05:00");

    // The optimised project reads from beside the panorama.
    const QString pto = out() + QStringLiteral("/100_0001.pto");
    const huginfix::Check check = huginfix::checkpto(pto);
    EXPECT_EQ(check.images, 21) << check.output;
    EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST_F(StitchCard, TheReportGivesEveryFolderWithItsFigures)
{
    QFile file(out() + QStringLiteral("/stitch-report.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray panoramas = QJsonDocument::fromJson(file.readAll()).object().value("panoramas").toArray();
    ASSERT_EQ(panoramas.size(), 4);
    const char* const outcomes[] = {"stitched", "stitched", "failed", "failed"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kFolders[i]);
        const QJsonObject o = panoramas[i].toObject();
        EXPECT_EQ(str(o.value("outcome").toString()), outcomes[i]);
        EXPECT_EQ(str(o.value("folder").toString()), str(folder(i)));
        // Kept (--keep-project) only where a tool had started.
        EXPECT_EQ(o.contains("kept"), i == 2);
    }
    EXPECT_EQ(str(panoramas[2].toObject().value("kept").toString()), str(out() + QStringLiteral("/100_0003-failed")));
    for (int i : {0, 1}) {
        SCOPED_TRACE(kFolders[i]);
        const QJsonObject o = panoramas[i].toObject();
        EXPECT_EQ(o.value("images").toInt(), 21);
        EXPECT_GT(o.value("control_points").toInt(), 100);
        EXPECT_LT(o.value("mean_control_point_error_px").toDouble(), 1.5);
        // The pictures' own errors, up to 4 degrees; the heading of the second folder
        // is the overall rotation and is taken out.
        const QJsonObject metadata = o.value("metadata_error_deg").toObject();
        EXPECT_GT(metadata.value("largest").toDouble(), 2.0);
        EXPECT_LT(metadata.value("largest").toDouble(), 6.0);
        EXPECT_LT(metadata.value("median").toDouble(), metadata.value("largest").toDouble());
        EXPECT_GT(o.value("covered_percent").toDouble(), 60.0);
        EXPECT_LT(o.value("covered_percent").toDouble(), 90.0);
        // The sky above the run is open: listed as the import's coverage lists it, as
        // open sky that no extra shot chases.
        const QJsonArray holes = o.value("holes").toArray();
        ASSERT_FALSE(holes.isEmpty());
        double open = 0.0;
        for (const QJsonValue& hole : holes)
            open += hole.toObject().value("area_percent").toDouble();
        EXPECT_NEAR(open, 100.0 - o.value("covered_percent").toDouble(), 0.5);
        EXPECT_GT(holes[0].toObject().value("pitch_min").toDouble(), 0.0) << "the largest hole is the sky";
        EXPECT_TRUE(o.value("fill_shots").isArray());
        EXPECT_TRUE(o.value("unreachable_percent").isDouble());
        EXPECT_GE(o.value("open_sky_percent").toDouble(), holes[0].toObject().value("area_percent").toDouble() - 0.5);
        EXPECT_LE(o.value("open_sky_percent").toDouble(), open + 0.5);
        EXPECT_GT(o.value("open_sky_pitch_min").toDouble(), 0.0);
        EXPECT_TRUE(first_->err.contains(QStringLiteral("%1: 21 images, ").arg(kFolders[i])));
    }
}

TEST_F(StitchCard, AFailingFolderIsNamedWithItsReasonAndLeavesNothing)
{
    EXPECT_TRUE(first_->err.contains(QStringLiteral("100_0003: cpfind found no control points"))) << str(first_->err);
    EXPECT_TRUE(first_->err.contains(QStringLiteral("100_0004: unreadable image DJI_0007.JPG: "))) << str(first_->err);
    // Nothing but the two panoramas, their projects and the report, and (--keep-project)
    // the work of the folder whose tools failed; no work folder.
    EXPECT_EQ(entries(out()), QStringList({"100_0001.jpg", "100_0001.pto", "100_0002.jpg", "100_0002.pto",
                                  "100_0003-failed", "stitch-report.json"}));
    const QString kept = out() + QStringLiteral("/100_0003-failed");
    EXPECT_TRUE(first_->err.contains(QStringLiteral("100_0003: cpfind found no control points between the pictures, "
                                                    "no panorama; its project and the tools' log kept in ")
                                     + kept))
        << str(first_->err);
    EXPECT_EQ(entries(kept), QStringList({"cp.pto", "meta.pto", "tools.log"}));
    QFile log(kept + QStringLiteral("/tools.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.startsWith("$ cpfind --prealigned -o cp.pto meta.pto\n")) << logged.toStdString();
    EXPECT_TRUE(logged.contains("[exit status 0]")) << logged.toStdString();
    // The kept project still finds its pictures from there.
    const huginfix::Check check = huginfix::checkpto(kept + QStringLiteral("/meta.pto"));
    EXPECT_EQ(check.images, 21) << check.output;
    // One line per folder and stage on standard error.
    for (const char* stage : {"reading", "matching", "cleaning", "optimising", "remapping", "blending", "tagging"})
        EXPECT_TRUE(first_->err.contains(QStringLiteral("100_0001: ") + QLatin1String(stage))) << stage;
}

TEST_F(StitchCard, APanoramaNewerThanItsPicturesIsSkippedUnlessForced)
{
    ASSERT_TRUE(QFileInfo::exists(panorama(0)));
    // Older by a minute, so that a second stitch shows in the time stamps.
    const QDateTime past = QDateTime::currentDateTime().addSecs(-60);
    for (int i : {0, 1})
        setModified(panorama(i), past);
    const QDateTime older = past.addSecs(-60);
    for (int i : {0, 1})
        for (const QString& name : QDir(folder(i)).entryList(QDir::Files))
            setModified(folder(i) + QLatin1Char('/') + name, older);

    const Result again = stitch({folder(0), folder(1), QStringLiteral("--output-dir"), out(), QStringLiteral("--width"),
        QStringLiteral("1024")});
    EXPECT_EQ(again.status, 0) << str(again.err);
    EXPECT_TRUE(again.err.contains(QStringLiteral("100_0001: up to date, skipped"))) << str(again.err);
    EXPECT_TRUE(again.err.contains(QStringLiteral("100_0002: up to date, skipped"))) << str(again.err);
    EXPECT_EQ(QFileInfo(panorama(0)).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch());
    // The report keeps what the first stitch learnt: the skipped panoramas' figures, and
    // the folders not given this time.
    {
        QFile file(out() + QStringLiteral("/stitch-report.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonArray panoramas = QJsonDocument::fromJson(file.readAll()).object().value("panoramas").toArray();
        ASSERT_EQ(panoramas.size(), 4);
        const char* const outcomes[] = {"skipped", "skipped", "failed", "failed"};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(kFolders[i]);
            const QJsonObject o = panoramas[i].toObject();
            EXPECT_EQ(str(o.value("outcome").toString()), outcomes[i]);
            EXPECT_EQ(str(o.value("panorama").toString()), str(panorama(i)));
            EXPECT_EQ(o.value("images").toInt(), i < 2 ? 21 : 0);
            EXPECT_EQ(o.contains("covered_percent"), i < 2);
            EXPECT_EQ(o.value("holes").toArray().isEmpty(), i >= 2);
        }
    }

    // A picture changed after its panorama redoes that folder only; --force redoes
    // one that is up to date.
    setModified(folder(1) + QStringLiteral("/DJI_0003.JPG"), QDateTime::currentDateTime());
    const Result changed = stitch({folder(0), folder(1), QStringLiteral("--output-dir"), out(),
        QStringLiteral("--width"), QStringLiteral("1024")});
    EXPECT_EQ(changed.status, 0) << str(changed.err);
    EXPECT_TRUE(changed.err.contains(QStringLiteral("100_0001: up to date, skipped"))) << str(changed.err);
    EXPECT_GT(QFileInfo(panorama(1)).lastModified(), past.addSecs(30));
    const Result forced = stitch({folder(0), QStringLiteral("--output-dir"), out(), QStringLiteral("--width"),
        QStringLiteral("1024"), QStringLiteral("--force")});
    EXPECT_EQ(forced.status, 0) << str(forced.err);
    EXPECT_GT(QFileInfo(panorama(0)).lastModified(), past.addSecs(30));
}

TEST(StitchBrackets, EachPositionsBracketsAreFusedIntoOnePicture)
{
    if (!huginfix::toolsInstalled() || QStandardPaths::findExecutable(QStringLiteral("enfuse")).isEmpty())
        GTEST_SKIP() << "hugin-tools and enfuse are not installed";
    QTemporaryDir dir;
    const QImage source = cardfix::texturedPanorama();
    cardfix::FolderSpec spec;
    spec.path = dir.path() + QStringLiteral("/PANORAMA/100_0001");
    spec.brackets = true;
    cardfix::writeFolder(source, spec);
    // Four pictures are no sets of three.
    cardfix::FolderSpec uneven;
    uneven.path = dir.path() + QStringLiteral("/PANORAMA/100_0002");
    uneven.positions = 4;
    cardfix::writeFolder(source, uneven);
    // Three pictures a position, but all of one exposure: no brackets.
    cardfix::FolderSpec flat;
    flat.path = dir.path() + QStringLiteral("/PANORAMA/100_0003");
    flat.positions = 2;
    flat.brackets = true;
    flat.stops = {{0, 0, 0}};
    cardfix::writeFolder(source, flat);
    const QString out = dir.path() + QStringLiteral("/out");
    // Named relative to where the stitch starts: the tools, started in the work folder,
    // still find the pictures.
    const Result r = stitch({QStringLiteral("PANORAMA"), QStringLiteral("--aeb"), QStringLiteral("--format"),
                                QStringLiteral("tif"), QStringLiteral("--width"), QStringLiteral("512"),
                                QStringLiteral("--output-dir"), QStringLiteral("out")},
        QProcessEnvironment::systemEnvironment(), dir.path());
    EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: fusing"))) << str(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: 21 images, "))) << str(r.err);
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("100_0002: warning: --aeb: 4 pictures are not sets of three; stitched one by one")))
        << str(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("100_0002: 4 images, "))) << str(r.err);
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("100_0003: warning: --aeb: the exposures do not bracket; stitched one by one")))
        << str(r.err);
    EXPECT_FALSE(r.err.contains(QStringLiteral("100_0003: fusing"))) << str(r.err);
    const QString tif = out + QStringLiteral("/100_0001.tif");
    ASSERT_TRUE(QFileInfo::exists(tif));
    EXPECT_TRUE(exifValue(tif, "Exif.Image.BitsPerSample").startsWith(QLatin1String("16 16 16")))
        << str(exifValue(tif, "Exif.Image.BitsPerSample"));
    EXPECT_EQ(str(exifValue(tif, "Exif.Image.ImageWidth")), "512");
    EXPECT_EQ(str(exifValue(tif, "Xmp.GPano.ProjectionType")), "equirectangular");
    // Where and how high the aircraft was: every bracket counts, not only the first
    // (which would give 47/1 29/1 5968/100 and 47900/100).
    EXPECT_EQ(str(exifValue(tif, "Exif.GPSInfo.GPSLatitude")), "47/1 30/1 4/100");
    EXPECT_EQ(str(exifValue(tif, "Exif.GPSInfo.GPSAltitude")), "48100/100");
}

// Pictures tagged as turned on their side (EXIF orientation 6 or 8) whose gimbal
// angles describe them as they are stored: Hugin's tools level them on their side,
// and the whole panorama comes out tilted by 90° with the nadir on the horizon. The
// plain chain of Hugin's tools makes the same panorama; it is written, but named.
TEST(StitchDoubts, APanoramaLevelledFarFromTheMetadatasHorizonIsDoubtful)
{
    if (!huginfix::toolsInstalled())
        GTEST_SKIP() << "hugin-tools are not installed";
    QTemporaryDir dir;
    const QImage source = cardfix::texturedPanorama();
    const struct {
        const char* folder;
        int orientation;
        bool doubtful;
    } cases[] = {{"100_0001", 0, false}, {"100_0002", 6, true}, {"100_0003", 8, true}};
    for (const auto& c : cases) {
        cardfix::FolderSpec spec;
        spec.path = dir.path() + QStringLiteral("/PANORAMA/") + QLatin1String(c.folder);
        spec.positions = 3;
        spec.orientation = c.orientation;
        cardfix::writeFolder(source, spec);
    }
    const QString out = dir.path() + QStringLiteral("/out");
    const Result r = stitch({dir.path() + QStringLiteral("/PANORAMA"), QStringLiteral("--output-dir"), out,
                                QStringLiteral("--no-html")});
    EXPECT_EQ(r.status, 1) << str(r.err);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString panorama = out + QLatin1Char('/') + QLatin1String(c.folder) + QStringLiteral(".jpg");
        EXPECT_TRUE(QFileInfo::exists(panorama));
        const QRegularExpression line(QStringLiteral("(^|\n)%1: 3 images, [^\n]* → %2(, doubtful: [^\n]*)?\n")
                                          .arg(QLatin1String(c.folder), QRegularExpression::escape(panorama)));
        const QRegularExpressionMatch m = line.match(r.err);
        ASSERT_TRUE(m.hasMatch()) << str(r.err);
        if (c.doubtful)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^, doubtful: the horizon tilted (89|90|91)\.[0-9]° from the "
                                                          "metadata's, more than a gimbal errs$"))
                            .match(m.captured(2))
                            .hasMatch())
                << str(m.captured(2));
        else
            EXPECT_TRUE(m.captured(2).isEmpty()) << str(m.captured(2));
    }
    QFile report(out + QStringLiteral("/stitch-report.json"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QJsonArray panoramas = QJsonDocument::fromJson(report.readAll()).object().value(QStringLiteral("panoramas")).toArray();
    ASSERT_EQ(panoramas.size(), 3);
    for (const QJsonValue& p : panoramas) {
        const QJsonObject o = p.toObject();
        const bool level = o.value(QStringLiteral("folder")).toString().endsWith(QLatin1String("100_0001"));
        EXPECT_EQ(o.value(QStringLiteral("doubts")).toArray().size(), level ? 0 : 1)
            << str(o.value(QStringLiteral("folder")).toString());
    }
}

namespace {

// The share of a panorama's pixels that hold nothing (black), where every direction
// was photographed.
double blankShare(const QImage& image)
{
    long long blank = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            blank += std::max({qRed(px), qGreen(px), qBlue(px)}) < 8;
        }
    return static_cast<double>(blank) / (static_cast<double>(image.width()) * image.height());
}

// The mean of the heading errors the fixture tags a folder's pictures with.
double meanHeadingError(const cardfix::FolderSpec& spec, int positions)
{
    double sum = 0.0;
    int n = 0;
    for (int i = 1; i <= positions; ++i)
        if (!spec.missing.contains(i)) {
            sum += cardfix::metadataError(i, spec.heading).yaw;
            ++n;
        }
    return sum / n;
}

}  // namespace

// Full spheres of other aircraft, good and doubtful, each stitched more than once:
// the matcher's points differ from run to run, and so may the blenders' fortunes.
TEST(StitchSpheres, GoodFoldersAreStitchedEveryTimeAndDoubtfulOnesAreNamed)
{
    if (!huginfix::toolsInstalled() || QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty())
        GTEST_SKIP() << "hugin-tools and enblend are not installed";
    QTemporaryDir dir;
    const QImage source = cardfix::texturedPanorama();
    const QString card = dir.path() + QStringLiteral("/DCIM/PANORAMA/");
    cardfix::FolderSpec wide;  // 26 pictures of a 79° lens
    wide.path = card + QStringLiteral("100_0001");
    wide.layout = cardfix::positions26();
    wide.focal35 = 21.0;
    wide.heading = 5.0;
    cardfix::FolderSpec gaps;  // 32 pictures, two of them not taken
    gaps.path = card + QStringLiteral("100_0002");
    gaps.layout = cardfix::positions32();
    gaps.heading = -8.0;
    gaps.missing = {7, 20};
    cardfix::FolderSpec same = wide;  // one picture, 26 times
    same.path = card + QStringLiteral("100_0003");
    same.identical = true;
    cardfix::FolderSpec astray = gaps;  // three gimbal angles 30° off
    astray.path = card + QStringLiteral("100_0004");
    astray.missing = {};
    astray.farOff = {3, 15, 22};
    for (const cardfix::FolderSpec* spec : {&wide, &gaps, &same, &astray})
        cardfix::writeFolder(source, *spec);

    QTemporaryDir work;
    const QImage metadataOnly = metadataRemap(wide.path, work.path());
    ASSERT_FALSE(metadataOnly.isNull());
    const Fit metadata = bestFit(source, metadataOnly,
        [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) == 255; });

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const QString out = dir.path() + QStringLiteral("/out%1").arg(run);
        const Result r = stitch({dir.path(), QStringLiteral("--output-dir"), out, QStringLiteral("--width"),
            QStringLiteral("1024")});
        EXPECT_EQ(r.status, 1) << str(r.err);
        QFile file(out + QStringLiteral("/stitch-report.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonArray panoramas = QJsonDocument::fromJson(file.readAll()).object().value("panoramas").toArray();
        ASSERT_EQ(panoramas.size(), 4);
        const struct {
            const cardfix::FolderSpec* spec;
            int positions;
        } good[] = {{&wide, 26}, {&gaps, 32}};
        for (int i = 0; i < 2; ++i) {
            const QString name = QFileInfo(good[i].spec->path).fileName();
            SCOPED_TRACE(str(name));
            const QJsonObject o = panoramas[i].toObject();
            EXPECT_EQ(str(o.value("outcome").toString()), "stitched") << str(r.err);
            EXPECT_TRUE(o.value("doubts").toArray().isEmpty()) << str(r.err);
            const QImage stitched(out + QLatin1Char('/') + name + QStringLiteral(".jpg"));
            ASSERT_FALSE(stitched.isNull());
            const Fit fit = bestFit(source, stitched, [](const QImage&, int, int) { return true; });
            std::cout << str(name) << " run " << run << ": " << fit.meanDifference << " of 255 at yaw " << fit.yawShift
                      << " by " << str(o.value("blender").toString()) << "\n";
            EXPECT_LT(fit.meanDifference, 10.0);
            EXPECT_LT(fit.meanDifference, metadata.meanDifference * 0.6);
            EXPECT_LT(blankShare(stitched), 0.002);
            // North where the metadata has it on the mean, not where the first picture's error turned it.
            EXPECT_NEAR(fit.yawShift, meanHeadingError(*good[i].spec, good[i].positions), 0.5);
        }
        // Identical pictures give no sphere, and three pictures 30° astray are more
        // than a gimbal errs: neither passes for a plain success.
        const QJsonObject identical = panoramas[2].toObject();
        EXPECT_TRUE(identical.value("outcome").toString() == QLatin1String("failed")
            || !identical.value("doubts").toArray().isEmpty())
            << str(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("100_0003: no blender made the panorama"))
            || r.err.contains(QStringLiteral(", doubtful: the control points fit to 0.00 px: the pictures look identical")))
            << str(r.err);
        const QJsonArray doubts = panoramas[3].toObject().value("doubts").toArray();
        ASSERT_FALSE(doubts.isEmpty()) << str(r.err);
        EXPECT_TRUE(doubts[0].toString().startsWith(QLatin1String("a picture moved "))) << str(doubts[0].toString());
        EXPECT_TRUE(r.err.contains(QStringLiteral(".jpg, doubtful: a picture moved "))) << str(r.err);
    }
}
