// The import rule by rule: the folder scan, the shot values and the generic mission,
// checked against texts and numbers worked out by hand, not taken from the program.
#include "clock.h"
#include "dji_fixture.h"
#include "exifimport.h"
#include "fakes.h"
#include "folderscan.h"
#include "metadata.h"
#include "papywizard.h"
#include "planstate.h"
#include "shot.h"
#include "zorvane_config.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The moment the fake clock gives. kStamp is the same moment in the form used in file names, so
// the two have to be changed together.
const QDateTime kAt(QDate(2025, 2, 3), QTime(4, 5, 6));
const QString kStamp = QStringLiteral("2025-02-03_04h05m06s");
// A path that exists only in the fake file facts; the tests on real files use temporary folders
// instead.
const QString kFolder = QStringLiteral("/data/flight");

// Built from the code point, so the comparisons do not hang on the encoding this source is saved
// in.
QString deg() { return QString(QChar(0x00B0)); }

// A state that looks used: old document, old file name, old position, another camera and two
// shots. After a run each field then shows whether the import replaced it, cleared it or left it
// alone. With empty defaults, cleared and untouched would look the same.
PlanState freshState()
{
    PlanState s;
    s.documentsFolder = QStringLiteral("/docs/zorvane");
    s.PLATFORM = QStringLiteral("Linux");
    s.START_TIME = QStringLiteral("2025-02-03_03h00m00s");
    s.END_TIME = QStringLiteral("start-ld");
    s.GRID_DIRECTION = GridDirection::TarvioLinear;
    s.CAMERA = QStringLiteral("X3");
    // With the crop below this gives 3.428 * 5.835 = 20.002, which appears as 20mm in the preset
    // line when an import runs no lens calculation.
    s.FOCAL = 3.428;
    s.CROP = 5.835;
    s.RATIO = QStringLiteral("4:3");
    // Differs from the tilt of the camera rows used below (20 and 25), so a value of 30 after an
    // import means that no row was applied.
    s.MAX_TILT = 30;
    s.XMLTEXT = QStringLiteral("old xml");
    s.XMLFILE = QStringLiteral("old-file.xml");
    s.GPS_POSITION = QStringLiteral("old coor");
    s.plan.shots = {Shot{}, Shot{}};
    return s;
}

// Tags of one image in the fake reader.
TagMap tags(const QString& model, const QString& date, const QString& gYaw, const QString& gPitch,
            const QString& fYaw, const QString& fPitch, const QString& alt)
{
    // The 35 mm focal length is fixed at 28, so texts with "28mm" come from this tag and not from
    // the focal length and crop in the state.
    TagMap t{{QStringLiteral("Exif.Image.Model"), model},
             {QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("28")},
             {QStringLiteral("Exif.Image.DateTime"), date}};
    // A null gimbal yaw leaves out all five XMP values, not just the yaw. An empty string that is
    // not null still puts them in.
    if (!gYaw.isNull()) {
        t.insert(QStringLiteral("Xmp.drone-dji.GimbalYawDegree"), gYaw);
        t.insert(QStringLiteral("Xmp.drone-dji.GimbalPitchDegree"), gPitch);
        t.insert(QStringLiteral("Xmp.drone-dji.FlightYawDegree"), fYaw);
        t.insert(QStringLiteral("Xmp.drone-dji.FlightPitchDegree"), fPitch);
        t.insert(QStringLiteral("Xmp.drone-dji.RelativeAltitude"), alt);
    }
    return t;
}

// Tests that need a failing picture change the result: readable = false gives a read error that is
// reported, throws = true a failure that escapes the read.
FakeImage image(const TagMap& t)
{
    FakeImage i;
    i.tags = t;
    return i;
}

// Every run imports the same fake folder at the same moment.
struct ImportRun : FakeFolder {
    ImportRun() : FakeFolder(kFolder, kAt) {}
    // The host and the reader live in the object, so what they recorded is inspected after this
    // returns. A test with several cases makes a new object for each, or the records would run
    // together.
    ImportOutcome go(PlanState& s) { return run(s); }
};

// Pitch and yaw are whole numbers because the document drops the decimals, and roll is fixed at 0.
// The closing line break lets several calls be joined into the whole shoot section.
QString pict(int bracket, int id, const QString& time, int pitch, int yaw)
{
    return QStringLiteral("<pict bracket=\"") + QString::number(bracket) + QStringLiteral("\" id=\"") +
           QString::number(id) + QStringLiteral("\">\n    <time>") + time +
           QStringLiteral("</time>\n    <position pitch=\"") + QString::number(pitch) +
           QStringLiteral("\" roll=\"0\" yaw=\"") + QString::number(yaw) + QStringLiteral("\"/></pict>\n");
}

// Empty parts are kept, so joining the pieces with line breaks gives back the exact text,
// including the break at its end.
QStringList lines(const QString& text) { return text.split(QLatin1Char('\n')); }

// ---------------------------------------------------------------- folder scan

