// Waypoint missions read back with readers of their own and flown as the aircraft
// would: every photo looks where its shot looks, the formats' rules hold on the way,
// and what does not fit a format or a camera is refused with the reason.
#include "coverage_compare.h"
#include "coverage_fill.h"
#include "generators.h"
#include "mission_kmz.h"
#include "mission_litchi.h"
#include "mission_qgc.h"
#include "missions.h"
#include "plan_setup.h"

#include "mission_replay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using replay::Flight;

// The files write angles to 6 decimals: a photo looks where its shot does to that.
constexpr double kWritten = 1e-6;

// Every replay compares its photos with this place. Its 42.5 m height lies inside Litchi's
// -200..500 m, so a set that uses it is not refused for its position in any format.
const MissionPlace PLACE{47.3977419, 8.5455938, 42.5};

// One mission for all three formats. The shots must suit the camera's gimbal and the narrowest
// format alike, because the flying tests assert an empty error for each set and stop at the first
// refusal. The name goes into the failure trace.
struct ShotSet {
    const char* name;
    QString camera;
    QVector<MissionShot> shots;
};

// Yaws run from -400 to 760, more than a full turn to either side, so the writers have to wrap
// them, while the caller picks a pitch range that its camera can reach.
QVector<MissionShot> randomShots(int n, double lowest, double highest, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> yaw(-400.0, 760.0), pitch(lowest, highest);
    QVector<MissionShot> out;
    // Braces evaluate from left to right, so yaw is drawn before pitch. With the fixed seed, a run
    // therefore repeats the same shots under the same standard library.
    for (int i = 0; i < n; ++i)
        out.append(MissionShot{yaw(gen), pitch(gen)});
    return out;
}

// Runs the simulated shooting that fits the app's order and hands back the plan with its pictures
// recorded, so the missions start from real plan data instead of hand-written angles. The fixed
// clock keeps the result independent of the time of the run.
Plan plannedGrid(plantest::App app, const QString& camera, int h, int v)
{
    plantest::Settings set;
    set.camera = camera;
    set.app = app;
    PlanState s = plantest::makeState(set);
    const FixedClock clock(plantest::fixedMoment());
    if (plantest::isRowWise(app))
        shootRowWise(s, clock, h, v);
    else
        shootColumnWise(s, clock, h, v);
    return s.plan;
}

// Plans, extra shots and missing shots, and angles at the edges of the conventions.
std::vector<ShotSet> shotSets()
{
    std::vector<ShotSet> sets;
    sets.push_back({"column-wise grid", QStringLiteral("MAV"),
                    missionShotsOf(plannedGrid(plantest::App::LitchiUpDown, QStringLiteral("MAV"), 8, 4))});
    sets.push_back({"row-wise grid", QStringLiteral("X3"),
                    missionShotsOf(plannedGrid(plantest::App::LitchiLeftRight, QStringLiteral("X3"), 6, 3))});
    sets.push_back({"split rows", QStringLiteral("X3"),
                    missionShotsOf(plannedGrid(plantest::App::TarvioSplit, QStringLiteral("X3"), 6, 3))});
    // A small 4 by 3 grid is handed to fillShots, so this set holds the shots proposed on top of a
    // plan, not the plan itself.
    const Plan sparse = plannedGrid(plantest::App::LitchiUpDown, QStringLiteral("MMI4"), 4, 3);
    sets.push_back({"extra shots", QStringLiteral("MMI4"), missionShotsOf(fillShots(sparse, 60))});
    // The leading numbers 3, 7, 12 and 20 have gaps, so nothing downstream may count on
    // consecutive shots.
    sets.push_back({"missing shots", QStringLiteral("AI3"),
                    missionShotsOf(QVector<PlannedShot>{{3, 45, -30}, {7, 180, 0}, {12, -135.5, -62.5}, {20, 0, -90}})});
    // 180 and -180 are one direction written in two ways, 360 and 720.25 need wrapping, and
    // 359.9999999 rounds up to 360.000000 at six decimals. The pitches include the straight-down
    // -90.
    sets.push_back({"conventions' edges", QStringLiteral("HAS2"),
                    {{180, 0}, {-180, -90}, {360, 30}, {-0.5, -7.5}, {334.29, 12.86}, {359.9999999, -45}, {720.25, 0}}});
    sets.push_back({"one shot", QStringLiteral("X3"), {{90, -30}}});
    // 500 shots are far beyond the 99 waypoints of one Litchi upload, so this set also covers a
    // mission flown from several files. Its pitches span the X3's whole range, -90 to 30.
    sets.push_back({"500 shots", QStringLiteral("X3"), randomShots(500, -90, 30, 7)});
    return sets;
}

