// The whole import: a folder becomes a generic mission, or is refused, or fails with
// its note; the state it leaves behind for the window.
#include "camera.h"
#include "clock.h"
#include "dji_fixture.h"
#include "exifimport.h"
#include "fakes.h"
#include "papywizard.h"
#include "zorvane_config.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>

namespace {

// Runs the import over folders of images and checks what it leaves in the planning state and what
// it tells the host: outcome, XML text, shots, boxes and status messages. Some tests write real
// files to a temporary folder and read them through Exiv2MetadataReader and SystemFileFacts; the
// others fill a FakeFolder, which answers from memory. Each run begins from startState(), whose
// leftover texts and shots show whether a value was kept, cleared or replaced. Tests that check
// the tilt call connectCalc before the run. The fixed instant here equals FakeFolder's default
// clock, so file names carry the same time stamp in both kinds of test.
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0, 0));

// A planning state as the window holds it after start-up.
PlanState startState()
{
    // The values are picked to be told apart from what an import writes. MAV is the code an import
    // must replace or keep, the tilt of 20 differs from the catalogue tilts the tests expect (25
    // and 30), and the two empty shots show whether the old plan was dropped. Changing one of them
    // can make a check pass without proving anything.
    PlanState s;
    s.documentsFolder = QStringLiteral("/home/u/Documents/zorvane");
    s.PLATFORM = QStringLiteral("Linux");
    s.START_TIME = QStringLiteral("2024-06-01_11h00m00s");
    // Equal to the start time on purpose: a failed import must leave the two equal, and a
    // successful one replaces the end time with that of the last image read.
    s.END_TIME = s.START_TIME;
    s.GRID_DIRECTION = GridDirection::Litchi;
    s.CAMERA = QStringLiteral("MAV");
    // Crop times focal length is the lens the preset line shows: 4.799 * 5.835 = 28.002, written
    // as 28mm when the import recomputes nothing.
    s.CROP = 5.835;
    s.FOCAL = 4.799;
    s.MAX_TILT = 20;
    s.TILT_OVERRIDE = 20;
    s.CSVTEXT = QStringLiteral("csv of the last plan");
    s.JSTEXT = QStringLiteral("js of the last plan");
    s.XMLTEXT = QStringLiteral("xml of the last plan");
    s.plan.shots = {Shot{}, Shot{}};
    return s;
}

// A window whose calc derives the lens as the real one does (tilt override kept).
void connectCalc(RecordingHost& host, PlanState& s)
{
    // The callback keeps a reference, so the state must be the one handed to the import and must
    // still exist when recomputeLens() runs. Without this hook RecordingHost merely counts the
    // call and the lens values stay as startState() set them.
    host.onCalc = [&s] {
        deriveLens(s, LENS_FOCAL_LENGTHS[0], 24);
        deriveFieldOfView(s);
        // Puts the tilt back to the override, 20. A test that then finds 25 or 30 has shown that
        // the import set the camera row's tilt after the calc; with the two steps swapped it would
        // find 20.
        s.MAX_TILT = s.TILT_OVERRIDE;
    };
}

int countOf(const QString& text, const QString& part) { return text.count(part); }

// True when the whole text parses as XML; `problem` is written only on failure and may be null. An
// empty text counts as not well formed, because the document ends before a root element.
bool wellFormed(const QString& xml, QString* problem = nullptr)
{
    QXmlStreamReader r(xml);
    // The reader reports an error only once it gets to the bad token, so every token has to be
    // pulled before asking. An error also makes atEnd() true, which ends the loop.
    while (!r.atEnd())
        r.readNext();
    if (r.hasError() && problem)
        *problem = r.errorString();
    return !r.hasError();
}

// Tags of one image for the fake reader. The caller sets gimbal yaw and flight yaw separately
// because the camera decides which one becomes the shot's yaw; giving them different values lets a
// test see which was taken. Flight pitch and altitude are fixed, and the altitude of +10.00 is
// what shows up as 10.0m in the position text.
TagMap shotTags(const QString& model, const QString& date, const QString& gimbalYaw, const QString& gimbalPitch,
                const QString& flightYaw)
{
    return TagMap{{QStringLiteral("Exif.Image.Model"), model},
                  {QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("24")},
                  {QStringLiteral("Exif.Image.DateTime"), date},
                  {QStringLiteral("Xmp.drone-dji.GimbalYawDegree"), gimbalYaw},
                  {QStringLiteral("Xmp.drone-dji.GimbalPitchDegree"), gimbalPitch},
                  {QStringLiteral("Xmp.drone-dji.FlightYawDegree"), flightYaw},
                  {QStringLiteral("Xmp.drone-dji.FlightPitchDegree"), QStringLiteral("+0.50")},
                  {QStringLiteral("Xmp.drone-dji.RelativeAltitude"), QStringLiteral("+10.00")}};
}


