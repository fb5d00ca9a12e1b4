// The stored GO4 sphere patterns and the documents made from them.
#include "go4.h"
#include "papywizard.h"

#include "plan_setup.h"

#include <cmath>

using namespace plantest;

namespace {

// Expected values for one stored pattern. The code selects the camera in stateFor and also begins
// the document's file name; points counts the pattern before zenith shots are added.
struct EntryCase {
    Go4Entry entry;
    const char* code;
    int tilt;
    int points;
};

// Several tests pick a row by its number, such as 0 for the Mavic Pro, 4 for the Spark and 5 for
// the Phantom. Add new entries at the end, because inserting one would move those tests to another
// pattern.
const EntryCase ENTRIES[] = {
    {Go4Entry::MavicPro, "MAV", 15, 34},   {Go4Entry::MavicAir, "AIR", 15, 25}, {Go4Entry::Mavic2Pro, "HAS", 13, 26},
    {Go4Entry::Mavic2Zoom, "ZOO", 13, 26}, {Go4Entry::Spark, "SPA", 15, 46},    {Go4Entry::Phantom4Pro, "X4S", 25, 34},
};

// The state after the window has selected the entry's camera and derived its lens.
PlanState stateFor(const EntryCase& e, int zenithIndex, bool aeb = false, bool portrait = false)
{
    Settings set;
    set.camera = QLatin1String(e.code);
    // The choice of app should leave no trace in a GO4 document: the builder sets its own grid
    // direction, which MavicProWithoutZenith reads back as DJI GO4.
    set.app = App::TarvioLeftRight;
    set.zenithIndex = zenithIndex;
    set.aeb = aeb;
    set.portrait = portrait;
    return makeState(set);
}

// A pattern's shots where the 1.5-pixel preview shows them.
struct Go4Point {
    // Yaw from the left edge, so 0 to 360 degrees covers 0 to 540 pixels.
    double x;
    // Pitch from the top downwards: the zenith is 0, the horizon 135 and the nadir 270.
    double y;
};

// Turns the stored angles into unshifted preview pixels. The preview points in the state lie a
// further 20 to the right and 125 down, which the tests add themselves.
QVector<Go4Point> go4Pixels(Go4Entry entry, int zenithIndex)
{
    QVector<Go4Point> out;
    // Yaw 320 and pitch -27 become x = 480 and y = (90 + 27) * 1.5 = 175.5.
    for (const Go4Angles& a : go4Points(entry, zenithIndex))
        out.append(Go4Point{a.yaw * 1.5, (90 - a.pitch) * 1.5});
    return out;
}

// A finished state together with the picture entries read back from its XML text.
struct Plan4 {
    PlanState s;
    QVector<Pict> picts;
};

// Makes one document from a fresh state. The fixed clock keeps the time from changing the text, so
// two builds can be compared literally.
Plan4 build(const EntryCase& e, int zenithIndex, bool aeb = false, bool portrait = false)
{
    Plan4 p{stateFor(e, zenithIndex, aeb, portrait), {}};
    buildGo4Document(p.s, FixedClock(fixedMoment()), e.entry);
    // The entries are parsed from the written text, so the tests judge the document itself and not
    // the shot list in memory.
    p.picts = picts(p.s.XMLTEXT);
    return p;
}

}  // namespace

TEST(Go4Patterns, EntriesNameTheirCameraTiltAndPointCount)
{
    for (const EntryCase& e : ENTRIES) {
        const Go4EntryInfo info = go4Info(e.entry);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(info.code, e.code);
        EXPECT_EQ(info.tilt, e.tilt) << e.code;
        EXPECT_EQ(go4Points(e.entry, 0).size(), e.points) << e.code;
        // Every stored point is a whole degree of yaw and pitch on the 1.5-pixel preview.
        for (const Go4Point& p : go4Pixels(e.entry, 0)) {
            // The exact comparison with 0 is sound because whole degrees times 1.5 have an exact
            // binary value: 175.5 / 1.5 is exactly 117.
            EXPECT_EQ(std::fmod(p.x / 1.5, 1.0), 0.0) << e.code << " x " << p.x;
            EXPECT_EQ(std::fmod(p.y / 1.5, 1.0), 0.0) << e.code << " y " << p.y;
            EXPECT_GE(p.x, 0.0);
            // The right edge is included because the Mavic Air pattern stores a yaw of 360, which
            // is x = 540.
            EXPECT_LE(p.x, 540.0);
            EXPECT_GE(p.y, 0.0);
            EXPECT_LE(p.y, 270.0);
        }
    }
}