::testing::AssertionResult photographsTheShots(const Flight& flight, const QVector<MissionShot>& shots,
                                               double lowestHeight, double highestHeight)
{
    // Broken format rules come first: a flight with a problem fails even if its photos happen to
    // look the right way.
    if (!flight.problems.isEmpty())
        return ::testing::AssertionFailure() << flight.problems.join(QLatin1String("; ")).toStdString();
    // The counts must match before the loop, which indexes the photos by shot number and would
    // otherwise run past their end.
    if (int(flight.photos.size()) != shots.size())
        return ::testing::AssertionFailure() << flight.photos.size() << " photos for " << shots.size() << " shots";
    // Photos and shots are paired by position, so a mission that takes the right pictures in
    // another order fails too.
    for (int i = 0; i < shots.size(); ++i) {
        const replay::Photo& p = flight.photos[size_t(i)];
        // The comparisons are written as a negated "not more than" so that a NaN angle fails: NaN
        // <= 1e-6 is false, and the negation turns that into a failure. Headings are compared
        // around the circle, since a shot at yaw 360 is rightly flown at heading 0.
        if (!(replay::circularGap(p.heading, shots[i].yaw) <= kWritten) || !(std::fabs(p.pitch - shots[i].pitch) <= kWritten))
            return ::testing::AssertionFailure() << "photo " << i + 1 << " looks at " << p.heading << "/" << p.pitch
                                                 << ", its shot at " << shots[i].yaw << "/" << shots[i].pitch;
        // 1e-8 degrees of latitude is about a millimetre. The height gets a range instead of one
        // value because Litchi photos may lie up to one stack step above the place; the other
        // formats pass the same height twice and so demand it exactly, to 1e-9.
        if (!(std::fabs(p.latitude - PLACE.latitude) <= 1e-8) || !(std::fabs(p.longitude - PLACE.longitude) <= 1e-8)
            || !(p.height >= lowestHeight - 1e-9 && p.height <= highestHeight + 1e-9))
            return ::testing::AssertionFailure() << "photo " << i + 1 << " is taken at " << p.latitude << ","
                                                 << p.longitude << "," << p.height;
    }
    return ::testing::AssertionSuccess();
}

// The path only names the files here: the replays below read the returned bytes from memory, so a
// folder such as /m need not exist.
MissionOutput output(const ShotSet& set, MissionFormat format, const QString& path)
{
    return missionFiles(WaypointMission{PLACE, set.camera, set.shots}, format, path);
}

TEST(Missions, EveryShotSetFliesAsLitchiMissionsLookingWhereItsShotsLook)
{
    for (const ShotSet& set : shotSets()) {
        SCOPED_TRACE(set.name);
        const MissionOutput out = output(set, MissionFormat::Litchi, QStringLiteral("/m/sphere.csv"));
        ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        QVector<QByteArray> uploads;
        for (const MissionFile& f : out.files)
            uploads.append(f.bytes);
        // Each waypoint aims the camera itself: whatever heading mode and gimbal the
        // aircraft arrives with, the photos are the same.
        const double top = PLACE.height + kLitchiStackStep;
        EXPECT_TRUE(photographsTheShots(replay::flyLitchi(uploads, true, 1000), set.shots, PLACE.height, top));
        EXPECT_TRUE(photographsTheShots(replay::flyLitchi(uploads, false, 1000), set.shots, PLACE.height, top));
    }
}