// One shot of the document exactly as the writer lays it out, line breaks and indentation
// included, since tests search for it as a substring. Angles are whole numbers because the
// document truncates them: 45.60 is expected as 45 and -170.40 as -170. Pitch comes before yaw,
// both in the arguments and in the text.
QString entry(int bracket, int id, const QString& time, int pitch, int yaw)
{
    // Each arg() call fills the lowest marker left, so the order of the calls is the order of %1
    // to %5. The time goes in third; a time text holding a marker such as %4 would swallow a later
    // value.
    return QStringLiteral("<pict bracket=\"%1\" id=\"%2\">\n    <time>%3</time>\n"
                          "    <position pitch=\"%4\" roll=\"0\" yaw=\"%5\"/></pict>\n")
        .arg(bracket)
        .arg(id)
        .arg(time)
        .arg(pitch)
        .arg(yaw);
}

// Takes real files through the whole chain, from exiv2 and the file system to the finished
// document, and compares the complete text. Any change to the writer's layout shows up here first;
// the other tests look at single pieces of the document.
TEST(ImportDocument, FixtureFolderBecomesTheGenericMission)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString d1 = QStringLiteral("2024:05:01 10:00:01");
    const QString d2 = QStringLiteral("2024:05:01 10:00:05");
    const QString d3 = QStringLiteral("2024:05:01 10:00:09");
    // No DJI tags and no GPS: yaw 0, pitch 0.
    ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("DJI_0001.JPG")),
                                      {{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC3411")},
                                       {QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("24")},
                                       {QStringLiteral("Exif.Image.DateTime"), d1}}));
    // Gimbal yaw is 12.30 and aircraft yaw 45.60; the document must show 45, so this camera takes
    // the aircraft's yaw. The pitch is the gimbal's -30.00, not the aircraft's +2.10.
    ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("DJI_0002.JPG")),
                                      fixture::djiShot(QStringLiteral("FC3411"), d2, QStringLiteral("+12.30"),
                                                       QStringLiteral("-30.00"), QStringLiteral("+45.60"),
                                                       QStringLiteral("+2.10"), QStringLiteral("+48.00"))));
    // With a gimbal pitch of 0.00 and a flight pitch of +35.00 the expected pitch is 35, so the
    // aircraft's value is used here. The gimbal yaw of +99.00 must not appear; the yaw comes from
    // -170.40.
    fixture::Tags third = fixture::djiShot(QStringLiteral("FC3411"), d3, QStringLiteral("+99.00"),
                                           QStringLiteral("0.00"), QStringLiteral("-170.40"),
                                           QStringLiteral("+35.00"), QStringLiteral("+50.20"));
    // Degrees, minutes and seconds as fractions: 47 + 22/60 + 30/3600 = 47.375, negative for S,
    // and 8 + 30/60 = 8.5, negative for W. The position text puts longitude first, then latitude,
    // then this image's relative altitude of 50.2.
    third.append({QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1")});
    third.append({QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("S")});
    third.append({QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1")});
    third.append({QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("W")});
    ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("DJI_0003.JPG")), third));
    // Not images by name, although one is a perfectly good JPEG.
    ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("pano_0004.jpg")), third));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("notes.txt")), "notes"));

    PlanState s = startState();
    RecordingHost host;
    connectCalc(host, s);
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(kNow);

    ASSERT_EQ(runImport(s, dir.path(), host, reader, facts, clock), ImportOutcome::Succeeded);

    const QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
                       "<papywizard version=\"c\">\n"
                       "<header>\n"
                       "<general>\n"
                       "    <title>24mm model FC3411 CAM AIS 3 pictures</title>\n"
                       "    <gps>-8.5\u00b0 -47.375\u00b0 50.2m</gps>\n"
                       "    <comment>generated from ") +
        QStringLiteral(ZORVANE_MAKER_LABEL) + QStringLiteral(" zorvane Pro 2.6.0 ") +
        QStringLiteral(ZORVANE_COPYRIGHT) +
        QStringLiteral(" on platform Linux</comment>\n"
                       "</general>\n"
                       "<shooting mode=\"preset\">\n"
                       "    <headOrientation>up</headOrientation>\n"
                       "    <cameraOrientation>landscape</cameraOrientation>\n"
                       "    <stabilizationDelay>0</stabilizationDelay>\n"
                       "    <counter>10</counter>\n"
                       "    <startTime>2024-06-01_11h00m00s</startTime>\n"
                       "    <endTime>2024:05:01 10:00:09</endTime>\n"
                       "</shooting>\n"
                       "<camera>\n"
                       "    <timeValue>1</timeValue>\n"
                       "    <bracketing nbPicts=\"1\"/><sensor coef=\"1\" ratio=\"4:3\"/>\n"
                       "</camera>\n"
                       "<lens type=\"rectilinear\">\n"
                       "    <focal>24</focal>\n"
                       "</lens>\n"
                       "<preset>GENERIC AIS Raster linear 24mm</preset></header>\n"
                       "<shoot>\n") +
        entry(1, 1, d1, 0, 0) + entry(1, 2, d2, -30, 45) + entry(1, 3, d3, 35, -170) +
        QStringLiteral("</shoot>\n</papywizard>\n");
    // Compared as std::string so that a mismatch is printed by gtest as readable text.
    EXPECT_EQ(s.XMLTEXT.toStdString(), expected.toStdString());
    EXPECT_TRUE(wellFormed(s.XMLTEXT));

    EXPECT_EQ(s.CAMERA, QStringLiteral("AIS"));
    EXPECT_EQ(host.rows, QList<int>{findCameraRow(QStringLiteral("AIS"))});
    EXPECT_EQ(host.calcs, 1);
    EXPECT_EQ(s.MAX_TILT, 30) << "the row's tilt, after calc kept the override";
    EXPECT_EQ(s.LASTFILE, dir.path());
    EXPECT_EQ(s.END_TIME, d3);
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("-8.5\u00b0 -47.375\u00b0 50.2m"));
    // The name is built from the recognised camera and the clock, 12h00, not from the plan's start
    // time of 11h00.
    EXPECT_EQ(s.XMLFILE, QStringLiteral("/home/u/Documents/zorvane/AIS-GENERIC-2024-06-01_12h00m00s.xml"));
    // Yaw 0, (90-0)*1.5; round(45.6)*1.5, 120*1.5; round(-170.4) = -170 is yaw 190, 82.5 to even.
    EXPECT_EQ(points(s), (QVector<ShotPoint>{{0, 135}, {69, 180}, {285, 82}}));
    EXPECT_EQ(shownAt(s, 10, 20), (QVector<ShotPoint>{{10, 155}, {79, 200}, {295, 102}}));
    // The shot list keeps the angles as read, not as the document truncates them.
    ASSERT_EQ(s.plan.shots.size(), 3);
    const struct {
        const char* name;
        double yaw, pitch;
    } read[] = {{"DJI_0001.JPG", 0, 0}, {"DJI_0002.JPG", 45.6, -30}, {"DJI_0003.JPG", -170.4, 35}};
    for (int i = 0; i < 3; ++i) {
        const Shot& shot = s.plan.shots[i];
        EXPECT_EQ(shot.pictures, (QVector<Picture>{{i + 1, 1}})) << i;
        // An exact comparison of doubles holds because the text "+45.60" and the literal 45.6
        // convert to the same nearest double; no arithmetic may happen to the angle in between.
        EXPECT_EQ(shot.yaw, read[i].yaw) << i;
        EXPECT_EQ(shot.pitch, read[i].pitch) << i;
        EXPECT_EQ(shot.file, dir.filePath(QLatin1String(read[i].name)));
    }
    EXPECT_EQ(s.plan.lens.hfov, s.HFOV);
    EXPECT_EQ(s.plan.lens.vfov, s.VFOV);
    EXPECT_EQ(s.plan.lens.width, 5464) << "the recognised camera's image size";
    EXPECT_EQ(gridDirectionWord(s.GRID_DIRECTION), QStringLiteral("GENERIC")) << "the window clears it after its own steps";
    ASSERT_FALSE(host.statuses.isEmpty());
    EXPECT_EQ(host.statuses.last(),
              QStringLiteral("Create generic xml from image folder with xmp-exif data, FC3411 24mm, 3 images"));
    // The document keeps the documented 0 for the image without DJI tags; a box says so.
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].title, QStringLiteral("Import warnings"));
    EXPECT_EQ(host.boxes[0].text,
        QStringLiteral("Read without angles, placed at yaw 0 pitch 0: DJI_0001.JPG (no DJI gimbal angles)."));
    // A generic mission replaces the XML text alone; the other two texts of the previous plan
    // stay.
    EXPECT_EQ(s.CSVTEXT, QStringLiteral("csv of the last plan"));
    EXPECT_EQ(s.JSTEXT, QStringLiteral("js of the last plan"));
}