TEST(Go4Patterns, ZenithChoicesAppendTheSamePointsForEveryEntry)
{
    struct Case {
        int zenith;
        // Expected extra points in preview pixels, in the order they are appended: {135, 0} is yaw
        // 90 at the zenith, {135, 45} is yaw 90 at pitch 60.
        QVector<std::pair<double, double>> added;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{0, 0}, {135, 0}}},
        {2, {{0, 45}, {135, 45}, {270, 45}, {405, 45}, {0, 0}}},
        {3, {}},
    };
    for (const EntryCase& e : ENTRIES) {
        const QVector<Go4Point> base = go4Pixels(e.entry, 0);
        for (const Case& c : cases) {
            const QVector<Go4Point> all = go4Pixels(e.entry, c.zenith);
            // Asserted, not merely expected, because the loops below index into the longer list by
            // these sizes.
            ASSERT_EQ(all.size(), base.size() + c.added.size()) << e.code << " " << c.zenith;
            // The pattern itself must come first and unchanged; the zenith points follow it, so
            // the numbers of the earlier shots don't depend on the zenith choice.
            for (int i = 0; i < base.size(); ++i)
                EXPECT_EQ(at(all[i].x, all[i].y), at(base[i].x, base[i].y));
            for (int i = 0; i < c.added.size(); ++i)
                EXPECT_EQ(at(all[base.size() + i].x, all[base.size() + i].y), c.added[i]) << e.code;
        }
    }
}

TEST(Go4Patterns, PhantomIsTheMavicProPatternWithAHigherUpperRow)
{
    const QVector<Go4Point> mavic = go4Pixels(Go4Entry::MavicPro, 0);
    const QVector<Go4Point> phantom = go4Pixels(Go4Entry::Phantom4Pro, 0);
    ASSERT_EQ(mavic.size(), phantom.size());
    for (int i = 0; i < mavic.size(); ++i) {
        EXPECT_EQ(phantom[i].x, mavic[i].x) << i + 1;
        // A y of 112.5 is pitch 15 and 97.5 is pitch 25, the two tilts in ENTRIES. Point 32
        // differs as well: 175.5 is pitch -27 on the Mavic, 172.5 is pitch -25 on the Phantom.
        if (mavic[i].y == 112.5)
            EXPECT_EQ(phantom[i].y, 97.5) << i + 1;
        else if (i + 1 == 32)
            EXPECT_EQ(at(mavic[i].y, phantom[i].y), at(175.5, 172.5));
        else
            EXPECT_EQ(phantom[i].y, mavic[i].y) << i + 1;
    }
}

TEST(Go4Document, MavicProWithoutZenith)
{
    const Plan4 p = build(ENTRIES[0], 0);
    EXPECT_TEXT(p.s.XMLFILE, QStringLiteral("/home/u/Documents/zorvane/MAV-GO4-ZENITH-0.xml"));
    EXPECT_TEXT(gridDirectionWord(p.s.GRID_DIRECTION), QStringLiteral("DJI GO4"));
    ASSERT_EQ(p.picts.size(), 34);
    EXPECT_EQ(std::make_pair(p.picts[0].yaw, p.picts[0].pitch), std::make_pair(0, -90));
    // Point 32 sits two degrees below its row.
    EXPECT_EQ(std::make_pair(p.picts[31].yaw, p.picts[31].pitch), std::make_pair(-40, -27));
    // Points 28 and 25 show the regular pitch of the row that point 32 departs from.
    EXPECT_EQ(p.picts[27].pitch, -25);
    EXPECT_EQ(p.picts[24].pitch, -25);
    // 340 is written as -20, 180 as -180.
    EXPECT_EQ(p.picts[33].yaw, -20);
    EXPECT_EQ(p.picts[19].yaw, -180);
    for (int i = 0; i < p.picts.size(); ++i) {
        EXPECT_EQ(p.picts[i].id, i + 1);
        EXPECT_EQ(p.picts[i].bracket, 1);
    }
    EXPECT_TRUE(p.s.XMLTEXT.contains(QStringLiteral("\n    <title>DJI GO4 MAV</title>\n")));
    EXPECT_TRUE(
        p.s.XMLTEXT.contains(QStringLiteral("\n<preset>DJI GO4 MAV Raster spherical 28mm</preset></header>\n")));
    EXPECT_TRUE(p.s.XMLTEXT.endsWith(QLatin1String(xmlcomment::CLOSING)));
    EXPECT_FALSE(p.s.XMLTEXT.contains(QStringLiteral("<!--")));

    ASSERT_EQ(pts(p.s).size(), 34);
    // Yaw 0 at the nadir is pixel (0, 270), moved by the margins of 20 and 125.
    EXPECT_EQ(xy(pts(p.s)[0]), at(20, 125 + 270));
    EXPECT_EQ(xy(pts(p.s)[31]), at(20 + 480, 125 + 175.5));
}