// The archive carries the mission twice, and each document has to fly the whole set by itself, so
// a mistake in one cannot hide behind the other.
TEST(Missions, EveryShotSetFliesFromBothDocumentsOfTheKmz)
{
    for (const ShotSet& set : shotSets()) {
        SCOPED_TRACE(set.name);
        const MissionOutput out = output(set, MissionFormat::Kmz, QStringLiteral("/m/sphere.kmz"));
        ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        ASSERT_EQ(out.files.size(), 1);
        QString error;
        const auto entries = replay::unzip(out.files[0].bytes, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Exactly two entries: a stray extra file in the archive fails as surely as a missing one.
        ASSERT_EQ(entries.size(), 2u);
        for (const char* name : {"wpmz/template.kml", "wpmz/waylines.wpml"}) {
            SCOPED_TRACE(name);
            // Checked before entries.at(name), which throws if the name is absent.
            ASSERT_EQ(entries.count(name), 1u);
            replay::Node root;
            ASSERT_TRUE(replay::parseXml(entries.at(name), &root, &error)) << error.toStdString();
            // Tells the replay which of the two documents it is reading, as one reader serves
            // both.
            const bool waylines = QByteArray(name).endsWith("wpml");
            EXPECT_TRUE(photographsTheShots(replay::flyWpml(root, waylines, 1.0), set.shots, PLACE.height,
                                            PLACE.height));
        }
    }
}

// However many shots there are, the plan stays one file; even the set of 500 is not split as it is
// for Litchi.
TEST(Missions, EveryShotSetFliesAsAQgcPlanOnEitherAutopilot)
{
    for (const ShotSet& set : shotSets()) {
        SCOPED_TRACE(set.name);
        const MissionOutput out = output(set, MissionFormat::QgcPlan, QStringLiteral("/m/sphere.plan"));
        ASSERT_TRUE(out.error.isEmpty()) << out.error.toStdString();
        ASSERT_EQ(out.files.size(), 1);
        // The same bytes are flown under both ways of running commands, so the plan may not depend
        // on when a command starts relative to its navigation item.
        for (bool withNavItem : {false, true}) {
            SCOPED_TRACE(withNavItem ? "commands run with the navigation item before them" : "items one by one");
            EXPECT_TRUE(photographsTheShots(replay::flyQgc(out.files[0].bytes, withNavItem, 1.0), set.shots,
                                            PLACE.height, PLACE.height));
        }
    }
}

// Each case goes through all three formats, because a limit can belong to the camera, which
// refuses it everywhere, or to one format, which leaves the other two flying.
TEST(Missions, ShotsAFormatOrTheCameraCannotFlyAreRefusedWithTheReason)
{
    const MissionFormat all[] = {MissionFormat::Litchi, MissionFormat::Kmz, MissionFormat::QgcPlan};
    struct Case {
        QString camera;
        QVector<MissionShot> shots;
        MissionPlace place;
        QString litchi, kmz, qgc;  // the refusal; empty: flown
    };
    // Shots are counted from 1 in the messages. The second case puts a shot at exactly +30 before
    // the one at -95, so the limit itself is allowed and the shot named is the one that fails.
    const QString above = QStringLiteral("shot 1: pitch +35 is beyond this camera's +30");
    const QString below = QStringLiteral("shot 2: pitch -95 is beyond this camera's -90");
    const QString handHeld = QStringLiteral("the camera FUL has no gimbal range of an aircraft: it is a hand-held gimbal");
    const QString noRow = QStringLiteral("the camera OSM has no gimbal range: it has no row in the camera list");
    const QString none = QStringLiteral("the camera (none) has no gimbal range: it has no row in the camera list");
    const QString empty = QStringLiteral("there are no shots to fly");
    const QString notNumber = QStringLiteral("shot 1: its yaw or pitch is no number");
    // 600 m is too high for Litchi alone, whereas the next two places are off the globe and are
    // refused by every format.
    const MissionPlace high{PLACE.latitude, PLACE.longitude, 600};
    const MissionPlace north{95, 8, 30};
    const MissionPlace west{47, -180.5, 30};
    // The M4P row separates the two kinds of limit: +65 is within the camera's own range, so KMZ
    // and QGC fly it, but it is beyond Litchi's +60.
    const Case cases[] = {
        {QStringLiteral("X3"), {{0, 35}}, PLACE, above, above, above},
        {QStringLiteral("X3"), {{0, 30}, {10, -95}}, PLACE, below, below, below},
        {QStringLiteral("SPA"), {{0, -85}, {0, 5}}, PLACE, QStringLiteral("shot 2: pitch +5 is beyond this camera's 0"),
         QStringLiteral("shot 2: pitch +5 is beyond this camera's 0"), QStringLiteral("shot 2: pitch +5 is beyond this camera's 0")},
        {QStringLiteral("M4P"), {{0, -90}, {0, 65}}, PLACE, QStringLiteral("shot 2: pitch +65 is beyond Litchi's +60"), {}, {}},
        {QStringLiteral("FUL"), {{0, 0}}, PLACE, handHeld, handHeld, handHeld},
        {QStringLiteral("OSM"), {{0, 0}}, PLACE, noRow, noRow, noRow},
        {QString(), {{0, 0}}, PLACE, none, none, none},
        {QStringLiteral("X3"), {}, PLACE, empty, empty, empty},
        {QStringLiteral("X3"), {{replay::kNaN, 0}}, PLACE, notNumber, notNumber, notNumber},
        {QStringLiteral("X3"), {{0, 0}}, high, QStringLiteral("the height 600 m is outside Litchi's -200..500 m"), {}, {}},
        {QStringLiteral("X3"), {{0, 0}}, north, QStringLiteral("the latitude 95 is outside -90..90"),
         QStringLiteral("the latitude 95 is outside -90..90"), QStringLiteral("the latitude 95 is outside -90..90")},
        {QStringLiteral("X3"), {{0, 0}}, west, QStringLiteral("the longitude -180.5 is outside -180..180"),
         QStringLiteral("the longitude -180.5 is outside -180..180"), QStringLiteral("the longitude -180.5 is outside -180..180")},
    };
    for (const Case& c : cases) {
        for (MissionFormat f : all) {
            SCOPED_TRACE(c.camera.toStdString() + " in " + missionLimits(f).name);
            const QString expected = f == MissionFormat::Litchi ? c.litchi : f == MissionFormat::Kmz ? c.kmz : c.qgc;
            // The path has no extension, so the format must come from the argument.
            const MissionOutput out = missionFiles(WaypointMission{c.place, c.camera, c.shots}, f, QStringLiteral("/m/x"));
            EXPECT_TEXT(out.error, expected);
            // Files and a refusal exclude each other: a refused mission returns no files, and an
            // accepted one returns at least one.
            EXPECT_EQ(out.files.isEmpty(), !expected.isEmpty());
        }
    }
    // A KMZ holds one action group per shot, with ids up to 65535.
    const WaypointMission many{PLACE, QStringLiteral("X3"), QVector<MissionShot>(65537, MissionShot{0, 0})};
    EXPECT_TEXT(missionRefusal(many, MissionFormat::Kmz),
                QStringLiteral("65537 shots are more than the 65536 a DJI WPML mission holds"));
    EXPECT_TEXT(missionRefusal(many, MissionFormat::QgcPlan), QString());
}

// Walks the catalogue itself, so a newly added camera is checked without touching this test. A new
// row without an aircraft's gimbal range fails until the exception for FUL is widened.
TEST(Missions, EveryCatalogueAircraftTiltsFromStraightDownToItsRowsUpwardTilt)
{
    for (const CameraSpec& row : kCameras) {
        SCOPED_TRACE(row.code);
        GimbalRange range;
        QString reason;
        const bool has = gimbalRangeOf(QLatin1String(row.code), &range, &reason);
        EXPECT_EQ(has, QLatin1String(row.code) != QLatin1String("FUL")) << reason.toStdString();
        if (has) {
            EXPECT_EQ(range.lowest, -90);
            EXPECT_EQ(range.highest, row.maxTilt);
        }
    }
}

TEST(Missions, APlaceIsLatitudeLongitudeAndAnOptionalHeight)
{
    struct Case {
        const char* text;
        bool ok;
        MissionPlace place;
        const char* error;
    };
    // The limits themselves are accepted and spaces around the numbers are ignored. The number of
    // parts is judged before their content, and nan and inf are refused as no number instead of
    // reaching the range check.
    const Case cases[] = {
        {"47.5,8.25", true, {47.5, 8.25, kDefaultMissionHeight}, ""},
        {" 47.5 , -8.25 , 12.5 ", true, {47.5, -8.25, 12.5}, ""},
        {"-90,-180,-3", true, {-90, -180, -3}, ""},
        {"90,180,0", true, {90, 180, 0}, ""},
        {"", false, {}, "the place \"\" is not LAT,LON or LAT,LON,HEIGHT"},
        {"47.5", false, {}, "the place \"47.5\" is not LAT,LON or LAT,LON,HEIGHT"},
        {"47.5,8,30,1", false, {}, "the place \"47.5,8,30,1\" is not LAT,LON or LAT,LON,HEIGHT"},
        {"north,8", false, {}, "the latitude \"north\" is no number"},
        {"47,", false, {}, "the longitude \"\" is no number"},
        {"47,8,high", false, {}, "the height \"high\" is no number"},
        {"nan,8", false, {}, "the latitude \"nan\" is no number"},
        {"47,inf", false, {}, "the longitude \"inf\" is no number"},
        {"90.000001,8", false, {}, "the latitude 90.000001 is outside -90..90"},
        {"-91,8", false, {}, "the latitude -91 is outside -90..90"},
        {"47,180.5", false, {}, "the longitude 180.5 is outside -180..180"},
        {"47,-200,10", false, {}, "the longitude -200 is outside -180..180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Recognisable values that a refused text must leave alone. For "47,8,high" the first two
        // numbers are good, yet the place has to stay 1, 2, 3, which shows that nothing is stored
        // before the whole text is accepted.
        MissionPlace p{1, 2, 3};
        QString error;
        EXPECT_EQ(parseMissionPlace(QLatin1String(c.text), &p, &error), c.ok);
        EXPECT_TEXT(error, QLatin1String(c.error));
        const MissionPlace expected = c.ok ? c.place : MissionPlace{1, 2, 3};
        EXPECT_EQ(p.latitude, expected.latitude);
        EXPECT_EQ(p.longitude, expected.longitude);
        EXPECT_EQ(p.height, expected.height);
    }
}

TEST(Missions, ALongLitchiMissionIsSplitIntoUploadsOfNearlyEqualLength)
{
    struct Case {
        int waypoints;
        std::vector<int> sizes;
    };
    // An upload holds at most 99 waypoints. 100 become 50 and 50 instead of 99 and a lone 1; 199
    // need three uploads, and since 3 * 66 = 198, the one left over goes to the first: 67, 66, 66.
    const Case cases[] = {{2, {2}}, {99, {99}}, {100, {50, 50}}, {198, {99, 99}}, {199, {67, 66, 66}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waypoints);
        QVector<LitchiWaypoint> wps(c.waypoints);
        // Each heading doubles as a serial number, so the loop below can see a waypoint that is
        // swapped, repeated or dropped.
        for (int i = 0; i < c.waypoints; ++i)
            wps[i].heading = i;
        std::vector<int> sizes;
        int next = 0;
        for (const QVector<LitchiWaypoint>& upload : litchiUploads(wps)) {
            sizes.push_back(upload.size());
            for (const LitchiWaypoint& wp : upload)
                EXPECT_EQ(wp.heading, next++);  // in order, none lost
        }
        EXPECT_EQ(sizes, c.sizes);
        // Catches waypoints lost from the end, which the check of consecutive headings alone would
        // not notice.
        EXPECT_EQ(next, c.waypoints);
    }

    struct Names {
        const char* path;
        int parts;
        QStringList names;
    };
    // A single part keeps the path unchanged. Otherwise the number goes before the last extension:
    // a dot in a folder name does not count as one, x.y.csv keeps its inner dot, and a name that
    // merely starts with a dot is numbered at its end.
    const Names names[] = {
        {"/a/sphere.csv", 1, {QStringLiteral("/a/sphere.csv")}},
        {"/a/sphere.csv", 3, {QStringLiteral("/a/sphere-1.csv"), QStringLiteral("/a/sphere-2.csv"), QStringLiteral("/a/sphere-3.csv")}},
        {"/a.b/sphere", 2, {QStringLiteral("/a.b/sphere-1"), QStringLiteral("/a.b/sphere-2")}},
        {"/a/x.y.csv", 2, {QStringLiteral("/a/x.y-1.csv"), QStringLiteral("/a/x.y-2.csv")}},
        {"/a/.csv", 2, {QStringLiteral("/a/.csv-1"), QStringLiteral("/a/.csv-2")}},
    };
    for (const Names& n : names)
        EXPECT_EQ(litchiPartPaths(QLatin1String(n.path), n.parts), n.names) << n.path;
}

TEST(Missions, FiveHundredShotsAreWrittenAsNumberedLitchiFilesThatFlyThemAll)
{
    const QVector<MissionShot> shots = randomShots(500, -90, 30, 11);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sphere.csv"));
    const MissionOutput out = missionFiles(WaypointMission{PLACE, QStringLiteral("X3"), shots}, MissionFormat::Litchi, path);
    QString error;
    ASSERT_TRUE(writeMissionFiles(out, &error)) << error.toStdString();
    // Once split, the mission exists only under numbered names; a file left at the plain path
    // could be mistaken for the whole.
    EXPECT_FALSE(QFile::exists(path));
    QVector<QByteArray> uploads;
    // Reads until the first missing number, so a gap in the numbering ends the loop early and
    // shows up as a difference from the count of files in the output.
    for (int k = 1; QFile::exists(dir.filePath(QStringLiteral("sphere-%1.csv").arg(k))); ++k) {
        QFile f(dir.filePath(QStringLiteral("sphere-%1.csv").arg(k)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        uploads.append(f.readAll());
    }
    EXPECT_EQ(uploads.size(), out.files.size());
    EXPECT_GE(uploads.size(), 2);
    EXPECT_TRUE(photographsTheShots(replay::flyLitchi(uploads, false, 1000), shots, PLACE.height,
                                    PLACE.height + kLitchiStackStep));

    // A file that cannot be written is named with its reason, and nothing is claimed.
    const MissionOutput blocked =
        missionFiles(WaypointMission{PLACE, QStringLiteral("X3"), shots}, MissionFormat::Litchi,
                     dir.filePath(QStringLiteral("no such folder/sphere.csv")));
    // The folder is not created on the way, so the first part already fails, and the message has
    // to begin with that part's full path.
    EXPECT_FALSE(writeMissionFiles(blocked, &error));
    EXPECT_TRUE(error.startsWith(dir.filePath(QStringLiteral("no such folder/sphere-1.csv: ")))) << error.toStdString();
}

// Several pictures taken at one position must not become several waypoints, whether they come from
// exposure bracketing or from a camera saving two file types.
TEST(Missions, OnePhotoPerCameraPosition)
{
    plantest::Settings set;
    set.aeb = true;
    PlanState s = plantest::makeState(set);
    shootColumnWise(s, FixedClock(plantest::fixedMoment()), 8, 4);
    // Makes sure that bracketing really recorded three pictures per shot; without it the test
    // would pass on a plan that has nothing to merge.
    ASSERT_EQ(s.plan.shots[0].pictures.size(), 3);
    const QVector<MissionShot> bracketed = missionShotsOf(s.plan);
    ASSERT_EQ(bracketed.size(), s.plan.shots.size());
    for (int i = 0; i < bracketed.size(); ++i) {
        EXPECT_EQ(bracketed[i].yaw, s.plan.shots[i].yaw);
        EXPECT_EQ(bracketed[i].pitch, s.plan.shots[i].pitch);
    }

    // An imported RAW and JPEG pair is one position.
    Plan imported;
    for (const char* name : {"DJI_0001.DNG", "DJI_0001.JPG", "DJI_0002.JPG"}) {
        Shot shot;
        shot.file = QLatin1String(name);
        // The first two files, DNG and JPG of the same number, get yaw 10, and the third gets 50,
        // so three entries stand for two positions.
        shot.yaw = imported.shots.size() < 2 ? 10 : 50;
        shot.pitch = -20;
        imported.shots.append(shot);
    }
    const QVector<MissionShot> positions = missionShotsOf(imported);
    ASSERT_EQ(positions.size(), 2);
    EXPECT_EQ(positions[0].yaw, 10);
    EXPECT_EQ(positions[1].yaw, 50);
}

TEST(Missions, HeadingsAreWrittenInEachFormatsConvention)
{
    struct Case {
        double yaw, litchi, kmz, qgc;
    };
    // Litchi and QGC count from 0 up to 360, KMZ from -180 up to 180: 334.29 becomes 334.29 - 360
    // = -25.71 for KMZ, and 180 becomes -180. The last case lies a hair below north, where adding
    // 360 gives a value just under 360, within the tolerance of the 360 listed.
    const Case cases[] = {{0, 0, 0, 0},          {180, 180, -180, 180},   {-180, 180, -180, 180},
                          {360, 0, 0, 0},        {-0.5, 359.5, -0.5, 359.5}, {334.29, 334.29, -25.71, 334.29},
                          {725, 5, 5, 5},        {-1e-12, 360, -1e-12, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        EXPECT_NEAR(missionHeading(c.yaw, MissionFormat::Litchi), c.litchi, 1e-9);
        EXPECT_NEAR(missionHeading(c.yaw, MissionFormat::Kmz), c.kmz, 1e-9);
        EXPECT_NEAR(missionHeading(c.yaw, MissionFormat::QgcPlan), c.qgc, 1e-9);
        // The tolerance above would also let the upper end itself through, so these two checks
        // insist that it is excluded: exactly 360 must be 0, and for KMZ exactly 180 must be -180.
        EXPECT_LT(missionHeading(c.yaw, MissionFormat::Litchi), 360);
        EXPECT_LT(missionHeading(c.yaw, MissionFormat::Kmz), 180);
    }
}

}  // namespace

namespace {

TEST(Missions, AFolderIsFlownWhereItsImagesWereTaken)
{
    // NaN stands for a value that the image does not carry.
    struct Image {
        double latitude, longitude, altitude;
    };
    const double n = replay::kNaN;
    struct Case {
        const char* label;
        std::vector<Image> images;
        bool ok;
        MissionPlace place;
    };
    // Position and altitude are averaged separately: in the second case the image without a
    // position still gives its altitude, so the height is (40 + 42) / 2 = 41. Latitude 0 with
    // longitude 0 counts as no fix. Around the date line a plain mean of 179.5 and -179.5 would
    // give 0, on the other side of the earth; the expected answer is -180.
    const Case cases[] = {
        {"mean of position and altitude", {{47.0, 8.0, 30.0}, {47.2, 8.4, 31.0}}, true, {47.1, 8.2, 30.5}},
        {"images without position or altitude left out", {{47.0, 8.0, n}, {n, n, 40.0}, {47.2, 8.4, 42.0}}, true, {47.1, 8.2, 41.0}},
        {"no fix is no place", {{0, 0, 20}, {-33.5, 151.25, 20}}, true, {-33.5, 151.25, 20}},
        {"on the date line", {{10, 179.5, 5}, {10, -179.5, 5}}, true, {10, -180, 5}},
        {"no altitude anywhere", {{47, 8, n}}, true, {47, 8, kDefaultMissionHeight}},
        {"no position", {{n, n, 30}, {0, 0, 30}}, false, {}},
        {"no images", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Plan plan;
        for (const Image& i : c.images) {
            Shot s;
            s.latitude = i.latitude;
            s.longitude = i.longitude;
            s.relativeAltitude = i.altitude;
            plan.shots.append(s);
        }
        // Starts from values that match no expected place, so a coordinate left unset by a
        // successful call is noticed.
        MissionPlace p{1, 2, 3};
        QString reason;
        ASSERT_EQ(placeOfImages(plan, &p, &reason), c.ok);
        if (!c.ok) {
            // A plan without images and one whose images all lack a usable position give the same
            // reason; altitudes alone do not make a place.
            EXPECT_TEXT(reason, QStringLiteral("the images have no GPS position"));
            continue;
        }
        EXPECT_NEAR(p.latitude, c.place.latitude, 1e-9);
        EXPECT_NEAR(p.longitude, c.place.longitude, 1e-9);
        EXPECT_NEAR(p.height, c.place.height, 1e-9);
    }
}

}  // namespace