// Roll and picture size go with the shots; the document and the status have no place
// for them and stay as they are without them.
TEST(ImportDocument, RollAndPictureSizeOfTheReadGoWithTheShots)
{
    // Builds the same folder twice, differing only in the roll tag and the picture size, so that
    // the equality checks at the end show that neither reaches the document, the messages or the
    // preview. The folder is returned whole because its host is looked at after the run.
    const auto run = [](bool rolled) {
        auto f = std::make_unique<FakeFolder>();
        for (int i = 1; i <= 3; ++i) {
            FakeImage image{shotTags("FC220", QStringLiteral("t%1").arg(i), "+1", "-10", "+5")};
            if (rolled) {
                image.tags.insert(QLatin1String(tagkey::DJI_FIRST.gimbalRoll), QStringLiteral("+%1.50").arg(i));
                image.width = 4000 + i;
                image.height = 3000 + i;
            }
            f->add(QStringLiteral("DJI_%1.JPG").arg(i), image);
        }
        return f;
    };
    PlanState plain = startState();
    PlanState rolled = startState();
    auto f0 = run(false);
    auto f1 = run(true);
    ASSERT_EQ(f0->run(plain), ImportOutcome::Succeeded);
    ASSERT_EQ(f1->run(rolled), ImportOutcome::Succeeded);
    ASSERT_EQ(rolled.plan.shots.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Shot index 0 comes from image 1, hence the offsets: roll "+1.50" is 0 + 1.5 and width
        // 4000 + 1 is 4001 + 0. Without the tag and the size, the shot must hold 0.
        const Shot& shot = rolled.plan.shots[i];
        EXPECT_EQ(shot.roll, i + 1.5) << i;
        EXPECT_EQ(shot.width, 4001 + i) << i;
        EXPECT_EQ(shot.height, 3001 + i) << i;
        EXPECT_EQ(plain.plan.shots[i].roll, 0.0) << i;
        EXPECT_EQ(plain.plan.shots[i].width, 0) << i;
    }
    EXPECT_EQ(rolled.XMLTEXT, plain.XMLTEXT);
    EXPECT_EQ(f1->host.statuses, f0->host.statuses);
    EXPECT_EQ(points(rolled), points(plain));
}