TEST(ConfImageName, NameRuleTable)
{
    struct Case {
        const char* name;
        bool image;
    };
    // The names that pass contain DJI or PAN in capitals at any place, so JAPAN.jpg counts too,
    // and end in .jpg or .dng in any mix of case. The dot is part of the ending: DJI_0001jpg
    // fails, and so does .jpeg.
    const Case cases[] = {
        {"DJI_0001.JPG", true},  {"DJI_0001.Dng", true},  {"DJI_0001.jpeg", false}, {"DJI_0001.tif", false},
        {"PANO0001.jpg", true},  {"20240101_DJI_0001.jpg", true}, {"JAPAN.jpg", true},
        {"dji_0001.jpg", false}, {"pano0001.jpg", false}, {"Dji_0001.jpg", false}, {"DJI.jpg", true},
        {"DJI_0001.jpg.txt", false}, {"PAN.DnG", true},  {"DJI_0001jpg", false}, {"xPANx.dng", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isImageName(QString::fromUtf8(c.name)), c.image) << c.name;
}

TEST(ConfSortFiles, AscendingCodePointsThenNameRule)
{
    // The entries go in out of order, so the sequence below is the work of sortFiles. Capitals
    // matter for the filter as well: pano_0003.jpg is dropped although its ending fits.
    FakeFacts facts(QStringLiteral("Linux"), kFolder);
    facts.add(QStringLiteral("notes.txt"));
    facts.add(QStringLiteral("PANO_0004.DNG"));
    facts.add(QStringLiteral("DJI_0002.JPG"));
    facts.add(QStringLiteral("pano_0003.jpg"));
    facts.add(QStringLiteral("DJI_0001.jpg"));
    EXPECT_EQ(sortFiles(kFolder, facts),
              (QStringList{QStringLiteral("DJI_0001.jpg"), QStringLiteral("DJI_0002.JPG"),
                           QStringLiteral("PANO_0004.DNG")}));

    // Digits are compared as characters, not as numbers: DJI_10 comes before DJI_9 because 1 is
    // less than 9. DJI_1.jpg.jpg comes before DJI_10.jpg because the dot (0x2E) is less than 0
    // (0x30), and capitals come before small letters.
    FakeFacts order(QStringLiteral("Linux"), kFolder);
    order.add(QStringLiteral("DJI_a.jpg"));
    order.add(QStringLiteral("DJI_9.jpg"));
    order.add(QStringLiteral("DJI_B.jpg"));
    order.add(QStringLiteral("DJI_10.jpg"));
    // The list is filtered by name alone, so a folder named like a picture stays in it. Later
    // steps have to cope with an entry that is no file.
    order.add(QStringLiteral("DJI_SET.jpg"), FakeEntry{false, 4096, 0});  // a sub-folder
    order.add(QStringLiteral("DJI_1.jpg.jpg"));
    order.add(QStringLiteral("DJI_1.jpg"));
    EXPECT_EQ(sortFiles(kFolder, order),
              (QStringList{QStringLiteral("DJI_1.jpg"), QStringLiteral("DJI_1.jpg.jpg"), QStringLiteral("DJI_10.jpg"),
                           QStringLiteral("DJI_9.jpg"), QStringLiteral("DJI_B.jpg"), QStringLiteral("DJI_SET.jpg"),
                           QStringLiteral("DJI_a.jpg")}));
}

// U+FF01 is a lower code point than U+1F600, although its UTF-16 unit is the higher one.
TEST(ConfSortFiles, CharactersBeyondTheBasicPlaneSortByCodePoint)
{
    FakeFacts facts(QStringLiteral("Linux"), kFolder);
    // In UTF-16 this character starts with the unit 0xD83D, which is less than 0xFF01. Comparing
    // the strings unit by unit would therefore put it first, the reverse of what is expected here.
    const QString emoji = QStringLiteral("DJI_") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(".jpg");
    const QString fullwidth = QStringLiteral("DJI_") + QChar(0xFF01) + QStringLiteral(".jpg");
    facts.add(emoji);
    facts.add(fullwidth);
    EXPECT_EQ(sortFiles(kFolder, facts), (QStringList{fullwidth, emoji}));
}

// A file is away when its offline bit is set and its pinned bit is not; the reparse and unpinned
// bits change nothing by themselves. The failure value has all bits set, so it must be ruled out
// before the pinned bit is consulted, or a failed lookup would pass for a local file.
TEST(ConfLocality, WindowsAttributeWord)
{
    struct Case {
        quint32 attributes;
        bool local;
    };
    const Case cases[] = {
        {0u, true},
        {FILE_ATTRIBUTE_OFFLINE, false},
        {FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_PINNED, true},
        {FILE_ATTRIBUTE_PINNED, true},
        {0x400u /* reparse point */ | 0x100000u /* unpinned */, true},
        {FILE_ATTRIBUTE_OFFLINE | 0x400u | 0x100000u, false},
        {0x20u /* archive */, true},
        {INVALID_FILE_ATTRIBUTES, false},  // holds the pinned bit, yet is a failure
    };
    for (const Case& c : cases) {
        FakeFacts facts(QStringLiteral("Windows"), QStringLiteral("C:\\pics"));
        const QString path = facts.add(QStringLiteral("DJI_0001.JPG"), FakeEntry{true, 1000, c.attributes});
        EXPECT_EQ(isFileLocal(path, facts), c.local) << std::hex << c.attributes;
    }
    // A path that was not added has no attributes to give: the lookup answers with the failure
    // value, and the file counts as not local.
    FakeFacts none(QStringLiteral("Windows"), QStringLiteral("C:\\pics"));
    EXPECT_FALSE(isFileLocal(QStringLiteral("C:\\pics\\missing.jpg"), none));
    EXPECT_EQ(get_file_attributes(QStringLiteral("C:\\pics\\missing.jpg"), none), INVALID_FILE_ATTRIBUTES);
}

// The size comes first: unknown or 0 means not local, whatever the fork says. After that a fork as
// large as the file marks a placeholder, 1000 against 1000, while forks of 0 or 500 bytes do not.
// A fork that exists but whose size is unknown also counts against the file.
TEST(ConfLocality, MacSizesAndResourceFork)
{
    struct Case {
        // An empty optional is a size that could not be found out, which is kept apart from a size
        // of 0.
        std::optional<qint64> size;
        bool fork;
        std::optional<qint64> forkSize;
        bool local;
    };
    const Case cases[] = {
        {1000, false, std::nullopt, true}, {1000, true, 0, true},     {1000, true, 1000, false},
        {1000, true, 500, true},           {0, false, std::nullopt, false}, {0, true, 1000, false},
        {std::nullopt, false, std::nullopt, false}, {1000, true, std::nullopt, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        FakeFacts facts(QStringLiteral("Darwin"), QStringLiteral("/Users/u/p"));
        const QString path = facts.add(QStringLiteral("DJI_0001.JPG"), FakeEntry{true, c.size, 0});
        // The fork is a path of its own in the fake facts. It is added only when the case asks for
        // one, so "no fork" and "fork of unknown size" remain two different inputs.
        if (c.fork)
            facts.addPath(path + QStringLiteral("/..namedfork/rsrc"), FakeEntry{true, c.forkSize, 0});
        // The cases have no label, so the running number tells which row failed.
        EXPECT_EQ(isFileLocal(path, facts), c.local) << "case " << n;
        ++n;
    }
}

// The fork rule is not tied to macOS: it holds for every platform but Windows.
TEST(ConfLocality, ForkRuleHoldsOnEveryOtherPlatform)
{
    FakeFacts facts(QStringLiteral("Linux"), QStringLiteral("/p"));
    const QString same = facts.add(QStringLiteral("DJI_1.jpg"), FakeEntry{true, 1000, 0});
    facts.addPath(same + QStringLiteral("/..namedfork/rsrc"), FakeEntry{true, 1000, 0});
    const QString other = facts.add(QStringLiteral("DJI_2.jpg"), FakeEntry{true, 1000, 0});
    // Both files hold 1000 bytes, so the fork size, 1000 against 10, is the one thing that decides
    // between them.
    facts.addPath(other + QStringLiteral("/..namedfork/rsrc"), FakeEntry{true, 10, 0});
    EXPECT_FALSE(isFileLocal(same, facts));
    EXPECT_TRUE(isFileLocal(other, facts));
}

// The same rule on a real file system. Links are followed: one to a file with content is local,
// one to a missing target is not. An empty file and a missing one are not local either.
TEST(ConfLocality, RealLinuxFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SystemFileFacts facts(QStringLiteral("Linux"));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_1.jpg")), "x"));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0.jpg")), ""));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("DJI_1.jpg")), dir.filePath(QStringLiteral("DJI_L.jpg"))));
    // The target is never created, which makes this a broken link that is still listed in the
    // folder.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("DJI_B.jpg"))));
    EXPECT_TRUE(isFileLocal(dir.filePath(QStringLiteral("DJI_1.jpg")), facts));
    EXPECT_FALSE(isFileLocal(dir.filePath(QStringLiteral("DJI_0.jpg")), facts));
    EXPECT_TRUE(isFileLocal(dir.filePath(QStringLiteral("DJI_L.jpg")), facts));
    EXPECT_FALSE(isFileLocal(dir.filePath(QStringLiteral("DJI_B.jpg")), facts));
    EXPECT_FALSE(isFileLocal(dir.filePath(QStringLiteral("DJI_none.jpg")), facts));
}

TEST(ConfCloudFolder, RealLinuxFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SystemFileFacts facts(QStringLiteral("Linux"));
    // Qualifying names that are no regular files, and empty files that are no images.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DJI_SET.jpg")));
    // Taken by itself this link is not local, as the test above shows. The folder test still
    // answers no, because it looks at regular files only.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("DJI_B.jpg"))));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("notes.txt")), ""));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("dji_0.jpg")), ""));
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_1.jpg")), "x"));
    EXPECT_FALSE(folderHasCloudFiles(dir.path(), facts));
    // The scan keeps the broken link and the sub-folder that the folder test passed over, so the
    // two functions do not agree on what belongs to a folder. The import meets such entries later,
    // in its loop.
    EXPECT_EQ(sortFiles(dir.path(), facts),
              (QStringList{QStringLiteral("DJI_1.jpg"), QStringLiteral("DJI_B.jpg"), QStringLiteral("DJI_SET.jpg")}));

    // This one has a qualifying name, is a regular file and holds 0 bytes, and that is enough to
    // mark the whole folder.
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("PAN_2.DNG")), ""));
    EXPECT_TRUE(folderHasCloudFiles(dir.path(), facts));

    // A folder with nothing in it is not taken for a cloud folder; it gives an empty list and
    // leaves the failure to the import.
    QTemporaryDir empty;
    EXPECT_FALSE(folderHasCloudFiles(empty.path(), facts));
    EXPECT_TRUE(sortFiles(empty.path(), facts).isEmpty());
}

TEST(ConfCloudFolder, StopsAtTheFirstPlaceholderInListingOrder)
{
    FakeFacts facts(QStringLiteral("Windows"), QStringLiteral("C:\\pics"));
    // All three entries carry the offline bit and are passed over for different reasons: this one
    // is pinned, notes.jpg fails the name rule, and DJI_DIR.jpg is no regular file.
    facts.add(QStringLiteral("DJI_3.jpg"), FakeEntry{true, 1000, FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_PINNED});
    facts.add(QStringLiteral("notes.jpg"), FakeEntry{true, 1000, FILE_ATTRIBUTE_OFFLINE});
    facts.add(QStringLiteral("DJI_DIR.jpg"), FakeEntry{false, 1000, FILE_ATTRIBUTE_OFFLINE});
    EXPECT_FALSE(folderHasCloudFiles(QStringLiteral("C:\\pics"), facts));
    // Image name, regular file and offline without the pin: the first entry to meet all the
    // conditions turns the answer.
    facts.add(QStringLiteral("DJI_1.jpg"), FakeEntry{true, 1000, FILE_ATTRIBUTE_OFFLINE});
    EXPECT_TRUE(folderHasCloudFiles(QStringLiteral("C:\\pics"), facts));
}