TEST(Go4Document, EveryEntryWritesItsPatternWithTheZenithAdditions)
{
    struct Zen {
        int index;
        int added;
    };
    for (const EntryCase& e : ENTRIES) {
        // Index 3 is a choice of its own that adds no shots, so its document differs from that of
        // index 0 in the file name but not in the number of entries.
        for (const Zen z : {Zen{0, 0}, Zen{1, 2}, Zen{2, 5}, Zen{3, 0}}) {
            const Plan4 p = build(e, z.index);
            const QVector<Go4Point> points = go4Pixels(e.entry, z.index);
            ASSERT_EQ(p.picts.size(), e.points + z.added) << e.code << " zenith " << z.index;
            ASSERT_EQ(pts(p.s).size(), p.picts.size());
            for (int i = 0; i < points.size(); ++i) {
                const int yaw = static_cast<int>(points[i].x / 1.5);
                // Wraps yaw into -180 to 179: 320 gives 860 % 360 - 180 = -40, 180 gives 720 % 360
                // - 180 = -180, and 360 gives 900 % 360 - 180 = 0.
                EXPECT_EQ(p.picts[i].yaw, ((yaw + 540) % 360) - 180) << e.code << " " << i + 1;
                EXPECT_EQ(p.picts[i].pitch, static_cast<int>(90 - points[i].y / 1.5)) << e.code << " " << i + 1;
                EXPECT_EQ(xy(pts(p.s)[i]), at(points[i].x + 20, points[i].y + 125));
            }
            EXPECT_TRUE(shotsMatchDocument(p.s)) << e.code << " zenith " << z.index;
            EXPECT_TRUE(p.s.XMLFILE.endsWith(QStringLiteral("/") + QLatin1String(e.code)
                                             + QStringLiteral("-GO4-ZENITH-") + QString::number(z.index)
                                             + QStringLiteral(".xml")));
            EXPECT_TRUE(p.s.XMLTEXT.contains(QStringLiteral("<title>DJI GO4 ") + QLatin1String(e.code)
                                             + QStringLiteral("</title>")));
        }
    }
}

TEST(Go4Document, SparkWithFiveZenithEndsAtTheZenith)
{
    const Plan4 p = build(ENTRIES[4], 2);
    // The Spark's 46 stored points and the five of zenith index 2.
    ASSERT_EQ(p.picts.size(), 51);
    EXPECT_EQ(std::make_pair(p.picts.last().yaw, p.picts.last().pitch), std::make_pair(0, 90));
    EXPECT_EQ(p.picts.last().id, 51);
    // Entry 48 is the third of the added points, 46 + 2: x = 270 is yaw 180, written as -180, and
    // y = 45 is pitch 60.
    EXPECT_EQ(std::make_pair(p.picts[48].yaw, p.picts[48].pitch), std::make_pair(-180, 60));
}

TEST(Go4Document, MavicAirStartsAtYaw360WrittenAsZero)
{
    const Plan4 p = build(ENTRIES[1], 0);
    ASSERT_EQ(p.picts.size(), 25);
    EXPECT_EQ(std::make_pair(p.picts[0].yaw, p.picts[0].pitch), std::make_pair(0, -15));
    // Only the document wraps the yaw. The preview keeps 360 at the right edge, x = 540, and does
    // not move it to 0.
    EXPECT_EQ(xy(pts(p.s)[0]), at(20 + 540, 125 + 157.5));
}

TEST(Go4Document, MavicTwoProAndZoomDifferOnlyInCameraAndLens)
{
    const Plan4 pro = build(ENTRIES[2], 1);
    const Plan4 zoom = build(ENTRIES[3], 1);
    ASSERT_EQ(pro.picts.size(), zoom.picts.size());
    for (int i = 0; i < pro.picts.size(); ++i)
        EXPECT_EQ(std::make_pair(pro.picts[i].yaw, pro.picts[i].pitch),
                  std::make_pair(zoom.picts[i].yaw, zoom.picts[i].pitch));
    EXPECT_TRUE(pro.s.XMLFILE.endsWith(QStringLiteral("/HAS-GO4-ZENITH-1.xml")));
    EXPECT_TRUE(zoom.s.XMLFILE.endsWith(QStringLiteral("/ZOO-GO4-ZENITH-1.xml")));
    EXPECT_TRUE(pro.s.XMLTEXT.contains(QStringLiteral("<sensor coef=\"2.7\" ratio=\"3:2\"/>")));
    EXPECT_TRUE(zoom.s.XMLTEXT.contains(QStringLiteral("<sensor coef=\"5.8\" ratio=\"4:3\"/>")));
}