TEST(ImportDocument, BracketNumbersFollowTheShotIds)
{
    FakeFolder f;
    for (int i = 1; i <= 5; ++i)
        f.add(QStringLiteral("DJI_%1.JPG").arg(i),
              FakeImage{shotTags("FC220", QStringLiteral("t%1").arg(i), "0", "-10", "+5")});
    PlanState s = startState();
    s.AEB = true;
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    // The bracket number cycles with the id: ids 1 to 5 get brackets 1, 2, 3, 1, 2. Five images
    // leave the second series incomplete, which must not stop the import or change the announced
    // count of 3.
    for (int id = 1; id <= 5; ++id)
        EXPECT_TRUE(s.XMLTEXT.contains(entry((id - 1) % 3 + 1, id, QStringLiteral("t%1").arg(id), -10, 5))) << id;
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<bracketing nbPicts=\"3\"/>")));
}

// The gimbal yaws of +100 and -100 are far from the aircraft's +5, so the entries prove that this
// camera takes the gimbal's yaw, sign included.
TEST(ImportRecognition, TwoImagesOfL1D20cSelectTheHasselbladGimbal)
{
    FakeFolder f;
    f.add("DJI_0001.JPG", FakeImage{shotTags("L1D-20c", "a", "+100.00", "-20", "+5")});
    f.add("DJI_0002.JPG", FakeImage{shotTags("L1D-20c", "b", "-100.00", "-25", "+5")});
    PlanState s = startState();
    connectCalc(f.host, s);
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    EXPECT_EQ(s.CAMERA, QStringLiteral("HAS"));
    EXPECT_EQ(f.host.rows, QList<int>{7});
    EXPECT_EQ(s.MAX_TILT, 25);
    // The lens is recomputed before the row is selected, and nothing else, not even a status
    // message, comes earlier. Two images must still cause a single recognition, which the
    // one-element row list checks.
    EXPECT_EQ(f.host.events.mid(0, 2), (QStringList{"calc", "row"}));
    EXPECT_TRUE(s.XMLTEXT.contains(entry(1, 1, "a", -20, 100)));
    EXPECT_TRUE(s.XMLTEXT.contains(entry(1, 2, "b", -25, -100)));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<title>24mm model L1D-20c CAM HAS 2 pictures</title>")));
    // The title's 24mm is the focal length tag of the images; the preset line shows the plan's
    // lens instead, so the two numbers may differ.
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<preset>GENERIC HAS Raster linear 28mm</preset>")));
    EXPECT_EQ(f.host.statuses.last(),
              QStringLiteral("Create generic xml from image folder with xmp-exif data, L1D-20c 24mm, 2 images"));
}

// A camera can have a code without a row in the catalogue. The import then takes over the code,
// but it must not select a row or recompute: the hook is connected so that an unwanted calc would
// be counted.
TEST(ImportRecognition, CameraWithoutCatalogueRowKeepsComboLensAndTilt)
{
    FakeFolder f;
    f.add("DJI_0001.JPG", FakeImage{shotTags("FC6310", "a", "+100", "-20", "+5")});
    f.add("DJI_0002.JPG", FakeImage{shotTags("FC6310", "b", "+100", "-20", "+6")});
    PlanState s = startState();
    connectCalc(f.host, s);
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    EXPECT_EQ(s.CAMERA, QStringLiteral("P4P"));
    EXPECT_TRUE(f.host.rows.isEmpty());
    EXPECT_EQ(f.host.calcs, 0);
    EXPECT_EQ(s.MAX_TILT, 20);
    EXPECT_TRUE(s.XMLTEXT.contains(entry(1, 2, "b", -20, 6))) << "aircraft yaw";
    EXPECT_TRUE(s.XMLFILE.startsWith(s.documentsFolder + QStringLiteral("/P4P-GENERIC-")));
    // The lens values of the plan before the import: MAV, 4.799 x 5.835.
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<preset>GENERIC P4P Raster linear 28mm</preset>")));
}

TEST(ImportRecognition, OnlyTheFirstHandledImageIsRecognised)
{
    FakeFolder f;
    // A six-character model with a NUL is not cut, so nothing is recognised...
    f.add("DJI_0001.JPG",
          FakeImage{shotTags(QString::fromUtf8("FC220\0", 6), "a", "+100", "-20", "+5")});
    // ...and recognition does not run again for a model it would know.
    f.add("DJI_0002.JPG", FakeImage{shotTags("L1D-20c", "b", "+100", "-20", "+6")});
    PlanState s = startState();
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    // An unknown model clears the code; the MAV of the earlier plan must not survive as if it had
    // been recognised. The file name then begins with the bare dash.
    EXPECT_EQ(s.CAMERA, QString());
    EXPECT_TRUE(f.host.rows.isEmpty());
    EXPECT_TRUE(s.XMLFILE.startsWith(s.documentsFolder + QStringLiteral("/-GENERIC-")));
    EXPECT_TRUE(s.XMLTEXT.contains(entry(1, 2, "b", -20, 6))) << "aircraft yaw for the empty code";
    EXPECT_TRUE(wellFormed(s.XMLTEXT));
}