// The platform text passed in chooses the separator, not the system the test runs on, so Windows
// paths can be checked anywhere. A folder that already ends in its separator gets no second one.
TEST(ConfJoinPath, SeparatorOnlyWhenMissing)
{
    EXPECT_EQ(joinPath(QStringLiteral("/a/b"), QStringLiteral("DJI.jpg"), QStringLiteral("Linux")),
              QStringLiteral("/a/b/DJI.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("/a/b/"), QStringLiteral("DJI.jpg"), QStringLiteral("Darwin")),
              QStringLiteral("/a/b/DJI.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("C:\\p"), QStringLiteral("DJI.jpg"), QStringLiteral("Windows")),
              QStringLiteral("C:\\p\\DJI.jpg"));
    EXPECT_EQ(joinPath(QStringLiteral("C:\\p\\"), QStringLiteral("DJI.jpg"), QStringLiteral("Windows")),
              QStringLiteral("C:\\p\\DJI.jpg"));
}

// ---------------------------------------------------------------- single values

TEST(ConfModelName, LookupAndPrefixRules)
{
    struct Case {
        const char* model;
        const char* code;
    };
    // Most codes need the exact model text: FC220 and FC2204 are different cameras, and FC1102X
    // gives nothing. FC7203, FC3582, OSMO and FC550 also match as the beginning of a longer text.
    // Case and trailing spaces count, and a model that is not known gives an empty code.
    const Case cases[] = {
        {"FC1102", "SPA"},   {"FC200", "P2V"},    {"FC220", "MAV"},      {"FC2204", "ZOO"},  {"FC300C", "P3"},
        {"FC300S", "P3P"},   {"FC300E", "P3P"},   {"FC300X", "P3P"},     {"FC300XW", "P3A"}, {"FC330", "P4"},
        {"FC350", "X3"},     {"FC350H", "X3O"},   {"FC350Z", "X3OZ"},    {"FC550", "X5"},    {"FC550RAW", "X5"},
        {"FC6310", "P4P"},   {"FC6510", "X4S"},   {"FC6520", "X5S"},     {"FC6540", "X7"},   {"L1D-20c", "HAS"},
        {"FC7203", "MMI"},   {"FC7303", "MMI"},   {"FC3170", "AI2"},     {"L2D-20c", "HAS2"}, {"FC3411", "AIS"},
        {"FC3582", "MMI"},   {"FC8482", "MMI4"},  {"FC8282", "AI3"},     {"FC8284", "AI3T"}, {"L3D-100c", "M4P"},
        {"FC9284", "M4PT"},  {"FC4382", "M4PT"},  {"FC9313", "MMI4"},
        // prefix rules
        {"FC7203X", "MMI"},  {"FC3582 Mini", "MMI"}, {"OSMO", "OSM"},    {"OSMO POCKET", "OSM"}, {"FC5501", "X5"},
        {"FC550XYZ", "X5"},
        // nothing
        {"OSM", ""},         {"FC55", ""},        {"fc220", ""},         {"FC220 ", ""},     {"FC1102X", ""},
        {"", ""},            {"FC720", ""},       {"L1D-20C", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelName(QString::fromUtf8(c.model)), QString::fromUtf8(c.code)) << c.model;
}

TEST(ConfModelName, NulCutOnlyBeyondSixCharacters)
{
    // Five letters and a NUL make six characters, which is not beyond the limit, so the text stays
    // whole and the lookup at the end finds no code. The next text has nine characters and is cut
    // at its NUL to FC220.
    const QString six = QStringLiteral("FC220") + QChar(0);
    const QString long1 = QStringLiteral("FC220") + QChar(0) + QStringLiteral("abc");
    const QString long2 = QStringLiteral("FC2204") + QChar(0) + QChar(0);
    EXPECT_EQ(recognitionModelText(six), six);
    EXPECT_EQ(recognitionModelText(long1), QStringLiteral("FC220"));
    EXPECT_EQ(recognitionModelText(long2), QStringLiteral("FC2204"));
    EXPECT_EQ(recognitionModelText(QStringLiteral("FC3411X")), QStringLiteral("FC3411X"));
    EXPECT_EQ(modelName(recognitionModelText(six)), QString());
}

// These codes decide which yaw a shot gets: the gimbal's for the six, the aircraft's for the rest.
// The second list holds near misses, such as HAS2, x7 and a ZOO with a trailing space, to show
// that the whole code must match.
TEST(ConfGimbalCamera, OnlyTheSixCodes)
{
    for (const char* c : {"X7", "X5", "X5S", "HAS", "ZOO", "OSM"})
        EXPECT_TRUE(isGimbalCamera(QString::fromUtf8(c))) << c;
    for (const char* c : {"", "X3", "X4S", "HAS2", "MAV", "MMI", "AIS", "P4P", "x7", "OSMO", "ZOO "})
        EXPECT_FALSE(isGimbalCamera(QString::fromUtf8(c))) << c;
}

TEST(ConfOsmoPitch, NegatedOnTheHalfOpenRange)
{
    // The pitch is negated, brought into the range above -90 up to and including 90 in steps of
    // 180, and rounded to one decimal. So 120 becomes -120 and then 60, and both -90 and 90 give
    // 90. 45.25 is an exact half and goes to the even 45.2, while 10.05 is stored slightly above
    // the half and gives 10.1.
    const std::pair<double, double> cases[] = {
        {30, -30}, {-90, 90}, {90, 90}, {-45.25, 45.2}, {0, 0}, {-30, 30}, {120, 60}, {270, 90}, {-10.05, 10.1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(osmoPitch(c.first), c.second) << c.first;
}

TEST(ConfPreviewPoint, RoundingPlaces)
{
    struct Case {
        double yaw, pitch, x, y;
    };
    // Across, the yaw is rounded first and then scaled: 1.5 becomes 2 and gives 3, and -179.9
    // becomes -180, which is 180, and gives 270. Down, the scaling comes first: pitch -27.3 gives
    // (90 + 27.3) * 1.5 = 175.95, so 176. Halves go to the even number: yaw 2.5 becomes 2, and
    // pitch 35 gives 82.5 and so 82.
    const Case cases[] = {
        {0.5, 0, 0, 135},         {1.5, 0, 3, 135},    {-179.9, 0, 270, 135}, {0, -27.3, 0, 176},
        {0, -0.5, 0, 136},        {0, 0, 0, 135},      {200, 90, 300, 0},     {-180, -90, 270, 270},
        {2.5, 35, 3, 82},         {-0.5, 0.5, 0, 134},
    };
    for (const Case& c : cases) {
        const ShotPoint p = previewPoint(c.yaw, c.pitch);
        EXPECT_EQ(p.x, c.x) << c.yaw;
        EXPECT_EQ(p.y, c.y) << c.pitch;
    }
}

TEST(ConfGps, ConversionRules)
{
    // Degrees, minutes and seconds are fractions parted by single spaces: 47 + 22/60 + 30/3600 =
    // 47.375. A fourth fraction is ignored, and the denominators need not be 1.
    EXPECT_EQ(gps2value(QStringLiteral("47/1 22/1 30/1")), std::optional<double>(47.375));
    EXPECT_EQ(gps2value(QStringLiteral("8/1 30/1 0/1")), std::optional<double>(8.5));
    EXPECT_EQ(gps2value(QStringLiteral("47/1 22/1 30/1 9/1")), std::optional<double>(47.375));
    EXPECT_EQ(gps2value(QStringLiteral("4700/100 2200/100 3000/100")), std::optional<double>(47.375));
    // Zero is a position that was read, not a missing one, so the result holds a value and must
    // not be tested for being nonzero.
    EXPECT_EQ(gps2value(QStringLiteral("0/1 0/1 0/1")), std::optional<double>(0.0));
    // Each text breaks the form in one way, among them too few parts, no denominator, a
    // denominator of 0, a double or leading space and a word for a number. The answer is then no
    // value at all, not a value made from the parts that could be read.
    for (const char* bad : {"47/1 22/1", "47 22/1 30/1", "47/0 22/1 30/1", "47/1  22/1 30/1", " 47/1 22/1 30/1",
                            "x/1 22/1 30/1", "", "47/1 22/1 30/"})
        EXPECT_FALSE(gps2value(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(ConfSafeFloat, NumbersAndNonNumbers)
{
    EXPECT_EQ(safe_float(QStringLiteral("+12.30")), 12.3);
    EXPECT_EQ(safe_float(QStringLiteral("-170.40")), -170.4);
    EXPECT_EQ(safe_float(QStringLiteral("35")), 35.0);
    // Missing and malformed texts both give 0.0, so a caller cannot tell them from a real zero.
    // Where that difference matters, the shot keeps an optional value instead.
    EXPECT_EQ(safe_float(QString()), 0.0);
    EXPECT_EQ(safe_float(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(safe_float(QStringLiteral("1.2.3")), 0.0);
    // A tag that is not there reads as empty text, which the conversion above turns into 0.0.
    EXPECT_EQ(check_key(TagMap{}, QStringLiteral("Xmp.drone-dji.GimbalYawDegree")), QString());
}

// ---------------------------------------------------------------- shot values

struct ShotCase {
    const char* label;
    // The code the import has recognised. It is passed apart from the tags, whose model is a dummy
    // here, because the code and not the model tag selects the yaw and pitch rules.
    const char* kamera;
    TagMap t;
    double yaw;
    double pitch;
};

TEST(ConfShot, YawAndPitchByCamera)
{
    // Sets the four angles and keeps the rest constant, in the order gimbal yaw, gimbal pitch,
    // aircraft yaw, aircraft pitch.
    const auto t = [](const char* gy, const char* gp, const char* fy, const char* fp) {
        return tags(QStringLiteral("M"), QString(), QString::fromUtf8(gy), QString::fromUtf8(gp),
                    QString::fromUtf8(fy), QString::fromUtf8(fp), QStringLiteral("+1.0"));
    };
    // Gimbal and aircraft angles differ throughout, so the result shows which was taken. For
    // cameras outside the gimbal six, the aircraft pitch steps in when the gimbal pitch is exactly
    // 0 and the aircraft pitch is above 30: 35 is used, 30 is not, and a gimbal pitch of -0.1
    // keeps its own value. HAS keeps its 0 even with an aircraft pitch of 40.
    const ShotCase cases[] = {
        {"gimbal X7", "X7", t("+10.0", "-20.0", "+30.0", "+40.0"), 10, -20},
        {"gimbal X5", "X5", t("+10.0", "-20.0", "+30.0", "+40.0"), 10, -20},
        {"gimbal X5S", "X5S", t("+10.0", "-20.0", "+30.0", "+40.0"), 10, -20},
        {"gimbal HAS", "HAS", t("+10.0", "0.0", "+30.0", "+40.0"), 10, 0},
        {"gimbal ZOO", "ZOO", t("+10.0", "-20.0", "+30.0", "+40.0"), 10, -20},
        {"OSM", "OSM", t("+10.0", "+30.0", "+30.0", "+40.0"), 10, -30},
        {"OSM -45.25", "OSM", t("+10.0", "-45.25", "+30.0", "+40.0"), 10, 45.2},
        {"aircraft MAV", "MAV", t("+10.0", "-20.0", "+30.0", "+40.0"), 30, -20},
        {"aircraft pitch over 30", "MAV", t("+10.0", "0.00", "+30.0", "+35.0"), 30, 35},
        {"aircraft pitch exactly 30", "MAV", t("+10.0", "0.00", "+30.0", "+30.0"), 30, 0},
        {"aircraft pitch, nonzero gimbal", "MAV", t("+10.0", "-0.10", "+30.0", "+35.0"), 30, -0.1},
        {"empty code", "", t("+10.0", "0", "-30.0", "+31"), -30, 31},
        {"no catalogue row", "P4P", t("+10.0", "-90", "-30.0", "+31"), -30, -90},
        {"HAS2 is no gimbal camera", "HAS2", t("+10.0", "-5", "+20.0", "+0"), 20, -5},
        {"no tags", "X7", TagMap{}, 0, 0},
        {"no tags aircraft", "MAV", TagMap{}, 0, 0},
    };
    for (const ShotCase& c : cases) {
        const ShotValues v = computeShot(c.t, QString::fromUtf8(c.kamera));
        EXPECT_DOUBLE_EQ(v.yaw, c.yaw) << c.label;
        EXPECT_DOUBLE_EQ(v.pitch, c.pitch) << c.label;
        // The preview point must come from the final yaw and pitch, after the choice between
        // gimbal and aircraft and after the Osmo turn.
        EXPECT_EQ(v.point, previewPoint(c.yaw, c.pitch)) << c.label;
    }
}

TEST(ConfShot, SecondPrefixReplacesAllFiveValues)
{
    TagMap t = tags(QStringLiteral("M"), QString(), QStringLiteral("+10"), QStringLiteral("-20"),
                    QStringLiteral("+30"), QStringLiteral("+40"), QStringLiteral("+50"));
    // A gimbal yaw under the second prefix switches the whole set over. Values are not mixed: the
    // first block's pitch of -20 and altitude of 50 are dropped although the second block has
    // neither.
    t.insert(QStringLiteral("Xmp.drone-dji_1_.GimbalYawDegree"), QStringLiteral("+11"));
    t.insert(QStringLiteral("Xmp.drone-dji_1_.FlightYawDegree"), QStringLiteral("+33"));
    // no second pitch and no second altitude: both become 0.0
    ShotValues v = computeShot(t, QStringLiteral("X7"));
    EXPECT_EQ(v.yaw, 11.0);
    EXPECT_EQ(v.pitch, 0.0);
    EXPECT_EQ(v.GPS_POSITION, QStringLiteral("0") + deg() + QStringLiteral(" 0") + deg() + QStringLiteral(" 0.0m"));
    // The aircraft yaw comes from the second block as well, 33 and not 30.
    v = computeShot(t, QStringLiteral("MAV"));
    EXPECT_EQ(v.yaw, 33.0);

    // Only the second block: it is used on its own.
    TagMap only{{QStringLiteral("Xmp.drone-dji_1_.GimbalYawDegree"), QStringLiteral("-5")},
                {QStringLiteral("Xmp.drone-dji_1_.GimbalPitchDegree"), QStringLiteral("-45")},
                {QStringLiteral("Xmp.drone-dji_1_.RelativeAltitude"), QStringLiteral("+7.25")}};
    v = computeShot(only, QStringLiteral("ZOO"));
    EXPECT_EQ(v.yaw, -5.0);
    EXPECT_EQ(v.pitch, -45.0);
    EXPECT_EQ(v.GPS_POSITION, QStringLiteral("0") + deg() + QStringLiteral(" 0") + deg() + QStringLiteral(" 7.25m"));

    // A second block without a gimbal yaw does not count.
    TagMap ignored = tags(QStringLiteral("M"), QString(), QStringLiteral("+10"), QStringLiteral("-20"),
                          QStringLiteral("+30"), QStringLiteral("+40"), QStringLiteral("+50"));
    ignored.insert(QStringLiteral("Xmp.drone-dji_1_.GimbalPitchDegree"), QStringLiteral("+1"));
    // An empty yaw counts as none. The pitch of +1 beside it is the probe: had the block been
    // used, the pitch below would be 1 and not -20.
    ignored.insert(QStringLiteral("Xmp.drone-dji_1_.GimbalYawDegree"), QString());
    v = computeShot(ignored, QStringLiteral("X7"));
    EXPECT_EQ(v.yaw, 10.0);
    EXPECT_EQ(v.pitch, -20.0);
}

TEST(ConfShot, PositionText)
{
    const QString d = deg();
    struct Case {
        const char* label;
        TagMap t;
        QString coor;
    };
    // Carries an altitude but no position; the variants below are copies that change one thing at
    // a time.
    const TagMap block = tags(QStringLiteral("M"), QString(), QStringLiteral("+1"), QStringLiteral("0"),
                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("+12.30"));
    TagMap gps = block;
    gps.insert(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1"));
    gps.insert(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1"));
    TagMap latOnly = block;
    latOnly.insert(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1"));
    TagMap lonOnly = block;
    lonOnly.insert(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1"));
    // The latitude stays good while the longitude has a denominator of 0. Either both coordinates
    // are used or neither, so the text falls back to zeros for both.
    TagMap badLon = gps;
    badLon.insert(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/0 30/1 0/1"));
    TagMap zeroGps = block;
    zeroGps.insert(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("0/1 0/1 0/1"));
    zeroGps.insert(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("0/1 0/1 0/1"));
    TagMap noAlt = block;
    noAlt.remove(QStringLiteral("Xmp.drone-dji.RelativeAltitude"));
    TagMap gpsNoXmp{{QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("1/2 0/1 0/1")},
                    {QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("3/1 0/1 36/1")}};
    // The spelling of zero tells where it came from: "0" is the default when no position was read,
    // "0.0" a position of zero that was read. The altitude does the same: "0m" without an XMP
    // block and "0.0m" with a block that lacks the altitude. Longitude stands before latitude. In
    // the last case 3 + 36/3600 gives 3.01.
    const Case cases[] = {
        {"nothing", TagMap{}, QStringLiteral("0") + d + " 0" + d + " 0m"},
        {"block without altitude", noAlt, QStringLiteral("0") + d + " 0" + d + " 0.0m"},
        {"longitude first", gps, QStringLiteral("8.5") + d + " 47.375" + d + " 12.3m"},
        {"latitude only", latOnly, QStringLiteral("0") + d + " 0" + d + " 12.3m"},
        {"longitude only", lonOnly, QStringLiteral("0") + d + " 0" + d + " 12.3m"},
        {"longitude fails", badLon, QStringLiteral("0") + d + " 0" + d + " 12.3m"},
        {"read zeros", zeroGps, QStringLiteral("0.0") + d + " 0.0" + d + " 12.3m"},
        {"gps without xmp", gpsNoXmp, QStringLiteral("3.01") + d + " 0.5" + d + " 0m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(computeShot(c.t, QStringLiteral("MAV")).GPS_POSITION, c.coor) << c.label;
}

// The position as numbers, for a mission flown from where the images were taken: the
// hemispheres count, and what the tags do not say stays unknown.
TEST(ConfShot, PositionValues)
{
    // An empty optional stands for unknown, so a missing position cannot be mistaken for latitude
    // 0, longitude 0.
    const std::optional<double> none;
    struct Case {
        const char* label;
        TagMap t;
        std::optional<double> latitude, longitude, altitude;
    };
    const TagMap block = tags(QStringLiteral("M"), QString(), QStringLiteral("+1"), QStringLiteral("0"),
                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("+12.30"));
    TagMap gps = block;
    gps.insert(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1"));
    gps.insert(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1"));
    // The degrees are the same as before; only the reference letters are added, and they turn both
    // signs.
    TagMap southWest = gps;
    southWest.insert(QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("S"));
    southWest.insert(QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("W"));
    TagMap latOnly = block;
    latOnly.insert(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1"));
    TagMap badAlt = gps;
    // A word where a number belongs leaves the altitude unknown here, while the position read from
    // the same picture is kept.
    badAlt.insert(QStringLiteral("Xmp.drone-dji.RelativeAltitude"), QStringLiteral("high"));
    TagMap noAlt = gps;
    noAlt.remove(QStringLiteral("Xmp.drone-dji.RelativeAltitude"));
    // One coordinate without the other gives neither, as in the position text. The altitude is
    // independent of both: a picture without a position can still have one.
    const Case cases[] = {
        {"nothing", TagMap{}, none, none, none},
        {"block only", block, none, none, 12.3},
        {"position and altitude", gps, 47.375, 8.5, 12.3},
        {"south and west", southWest, -47.375, -8.5, 12.3},
        {"latitude only", latOnly, none, none, 12.3},
        {"altitude no number", badAlt, 47.375, 8.5, none},
        {"no altitude tag", noAlt, 47.375, 8.5, none},
    };
    for (const Case& c : cases) {
        const ShotValues v = computeShot(c.t, QStringLiteral("MAV"));
        EXPECT_EQ(v.latitude, c.latitude) << c.label;
        EXPECT_EQ(v.longitude, c.longitude) << c.label;
        EXPECT_EQ(v.relativeAltitude, c.altitude) << c.label;
    }
}

// ---------------------------------------------------------------- whole import

TEST(ConfImport, RefusalOfACloudFolder)
{
    ImportRun r;
    r.add(QStringLiteral("DJI_0001.JPG"), image(tags(QStringLiteral("FC220"), QStringLiteral("d1"),
                                                       QStringLiteral("+1"), QStringLiteral("0"), QStringLiteral("0"),
                                                       QStringLiteral("0"), QStringLiteral("0"))));
    // A size of 0 on a regular file makes this picture a placeholder. One such file refuses the
    // folder although the first picture is complete.
    r.add(QStringLiteral("DJI_0002.JPG"), image(TagMap{}), FakeEntry{true, 0, 0});
    PlanState s = freshState();
    ASSERT_EQ(r.go(s), ImportOutcome::Refused);

    const QString text = QStringLiteral("Some of the selected images are only stored in the cloud.\n"
                                        "\n"
                                        "Please synchronise the folder completely before continuing.\n"
                                        "\n"
                                        "Examples:\n") +
                         QChar(0x2022) + QStringLiteral(" OneDrive: Right-click ") + QChar(0x2192) +
                         QStringLiteral(" ") + QChar(0x2019) + QStringLiteral("Always keep on this device") +
                         QChar(0x2018) + QStringLiteral("\n") + QChar(0x2022) +
                         QStringLiteral(" iCloud: Open the folder and wait until all downloads are complete.\n"
                                        "Then restart the import.\n"
                                        "\n"
                                        "Not on this device:\n"
                                        "DJI_0002.JPG");
    ASSERT_EQ(r.host.boxes.size(), 1);
    EXPECT_EQ(r.host.boxes[0].kind, QStringLiteral("information"));
    EXPECT_EQ(r.host.boxes[0].title, QStringLiteral("Images not available locally"));
    EXPECT_EQ(r.host.boxes[0].text, text);
    // The refusal comes before the loop: no status line is written and no picture is opened.
    EXPECT_TRUE(r.host.statuses.isEmpty());
    EXPECT_TRUE(r.reader.calls.isEmpty());
    // A refused run is not without effect. The folder is remembered, and the grid direction, the
    // document and the shots are cleared, while camera, end time, file name and position keep
    // their old values.
    EXPECT_EQ(s.LASTFILE, kFolder);
    EXPECT_EQ(s.GRID_DIRECTION, GridDirection::None);
    EXPECT_EQ(s.XMLTEXT, QString());
    EXPECT_TRUE(s.plan.shots.isEmpty());
    EXPECT_EQ(s.CAMERA, QStringLiteral("X3"));
    EXPECT_EQ(s.END_TIME, QStringLiteral("start-ld"));
    EXPECT_EQ(s.XMLFILE, QStringLiteral("old-file.xml"));
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("old coor"));
}

// Three MAV images (FC220 is an aircraft-yaw camera), the whole document by hand.
TEST(ConfImport, GenericDocumentLineByLine)
{
    ImportRun r;
    // The gimbal yaw of 99 is a decoy in all three pictures: this camera takes the aircraft yaw,
    // so a 99 in the document would mean the wrong source.
    TagMap a = tags(QStringLiteral("FC220"), QStringLiteral("2025:01:01 10:00:00"), QStringLiteral("+99.0"),
                    QStringLiteral("-90.0"), QStringLiteral("+180.0"), QStringLiteral("+1.0"), QStringLiteral("+5.5"));
    TagMap b = tags(QStringLiteral("FC220"), QStringLiteral("2025:01:01 10:00:05"), QStringLiteral("+99.0"),
                    QStringLiteral("0.0"), QStringLiteral("+359.9"), QStringLiteral("+45.5"), QStringLiteral("+6"));
    TagMap c = tags(QStringLiteral("FC220"), QStringLiteral("2025:01:01 10:00:09"), QStringLiteral("+99.0"),
                    QStringLiteral("-7.5"), QStringLiteral("-0.5"), QStringLiteral("+31.0"), QStringLiteral("+7.25"));
    // The last picture in name order differs from the others in position, focal length and model
    // text. The header takes these from it, while the camera code comes from the first picture.
    c.insert(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1"));
    c.insert(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1"));
    c.insert(QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("26"));
    c.insert(QStringLiteral("Exif.Image.Model"), QStringLiteral("FC220 rev"));
    // Added first but sorted last, so the order of the shots has to come from the names.
    r.add(QStringLiteral("DJI_0003.JPG"), image(c));
    r.add(QStringLiteral("DJI_0001.JPG"), image(a));
    r.add(QStringLiteral("DJI_0002.jpg"), image(b));
    // Has complete tags but no qualifying name, so it must not appear in the count, the document
    // or the reads.
    r.add(QStringLiteral("readme.txt"), image(a));

    PlanState s = freshState();
    s.RASTER = Raster::Spherical;
    QString kameraAtCalc;
    // Stands in for the window's lens calculation. It notes the camera at the moment of the call,
    // which shows that the code is set before the lens is worked out.
    r.host.onCalc = [&] {
        kameraAtCalc = s.CAMERA;
        s.FOCAL = 4.799;  // what the lens derivation gives for MAV
        s.CROP = 5.835;
        s.RATIO = QStringLiteral("4:3");
        s.MAX_TILT = 99;  // whatever calc leaves, the import sets the row's tilt after it
    };
    ASSERT_EQ(r.go(s), ImportOutcome::Succeeded);
    EXPECT_EQ(kameraAtCalc, QStringLiteral("MAV"));
    EXPECT_EQ(r.host.calcs, 1);
    EXPECT_EQ(r.host.rows, QList<int>{5});
    EXPECT_EQ(r.host.events.indexOf(QStringLiteral("calc")), 0);
    // 20 and not the 99 left by the callback: the tilt is written after the calculation, and the
    // other order would lose it.
    EXPECT_EQ(s.MAX_TILT, 20);
    EXPECT_EQ(s.CAMERA, QStringLiteral("MAV"));
    EXPECT_EQ(s.LASTFILE, kFolder);
    EXPECT_EQ(s.END_TIME, QStringLiteral("2025:01:01 10:00:09"));
    EXPECT_EQ(s.XMLFILE, QStringLiteral("/docs/zorvane/MAV-GENERIC-") + kStamp + QStringLiteral(".xml"));
    const QString coor = QStringLiteral("8.5") + deg() + QStringLiteral(" 47.375") + deg() + QStringLiteral(" 7.25m");
    EXPECT_EQ(s.GPS_POSITION, coor);

    const QStringList got = lines(s.XMLTEXT);
    const QStringList header{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"),
        QStringLiteral("<papywizard version=\"c\">"),
        QStringLiteral("<header>"),
        QStringLiteral("<general>"),
        QStringLiteral("    <title>26mm model FC220 rev CAM MAV 3 pictures</title>"),
        QStringLiteral("    <gps>") + coor + QStringLiteral("</gps>"),
        QStringLiteral("    <comment>generated from " ZORVANE_MAKER_LABEL " zorvane Pro 2.6.0 " ZORVANE_COPYRIGHT
                       " on platform Linux</comment>"),
        QStringLiteral("</general>"),
        QStringLiteral("<shooting mode=\"preset\">"),
        QStringLiteral("    <headOrientation>up</headOrientation>"),
        QStringLiteral("    <cameraOrientation>landscape</cameraOrientation>"),
        QStringLiteral("    <stabilizationDelay>0</stabilizationDelay>"),
        QStringLiteral("    <counter>10</counter>"),
        QStringLiteral("    <startTime>2025-02-03_03h00m00s</startTime>"),
        QStringLiteral("    <endTime>2025:01:01 10:00:09</endTime>"),
        QStringLiteral("</shooting>"),
        QStringLiteral("<camera>"),
        QStringLiteral("    <timeValue>1</timeValue>"),
        QStringLiteral("    <bracketing nbPicts=\"1\"/><sensor coef=\"1\" ratio=\"4:3\"/>"),
        QStringLiteral("</camera>"),
        QStringLiteral("<lens type=\"rectilinear\">"),
        QStringLiteral("    <focal>26</focal>"),
        QStringLiteral("</lens>"),
        // truncate(4.799 * 5.835 + 0.5) = 28
        QStringLiteral("<preset>GENERIC MAV Raster spherical 28mm</preset></header>"),
        QStringLiteral("<shoot>"),
    };
    // Stops the test when the text is too short, since the loop below would otherwise read past
    // the end of the list.
    ASSERT_GE(got.size(), header.size());
    for (int i = 0; i < header.size(); ++i)
        EXPECT_EQ(got[i], header[i]) << "header line " << i + 1;
    // Angles are wrapped to -180 up to just below 180 and then cut, not rounded: 180 becomes -180,
    // 359.9 becomes -0.1 and then 0, 45.5 gives 45 and -7.5 gives -7. The 45.5 is the aircraft
    // pitch, taken because the gimbal pitch is 0.
    const QString shots = pict(1, 1, QStringLiteral("2025:01:01 10:00:00"), -90, -180) +
                          pict(1, 2, QStringLiteral("2025:01:01 10:00:05"), 45, 0) +
                          pict(1, 3, QStringLiteral("2025:01:01 10:00:09"), -7, 0) +
                          QStringLiteral("</shoot>\n</papywizard>\n");
    // Compares everything after the header in one piece, so extra lines or a missing final line
    // break would show up too.
    EXPECT_EQ(QStringList(got.mid(header.size())).join(QLatin1Char('\n')), shots);

    // x: yaw 180, round(359.9) = 360 is yaw 0, round(-0.5) = 0; y: 270, round(66.75), round(146.25)
    const QVector<ShotPoint> pts2{{270, 270}, {0, 67}, {0, 146}};
    EXPECT_EQ(points(s), pts2);
    // The offsets are added to every point, 10 across and 20 down; the points kept in the plan
    // stay relative to the preview.
    EXPECT_EQ(shownAt(s, 10, 20), (QVector<ShotPoint>{{280, 290}, {10, 87}, {10, 166}}));
    ASSERT_FALSE(r.host.statuses.isEmpty());
    EXPECT_EQ(r.host.statuses.last(),
              QStringLiteral("Create generic xml from image folder with xmp-exif data, FC220 rev 26mm, 3 images"));
    ASSERT_EQ(r.host.boxes.size(), 1);
    EXPECT_EQ(r.host.boxes[0].text, QStringLiteral("2 camera models in one folder: FC220 (2 images) and FC220 rev "
                                                   "(1 image); the document describes them with one lens."));
    // One read per image, in name order; the EXIF texts and the orientation share it.
    EXPECT_EQ(r.reader.calls,
              (QStringList{QStringLiteral("read /data/flight/DJI_0001.JPG"), QStringLiteral("read /data/flight/DJI_0002.jpg"),
                           QStringLiteral("read /data/flight/DJI_0003.JPG")}));
}

TEST(ConfImport, BracketingAndPortraitInTheDocument)
{
    ImportRun r;
    // Four pictures, one more than a bracket of three, so that the start of the second group is
    // covered.
    for (int i = 1; i <= 4; ++i)
        r.add(QStringLiteral("DJI_%1.jpg").arg(i),
              image(tags(QStringLiteral("FC6540"), QStringLiteral("t%1").arg(i), QStringLiteral("+%1").arg(i * 10),
                         QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"))));
    PlanState s = freshState();
    // Bracketing acts in two places: the header announces three pictures, and the shots count 1,
    // 2, 3 and start again at 1, while the id simply goes on to 4.
    s.AEB = true;
    s.PORTRAIT = true;
    ASSERT_EQ(r.go(s), ImportOutcome::Succeeded);
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("\n    <bracketing nbPicts=\"3\"/><sensor coef=\"1\" ratio=")));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("\n    <cameraOrientation>portrait</cameraOrientation>\n")));
    const QString expected = pict(1, 1, QStringLiteral("t1"), -1, 10) + pict(2, 2, QStringLiteral("t2"), -1, 20) +
                             pict(3, 3, QStringLiteral("t3"), -1, 30) + pict(1, 4, QStringLiteral("t4"), -1, 40) +
                             QStringLiteral("</shoot>\n</papywizard>\n");
    EXPECT_TRUE(s.XMLTEXT.endsWith(QStringLiteral("<shoot>\n") + expected)) << s.XMLTEXT.toStdString();
}

// Images 2 and 3 cannot be read; image 4: a failure the read does not catch. Each
// unreadable image is reported for its texts and for its orientation; the messages
// come in image order, the final one last.
TEST(ConfImport, MessagesIdsAndCounts)
{
    ImportRun r;
    // Date and aircraft yaw are the two things that vary, so they identify each picture in the
    // document.
    const auto shot = [](const QString& date, const char* yaw) {
        return tags(QStringLiteral("FC6310"), date, QStringLiteral("+5"), QStringLiteral("-10"),
                    QString::fromUtf8(yaw), QStringLiteral("0"), QStringLiteral("+3"));
    };
    r.add(QStringLiteral("DJI_1.jpg"), image(shot(QStringLiteral("d1"), "+10")));
    FakeImage two = image(shot(QStringLiteral("d2"), "+20"));
    // A picture that cannot be read still counts as handled and uses up an id. That is why the ids
    // below jump from 1 to 4.
    two.readable = false;
    r.add(QStringLiteral("DJI_2.jpg"), two);
    FakeImage three = image(shot(QStringLiteral("d3"), "+30"));
    three.readable = false;
    r.add(QStringLiteral("DJI_3.jpg"), three);
    FakeImage four = image(shot(QStringLiteral("d4"), "+40"));
    // This picture is left out of the count and takes no id, unlike the unreadable ones: the fifth
    // file gets id 4, and the status speaks of four images.
    four.throws = true;
    r.add(QStringLiteral("DJI_4.jpg"), four);
    r.add(QStringLiteral("DJI_5.jpg"), image(shot(QStringLiteral("d5"), "+50")));
    PlanState s = freshState();
    ASSERT_EQ(r.go(s), ImportOutcome::Succeeded);

    const QString p = kFolder + QStringLiteral("/DJI_");
    // Two messages for each of the two unreadable pictures, one for the failure that escaped, and
    // the closing one.
    ASSERT_EQ(r.host.statuses.size(), 6) << r.host.statuses.join(QLatin1Char('|')).toStdString();
    for (int i : {0, 1})
        EXPECT_EQ(r.host.statuses[i], QStringLiteral("XMP/EXIF Fehler bei ") + p + QStringLiteral("2.jpg: cannot parse"));
    for (int i : {2, 3})
        EXPECT_EQ(r.host.statuses[i], QStringLiteral("XMP/EXIF Fehler bei ") + p + QStringLiteral("3.jpg: cannot parse"));
    EXPECT_TRUE(r.host.statuses[4].startsWith(QStringLiteral("Error with image DJI_4.jpg: ")))
        << r.host.statuses[4].toStdString();
    // Something must follow the prefix, so the cause of the failure is not lost; its wording is
    // left open.
    EXPECT_GT(r.host.statuses[4].size(), QStringLiteral("Error with image DJI_4.jpg: ").size());
    EXPECT_EQ(r.host.statuses[5],
              QStringLiteral("Create generic xml from image folder with xmp-exif data, FC6310 28mm, 4 images"));

    // P4P has no catalogue row: aircraft yaw, nothing selected, no calc.
    EXPECT_EQ(s.CAMERA, QStringLiteral("P4P"));
    EXPECT_TRUE(r.host.rows.isEmpty());
    EXPECT_EQ(r.host.calcs, 0);
    EXPECT_EQ(s.MAX_TILT, 30);
    EXPECT_TRUE(s.XMLFILE.startsWith(QStringLiteral("/docs/zorvane/P4P-GENERIC-")));
    // Four images handled, two of them in the document.
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<title>28mm model FC6310 CAM P4P 2 pictures</title>")));
    // The 20mm comes from the focal length and crop already in the state, as no calculation ran,
    // while the 28mm in the title comes from the picture's tag.
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<preset>GENERIC P4P Raster linear 20mm</preset></header>\n")));
    const QString shots = pict(1, 1, QStringLiteral("d1"), -10, 10) + pict(1, 4, QStringLiteral("d5"), -10, 50) +
                          QStringLiteral("</shoot>\n</papywizard>\n");
    EXPECT_TRUE(s.XMLTEXT.endsWith(QStringLiteral("<shoot>\n") + shots)) << s.XMLTEXT.toStdString();
    EXPECT_EQ(s.plan.shots.size(), 2);
    EXPECT_EQ(s.END_TIME, QStringLiteral("d5"));
}

// When the last handled image cannot be read, the texts are those of the last image
// read, which the document lists.
TEST(ConfImport, LastHandledImageUnreadKeepsTheTextsOfTheLastImageRead)
{
    ImportRun r;
    // The two pictures differ in date, aircraft yaw and altitude, so each text checked below can
    // be traced to one of them.
    r.add(QStringLiteral("DJI_1.jpg"), image(tags(QStringLiteral("FC220"), QStringLiteral("d1"), QStringLiteral("+1"),
                                                    QStringLiteral("0"), QStringLiteral("+2"), QStringLiteral("0"),
                                                    QStringLiteral("+4"))));
    FakeImage last = image(tags(QStringLiteral("FC220"), QStringLiteral("d2"), QStringLiteral("+1"),
                                QStringLiteral("0"), QStringLiteral("+3"), QStringLiteral("0"), QStringLiteral("+5")));
    // The second picture is handled but not read. The status therefore counts 2 images while the
    // title counts 1 picture.
    last.readable = false;
    r.add(QStringLiteral("DJI_2.jpg"), last);
    PlanState s = freshState();
    ASSERT_EQ(r.go(s), ImportOutcome::Succeeded);
    EXPECT_EQ(s.END_TIME, QStringLiteral("d1"));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("\n    <endTime>d1</endTime>\n")));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("\n    <title>28mm model FC220 CAM MAV 1 pictures</title>\n")));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("\n    <focal>28</focal>\n")));
    // GPS_POSITION is the one of the last image read with success.
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("0") + deg() + QStringLiteral(" 0") + deg() + QStringLiteral(" 4.0m"));
    EXPECT_EQ(r.host.statuses.last(),
              QStringLiteral("Create generic xml from image folder with xmp-exif data, FC220 28mm, 2 images"));
}

TEST(ConfImport, RecognitionOnlyOnTheFirstHandledImage)
{
    struct Case {
        const char* label;
        QString firstModel;
        bool firstThrows;
        QString kamera;
        // The catalogue row the host is told to select. Without one, no calculation is run and the
        // tilt stays at the 30 of the starting state.
        int row;  // -1: none
        int maxgimb;
    };
    // Six characters with the NUL, so it is not cut and matches no model. The other text is
    // longer, is cut to L1D-20c and is recognised.
    const QString nul6 = QStringLiteral("FC220") + QChar(0);
    const QString nulLong = QStringLiteral("L1D-20c") + QChar(0) + QStringLiteral("junk");
    const Case cases[] = {
        {"HAS", QStringLiteral("L1D-20c"), false, QStringLiteral("HAS"), 7, 25},
        {"FC3582 gives MMI", QStringLiteral("FC3582"), false, QStringLiteral("MMI"), 11, 20},
        {"six characters with NUL", nul6, false, QString(), -1, 30},
        {"cut at NUL", nulLong, false, QStringLiteral("HAS"), 7, 25},
        {"OSMO has no row", QStringLiteral("OSMO X"), false, QStringLiteral("OSM"), -1, 30},
        {"unknown model empties KAMERA", QStringLiteral("XYZ"), false, QString(), -1, 30},
        {"uncaught failure: next image recognised", QStringLiteral("FC3411"), true, QStringLiteral("ZOO"), 8, 25},
    };
    for (const Case& c : cases) {
        ImportRun r;
        FakeImage first = image(tags(c.firstModel, QStringLiteral("d1"), QStringLiteral("+1"), QStringLiteral("0"),
                                     QStringLiteral("+2"), QStringLiteral("0"), QStringLiteral("0")));
        // A first picture whose failure escapes is not handled, so recognition moves on to the
        // next one and finds ZOO instead of the FC3411's code.
        first.throws = c.firstThrows;
        r.add(QStringLiteral("DJI_1.jpg"), first);
        // The later pictures belong to another camera with its own row, so recognising a second
        // time would change the code to ZOO and add a row.
        for (int i = 2; i <= 3; ++i)
            r.add(QStringLiteral("DJI_%1.jpg").arg(i),
                  image(tags(QStringLiteral("FC2204"), QStringLiteral("d"), QStringLiteral("+1"), QStringLiteral("0"),
                             QStringLiteral("+2"), QStringLiteral("0"), QStringLiteral("0"))));
        PlanState s = freshState();
        r.go(s);
        // An unknown model empties the code; it does not keep the X3 from before, which would
        // describe the wrong camera.
        EXPECT_EQ(s.CAMERA, c.kamera) << c.label;
        EXPECT_EQ(r.host.rows, c.row < 0 ? QList<int>{} : QList<int>{c.row}) << c.label;
        EXPECT_EQ(r.host.calcs, c.row < 0 ? 0 : 1) << c.label;
        EXPECT_EQ(s.MAX_TILT, c.maxgimb) << c.label;
    }
}

TEST(ConfImport, OsmoImagesUseGimbalYawAndTurnedPitch)
{
    ImportRun r;
    // The first model sets the camera for the whole folder. The second picture has a model that is
    // not known, and its pitch is still turned, from -90 to 90.
    r.add(QStringLiteral("DJI_1.jpg"), image(tags(QStringLiteral("OSMO"), QStringLiteral("d"), QStringLiteral("+100"),
                                                    QStringLiteral("+30"), QStringLiteral("+5"), QStringLiteral("+40"),
                                                    QStringLiteral("0"))));
    r.add(QStringLiteral("DJI_2.jpg"), image(tags(QStringLiteral("anything"), QStringLiteral("d"),
                                                    QStringLiteral("-100"), QStringLiteral("-90"), QStringLiteral("+5"),
                                                    QStringLiteral("+40"), QStringLiteral("0"))));
    PlanState s = freshState();
    ASSERT_EQ(r.go(s), ImportOutcome::Succeeded);
    EXPECT_TRUE(s.XMLTEXT.endsWith(pict(1, 1, QStringLiteral("d"), -30, 100) + pict(1, 2, QStringLiteral("d"), 90, -100) +
                                   QStringLiteral("</shoot>\n</papywizard>\n")))
        << s.XMLTEXT.toStdString();
    EXPECT_TRUE(s.XMLFILE.startsWith(QStringLiteral("/docs/zorvane/OSM-GENERIC-")));
}

TEST(ConfImport, FirstImageUnreadableTheCameraIsTheNextOnesAndPlacesByItsGimbal)
{
    ImportRun r;
    FakeImage first = image(tags(QStringLiteral("FC6540"), QStringLiteral("d1"), QStringLiteral("+1"),
                                 QStringLiteral("-5"), QStringLiteral("+2"), QStringLiteral("0"), QStringLiteral("0")));
    // The model cannot be learned from this picture, so recognition waits for the next one. The
    // unread picture still takes id 1, and the shots begin at id 2.
    first.readable = false;
    r.add(QStringLiteral("DJI_1.jpg"), first);
    for (int i = 2; i <= 3; ++i)
        r.add(QStringLiteral("DJI_%1.jpg").arg(i),
              image(tags(QStringLiteral("FC6540"), QStringLiteral("d"), QStringLiteral("+11"), QStringLiteral("-5"),
                         QStringLiteral("+22"), QStringLiteral("0"), QStringLiteral("0"))));
    PlanState s = freshState();
    ASSERT_EQ(r.go(s), ImportOutcome::Succeeded);
    EXPECT_EQ(s.CAMERA, QStringLiteral("X7"));
    EXPECT_TRUE(s.XMLFILE.startsWith(QStringLiteral("/docs/zorvane/X7-GENERIC-")));
    // Yaw 11 is the gimbal's and 22 the aircraft's. The recognised code thus already governs the
    // first picture that could be read.
    EXPECT_TRUE(s.XMLTEXT.endsWith(pict(1, 2, QStringLiteral("d"), -5, 11) + pict(1, 3, QStringLiteral("d"), -5, 11) +
                                   QStringLiteral("</shoot>\n</papywizard>\n")));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<title>28mm model FC6540 CAM X7 2 pictures</title>")));
}

TEST(ConfImport, NotLocalDuringTheLoopWarnsAfterTheLoop)
{
    ImportRun r;
    r.add(QStringLiteral("DJI_1.jpg"), image(tags(QStringLiteral("FC220"), QStringLiteral("d1"), QStringLiteral("+1"),
                                                    QStringLiteral("0"), QStringLiteral("+2"), QStringLiteral("0"),
                                                    QStringLiteral("0"))));
    // A broken link: skipped by the folder test, not local in the loop.
    r.add(QStringLiteral("DJI_2.jpg"), image(TagMap{}), FakeEntry{false, std::nullopt, 0});
    // Gets id 2 although it is the third name: an entry that is not local takes no id, unlike a
    // picture that is there but cannot be read.
    r.add(QStringLiteral("DJI_3.jpg"), image(tags(QStringLiteral("FC220"), QStringLiteral("d3"), QStringLiteral("+1"),
                                                    QStringLiteral("0"), QStringLiteral("+3"), QStringLiteral("0"),
                                                    QStringLiteral("0"))));
    r.add(QStringLiteral("DJI_4.jpg"), image(TagMap{}), FakeEntry{false, std::nullopt, 0});
    PlanState s = freshState();
    ASSERT_EQ(r.go(s), ImportOutcome::Succeeded);
    ASSERT_EQ(r.host.boxes.size(), 2);
    EXPECT_EQ(r.host.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(r.host.boxes[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(r.host.boxes[0].text, QStringLiteral("The images are apparently not synchronized with the cloud!"));
    EXPECT_EQ(r.host.boxes[1].text.toStdString(),
        QStringLiteral("Left out, not read: DJI_2.jpg (not found: a link to nothing, or removed) and DJI_4.jpg (not "
                       "found: a link to nothing, or removed).").toStdString());
    // Both warnings come after the loop and before the closing status, so the final message is
    // still the last thing the user sees.
    EXPECT_EQ(r.host.events.mid(r.host.events.size() - 3),
              (QStringList{QStringLiteral("warning"), QStringLiteral("warning"), QStringLiteral("status")}));
    // An entry that is not local must not be opened at all.
    EXPECT_FALSE(r.reader.calls.contains(QStringLiteral("read /data/flight/DJI_2.jpg")));
    EXPECT_TRUE(s.XMLTEXT.endsWith(pict(1, 1, QStringLiteral("d1"), 0, 2) + pict(1, 2, QStringLiteral("d3"), 0, 3) +
                                   QStringLiteral("</shoot>\n</papywizard>\n")));
}

TEST(ConfImport, FewerThanTwoHandledImagesFail)
{
    // On failure the explanation takes the place of the document in XMLTEXT. Both cases below must
    // give the same text.
    const QString note = QStringLiteral("No valid XMP Exif data in this folder found\n\nFolder  ") + kFolder +
                         QStringLiteral("\n\nCould not create xml file\n"
                                        "The folder must content JPG files with DJI in the picture name\n"
                                        "Adobe developped RAW files as JPG files works fine");
    {
        ImportRun r;
        r.add(QStringLiteral("DJI_1.jpg"), image(tags(QStringLiteral("L1D-20c"), QStringLiteral("d1"),
                                                        QStringLiteral("+1"), QStringLiteral("0"), QStringLiteral("+2"),
                                                        QStringLiteral("0"), QStringLiteral("+9"))));
        // A broken link is not handled, which leaves one picture, and the import needs two.
        r.add(QStringLiteral("DJI_2.jpg"), image(TagMap{}), FakeEntry{false, std::nullopt, 0});
        PlanState s = freshState();
        ASSERT_EQ(r.go(s), ImportOutcome::Failed);
        EXPECT_EQ(s.XMLTEXT, note);
        EXPECT_TRUE(s.plan.shots.isEmpty());
        EXPECT_EQ(r.host.statuses.last(), QStringLiteral("No valid XMP Exif data found!"));
        EXPECT_EQ(r.host.events.mid(r.host.events.size() - 2),
                  (QStringList{QStringLiteral("warning"), QStringLiteral("status")}));
        // The failure shows only after the loop, so what the loop did remains: camera, selected
        // row, folder and the position of the picture that was read. End time and file name belong
        // to a finished document and keep their old values.
        EXPECT_EQ(s.CAMERA, QStringLiteral("HAS"));
        EXPECT_EQ(r.host.rows, QList<int>{7});
        EXPECT_EQ(s.END_TIME, QStringLiteral("start-ld"));
        EXPECT_EQ(s.XMLFILE, QStringLiteral("old-file.xml"));
        EXPECT_EQ(s.LASTFILE, kFolder);
        EXPECT_EQ(s.GPS_POSITION, QStringLiteral("0") + deg() + QStringLiteral(" 0") + deg() + QStringLiteral(" 9.0m"));
    }
    {
        // No image at all: nothing recognised, CAMERA as before.
        ImportRun r;
        // The name fails the rule, so the loop has nothing to do. There is no warning box, just
        // the status line, and camera and position stay as they were.
        r.add(QStringLiteral("notes.txt"), image(TagMap{}));
        PlanState s = freshState();
        ASSERT_EQ(r.go(s), ImportOutcome::Failed);
        EXPECT_EQ(s.XMLTEXT, note);
        EXPECT_EQ(s.CAMERA, QStringLiteral("X3"));
        EXPECT_EQ(r.host.statuses, QStringList{QStringLiteral("No valid XMP Exif data found!")});
        EXPECT_TRUE(r.host.boxes.isEmpty());
        EXPECT_TRUE(s.plan.shots.isEmpty());
        EXPECT_EQ(s.GPS_POSITION, QStringLiteral("old coor"));
    }
}

// ---------------------------------------------------------------- real images

TEST(ConfImportFiles, RealFolderWithExiv2)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This model is a gimbal camera, so the yaw of -179.9 must win over the aircraft's 12. The
    // values sit near rounding limits on purpose of the checks below: the document cuts, the
    // preview rounds.
    fixture::Tags first = fixture::djiShot(QStringLiteral("FC6520"), QStringLiteral("2025:03:03 08:00:00"),
                                           QStringLiteral("-179.9"), QStringLiteral("-27.3"),
                                           QStringLiteral("+12.0"), QStringLiteral("+0.0"), QStringLiteral("+100.5"));
    first.append({QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1")});
    first.append({QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1")});
    ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("DJI_0001.JPG")), first));
    // Values under the second prefix only.
    ASSERT_TRUE(fixture::writeDjiJpeg(
        dir.filePath(QStringLiteral("DJI_0002.JPG")),
        fixture::djiShot(QStringLiteral("FC6520"), QStringLiteral("2025:03:03 08:00:05"), QStringLiteral("+1.5"),
                         QStringLiteral("-0.5"), QStringLiteral("+50.0"), QStringLiteral("+0.0"),
                         QStringLiteral("+3.0"), QStringLiteral("Xmp.drone-dji_1_."))));
    // No DJI tags at all.
    ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("DJI_0003.JPG")),
                                      {{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC6520")},
                                       {QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2025:03:03 08:00:09")}}));
    // Not an image at all.
    ASSERT_TRUE(fixture::writeFile(dir.filePath(QStringLiteral("DJI_0004.JPG")), "not a jpeg"));

    // The real reader and the real file system are used here; just the host and the clock are
    // fakes.
    PlanState s = freshState();
    RecordingHost host;
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(kAt);
    ASSERT_EQ(runImport(s, dir.path(), host, reader, facts, clock), ImportOutcome::Succeeded);

    EXPECT_EQ(s.CAMERA, QStringLiteral("X5S"));
    // The document cuts the decimals, so -179.9 gives -179, 1.5 gives 1 and -0.5 gives 0. The
    // picture without angles is kept as a shot at 0, 0.
    const QString shots = pict(1, 1, QStringLiteral("2025:03:03 08:00:00"), -27, -179) +
                          pict(1, 2, QStringLiteral("2025:03:03 08:00:05"), 0, 1) +
                          pict(1, 3, QStringLiteral("2025:03:03 08:00:09"), 0, 0) +
                          QStringLiteral("</shoot>\n</papywizard>\n");
    EXPECT_TRUE(s.XMLTEXT.endsWith(QStringLiteral("<shoot>\n") + shots)) << s.XMLTEXT.toStdString();
    // The last handled image is the broken one: the texts are those of the last image read.
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<title>mm model FC6520 CAM X5S 3 pictures</title>")))
        << s.XMLTEXT.toStdString();
    EXPECT_EQ(s.END_TIME, QStringLiteral("2025:03:03 08:00:09"));
    // The same angles as preview points: -179.9 rounds to -180 and lands at 270, 1.5 rounds to 2
    // and lands at 3, and pitch -0.5 gives 135.75 and so 136.
    EXPECT_EQ(points(s), (QVector<ShotPoint>{{270, 176}, {3, 136}, {0, 135}}));
    // The position of the last image read: no XMP block, no GPS.
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("0") + deg() + QStringLiteral(" 0") + deg() + QStringLiteral(" 0m"));
    const QString bad = dir.filePath(QStringLiteral("DJI_0004.JPG"));
    // The messages are taken from the end of the list, so earlier ones would not disturb the
    // check. The last three are the two read errors and the closing line.
    ASSERT_GE(host.statuses.size(), 3);
    EXPECT_TRUE(host.statuses[host.statuses.size() - 3].startsWith(QStringLiteral("XMP/EXIF Fehler bei ") + bad +
                                                                   QStringLiteral(": ")));
    EXPECT_TRUE(host.statuses[host.statuses.size() - 2].startsWith(QStringLiteral("XMP/EXIF Fehler bei ") + bad +
                                                                   QStringLiteral(": ")));
    // Nothing stands before "mm" because the last picture read has no focal length tag. The count
    // of 4 includes the broken file, while the title counts 3.
    EXPECT_EQ(host.statuses.last(),
              QStringLiteral("Create generic xml from image folder with xmp-exif data, FC6520 mm, 4 images"));
    // Unreadable files and pictures without angles are told in separate boxes, since the first are
    // missing from the document and the second are in it at a default place.
    ASSERT_EQ(host.boxes.size(), 2);
    EXPECT_TRUE(host.boxes[0].text.contains(QStringLiteral("\nDJI_0004.JPG: ")));
    EXPECT_EQ(host.boxes[1].text.toStdString(),
        "Read without angles, placed at yaw 0 pitch 0: DJI_0003.JPG (no DJI gimbal angles).");
}

TEST(ConfImportFiles, GpsFromRealExifIsLongitudeFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two pictures are the least the import accepts; their names qualify through PAN instead of
    // DJI.
    for (int i = 1; i <= 2; ++i) {
        fixture::Tags t = fixture::djiShot(QStringLiteral("FC220"), QStringLiteral("d"), QStringLiteral("+1"),
                                           QStringLiteral("0"), QStringLiteral("+2"), QStringLiteral("0"),
                                           QStringLiteral("+12.30"));
        t.append({QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1")});
        t.append({QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1")});
        ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("PAN_%1.jpg").arg(i)), t));
    }
    PlanState s = freshState();
    RecordingHost host;
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(kAt);
    ASSERT_EQ(runImport(s, dir.path(), host, reader, facts, clock), ImportOutcome::Succeeded);
    // The altitude loses its trailing zero, +12.30 becoming 12.3, because the text is made from
    // the number and not copied from the tag.
    const QString coor = QStringLiteral("8.5") + deg() + QStringLiteral(" 47.375") + deg() + QStringLiteral(" 12.3m");
    EXPECT_EQ(s.GPS_POSITION, coor);
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("\n    <gps>") + coor + QStringLiteral("</gps>\n")));
}

// A sub-folder with an image name passes the folder test, is local by its size, and
// then fails both reads: it uses up a shot id, is named among the images not read,
// and as the last name leaves the header and the status to the last image read.
TEST(ConfImportFiles, SubFolderNamedLikeAnImageUsesAShotId)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(fixture::writeDjiJpeg(dir.filePath(QStringLiteral("DJI_%1.jpg").arg(i)),
                                          fixture::djiShot(QStringLiteral("FC220"), QStringLiteral("d%1").arg(i),
                                                           QStringLiteral("+1"), QStringLiteral("-2"),
                                                           QStringLiteral("+3"), QStringLiteral("+0"),
                                                           QStringLiteral("+4"))));
    // Sorts after DJI_1.jpg and DJI_2.jpg because S comes after the digits, which makes it the
    // last entry handled.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DJI_SET.jpg")));
    PlanState s = freshState();
    RecordingHost host;
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(QStringLiteral("Linux"));
    const FixedClock clock(kAt);
    ASSERT_EQ(runImport(s, dir.path(), host, reader, facts, clock), ImportOutcome::Succeeded);
    const QString sub = dir.filePath(QStringLiteral("DJI_SET.jpg"));
    // Two failed reads of the sub-folder and the closing status; the two good pictures add no
    // message.
    ASSERT_EQ(host.statuses.size(), 3);
    EXPECT_TRUE(host.statuses[0].startsWith(QStringLiteral("XMP/EXIF Fehler bei ") + sub + QStringLiteral(": ")));
    EXPECT_TRUE(host.statuses[1].startsWith(QStringLiteral("XMP/EXIF Fehler bei ") + sub + QStringLiteral(": ")));
    // Three entries were handled and two were read, hence 3 images here and 2 pictures in the
    // title.
    EXPECT_EQ(host.statuses[2], QStringLiteral("Create generic xml from image folder with xmp-exif data, FC220 24mm, 3 images"));
    EXPECT_TRUE(s.XMLTEXT.contains(QStringLiteral("<title>24mm model FC220 CAM MAV 2 pictures</title>")));
    EXPECT_TRUE(s.XMLTEXT.endsWith(pict(1, 1, QStringLiteral("d1"), -2, 3) + pict(1, 2, QStringLiteral("d2"), -2, 3) +
                                   QStringLiteral("</shoot>\n</papywizard>\n")));
    EXPECT_EQ(s.END_TIME, QStringLiteral("d2"));
    ASSERT_EQ(host.boxes.size(), 1);
    EXPECT_TRUE(host.boxes[0].text.contains(QStringLiteral("\nDJI_SET.jpg: ")));
}

}  // namespace