TEST(Go4Document, BracketingWritesThreeEntriesPerPoint)
{
    const Plan4 p = build(ENTRIES[0], 1, true);
    // The 34 stored points and two zenith points make 36 shots, each written three times.
    ASSERT_EQ(p.picts.size(), 36 * 3);
    for (int i = 0; i < p.picts.size(); ++i) {
        EXPECT_EQ(p.picts[i].bracket, i % 3 + 1);
        EXPECT_EQ(p.picts[i].id, i + 1);
        // i - i % 3 is the first entry of the same point, so entry 7 is held against entry 6.
        EXPECT_EQ(p.picts[i].pitch, p.picts[i - i % 3].pitch);
    }
    EXPECT_TRUE(p.s.XMLTEXT.contains(QStringLiteral("<bracketing nbPicts=\"3\"/>")));
    // The preview has one point per shot, however many brackets are written.
    EXPECT_EQ(pts(p.s).size(), 36);
}

TEST(Go4Document, PortraitRollsEveryEntry)
{
    const Plan4 p = build(ENTRIES[0], 0, false, true);
    for (const Pict& e : p.picts)
        EXPECT_EQ(e.roll, 90);
    EXPECT_TRUE(p.s.XMLTEXT.contains(QStringLiteral("<cameraOrientation>portrait</cameraOrientation>")));
}

TEST(Go4Document, IgnoresModeOverlapAndNadirAndReplacesTheLastDocument)
{
    const Plan4 reference = build(ENTRIES[5], 0);
    PlanState s = stateFor(ENTRIES[5], 0);
    // From here on the state gets leftovers of an earlier plan and settings that other modes use.
    // The result must still equal a document built from a fresh state.
    s.GRID_DIRECTION = GridDirection::Litchi;
    s.NADIR = false;
    s.OVERLAP = 40;
    s.XMLTEXT = QStringLiteral("old");
    // Two dummy shots: a builder that appended to the list would leave two points too many in the
    // comparison below.
    s.plan.shots = {Shot{}, Shot{}};
    buildGo4Document(s, FixedClock(fixedMoment()), Go4Entry::Phantom4Pro);
    EXPECT_TEXT(s.XMLTEXT, reference.s.XMLTEXT);
    EXPECT_EQ(xy(pts(s)), xy(pts(reference.s)));
}

TEST(Go4Document, AnglesAreThePatternsWhateverThePreviewScale)
{
    PlanState s = stateFor(ENTRIES[0], 0);
    // At scale 3 shot 5 lies at 20 * 3 = 60 and (90 - 0) * 3 = 270. A plan's point carries no
    // margins, unlike those of pts.
    s.SCALE = 3.0;
    buildGo4Document(s, FixedClock(fixedMoment()), Go4Entry::MavicPro);
    const QVector<Pict> p = picts(s.XMLTEXT);
    ASSERT_EQ(p.size(), 34);
    ASSERT_EQ(s.plan.shots.size(), 34);
    // Shot 5 is flown at yaw 20, pitch 0; only its preview point follows the scale.
    EXPECT_EQ(std::make_pair(p[4].yaw, p[4].pitch), std::make_pair(20, 0));
    EXPECT_EQ(std::make_pair(s.plan.shots[4].yaw, s.plan.shots[4].pitch), std::make_pair(20.0, 0.0));
    EXPECT_EQ(xy(s.plan.shots[4].point), at(60, 270));
}

TEST(Go4ShotList, ShotsCarryThePatternsAnglesBracketsAndLens)
{
    struct Case {
        int entry;
        int index;
        // Angles as the pattern stores them: the shot list keeps 320 and 360 where the document
        // writes -40 and 0.
        double yaw, pitch;
    };
    // Mavic Pro's point 32 at pitch -27, the Air's first point at yaw 360, the Mavic 2's
    // nadir substitute at -75.
    const Case cases[] = {{0, 31, 320, -27}, {1, 0, 360, -15}, {2, 3, 0, -75}, {4, 14, 90, -70}};
    for (const Case& c : cases) {
        const Plan4 p = build(ENTRIES[c.entry], 0, true);
        SCOPED_TRACE(ENTRIES[c.entry].code);
        ASSERT_LT(c.index, p.s.plan.shots.size());
        const Shot& shot = p.s.plan.shots[c.index];
        EXPECT_EQ(shot.yaw, c.yaw);
        EXPECT_EQ(shot.pitch, c.pitch);
        // Pictures are numbered through the whole flight, three a shot, so shot index 31 holds
        // pictures 94, 95 and 96.
        const int first = c.index * 3 + 1;
        EXPECT_EQ(shot.pictures, (QVector<Picture>{{first, 1}, {first + 1, 2}, {first + 2, 3}}));
        EXPECT_TRUE(shotsMatchDocument(p.s));
        EXPECT_EQ(p.s.plan.lens.hfov, p.s.HFOV);
        EXPECT_EQ(p.s.plan.lens.vfov, p.s.VFOV);
    }
}