// Eight characters with two NULs at the end: cut at the first one the model is FC2204, which gives
// ZOO, whereas the six-character model with a NUL is left as it is.
TEST(ImportRecognition, LongModelIsCutAtItsNulForRecognitionOnly)
{
    FakeFolder f;
    f.add("DJI_0001.JPG",
          FakeImage{shotTags(QString::fromUtf8("FC2204\0\0", 8), "a", "+100", "-20", "+5")});
    f.add("DJI_0002.JPG",
          FakeImage{shotTags(QString::fromUtf8("FC2204\0\0", 8), "b", "+101", "-20", "+5")});
    PlanState s = startState();
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    EXPECT_EQ(s.CAMERA, QStringLiteral("ZOO"));
    EXPECT_TRUE(s.XMLTEXT.contains(entry(1, 2, "b", -20, 101))) << "gimbal yaw";
    // The last image's model is used as read; its NULs must not reach the document.
    EXPECT_TRUE(wellFormed(s.XMLTEXT));
    EXPECT_FALSE(s.XMLTEXT.contains(QChar(0)));
}

// One image that is not local refuses the whole folder before anything is read. The old document
// and shots are dropped and the folder is remembered, but the camera stays, since recognition
// never began.
TEST(ImportFailures, CloudPlaceholderRefusesTheFolder)
{
    FakeFolder f;
    f.add("DJI_0001.JPG", FakeImage{shotTags("FC220", "a", "1", "2", "3")});
    f.add("DJI_0002.JPG", FakeImage{}, FakeEntry{true, 0, 0});  // an empty file: not local
    PlanState s = startState();
    ASSERT_EQ(f.run(s), ImportOutcome::Refused);
    ASSERT_EQ(f.host.boxes.size(), 1);
    EXPECT_EQ(f.host.boxes[0].kind, QStringLiteral("information"));
    EXPECT_EQ(f.host.boxes[0].title.toStdString(), "Images not available locally");
    // The literal is split before "Always" because a hex escape takes every hex digit that
    // follows, and A is one: joined up, \x99A would be a single escape that does not fit a char.
    EXPECT_EQ(f.host.boxes[0].text.toStdString(),
              "Some of the selected images are only stored in the cloud.\n\n"
              "Please synchronise the folder completely before continuing.\n\n"
              "Examples:\n"
              "\xe2\x80\xa2 OneDrive: Right-click \xe2\x86\x92 \xe2\x80\x99" "Always keep on this device\xe2\x80\x98\n"
              "\xe2\x80\xa2 iCloud: Open the folder and wait until all downloads are complete.\n"
              "Then restart the import.\n\n"
              "Not on this device:\n"
              "DJI_0002.JPG");
    EXPECT_TRUE(f.reader.calls.isEmpty()) << "nothing is read";
    EXPECT_TRUE(f.host.statuses.isEmpty());
    EXPECT_EQ(s.GRID_DIRECTION, GridDirection::None);
    EXPECT_EQ(s.LASTFILE, f.facts.folder());
    EXPECT_TRUE(s.XMLTEXT.isEmpty());
    EXPECT_TRUE(s.plan.shots.isEmpty());
    EXPECT_EQ(s.CAMERA, QStringLiteral("MAV"));
}

