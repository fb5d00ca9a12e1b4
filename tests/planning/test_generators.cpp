// The two grid generators: whole documents for the worked plans, then the rules that
// decide which shots a plan has, their ids, yaws, pitches, CSV lines and JavaScript.
#include "generators.h"
#include "papywizard.h"

#include "plan_setup.h"

#include <QSet>

using namespace plantest;

namespace {

// One generated plan in two readings: the state the generator filled, and the XML entries and CSV
// lines parsed back out of its texts. Tests index picts and csv by the same position, which holds
// as long as bracketing is off, since it triples only the XML entries.
struct GeneratedPlan {
    PlanState s;
    QVector<Pict> picts;
    QVector<std::pair<int, int>> csv;
};

// Picks the generator from the app, so a case only names its settings and its h and v. The clock
// is fixed because the moment ends up in the file names, which tests compare in full.
GeneratedPlan run(const Settings& set, int h, int v)
{
    GeneratedPlan p{makeState(set), {}, {}};
    const FixedClock clock(fixedMoment());
    if (isRowWise(set.app))
        shootRowWise(p.s, clock, h, v);
    else
        shootColumnWise(p.s, clock, h, v);
    // Parsing has to follow the generator call, because XMLTEXT and CSVTEXT are its output.
    p.picts = picts(p.s.XMLTEXT);
    p.csv = csvShots(p.s.CSVTEXT);
    return p;
}

// Sets only the camera and the app. The rest stays at the defaults of Settings, which the expected
// counts below rely on: the nadir on and no zenith shots.
Settings settings(const char* camera, App app)
{
    Settings set;
    set.camera = QLatin1String(camera);
    set.app = app;
    return set;
}

// Both ends are included, so range(1, 33) holds 33 numbers; a range whose end is below its start
// comes out empty.
QVector<int> range(int from, int to)
{
    QVector<int> out;
    for (int i = from; i <= to; ++i)
        out.append(i);
    return out;
}

// Chains ranges in the order given, to write an id sequence with a hole in it: range(1, 28) joined
// with range(30, 34) skips 29.
QVector<int> join(std::initializer_list<QVector<int>> parts)
{
    QVector<int> out;
    for (const QVector<int>& p : parts)
        out += p;
    return out;
}

// Empty lines are dropped so that positions can be computed: one line comes first, then six per
// row, so row r starts at 1 + 6 * r.
QStringList jsLines(const PlanState& s) { return s.JSTEXT.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// Yaw as the entry writer maps it.
int normalised(int yaw) { return ((yaw + 540) % 360 + 360) % 360 - 180; }

}  // namespace

// ---------------------------------------------------------------------------
// Whole documents

TEST(GeneratorGolden, WorkedPlansGiveTheExpectedDocumentsAndNames)
{
    // The name is also the base of the expected files, and with csvAndJs false only the XML is
    // compared.
    struct Case {
        const char* name;
        Settings set;
        int h;
        int v;
        bool csvAndJs;
    };
    const Case cases[] = {
        {"mav_litchi_up_down", settings("MAV", App::LitchiUpDown), 8, 4, true},
        {"x3_tarvio_left_right", settings("X3", App::TarvioLeftRight), 6, 3, true},
        {"x3_tarvio_split", settings("X3", App::TarvioSplit), 6, 3, false},
        {"x3_litchi_left_right", settings("X3", App::LitchiLeftRight), 6, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeneratedPlan p = run(c.set, c.h, c.v);
        // The extension is added to this base for each document, so a new case needs files named
        // after it.
        const QString base = QLatin1String(c.name);
        expectSameText(golden(base + QStringLiteral(".xml")), p.s.XMLTEXT, "XML");
        if (!c.csvAndJs)
            continue;
        expectSameText(golden(base + QStringLiteral(".csv")), p.s.CSVTEXT, "CSV");
        // The four paths are joined into one text in the layout of the .names file. The label
        // JAVFILE there stands for the JSFILE member.
        const QString names = QStringLiteral("XMLFILE=") + p.s.XMLFILE + QStringLiteral("\nCSVFILE=") + p.s.CSVFILE
            + QStringLiteral("\nSVGFILE=") + p.s.SVGFILE + QStringLiteral("\nJAVFILE=") + p.s.JSFILE
            + QStringLiteral("\n");
        expectSameText(golden(base + QStringLiteral(".names")), names, "names");
        // A column-wise run does not write JSTEXT, as the next test shows, so there is no script
        // to compare for it.
        if (isRowWise(c.set.app))
            expectSameText(golden(base + QStringLiteral(".js")), p.s.JSTEXT, "JavaScript");
    }
}

// Runs both generators on one state in turn. The column-wise one must replace the XML and its name
// but leave the script text and script name as the row-wise run set them.
TEST(GeneratorGolden, ColumnWisePlanLeavesTheJavaScriptOfTheLastRowWisePlan)
{
    GeneratedPlan rowWise = run(settings("X3", App::TarvioLeftRight), 6, 3);
    // A copy, so that rowWise.s keeps the earlier texts to compare with.
    PlanState s = rowWise.s;
    // The app is switched through the state's own fields here, because makeState would start from
    // a new state without the earlier script. The name checked at the end shows that the two
    // fields together select Litchi up down.
    s.GRID_DIRECTION = GridDirection::Litchi;
    s.RASTER = Raster::Linear;
    shootColumnWise(s, FixedClock(fixedMoment()), 6, 3);
    EXPECT_TEXT(s.JSTEXT, rowWise.s.JSTEXT);
    EXPECT_TEXT(s.JSFILE, rowWise.s.JSFILE);
    EXPECT_NE(text(s.XMLTEXT), text(rowWise.s.XMLTEXT));
    EXPECT_TRUE(s.XMLFILE.contains(QStringLiteral("/Litchi up down X3 20mm 6x3 ")));
}

// ---------------------------------------------------------------------------
// Which shots a plan has, and their ids

TEST(GeneratorShots, EntryCountsAndIds)
{
    // Only the ids are listed; the expected number of CSV lines and preview points is taken from
    // their count.
    struct Case {
        const char* what;
        Settings set;
        int h;
        int v;
        QVector<int> ids;
    };
    // Takes the settings by value and returns the changed copy. The zenith argument is an index,
    // not a number of shots: 0 gives none, 1 gives two, 2 gives five and 3 gives nine.
    auto with = [](Settings set, bool nadir, int zenith, bool osmo = false) {
        set.nadir = nadir;
        set.zenithIndex = zenith;
        set.osmo = osmo;
        return set;
    };
    // Litchi 8x4 has 8 * 4 grid shots and a nadir, 33 in all. Tarvio keeps every second column in
    // the lowest ring, so 8 * 3 + 4 + 1 = 29. A nadir that is switched off still uses up its id:
    // there the grid ends at 28 and the zenith shots start at 30. With osmo only the 2-zenith
    // choice adds shots, so the choices of 5 and 9 stay at 40.
    const Case cases[] = {
        {"MAV Litchi up down", settings("MAV", App::LitchiUpDown), 8, 4, range(1, 33)},
        {"MAV tarvio up down", settings("MAV", App::TarvioUpDown), 8, 4, range(1, 29)},
        {"MAV tarvio up down, no nadir, 5 zenith", with(settings("MAV", App::TarvioUpDown), false, 2), 8, 4,
         join({range(1, 28), range(30, 34)})},
        {"MAV tarvio up down, nadir, 2 zenith", with(settings("MAV", App::TarvioUpDown), true, 1), 8, 4,
         join({range(1, 29), range(31, 32)})},
        {"MAV Litchi up down, no nadir, 2 zenith", with(settings("MAV", App::LitchiUpDown), false, 1), 8, 4,
         join({range(1, 32), range(34, 35)})},
        {"MAV Litchi up down, nadir, 9 zenith", with(settings("MAV", App::LitchiUpDown), true, 3), 8, 4, range(1, 42)},
        {"MAV osmo", with(settings("MAV", App::LitchiUpDown), true, 0, true), 8, 4, range(1, 40)},
        {"MAV osmo, 2 zenith", with(settings("MAV", App::TarvioUpDown), true, 1, true), 8, 4, range(1, 42)},
        {"MAV osmo, 5 zenith", with(settings("MAV", App::LitchiUpDown), true, 2, true), 8, 4, range(1, 40)},
        {"MAV osmo, 9 zenith", with(settings("MAV", App::LitchiUpDown), false, 3, true), 8, 4, range(1, 40)},
        {"X3 Litchi up down", settings("X3", App::LitchiUpDown), 6, 3, range(1, 19)},
        {"X3 tarvio up down", settings("X3", App::TarvioUpDown), 6, 3, range(1, 16)},
        {"X3 osmo", with(settings("X3", App::LitchiUpDown), true, 0, true), 6, 3, range(1, 18)},
        {"X3 tarvio left right", settings("X3", App::TarvioLeftRight), 6, 3, range(1, 16)},
        {"X3 Litchi left right", settings("X3", App::LitchiLeftRight), 6, 3, range(1, 17)},
        {"X3 tarvio left right, no nadir, 5 zenith", with(settings("X3", App::TarvioLeftRight), false, 2), 6, 3,
         join({range(1, 15), range(17, 21)})},
        {"X3 tarvio left right, nadir, 9 zenith", with(settings("X3", App::TarvioLeftRight), true, 3), 6, 3,
         range(1, 25)},
        {"X3 Litchi left right, no nadir, no zenith", with(settings("X3", App::LitchiLeftRight), false, 0), 6, 3,
         range(1, 16)},
        {"SPA Litchi up down", settings("SPA", App::LitchiUpDown), 8, 3, range(1, 25)},
        {"SPA tarvio up down", settings("SPA", App::TarvioUpDown), 8, 3, range(1, 21)},
    };
    for (const Case& c : cases) {
        const GeneratedPlan p = run(c.set, c.h, c.v);
        // Comparing the whole sequence checks the order and the holes along with the count.
        EXPECT_EQ(ids(p.picts), c.ids) << c.what;
        EXPECT_EQ(p.csv.size(), c.ids.size()) << c.what;
        EXPECT_EQ(pts(p.s).size(), c.ids.size()) << c.what;
    }
}

// Each shot becomes three entries in a row with the same angles and brackets 1 to 3, while the
// CSV, the script and the preview keep one item per shot.
TEST(GeneratorShots, BracketingTriplesTheXmlButNotTheCsvOrJavaScript)
{
    for (App app : {App::LitchiUpDown, App::TarvioUpDown, App::TarvioLeftRight, App::LitchiLeftRight}) {
        Settings set = settings("MAV", app);
        // Index 2 adds the ring of four and the top shot, so the zenith block is checked for
        // bracketing too.
        set.zenithIndex = 2;
        const GeneratedPlan single = run(set, 8, 4);
        set.aeb = true;
        const GeneratedPlan bracketed = run(set, 8, 4);
        // This has to stop the test on a mismatch, because the loop below indexes the bracketed
        // list by i * 3 + b.
        ASSERT_EQ(bracketed.picts.size(), single.picts.size() * 3);
        for (int i = 0; i < single.picts.size(); ++i) {
            for (int b = 0; b < 3; ++b) {
                const Pict& e = bracketed.picts[i * 3 + b];
                EXPECT_EQ(e.bracket, b + 1);
                // Ids are spread by three from the single plan's id: shot 5 becomes 13, 14 and 15.
                EXPECT_EQ(e.id, (single.picts[i].id - 1) * 3 + b + 1);
                EXPECT_EQ(e.yaw, single.picts[i].yaw);
                EXPECT_EQ(e.pitch, single.picts[i].pitch);
            }
        }
        EXPECT_TEXT(bracketed.s.CSVTEXT, single.s.CSVTEXT);
        EXPECT_TEXT(bracketed.s.JSTEXT, single.s.JSTEXT);
        EXPECT_EQ(xy(pts(bracketed.s)), xy(pts(single.s)));
        EXPECT_TRUE(bracketed.s.XMLTEXT.contains(QStringLiteral("<bracketing nbPicts=\"3\"/>")));
    }
}

// The roll of 90 appears in the entries of the grid, the nadir and the zenith alike, while a CSV
// line still holds just yaw and pitch.
TEST(GeneratorShots, PortraitRollsEveryEntryButNotTheCsv)
{
    for (App app : {App::LitchiUpDown, App::TarvioLeftRight}) {
        Settings set = settings("MAV", app);
        set.portrait = true;
        set.zenithIndex = 1;
        const GeneratedPlan p = run(set, 10, 3);
        // Without this an empty plan would pass the roll loop unchecked.
        ASSERT_FALSE(p.picts.isEmpty());
        for (const Pict& e : p.picts)
            EXPECT_EQ(e.roll, 90);
        EXPECT_TRUE(p.s.XMLTEXT.contains(QStringLiteral("<cameraOrientation>portrait</cameraOrientation>")));
        // Portrait swaps the sensor, so the vertical angle in the name is the wide one.
        EXPECT_TRUE(p.s.XMLFILE.contains(QStringLiteral(" FOH=65.47 ")));
        const QStringList csv = p.s.CSVTEXT.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 1; i < csv.size(); ++i)
            EXPECT_EQ(csv[i].count(QLatin1Char(';')), 1) << csv[i].toStdString();
    }
}

// Generates twice into one state and checks the point count each time, so that shots kept from an
// earlier plan would show up.
TEST(GeneratorShots, PreviewPointsReplaceThePreviousPlan)
{
    Settings set = settings("MAV", App::LitchiUpDown);
    PlanState s = makeState(set);
    // A shot left over from before: if the generator appended instead of replacing, the count
    // would be 34 and not 33.
    s.plan.shots = {Shot{}};
    shootColumnWise(s, FixedClock(fixedMoment()), 8, 4);
    ASSERT_EQ(pts(s).size(), 33);
    // yaw 0 at pitch 20 lies 70 degrees below the top edge; the nadir at yaw -180.
    EXPECT_EQ(xy(pts(s).first()), at(20, 125 + 105));
    // The second shot is one row down at pitch -7.5, which lies 97.5 degrees below the top. The
    // preview uses 1.5 units per degree, and 146.25 becomes 146.
    EXPECT_EQ(xy(pts(s)[1]), at(20, 125 + 146));       // 97.5 * 1.5 truncated
    EXPECT_EQ(xy(pts(s)[4]), at(20 + 67, 125 + 105));  // 45 * 1.5 truncated
    // The Litchi nadir has yaw -180, so its x is -180 * 1.5 = -270 and falls left of the preview's
    // origin at 20.
    EXPECT_EQ(xy(pts(s).last()), at(20 - 270, 125 + 270));

    // The same state is used again with a smaller grid, so 18 points prove that none of the 33
    // stayed behind.
    s.NADIR = false;
    shootColumnWise(s, FixedClock(fixedMoment()), 6, 3);
    ASSERT_EQ(pts(s).size(), 6 * 3);
    EXPECT_EQ(xy(pts(s).first()), at(20, 125 + 105));
}

// Odd rows run backwards, and the preview places them by their unwrapped yaw, counted down from
// 360, so they begin at the right edge.
TEST(GeneratorShots, RightToLeftRowsArePlacedFrom360Down)
{
    const GeneratedPlan tarvio = run(settings("X3", App::TarvioLeftRight), 6, 3);
    // Row 1 (100 from the zenith) starts at the right edge: 360 - 0.
    EXPECT_EQ(xy(pts(tarvio.s)[5]), at(20 + 540, 125 + 150));
    // Six shots in this row stand 60 degrees apart, so the second is at 360 - 60 = 300.
    EXPECT_EQ(xy(pts(tarvio.s)[6]), at(20 + 300 * 1.5, 125 + 150));
    const GeneratedPlan litchi = run(settings("X3", App::LitchiLeftRight), 6, 3);
    // Litchi's first row has six shots, so row 1 begins at index 6 here and not 5. Its rows start
    // half a step in: 360 - 30 = 330, and likewise 30 * 1.5 = 45 for the very first shot.
    EXPECT_EQ(xy(pts(litchi.s)[6]), at(20 + 330 * 1.5, 125 + 150));
    EXPECT_EQ(xy(pts(litchi.s)[0]), at(20 + 45, 125 + 90));
}

// ---------------------------------------------------------------------------
// Column-wise plans

TEST(ColumnWise, TarvioPutsTheNadirAfterTheFirstColumnAndThinsTheLastRing)
{
    // Three full rings of 8, a lowest ring of 4 and the nadir make 29. The first column has four
    // shots, which puts the nadir at index 4.
    const GeneratedPlan p = run(settings("MAV", App::TarvioUpDown), 8, 4);
    ASSERT_EQ(p.picts.size(), 29);
    EXPECT_EQ(p.picts[4].id, 5);
    EXPECT_EQ(p.picts[4].yaw, 0);
    EXPECT_EQ(p.picts[4].pitch, -90);
    EXPECT_EQ(p.csv[4], std::make_pair(0, -90));
    EXPECT_EQ(xy(pts(p.s)[4]), at(20, 125 + 270));
    const int nadirAt = p.s.XMLTEXT.indexOf(QLatin1String(xmlcomment::NADIR));
    // The search starts at the entry with id 4, the last of the first column, so it finds the
    // comment that opens the second column and not an earlier one.
    const int secondColumn
        = p.s.XMLTEXT.indexOf(QLatin1String(xmlcomment::NEW_ROW), p.s.XMLTEXT.indexOf(QStringLiteral("id=\"4\"")));
    EXPECT_LT(nadirAt, secondColumn);
    // This also covers a missing nadir comment: indexOf would then give -1, and the order check
    // above would still pass.
    EXPECT_EQ(countOf(p.s.XMLTEXT, xmlcomment::NADIR), 1);

    // The lowest ring is at pitch -62.5, which the CSV truncates to -62. Its yaws step by 90 where
    // the columns step by 45, as every other column skips that row.
    QVector<int> lowestRingYaws;
    for (const auto& shot : p.csv)
        if (shot.second == -62)
            lowestRingYaws.append(shot.first);
    EXPECT_EQ(lowestRingYaws, (QVector<int>{0, 90, 180, 270}));
}

// Litchi writes the nadir after the whole grid at index 32 and the zenith block from index 33 on.
// The two texts differ by their yaw ranges: the XML wraps 180 to -180 and 270 to -90, the CSV does
// not.
TEST(ColumnWise, LitchiNadirAndZenithBlocks)
{
    struct Case {
        int zenith;
        const char* comment;
        QVector<std::pair<int, int>> xml;  // yaw, pitch of the tail after the nadir
        QVector<std::pair<int, int>> csv;
    };
    const Case cases[] = {
        // The 2-zenith block's first CSV yaw is half a column step.
        {1, xmlcomment::ZENITH_2, {{0, 90}, {90, 90}}, {{22, 90}, {90, 90}}},
        {2,
         xmlcomment::ZENITH_5,
         {{0, 60}, {90, 60}, {-180, 60}, {-90, 60}, {0, 90}},
         {{0, 60}, {90, 60}, {180, 60}, {270, 60}, {0, 90}}},
        {3,
         xmlcomment::ZENITH_9,
         {{0, 75}, {45, 75}, {90, 75}, {135, 75}, {-180, 75}, {-135, 75}, {-90, 75}, {-45, 75}, {0, 90}},
         {{0, 75}, {45, 75}, {90, 75}, {135, 75}, {180, 75}, {225, 75}, {270, 75}, {315, 75}, {0, 90}}},
    };
    for (const Case& c : cases) {
        Settings set = settings("MAV", App::LitchiUpDown);
        set.zenithIndex = c.zenith;
        const GeneratedPlan p = run(set, 8, 4);
        // The tail is read by fixed index below, so the test must stop here if the count is off.
        ASSERT_EQ(p.picts.size(), 33 + c.xml.size());
        EXPECT_EQ(p.picts[32].yaw, -180);
        EXPECT_EQ(p.picts[32].pitch, -90);
        EXPECT_EQ(p.csv[32], std::make_pair(-180, -90));
        EXPECT_EQ(countOf(p.s.XMLTEXT, c.comment), 1);
        EXPECT_LT(p.s.XMLTEXT.indexOf(QLatin1String(xmlcomment::NADIR)), p.s.XMLTEXT.indexOf(QLatin1String(c.comment)));
        for (int i = 0; i < c.xml.size(); ++i) {
            EXPECT_EQ(std::make_pair(p.picts[33 + i].yaw, p.picts[33 + i].pitch), c.xml[i]) << c.zenith << " " << i;
            EXPECT_EQ(p.csv[33 + i], c.csv[i]) << c.zenith << " " << i;
        }
        // The ring at pitch 60 is drawn (90 - 60) * 1.5 = 45 below the top edge; the 2-zenith
        // shots at pitch 90 lie on the edge itself.
        EXPECT_EQ(xy(pts(p.s)[33]), at(20, 125 + (c.zenith == 1 ? 0 : 90 - c.xml[0].second) * 1.5));
    }
}

TEST(ColumnWise, ColumnYawsRunUpTo360InTheCsvAndWrapInTheXml)
{
    const GeneratedPlan p = run(settings("MAV", App::LitchiUpDown), 16, 4);
    // 16 columns of 22.5; the last at 337.5.
    ASSERT_EQ(p.picts.size(), 16 * 4 + 1);
    // Each column has four shots, so column * 4 is its top shot. The yaw 337.5 is cut to 337 in
    // the CSV; in the XML it is wrapped first, to -22.5, and then cut towards zero to -22.
    EXPECT_EQ(p.csv[15 * 4], std::make_pair(337, 20));
    EXPECT_EQ(p.picts[15 * 4].yaw, -22);
    // Exactly half a turn shows the edge of the XML range: 180 is written as -180.
    EXPECT_EQ(p.csv[8 * 4], std::make_pair(180, 20));
    EXPECT_EQ(p.picts[8 * 4].yaw, -180);
    EXPECT_TRUE(p.s.CSVTEXT.startsWith(QStringLiteral("Litchi up down MAV 16x4 30% 28mm;;;FOH;65.47;FOV;50.73;")));
}

// With osmo a 4-row plan has five pitches per column, from -30 up to 80 in steps of 27.5, and no
// nadir block although the nadir is switched on.
TEST(ColumnWise, OsmoRowsClimbFromBelowTheHorizon)
{
    Settings set = settings("MAV", App::LitchiUpDown);
    set.osmo = true;
    const GeneratedPlan mav = run(set, 8, 4);
    ASSERT_EQ(mav.picts.size(), 40);
    for (int column = 0; column < 8; ++column)
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(mav.picts[column * 5 + row].pitch, (QVector<int>{-30, -2, 25, 52, 80})[row]);
    EXPECT_EQ(countOf(mav.s.XMLTEXT, xmlcomment::NADIR), 0);
    EXPECT_TRUE(mav.s.XMLFILE.contains(QStringLiteral(" gimbal=osmo grid=linear ")));
    // (90 - pitch) * 1.5 for the pitch -2.5, truncated.
    EXPECT_EQ(xy(pts(mav.s)[1]), at(20, 125 + 138));

    // The settings object is reused, so osmo stays on for this camera and for the zenith run
    // below.
    set.camera = QStringLiteral("X3");
    const GeneratedPlan x3 = run(set, 6, 3);
    // The row at exactly pitch 90 is left out.
    ASSERT_EQ(x3.picts.size(), 18);
    for (const Pict& e : x3.picts)
        EXPECT_NE(e.pitch, 90);

    // The two zenith shots follow the 18 grid shots directly as ids 19 and 20. No id is held back
    // for a nadir here, unlike in a drone plan with the nadir off.
    set.zenithIndex = 1;
    const GeneratedPlan zenith = run(set, 6, 3);
    ASSERT_EQ(zenith.picts.size(), 20);
    EXPECT_EQ(countOf(zenith.s.XMLTEXT, xmlcomment::ZENITH_OSMO), 1);
    EXPECT_EQ(std::make_pair(zenith.picts[18].id, zenith.picts[18].pitch), std::make_pair(19, 90));
    EXPECT_EQ(std::make_pair(zenith.picts[19].yaw, zenith.picts[19].id), std::make_pair(90, 20));
    // Yaw 90 gives x = 90 * 1.5 = 135, and pitch 90 lies on the top edge.
    EXPECT_EQ(xy(pts(zenith.s)[19]), at(20 + 135, 125));
}

// The nadir shot is found by its pitch and not by its index, because Litchi writes it last and
// tarvio after the first column. Its yaw is 0 in both apps, where a Litchi plan for the MAV has
// -180.
TEST(ColumnWise, SparkRowsStepThirtyAndItsNadirIsAtMinus85)
{
    for (App app : {App::LitchiUpDown, App::TarvioUpDown}) {
        const GeneratedPlan p = run(settings("SPA", app), 8, 3);
        QSet<int> pitches;
        for (const Pict& e : p.picts)
            pitches.insert(e.pitch);
        EXPECT_EQ(pitches, (QSet<int>{0, -30, -60, -85}));
        int nadirs = 0;
        for (int i = 0; i < p.picts.size(); ++i) {
            if (p.picts[i].pitch != -85)
                continue;
            ++nadirs;
            EXPECT_EQ(p.picts[i].yaw, 0);
            EXPECT_EQ(p.csv[i], std::make_pair(0, -85));
            // Pitch -85 lies 90 + 85 = 175 degrees below the top edge.
            EXPECT_EQ(xy(pts(p.s)[i]), at(20, 125 + 175 * 1.5));
        }
        // The count makes sure the checks in the loop ran, and just once.
        EXPECT_EQ(nadirs, 1);
    }
}

// The X3's top row is otherwise at pitch 30, so a highest entry of 50 can only come from the
// override.
TEST(ColumnWise, TiltOverrideSetsTheHighestRow)
{
    Settings set = settings("X3", App::LitchiUpDown);
    set.tiltOverride = 50;
    const GeneratedPlan p = run(set, 6, 3);
    // Starts at the lowest pitch of the plan, so the first row's entries replace it.
    int highest = -90;
    for (const Pict& e : p.picts)
        highest = std::max(highest, e.pitch);
    EXPECT_EQ(highest, 50);
}

// The same focal length is written by two rules. For the AIR the file name and the CSV heading say
// 23mm while the XML title and preset say 24mm. The X3 gives 20mm by both rules.
TEST(ColumnWise, NamesAndCsvTruncateTheEquivalentFocalWhileTheXmlRoundsIt)
{
    struct Case {
        const char* camera;
        int zoom;
        const char* truncated;
        const char* rounded;
    };
    const Case cases[] = {
        {"AIR", 24, "23mm", "24mm"}, {"MMI", 24, "23mm", "24mm"}, {"ZOO", 24, "23mm", "24mm"},
        {"X7", 24, "23mm", "24mm"},  {"SPA", 24, "24mm", "25mm"}, {"AI3T", 24, "69mm", "70mm"},
        {"M4P", 24, "27mm", "28mm"}, {"X3", 24, "20mm", "20mm"},
    };
    for (const Case& c : cases) {
        Settings set = settings(c.camera, App::LitchiUpDown);
        set.zoom = c.zoom;
        const GeneratedPlan p = run(set, 8, 4);
        const QString code = QLatin1String(c.camera);
        EXPECT_TRUE(p.s.XMLFILE.contains(QStringLiteral("/Litchi up down ") + code + QStringLiteral(" ")
                                         + QLatin1String(c.truncated) + QStringLiteral(" 8x4 ")))
            << p.s.XMLFILE.toStdString();
        // The heading orders its parts differently from the file name: here the grid and the
        // overlap come before the focal length.
        EXPECT_TRUE(p.s.CSVTEXT.startsWith(QStringLiteral("Litchi up down ") + code + QStringLiteral(" 8x4 30% ")
                                           + QLatin1String(c.truncated) + QStringLiteral(";;;")))
            << c.camera;
        EXPECT_TRUE(
            p.s.XMLTEXT.contains(QStringLiteral(" Zenith ") + QLatin1String(c.rounded) + QStringLiteral(" CUTH ")))
            << c.camera;
        EXPECT_TRUE(p.s.XMLTEXT.contains(QLatin1String(c.rounded) + QStringLiteral("</preset></header>"))) << c.camera;
    }
}

// The whole path is compared, so a change in the order or wording of the parts fails here. The
// XML, CSV and SVG names must differ in nothing but the extension.
TEST(ColumnWise, FileNamesCarryTheChoices)
{
    Settings set = settings("MAV", App::TarvioUpDown);
    set.nadir = false;
    set.zenithIndex = 3;
    const GeneratedPlan p = run(set, 8, 4);
    const QString base = QStringLiteral(
        "/home/u/Documents/zorvane/tarvioLinear up down MAV 28mm 8x4 gimbal=drone grid=linear FOH=50.73 nadir=False "
        "zenith=9 01-03-2026_14h05m09s");
    EXPECT_TEXT(p.s.XMLFILE, base + QStringLiteral(".xml"));
    EXPECT_TEXT(p.s.CSVFILE, base + QStringLiteral(".csv"));
    EXPECT_TEXT(p.s.SVGFILE, base + QStringLiteral(".svg"));
    EXPECT_TRUE(p.s.XMLTEXT.contains(QStringLiteral("<title>tarvioLinear MAV 8x4 + 1 Nadir 9 Zenith 28mm")));
}

// ---------------------------------------------------------------------------
// Row-wise plans

TEST(RowWise, JavaScriptPitchTruncatesBeforeSubtracting)
{
    // X3 with 7 row steps: rows at 60, 77.14, 94.28, ... from the zenith.
    const GeneratedPlan x3 = run(settings("X3", App::TarvioLeftRight), 6, 7);
    const QStringList js = jsLines(x3.s);
    EXPECT_TEXT(js[7], QStringLiteral("pitchGimbal(13);"));
    EXPECT_TRUE(js[11].endsWith(QStringLiteral(", 13);")));
    // At 94.28 from the zenith the two rules meet again: 90 - 94 = -4, and -4.28 is cut to -4.
    EXPECT_TEXT(js[13], QStringLiteral("pitchGimbal(-4);"));
    QSet<int> xmlPitches;
    for (const Pict& e : x3.picts)
        xmlPitches.insert(e.pitch);
    EXPECT_TRUE(xmlPitches.contains(12));
    EXPECT_FALSE(xmlPitches.contains(13));
    EXPECT_TRUE(xmlPitches.contains(-4));

    // Below the horizon both rules agree: 97.5 from the zenith is -7 for both.
    const GeneratedPlan mav = run(settings("MAV", App::TarvioLeftRight), 8, 4);
    EXPECT_TEXT(jsLines(mav.s)[7], QStringLiteral("pitchGimbal(-7);"));
    EXPECT_EQ(mav.csv[8].second, -7);  // row 0 has 8 shots
}

// Seven steps of 17.14 from 60 end at 179.98 and nine of 13.33 at 179.97. Such a row misses the
// exact nadir, so it still gets a script block, while the XML holds no entry for it beyond its
// direction comment.
TEST(RowWise, LastRowJustAboveTheNadirGetsJavaScriptButNoEntries)
{
    struct Case {
        int v;
        const char* lastRowPitch;
    };
    // The rounding of the row step leaves the last row at 179.98 or 179.97.
    for (const Case& c : {Case{7, "pitchGimbal(-89);"}, Case{9, "pitchGimbal(-89);"}}) {
        const GeneratedPlan p = run(settings("X3", App::TarvioLeftRight), 6, c.v);
        const QStringList js = jsLines(p.s);
        // One block of six lines per row, then the three nadir lines.
        ASSERT_EQ(js.size(), 1 + 6 * (c.v + 1) + 3) << c.v;
        const int last = 1 + 6 * c.v;
        EXPECT_TEXT(js[last], QLatin1String(c.lastRowPitch));
        // Rows 7 and 9 are odd, so they run right to left and start at 360; so close to the nadir
        // the ring shrinks to a single shot.
        EXPECT_TEXT(js[last + 1], QStringLiteral("yaw_angle = 360;"));
        EXPECT_TEXT(js[last + 2], QStringLiteral("for (var count = 0; count < 1; count++) {"));
        EXPECT_TEXT(js[last + 6], QStringLiteral("pitchGimbal(-90);"));
        // Stops before the last entry, which is the nadir itself at -90.
        for (int i = 0; i + 1 < p.picts.size(); ++i)
            EXPECT_GT(p.picts[i].pitch, -89) << c.v;
        // Counts one direction comment for each of the v + 1 rows, the one without entries
        // included.
        EXPECT_EQ(countOf(p.s.XMLTEXT, xmlcomment::LEFT_TO_RIGHT) + countOf(p.s.XMLTEXT, xmlcomment::RIGHT_TO_LEFT),
                  c.v + 1);
        EXPECT_EQ(p.picts.last().pitch, -90);
    }
}

TEST(RowWise, NadirRowGetsOnlyItsDirectionComment)
{
    // With three steps of 40 from 60 the last row lands on 180 exactly, so it is the nadir row.
    const GeneratedPlan p = run(settings("X3", App::TarvioLeftRight), 6, 3);
    EXPECT_EQ(countOf(p.s.XMLTEXT, xmlcomment::LEFT_TO_RIGHT), 2);
    EXPECT_EQ(countOf(p.s.XMLTEXT, xmlcomment::RIGHT_TO_LEFT), 2);
    // The row's direction comment must be followed at once by the nadir comment, with no entry
    // between them.
    const QString lastRow = QLatin1String(xmlcomment::RIGHT_TO_LEFT) + QLatin1String(xmlcomment::NADIR);
    EXPECT_TRUE(p.s.XMLTEXT.contains(lastRow));
    // Three row blocks and not four, as the row on the nadir gets no script of its own, unlike the
    // near miss in the test above.
    EXPECT_EQ(jsLines(p.s).size(), 1 + 3 * 6 + 3);
}

TEST(RowWise, RingSizesFollowTheCosineOfThePitch)
{
    // X3 6x3: tarvio rounds (5, 6, 4, 1), Litchi adds one and caps at the columns (6, 6, 4, 1).
    struct Case {
        App app;
        QVector<int> counts;
        QVector<int> firstYaws;  // CSV yaw of each written row's first shot
    };
    // Six columns at pitch 30 give 6 * cos 30 = 5.2, so 5 shots for tarvio and 6 for Litchi.
    // Litchi also starts half a step in: 30 for six shots, 360 - 30 = 330 for the backward row, 45
    // for four shots.
    const Case cases[] = {
        {App::TarvioLeftRight, {5, 6, 4}, {0, 360, 0}},
        {App::LitchiLeftRight, {6, 6, 4}, {30, 330, 45}},
    };
    for (const Case& c : cases) {
        const GeneratedPlan p = run(settings("X3", c.app), 6, 3);
        const QStringList js = jsLines(p.s);
        // Running index of each row's first CSV line; it advances by the row's own count because
        // the rows differ in length.
        int at = 0;
        for (int row = 0; row < c.counts.size(); ++row) {
            EXPECT_TEXT(js[1 + row * 6 + 2],
                        QStringLiteral("for (var count = 0; count < %1; count++) {").arg(c.counts[row]));
            EXPECT_EQ(p.csv[at].first, c.firstYaws[row]);
            at += c.counts[row];
        }
        // The row at the nadir itself has no block; the nadir lines follow.
        EXPECT_TEXT(js[1 + 3 * 6], QStringLiteral("pitchGimbal(-90);"));
    }
}

// Compares a split plan with the plain tarvio plan of the same grid. The entries at pitch 30 are
// turned by 180 in the XML, and the CSV, script and preview must stay the same.
TEST(RowWise, SplitTurnsOnlyTheXmlOfTheRowAtPitch30)
{
    struct Case {
        const char* camera;
        int h;
        int v;
        int splitRow;
    };
    // MMI3 tilts to 60; 150 / 5 puts row 1, a right-to-left row, at 60 from the zenith.
    for (const Case& c : {Case{"X3", 6, 3, 0}, Case{"MMI3", 6, 5, 1}}) {
        const GeneratedPlan plain = run(settings(c.camera, App::TarvioLeftRight), c.h, c.v);
        const GeneratedPlan split = run(settings(c.camera, App::TarvioSplit), c.h, c.v);
        // Both lists are walked with one index below, so they must have the same length.
        ASSERT_EQ(split.picts.size(), plain.picts.size());
        EXPECT_TEXT(split.s.CSVTEXT, plain.s.CSVTEXT);
        EXPECT_TEXT(split.s.JSTEXT, plain.s.JSTEXT);
        EXPECT_EQ(xy(pts(split.s)), xy(pts(plain.s)));
        int turned = 0;
        for (int i = 0; i < plain.picts.size(); ++i) {
            if (plain.picts[i].pitch == 30) {
                ++turned;
                // The expected yaw is built from the plain CSV yaw, which is not wrapped: 360 +
                // 180 is normalised to -180, just as 0 + 180 is.
                EXPECT_EQ(split.picts[i].yaw, normalised(plain.csv[i].first + 180)) << c.camera << " " << i;
            } else {
                EXPECT_EQ(split.picts[i].yaw, plain.picts[i].yaw) << c.camera << " " << i;
            }
        }
        // Without a row at pitch 30 the loop would pass and show nothing about the turn.
        EXPECT_GT(turned, 0) << c.camera;
        const QStringList js = jsLines(plain.s);
        // Confirms that the row meant by the case is really the one at pitch 30.
        EXPECT_TEXT(js[1 + c.splitRow * 6], QStringLiteral("pitchGimbal(30);")) << c.camera;
    }
}

// The yaw of the nadir, 0 for tarvio and -180 for Litchi, carries over to the zenith block. The
// XML starts its ring there, while the CSV ring starts at 22, half of the 45 degree column step
// cut to a whole number, and keeps counting up. The closing shot at pitch 90 has the tail yaw in
// both.
TEST(RowWise, TailYawAndZenithRings)
{
    struct Case {
        App app;
        int zenith;
        QVector<std::pair<int, int>> xml;  // after the nadir
        QVector<std::pair<int, int>> csv;
    };
    const Case cases[] = {
        {App::TarvioLeftRight, 1, {{0, 90}, {90, 90}}, {{0, 90}, {90, 90}}},
        {App::TarvioLeftRight,
         2,
         {{0, 60}, {90, 60}, {-180, 60}, {-90, 60}, {0, 90}},
         {{22, 60}, {112, 60}, {202, 60}, {292, 60}, {0, 90}}},
        {App::LitchiLeftRight, 1, {{-180, 90}, {-90, 90}}, {{-180, 90}, {-90, 90}}},
        {App::LitchiLeftRight,
         3,
         {{-180, 75}, {-135, 75}, {-90, 75}, {-45, 75}, {0, 75}, {45, 75}, {90, 75}, {135, 75}, {-180, 90}},
         {{22, 75}, {67, 75}, {112, 75}, {157, 75}, {202, 75}, {247, 75}, {292, 75}, {337, 75}, {-180, 90}}},
    };
    for (const Case& c : cases) {
        Settings set = settings("MAV", c.app);
        set.zenithIndex = c.zenith;
        const GeneratedPlan p = run(set, 8, 4);
        // Counted from the end, since row-wise rings vary in size and h * v does not give the
        // start of the tail.
        const int tail = p.picts.size() - c.xml.size();
        ASSERT_GT(tail, 0);
        const int nadirYaw = c.app == App::LitchiLeftRight ? -180 : 0;
        EXPECT_EQ(std::make_pair(p.picts[tail - 1].yaw, p.picts[tail - 1].pitch), std::make_pair(nadirYaw, -90));
        EXPECT_EQ(p.csv[tail - 1], std::make_pair(nadirYaw, -90));
        // With the nadir on there is no hole in the ids before the zenith block.
        EXPECT_EQ(p.picts[tail].id, p.picts[tail - 1].id + 1);
        for (int i = 0; i < c.xml.size(); ++i) {
            EXPECT_EQ(std::make_pair(p.picts[tail + i].yaw, p.picts[tail + i].pitch), c.xml[i]) << i;
            EXPECT_EQ(p.csv[tail + i], c.csv[i]) << i;
        }
        // The rings are drawn from the tail yaw.
        EXPECT_EQ(pts(p.s)[tail].x, 20 + nadirYaw * 1.5);
    }
}

TEST(RowWise, NadirSwitchedOffLeavesNoNadirLinesAndAnUnusedId)
{
    Settings set = settings("X3", App::TarvioLeftRight);
    set.nadir = false;
    set.zenithIndex = 1;
    const GeneratedPlan p = run(set, 6, 3);
    // The rows hold 5, 6 and 4 shots, ids 1 to 15. Id 16 belongs to the nadir and stays unused.
    EXPECT_EQ(ids(p.picts), join({range(1, 15), range(17, 18)}));
    EXPECT_FALSE(p.s.JSTEXT.contains(QStringLiteral("pitchGimbal(-90);")));
    // No row of this plan is at pitch 0, so the line could come only from the closing nadir lines,
    // where it levels the gimbal after the photo.
    EXPECT_FALSE(p.s.JSTEXT.contains(QStringLiteral("pitchGimbal(0);")));
    EXPECT_EQ(countOf(p.s.XMLTEXT, xmlcomment::NADIR), 0);
    EXPECT_TRUE(p.s.XMLFILE.contains(QStringLiteral(" nadir=False zenith=2 ")));
}

// The lower limit has to agree in the entries, the CSV, the preview and the script. No zenith
// shots are set, so the nadir is the last item in each of them.
TEST(RowWise, SparkNadirIsAtMinus85Everywhere)
{
    const GeneratedPlan p = run(settings("SPA", App::TarvioLeftRight), 8, 3);
    EXPECT_EQ(std::make_pair(p.picts.last().yaw, p.picts.last().pitch), std::make_pair(0, -85));
    EXPECT_EQ(p.csv.last(), std::make_pair(0, -85));
    EXPECT_EQ(xy(pts(p.s).last()), at(20, 125 + 175 * 1.5));
    const QStringList js = jsLines(p.s);
    EXPECT_TEXT(js.mid(js.size() - 3).join(QLatin1Char('|')),
                QStringLiteral("pitchGimbal(-85);|takePhoto();|pitchGimbal(0);"));
    EXPECT_FALSE(p.s.JSTEXT.contains(QStringLiteral("pitchGimbal(-90);")));
}

// ---- the shot list ------------------------------------------------------------

TEST(GeneratorShotList, EveryPlanListsItsShotsAsTheDocumentWritesThem)
{
    // The zenith field is the index used by the settings, not a number of shots.
    struct Case {
        const char* camera;
        App app;
        int h, v, zenith;
        bool aeb, portrait, osmo;
    };
    // The cases mix both generators with the special ones: bracketing, portrait, osmo, the split
    // row, the Spark, and a 25x12 grid with the nine zenith shots.
    const Case cases[] = {
        {"MAV", App::LitchiUpDown, 8, 4, 0, false, false, false},
        {"MAV", App::LitchiUpDown, 8, 4, 3, true, true, false},
        {"X3", App::LitchiLeftRight, 6, 3, 1, false, false, false},
        {"X3", App::TarvioUpDown, 6, 3, 2, true, false, false},
        {"X3", App::TarvioLeftRight, 6, 3, 3, false, false, false},
        {"X3", App::TarvioSplit, 7, 3, 2, true, false, false},
        {"SPA", App::LitchiUpDown, 8, 3, 1, false, false, false},
        {"SPA", App::TarvioLeftRight, 8, 3, 0, false, false, false},
        {"X3", App::LitchiUpDown, 6, 3, 1, false, false, true},
        {"M4P", App::TarvioLeftRight, 25, 12, 3, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera << " app " << int(c.app) << " " << c.h << "x" << c.v << " zenith "
                                        << c.zenith << (c.aeb ? " AEB" : "") << (c.portrait ? " portrait" : "")
                                        << (c.osmo ? " osmo" : ""));
        Settings set = settings(c.camera, c.app);
        set.zenithIndex = c.zenith;
        set.aeb = c.aeb;
        set.portrait = c.portrait;
        set.osmo = c.osmo;
        const GeneratedPlan p = run(set, c.h, c.v);
        // An empty list would let the per-shot loop below pass unchecked.
        ASSERT_FALSE(p.s.plan.shots.isEmpty());
        EXPECT_TRUE(shotsMatchDocument(p.s));
        for (const Shot& shot : p.s.plan.shots)
            EXPECT_EQ(shot.pictures.size(), c.aeb ? 3 : 1);
        // The CSV lists the same shots, one line each.
        EXPECT_EQ(p.csv.size(), p.s.plan.shots.size());
    }
}

// The shot list keeps the angles as fractions, where the XML and CSV hold whole numbers: the
// second MAV shot is at -7.5 here and not at -7.
TEST(GeneratorShotList, WorkedShotsKeepTheirExactAnglesAndPreviewPoints)
{
    // The index is a position in the shot list. The points leave out the offset of 20 and 125 that
    // the other tests add through at().
    struct Expected {
        int index;
        double yaw, pitch;
        ShotPoint point;  // from the preview's top-left corner
    };
    struct Case {
        const char* what;
        Settings set;
        int h, v;
        QVector<Expected> shots;
    };
    Settings split = settings("X3", App::TarvioSplit);
    Settings spark = settings("SPA", App::LitchiUpDown);
    const Case cases[] = {
        // Tilt 20: rows at 20, -7.5, -35, -62.5 and -90 (the last one, the nadir row, left out).
        {"MAV Litchi up down 8x4", settings("MAV", App::LitchiUpDown), 8, 4,
         {{0, 0, 20, {0, 105}}, {1, 0, -7.5, {0, 146}}, {4, 45, 20, {67, 105}}, {32, -180, -90, {-270, 270}}}},
        // The split plan writes the row at pitch 30 half a turn around, the preview keeps
        // it; that row has round(7 cos 30) = 6 shots, 60 degrees apart.
        {"X3 split 7x3", split, 7, 3, {{0, -180, 30, {0, 90}}, {1, -120, 30, {90, 90}}}},
        {"Spark Litchi up down 8x3", spark, 8, 3, {{0, 0, 0, {0, 135}}, {1, 0, -30, {0, 180}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneratedPlan p = run(c.set, c.h, c.v);
        for (const Expected& e : c.shots) {
            SCOPED_TRACE(e.index);
            // Stops before an index past the end of the list is read.
            ASSERT_LT(e.index, p.s.plan.shots.size());
            const Shot& shot = p.s.plan.shots[e.index];
            // The split row shows the wrap: 0 + 180 is stored as -180 and 60 + 180 as -120, while
            // the preview points stay at 0 and 60 * 1.5 = 90.
            EXPECT_DOUBLE_EQ(shot.yaw, e.yaw);
            EXPECT_DOUBLE_EQ(shot.pitch, e.pitch);
            EXPECT_EQ(xy(shot.point), xy(e.point));
        }
    }
}

// The lens stored with the plan must follow the orientation: portrait swaps the two angles and the
// two pixel sizes together, and the shots get a roll of 90.
TEST(GeneratorShotList, LensIsTheOneThePlanWasLaidOutWith)
{
    Settings set = settings("MAV", App::LitchiUpDown);
    GeneratedPlan p = run(set, 8, 4);
    EXPECT_EQ(p.s.plan.lens.hfov, 65.47);
    EXPECT_EQ(p.s.plan.lens.vfov, 50.73);
    EXPECT_EQ(p.s.plan.lens.width, 4000);
    EXPECT_EQ(p.s.plan.lens.height, 3000);

    set.portrait = true;
    // Runs from new settings into a new state, so the swapped values cannot stem from swapping the
    // first lens.
    p = run(set, 8, 4);
    EXPECT_EQ(p.s.plan.lens.hfov, 50.73);
    EXPECT_EQ(p.s.plan.lens.vfov, 65.47);
    EXPECT_EQ(p.s.plan.lens.width, 3000);
    EXPECT_EQ(p.s.plan.lens.height, 4000);
    for (const Shot& shot : p.s.plan.shots)
        EXPECT_EQ(shot.roll, 90);
}