// Reaches the second check for local files, the one inside the loop, by getting past the one on
// the folder. Two images remain, the fewest that still make a document.
TEST(ImportFailures, ImageNotLocalDuringTheLoopIsSkippedWithAWarning)
{
    FakeFolder f;
    f.add("DJI_0001.JPG", FakeImage{shotTags("FC220", "a", "1", "-2", "3")});
    // Not a regular file, so the folder test passes it by; empty, so the loop does not.
    f.add("DJI_0002.JPG", FakeImage{shotTags("FC220", "b", "1", "-2", "4")},
          FakeEntry{false, 0, 0});
    f.add("DJI_0003.JPG", FakeImage{shotTags("FC220", "c", "1", "-2", "5")});
    PlanState s = startState();
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    ASSERT_EQ(f.host.boxes.size(), 2);
    EXPECT_EQ(f.host.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(f.host.boxes[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(f.host.boxes[0].text, QStringLiteral("The images are apparently not synchronized with the cloud!"));
    EXPECT_EQ(f.host.boxes[1].text, QStringLiteral("Left out, not read: DJI_0002.JPG (not a regular file)."));
    EXPECT_FALSE(f.reader.calls.join(' ').contains(QLatin1String("DJI_0002")));
    // The third file gets id 2. An image skipped before it is read leaves the counter alone,
    // unlike an image that was tried and could not be parsed.
    EXPECT_TRUE(s.XMLTEXT.contains(entry(1, 2, "c", -2, 5))) << "the skipped image takes no id";
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral(" 2 pictures</title>")));
    EXPECT_EQ(f.host.events.last(), QStringLiteral("status")) << "the success message comes after the box";
}

// An image that was tried but not parsed still consumes its id, so the remaining ids keep the
// positions of the files in the listing. Of ten files the first, fifth and tenth are bad; ids 1, 5
// and 10 must be missing and the other seven present.
TEST(ImportFailures, UnreadableImagesUseUpTheirShotIds)
{
    FakeFolder f;
    QStringList broken;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("DJI_%1.JPG").arg(i);
        // Covers the first image, one in the middle and the last, because the camera is taken from
        // the first image read and the end time from the last.
        const bool bad = i == 0 || i == 4 || i == 9;
        const QString path = f.add(name, FakeImage{shotTags("FC220", QStringLiteral("t%1").arg(i), "1", "-2",
                                                            QString::number(i)),
                                                   !bad});
        if (bad)
            broken.append(path);
    }
    PlanState s = startState();
    s.GPS_POSITION = QStringLiteral("left by an earlier import");
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    // The first image could not be read: the camera is that of the second. The title
    // counts the images in the document.
    EXPECT_EQ(s.CAMERA, QStringLiteral("MAV"));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<title>24mm model FC220 CAM MAV 7 pictures</title>")));
    EXPECT_EQ(countOf(s.XMLTEXT, QStringLiteral("<pict ")), 7);
    EXPECT_FALSE(s.XMLTEXT.contains(QStringLiteral("id=\"1\"")));
    EXPECT_FALSE(s.XMLTEXT.contains(QStringLiteral("id=\"5\"")));
    EXPECT_FALSE(s.XMLTEXT.contains(QStringLiteral("id=\"10\"")));
    // File index 8 has id 9, time t8 and, through the flight yaw, yaw 8, so a shift by one between
    // ids and files would be noticed.
    EXPECT_TRUE(s.XMLTEXT.contains(entry(1, 9, "t8", -2, 8)));
    // The last image failed both reads: the end time is that of the last image read.
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<endTime>t8</endTime>")));
    EXPECT_EQ(s.plan.shots.size(), 7);
    // The earlier text is replaced even though these images carry no GPS tags: both coordinates
    // become 0 and the altitude is the tagged +10.00.
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("0\u00b0 0\u00b0 10.0m"));
    // The status message gives the full path, the box below just the file name; both carry the
    // reader's own error text.
    for (const QString& path : broken)
        EXPECT_TRUE(f.host.statuses.contains(QStringLiteral("XMP/EXIF Fehler bei ") + path +
                                             QStringLiteral(": cannot parse")))
            << qPrintable(path);
    // One warning after the loop names them all.
    ASSERT_EQ(f.host.boxes.size(), 1);
    EXPECT_EQ(f.host.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(f.host.boxes[0].title, QStringLiteral("Images not read"));
    EXPECT_EQ(f.host.boxes[0].text,
              QStringLiteral("These images could not be read and are not in the document:\n\n"
                             "DJI_0.JPG: cannot parse\nDJI_4.JPG: cannot parse\nDJI_9.JPG: cannot parse\n\n"
                             "Give a stitcher only the images that the document lists."));
}

// The reader throws instead of returning an error. The import must catch it, report the
// exception's text and go on; no id is used, so the third file becomes shot 2.
TEST(ImportFailures, FailureTheReadsDoNotCatchSkipsTheImage)
{
    FakeFolder f;
    f.add("DJI_0001.JPG", FakeImage{shotTags("FC220", "a", "1", "-2", "3")});
    f.add("DJI_0002.JPG", FakeImage{shotTags("FC220", "b", "1", "-2", "4"), true, true});
    f.add("DJI_0003.JPG", FakeImage{shotTags("FC220", "c", "1", "-2", "5")});
    PlanState s = startState();
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    EXPECT_TRUE(f.host.statuses.contains(QStringLiteral("Error with image DJI_0002.JPG: out of memory")));
    EXPECT_TRUE(s.XMLTEXT.contains(entry(1, 2, "c", -2, 5))) << "the counter did not advance";
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral(" 2 pictures</title>")));
}

// Two images is the lower limit. With fewer, the note takes the place of the XML, so after a
// failure XMLTEXT is plain text and must not be treated as a document. It is compared in full, so
// any change of wording has to be made here too.
TEST(ImportFailures, FewerThanTwoHandledImagesGiveTheFailureNote)
{
    for (int images : {0, 1}) {
        FakeFolder f;
        if (images == 1)
            f.add("DJI_0001.JPG", FakeImage{shotTags("FC3582", "a", "1", "-2", "3")});
        f.add("notes.txt", FakeImage{});
        PlanState s = startState();
        connectCalc(f.host, s);
        ASSERT_EQ(f.run(s), ImportOutcome::Failed) << images;
        EXPECT_EQ(s.XMLTEXT.toStdString(),
                  "No valid XMP Exif data in this folder found\n\nFolder  /flights/f1\n\n"
                  "Could not create xml file\n"
                  "The folder must content JPG files with DJI in the picture name\n"
                  "Adobe developped RAW files as JPG files works fine");
        EXPECT_TRUE(s.plan.shots.isEmpty());
        EXPECT_EQ(f.host.statuses.last(), QStringLiteral("No valid XMP Exif data found!"));
        EXPECT_EQ(s.END_TIME, s.START_TIME) << "no end time is taken";
        EXPECT_EQ(s.XMLFILE, QString());
        // A single image is still recognised before the count is known, so a failed import can
        // leave a new camera and a selected row behind.
        if (images == 1) {
            EXPECT_EQ(s.CAMERA, QStringLiteral("MMI")) << "FC3582 is the Mavic Mini, not MMI3";
            EXPECT_EQ(f.host.rows, QList<int>{findCameraRow(QStringLiteral("MMI"))});
        }
    }
}

TEST(ImportFailures, FailureNoteKeepsTheFolderAsGiven)
{
    FakeFolder f;
    // Replaces the folder with an empty one under a name full of markup characters. The note is
    // plain text, not XML, so escaping them would show the user a wrong path.
    f.facts = FakeFacts(QStringLiteral("Linux"), QStringLiteral("/data/<b>&\"odd\""));
    PlanState s = startState();
    ASSERT_EQ(f.run(s), ImportOutcome::Failed);
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("\nFolder  /data/<b>&\"odd\"\n")));
}

TEST(ImportFailures, UnlistableFolderIsNamedAndChangesNothing)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("vanished"));
    PlanState s = startState();
    s.LASTFILE = QStringLiteral("/previous");
    // Copied after LASTFILE is set, so the checks below compare with the state just before the
    // run. The grid direction is the exception: it is cleared here as it is on a refusal.
    const PlanState before = s;
    RecordingHost host;
    MapReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(kNow);
    ASSERT_EQ(runImport(s, gone, host, reader, facts, clock), ImportOutcome::FolderUnreadable);
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(host.boxes[0].text.contains(gone));
    EXPECT_EQ(s.GRID_DIRECTION, GridDirection::None);
    EXPECT_EQ(s.LASTFILE, before.LASTFILE);
    EXPECT_EQ(s.XMLTEXT, before.XMLTEXT);
    EXPECT_EQ(points(s), points(before));
    EXPECT_EQ(s.CAMERA, before.CAMERA);
    EXPECT_TRUE(host.statuses.isEmpty());
    EXPECT_TRUE(reader.calls.isEmpty());

    FakeFolder f;
    f.facts.listable = false;
    PlanState t = startState();
    EXPECT_EQ(f.run(t), ImportOutcome::FolderUnreadable);
}

// Images that cannot be parsed count towards the two an import needs, so this succeeds with a
// document that has no shots. The old shots are still dropped. The position line stays blank
// instead of showing the earlier position, which belongs to another folder.
TEST(ImportFailures, NoReadableImageLeavesThePositionLineEmpty)
{
    FakeFolder f;
    f.add("DJI_0001.JPG", FakeImage{shotTags("FC220", "a", "1", "-2", "3"), false});
    f.add("DJI_0002.JPG", FakeImage{shotTags("FC220", "b", "1", "-2", "4"), false});
    PlanState s = startState();
    s.GPS_POSITION = QStringLiteral("1.0\u00b0 2.0\u00b0 3.0m");
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("    <gps></gps>\n")));
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("1.0\u00b0 2.0\u00b0 3.0m")) << "COOR keeps the last position";
    EXPECT_EQ(countOf(s.XMLTEXT, QStringLiteral("<pict ")), 0);
    EXPECT_TRUE(s.plan.shots.isEmpty());
}

TEST(ImportSafety, OutsideTextsCannotBreakTheDocument)
{
    FakeFolder f;
    // The model tries to close its element and open another, and adds control characters that XML
    // 1.0 forbids even when escaped, so escaping alone cannot make the document well formed. The
    // angles are not a number or close to the largest double, where further arithmetic can
    // overflow.
    TagMap evil = shotTags(QStringLiteral("FC</title><x a=\"&amp;\">\x01\x1f"), QString::fromUtf8("2024\0<&>\x02", 10),
                           "nan", "1e308", "-1e308");
    evil.insert(QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("24]]><!--\xef\xbf\xbe"));
    // 1e309 lies beyond the range of a double. The latitude below adds a quotient that overflows,
    // a division by zero and a fraction with no numbers, and the longitude half of a surrogate
    // pair.
    evil.insert(QStringLiteral("Xmp.drone-dji.RelativeAltitude"), QStringLiteral("1e309"));
    evil.insert(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("1e308/1e-308 1/0 /"));
    evil.insert(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QString(QChar(0xD800)) + QStringLiteral("/1 0/1 0/1"));
    evil.insert(QStringLiteral("Exif.Image.DateTime"),
                QString::fromUtf8("2024\0<&>\x02", 10) + QChar(0xDC00) + QChar(0xFFFF));
    f.add("DJI_0001.JPG", FakeImage{evil});
    f.add("DJI_0002.JPG", FakeImage{evil});
    PlanState s = startState();
    ASSERT_EQ(f.run(s), ImportOutcome::Succeeded);
    QString problem;
    EXPECT_TRUE(wellFormed(s.XMLTEXT, &problem)) << qPrintable(problem) << "\n" << s.XMLTEXT.toStdString();
    EXPECT_FALSE(s.XMLTEXT.contains(QLatin1String("nan")));
    EXPECT_FALSE(s.XMLTEXT.contains(QLatin1String("inf")));
    for (const ShotPoint& p : points(s))
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    // The model in the status message is the text as read.
    EXPECT_TRUE(f.host.statuses.last().contains(QStringLiteral("FC</title>")));
}

// A small readable Mavic Pro image with its DJI angles.
static QByteArray goodMavicProJpeg()
{
    return fixture::tagged(fixture::jpegBytes(32, 24),
                           fixture::djiShot(QStringLiteral("FC220"), QStringLiteral("2024:01:01 00:00:00"),
                                            QStringLiteral("+1.0"), QStringLiteral("-10.0"), QStringLiteral("+20.0"),
                                            QStringLiteral("0"), QStringLiteral("+5")));
}

// Mixes damaged files with two good ones, read by the real exiv2 reader. The good ones are first
// and last, so id 6 shows that the import got past all the damage and that the files in between
// used up their ids.
TEST(ImportSafety, BrokenFilesAmongGoodOnesAreReportedAndSkipped)
{
    QTemporaryDir dir;
    const QByteArray good = goodMavicProJpeg();
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0001.JPG")), good));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0002.JPG")), good.left(good.size() / 3)));
    // Zeros, but not an empty file: a size of 0 would count as a cloud placeholder and refuse the
    // whole folder.
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0003.JPG")), QByteArray(3000, '\0')));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0004.DNG")), "II*\0garbage"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DJI_0005.JPG")));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0006.JPG")), good));

    PlanState s = startState();
    RecordingHost host;
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(kNow);
    ASSERT_EQ(runImport(s, dir.path(), host, reader, facts, clock), ImportOutcome::Succeeded);
    EXPECT_TRUE(wellFormed(s.XMLTEXT));
    // The title counts the images in the document, not the names tried.
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral(" %1 pictures</title>").arg(s.XMLTEXT.count(QStringLiteral("<pict ")))));
    // Fewer than six instead of an exact number, because the file cut to a third may or may not be
    // readable. It is also left out of the list of names checked below.
    EXPECT_LT(s.XMLTEXT.count(QStringLiteral("<pict ")), 6);
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("id=\"1\"")));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("id=\"6\"")));
    for (const char* name : {"DJI_0003.JPG", "DJI_0004.DNG", "DJI_0005.JPG"}) {
        const QString prefix = QStringLiteral("XMP/EXIF Fehler bei ") + dir.filePath(QString::fromLatin1(name)) +
                               QStringLiteral(": ");
        // Asks for text after the prefix, so that a message without a reason fails.
        EXPECT_TRUE(std::any_of(host.statuses.begin(), host.statuses.end(),
                                [&](const QString& m) { return m.startsWith(prefix) && m.size() > prefix.size(); }))
            << name;
        // Character 7 of the name is the last digit of its number, 3 for DJI_0003.JPG, which is
        // also the id the file used up.
        EXPECT_FALSE(s.XMLTEXT.contains(QStringLiteral("id=\"%1\"").arg(QString::fromLatin1(name).mid(7, 1))))
            << name;
    }
}

TEST(ImportSafety, ANameTheSystemEncodingCannotShowIsReportedNotTakenForACloudFile)
{
    QTemporaryDir dir;
    const QByteArray good = goodMavicProJpeg();
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0001.JPG")), good));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0003.JPG")), good));
    // A Latin-1 "é" on a system whose names are UTF-8: written with the raw bytes.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/DJI_0002\xe9.JPG";
    // Opened through the C library with the raw bytes; a QString path would be encoded again and
    // give a different name.
    FILE* handle = std::fopen(raw.constData(), "wb");
    ASSERT_NE(handle, nullptr);
    std::fwrite(good.constData(), 1, static_cast<size_t>(good.size()), handle);
    std::fclose(handle);
    // The temporary folder cannot remove a name it cannot show; this test does.
    struct RemoveRaw {
        QByteArray path;
        ~RemoveRaw() { std::remove(path.constData()); }
    } removeRaw{raw};

    PlanState s = startState();
    RecordingHost host;
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(kNow);
    ASSERT_EQ(runImport(s, dir.path(), host, reader, facts, clock), ImportOutcome::Succeeded);
    // Named among the images not read, not taken for a cloud file.
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_EQ(host.boxes[0].title, QStringLiteral("Images not read"));
    EXPECT_TRUE(host.boxes[0].text.contains(QStringLiteral("\nDJI_0002")));
    EXPECT_TRUE(host.boxes[0].text.contains(QStringLiteral("not valid in the system's encoding")));
    EXPECT_TRUE(std::any_of(host.statuses.begin(), host.statuses.end(), [](const QString& m) {
        return m.startsWith(QStringLiteral("Error with image DJI_0002")) && m.contains(QStringLiteral("encoding"));
    }));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral(" 2 pictures</title>")));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("id=\"2\"")));  // the skipped name takes no shot id
}

// The same rule as in the fake folder, this time with a real file of 0 bytes and the real file
// checks. The first image is good, so the refusal can only come from the empty one.
TEST(ImportSafety, EmptyImageFileOnLinuxCountsAsCloudPlaceholder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("DJI_0001.JPG")), {}));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0002.JPG")), QByteArray()));
    PlanState s = startState();
    RecordingHost host;
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(kNow);
    EXPECT_EQ(runImport(s, dir.path(), host, reader, facts, clock), ImportOutcome::Refused);
}

}  // namespace
