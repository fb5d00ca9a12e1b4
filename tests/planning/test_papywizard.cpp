// The Papywizard writers on their own: header lines, entry lines, bracketing ids and
// the escaping of texts that come from images.
#include "papywizard.h"

#include "plan_setup.h"

using namespace plantest;

namespace {

// Moves on one second per reading, so every entry shows which reading it took.
class TickingClock : public Clock {
public:
    // The post-increment makes the first reading fixedMoment() itself, the second one second
    // later, and so on.
    QDateTime now() const override { return fixedMoment().addSecs(ticks_++); }

private:
    // Mutable because now() is const in the Clock interface yet has to count its readings.
    mutable int ticks_ = 0;
};

// Empty parts are kept, so a text that ends in a line feed yields one extra empty element. Index i
// holds line i + 1 of the text.
QStringList lines(const QString& text) { return text.split(QLatin1Char('\n')); }

// Only the camera is set here; everything else the expected texts show, such as 28mm, comes from
// the defaults of Settings and makeState. Each call returns a fresh state, so tests can change its
// fields freely.
PlanState mavLitchi()
{
    Settings set;
    set.camera = QStringLiteral("MAV");
    return makeState(set);
}

}  // namespace

TEST(XmlHeader, GeneratedPlanHasTwentyFiveLinesEndingWithTheShotList)
{
    const PlanState s = mavLitchi();
    const QString xml = xmlheader(s, 8, 5, 35, 45);
    ASSERT_TRUE(xml.startsWith(QStringLiteral("<?xml")));
    const QStringList l = lines(xml);
    // This has to be an ASSERT, because the checks below index up to l[25] and must not run on a
    // shorter list.
    ASSERT_EQ(l.size(), 26);  // 25 lines and the empty rest after the last line feed
    EXPECT_TEXT(l[24], QStringLiteral("<shoot>"));
    EXPECT_TEXT(l[25], QString());
    EXPECT_TEXT(l[23], QStringLiteral("<preset>Litchi MAV Raster linear 28mm</preset></header>"));
    EXPECT_TEXT(l[6],
                QStringLiteral("    <comment>generated from ") + QStringLiteral(ZORVANE_MAKER_LABEL).toHtmlEscaped()
                    + QStringLiteral(" zorvane Pro 2.6.0 ") + QStringLiteral(ZORVANE_COPYRIGHT).toHtmlEscaped()
                    + QStringLiteral(" on platform Linux</comment>"));
}

// The second count passed to xmlheader includes the nadir row: 5 goes in and the title shows "8x4
// + 1 Nadir". The zenith number is taken from the state, and the short titles leave out grid, lens
// and overlaps altogether.
TEST(XmlHeader, TitleIsLongForGridModesAndShortForGo4AndGeneric)
{
    struct Case {
        const char* mode;
        int zenit;
        const char* title;
    };
    const Case cases[] = {
        {"Litchi", 0, "    <title>Litchi MAV 8x4 + 1 Nadir 0 Zenith 28mm CUTH 35% CUTV 45%</title>"},
        {"tarvioLinear", 5, "    <title>tarvioLinear MAV 8x4 + 1 Nadir 5 Zenith 28mm CUTH 35% CUTV 45%</title>"},
        {"tarvioSpherical", 9, "    <title>tarvioSpherical MAV 8x4 + 1 Nadir 9 Zenith 28mm CUTH 35% CUTV 45%</title>"},
        {"", 2, "    <title> MAV 8x4 + 1 Nadir 2 Zenith 28mm CUTH 35% CUTV 45%</title>"},
        {"DJI GO4", 5, "    <title>DJI GO4 MAV</title>"},
        {"GENERIC", 0, "    <title>GENERIC MAV</title>"},
    };
    for (const Case& c : cases) {
        PlanState s = mavLitchi();
        s.GRID_DIRECTION = gridDirectionNamed(QLatin1String(c.mode));
        s.ZENITH_SHOTS = c.zenit;
        // The nadir box never changes the title.
        s.NADIR = false;
        EXPECT_TEXT(lines(xmlheader(s, 8, 5, 35, 45))[4], QLatin1String(c.title)) << c.mode;
    }
}

// Overlaps go into the title as given: -12 is neither clamped to 0 nor stripped of its sign.
TEST(XmlHeader, NegativeOverlapIsWrittenWithItsSign)
{
    const PlanState s = mavLitchi();
    EXPECT_TRUE(lines(xmlheader(s, 6, 4, -12, 3))[4].endsWith(QStringLiteral("CUTH -12% CUTV 3%</title>")));
}

// The coefficient is rounded to one decimal and the focal length to a whole number, but the preset
// multiplies the unrounded values. For 3.428 and 5.835 the lines show 3 and 5.8, while the preset
// shows 20.0024 as 20mm; the rounded figures would give 17.
TEST(XmlHeader, SensorCoefficientAndFocalFollowTheLens)
{
    struct Case {
        double crop;
        double focal;
        const char* ratio;
        const char* sensorLine;
        const char* focalLine;
        const char* presetTail;
    };
    const Case cases[] = {
        {5.835, 3.428, "4:3", "    <bracketing nbPicts=\"1\"/><sensor coef=\"5.8\" ratio=\"4:3\"/>",
         "    <focal>3</focal>", " 20mm</preset></header>"},
        {2.727, 25.669, "4:3", "    <bracketing nbPicts=\"1\"/><sensor coef=\"2.7\" ratio=\"4:3\"/>",
         "    <focal>26</focal>", " 70mm</preset></header>"},
        // An exact tie of the coefficient goes to the even digit.
        {3.75, 6.4, "3:2", "    <bracketing nbPicts=\"1\"/><sensor coef=\"3.8\" ratio=\"3:2\"/>",
         "    <focal>6</focal>", " 24mm</preset></header>"},
        {1.0, 24.0, "3:2", "    <bracketing nbPicts=\"1\"/><sensor coef=\"1.0\" ratio=\"3:2\"/>",
         "    <focal>24</focal>", " 24mm</preset></header>"},
        // AIR: 4.113 x 5.835 = 23.999...; the header rounds it to 24.
        {5.835, 4.113, "1:1", "    <bracketing nbPicts=\"1\"/><sensor coef=\"5.8\" ratio=\"1:1\"/>",
         "    <focal>4</focal>", " 24mm</preset></header>"},
    };
    for (const Case& c : cases) {
        PlanState s = mavLitchi();
        s.CROP = c.crop;
        s.FOCAL = c.focal;
        s.RATIO = QLatin1String(c.ratio);
        const QStringList l = lines(xmlheader(s, 8, 5, 35, 45));
        EXPECT_TEXT(l[18], QLatin1String(c.sensorLine)) << c.crop;
        EXPECT_TEXT(l[21], QLatin1String(c.focalLine)) << c.focal;
        EXPECT_TRUE(l[23].endsWith(QLatin1String(c.presetTail))) << l[23].toStdString();
    }
}

// The same state is switched on and then off again, so both values of each flag are seen to reach
// the header.
TEST(XmlHeader, BracketingAndPortraitShowInTheHeader)
{
    PlanState s = mavLitchi();
    s.AEB = true;
    s.PORTRAIT = true;
    const QStringList l = lines(xmlheader(s, 8, 5, 35, 45));
    EXPECT_TEXT(l[10], QStringLiteral("    <cameraOrientation>portrait</cameraOrientation>"));
    EXPECT_TRUE(l[18].startsWith(QStringLiteral("    <bracketing nbPicts=\"3\"/>")));
    s.AEB = false;
    s.PORTRAIT = false;
    const QStringList plain = lines(xmlheader(s, 8, 5, 35, 45));
    EXPECT_TEXT(plain[10], QStringLiteral("    <cameraOrientation>landscape</cameraOrientation>"));
    EXPECT_TRUE(plain[18].startsWith(QStringLiteral("    <bracketing nbPicts=\"1\"/>")));
}

// Both headers are built from one state, so any difference comes from the function and its extra
// arguments. The generic one writes the coefficient 1.0 as "1" where the planned one writes "1.0",
// and takes title, gps and focal texts from its arguments.
TEST(XmlHeaderG, GenericHeaderDiffersInFourLines)
{
    PlanState s = mavLitchi();
    s.GRID_DIRECTION = GridDirection::Generic;
    s.CAMERA = QStringLiteral("FUL");
    s.CROP = 1.0;
    const QStringList g = lines(
        xmlheaderG(s, QStringLiteral("FC6310"), QStringLiteral("24"), 27, QStringLiteral("8.1 47.3 512.0")));
    const QStringList h = lines(xmlheader(s, 8, 5, 35, 45));
    // Equal sizes are required before the loop below indexes both lists with the same number.
    ASSERT_EQ(g.size(), h.size());
    EXPECT_TEXT(g[4], QStringLiteral("    <title>24mm model FC6310 CAM FUL 27 pictures</title>"));
    EXPECT_TEXT(g[5], QStringLiteral("    <gps>8.1 47.3 512.0</gps>"));
    EXPECT_TEXT(g[18], QStringLiteral("    <bracketing nbPicts=\"1\"/><sensor coef=\"1\" ratio=\"4:3\"/>"));
    EXPECT_TEXT(g[21], QStringLiteral("    <focal>24</focal>"));
    EXPECT_TEXT(h[5], QStringLiteral("    <gps> generic coordinates </gps>"));
    // These are all lines except the four checked above, at 4, 5, 18 and 21, and the empty rest at
    // 25. A line that is meant to start differing must leave this list and get its own check.
    for (int i : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 22, 23, 24})
        EXPECT_TEXT(g[i], h[i]) << "line " << i + 1;
}

// The apostrophe stays as it is, which is valid in text and in double-quoted attributes. The last
// row shows that escaping is not idempotent: "&amp;" becomes "&amp;amp;", so a text must be
// escaped exactly once on its way to the file.
TEST(XmlEscaping, EscapesTheFourMarkupCharactersOnly)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"FC6310", "FC6310"},
        {"", ""},
        {"A&B", "A&amp;B"},
        {"<x>", "&lt;x&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"it's 8.1, 47.3", "it's 8.1, 47.3"},
        {"&amp;", "&amp;amp;"},
    };
    for (const Case& c : cases)
        EXPECT_TEXT(QString(QLatin1String(c.in)).toHtmlEscaped(), QLatin1String(c.out)) << c.in;
}

// Texts full of markup are written, parsed back and compared with the originals, which proves both
// that the document is well formed and that no character was lost.
TEST(XmlEscaping, ImageTextsWithMarkupKeepTheDocumentReadable)
{
    PlanState s = mavLitchi();
    s.GRID_DIRECTION = GridDirection::Generic;
    s.END_TIME = QStringLiteral("2025:06:01 <b>&</b>");
    const QString model = QStringLiteral("FC<3> \"Pro\" & co");
    const QString lens = QStringLiteral("24&");
    // Written raw, this would close the gps element early and add an element of its own; the count
    // of such elements must stay 0.
    const QString coor = QStringLiteral("</gps><evil/>");
    const QString date = QStringLiteral("2025:06:01 10:00:00\" id=\"0");
    QString xml = xmlheaderG(s, model, lens, 2, coor);
    xml += importedEntry(10, 5, 1, false, date);
    // Without the closing part the root element stays open and the reader would report a premature
    // end of the document.
    xml += QLatin1String(xmlcomment::CLOSING);

    QXmlStreamReader r(xml);
    QString title, gps, focal, endTime, time;
    int pictCount = 0;
    int injected = 0;
    // atEnd() also turns true after a parse error, so the loop ends on broken XML too and
    // hasError() must be asked afterwards.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // readElementText() consumes everything up to the matching end tag, which suits the leaf
        // elements. The pict element is only counted, so that the loop still reaches the time
        // element inside it.
        if (r.name() == QLatin1String("title"))
            title = r.readElementText();
        else if (r.name() == QLatin1String("gps"))
            gps = r.readElementText();
        else if (r.name() == QLatin1String("focal"))
            focal = r.readElementText();
        else if (r.name() == QLatin1String("endTime"))
            endTime = r.readElementText();
        else if (r.name() == QLatin1String("time"))
            time = r.readElementText();
        else if (r.name() == QLatin1String("pict"))
            ++pictCount;
        else if (r.name() == QLatin1String("evil"))
            ++injected;
    }
    ASSERT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_TEXT(title, QStringLiteral("24&mm model FC<3> \"Pro\" & co CAM MAV 2 pictures"));
    EXPECT_TEXT(gps, coor);
    EXPECT_TEXT(focal, lens);
    EXPECT_TEXT(endTime, s.END_TIME);
    EXPECT_TEXT(time, date);
    EXPECT_EQ(pictCount, 1);
    EXPECT_EQ(injected, 0);
}

// Pins the exact bytes of one entry, including indentation and the final line feed. The yaw of 180
// is written as -180, and the pitch of -7.5 loses its fraction towards zero.
TEST(XmlLine, EntryLinesOfOnePlannedShot)
{
    const PlanState s = mavLitchi();
    const FixedClock clock(fixedMoment());
    EXPECT_TEXT(plannedEntries(s, clock, 180, -7.5, 5),
                QStringLiteral("<pict bracket=\"1\" id=\"5\">\n    <time>2026-03-01_14h05m09s</time>\n"
                               "    <position pitch=\"-7\" roll=\"0\" yaw=\"-180\"/></pict>\n"));
}

// Yaw is brought into -180 inclusive to 180 exclusive first and truncated towards zero afterwards.
// 334.29 becomes -25.71 and then -25. The order matters: 359.9 gives -0.1 and then 0, whereas
// truncating first would give 359 and then -1.
TEST(XmlLine, YawIsNormalisedAndTruncatedPitchIsOnlyTruncated)
{
    struct Case {
        double yaw;
        double pitch;
        int yawOut;
        int pitchOut;
    };
    const Case cases[] = {
        {0, 0, 0, 0},      {180, 90, -180, 90}, {-180, -90, -180, -90}, {225, 27.5, -135, 27}, {334.29, -7.5, -25, -7},
        {360, 15, 0, 15},  {179.9, 0, 179, 0},  {359.9, 0, 0, 0},       {-0.5, -0.5, 0, 0},    {540, 60, -180, 60},
        {-190, 0, 170, 0}, {719.5, 0, 0, 0},
    };
    const FixedClock clock(fixedMoment());
    for (const Case& c : cases) {
        const PlanState s = mavLitchi();
        const QString xml = plannedEntries(s, clock, c.yaw, c.pitch, 1);
        // The entries have no common root, so they are wrapped in one to make a document that can
        // be parsed.
        const QVector<Pict> p = picts(QStringLiteral("<r>") + xml + QStringLiteral("</r>"));
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].yaw, c.yawOut) << c.yaw;
        EXPECT_EQ(p[0].pitch, c.pitchOut) << c.pitch;
        // Parsing to int turns "-0" into 0, so a stray minus sign can only be found in the raw
        // text.
        EXPECT_FALSE(xml.contains(QStringLiteral("\"-0\""))) << c.yaw;
    }
}

TEST(XmlLine, PortraitWritesRollNinety)
{
    PlanState s = mavLitchi();
    // The roll of an entry follows ROLL alone; PORTRAIT, which decides the orientation line of the
    // header, is left untouched here.
    s.ROLL = 90;
    const QString xml = plannedEntries(s, FixedClock(fixedMoment()), 10, 10, 3);
    EXPECT_TRUE(xml.contains(QStringLiteral("roll=\"90\"")));
}

// Each shot takes three ids, starting at 3 * (counter - 1) + 1, so ids of neighbouring shots never
// overlap: counter 2 gives 4 to 6 and counter 4 starts at 10. A fractional counter is truncated
// before the multiplication: 7.9 counts as 7 and gives 19, not 21.
TEST(XmlLine, BracketingWritesThreeEntriesWithIdsOfTheirOwn)
{
    struct Case {
        double counter;
        int firstId;
    };
    const Case cases[] = {{1, 1}, {2, 4}, {4, 10}, {33, 97}, {7.9, 19}};
    for (const Case& c : cases) {
        PlanState s = mavLitchi();
        s.AEB = true;
        // A new clock for each case makes the first exposure start at fixedMoment() again, which
        // the time check below relies on.
        const TickingClock clock;
        const QVector<Pict> p = picts(QStringLiteral("<r>") + plannedEntries(s, clock, 250, -35, c.counter)
                                      + QStringLiteral("</r>"));
        ASSERT_EQ(p.size(), 3) << c.counter;
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(p[b].bracket, b + 1);
            EXPECT_EQ(p[b].id, c.firstId + b) << c.counter;
            EXPECT_EQ(p[b].yaw, -110);
            EXPECT_EQ(p[b].pitch, -35);
            // Each exposure carries the moment it was written.
            EXPECT_TEXT(p[b].time, stampText(fixedMoment().addSecs(b)));
        }
    }
}

// With bracketing off the ids are not spread by three; the counter passes straight through and the
// bracket stays 1.
TEST(XmlLine, WithoutBracketingTheIdIsTheCounter)
{
    const PlanState s = mavLitchi();
    for (int counter : {1, 2, 5, 30, 34}) {
        const QVector<Pict> p
            = picts(QStringLiteral("<r>") + plannedEntries(s, FixedClock(fixedMoment()), 0, 0, counter)
                    + QStringLiteral("</r>"));
        ASSERT_EQ(p.size(), 1);
        EXPECT_EQ(p[0].id, counter);
        EXPECT_EQ(p[0].bracket, 1);
    }
}

// An imported image is already a single exposure, so each call writes one entry whose id is the
// counter itself. The bracket follows as (counter - 1) % 3 + 1, so counter 4 starts again at 1.
// The time is the text passed in, and no clock is involved.
TEST(XmlLineR, ImportedEntriesCycleBracketsAndKeepTheirCounter)
{
    QString xml;
    for (int counter = 1; counter <= 7; ++counter)
        xml += importedEntry(359.9, 12.7, counter, true,
                        QStringLiteral("2025:06:01 10:00:0") + QString::number(counter));
    const QVector<Pict> p = picts(QStringLiteral("<r>") + xml + QStringLiteral("</r>"));
    ASSERT_EQ(p.size(), 7);
    const int brackets[] = {1, 2, 3, 1, 2, 3, 1};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(p[i].bracket, brackets[i]);
        EXPECT_EQ(p[i].id, i + 1);
        EXPECT_EQ(p[i].roll, 0);
        EXPECT_EQ(p[i].yaw, 0);
        EXPECT_EQ(p[i].pitch, 12);
        EXPECT_TEXT(p[i].time, QStringLiteral("2025:06:01 10:00:0") + QString::number(i + 1));
    }
    // Counter 6 would be bracket 3 in the cycle, so the 1 shows that the flag switches the cycling
    // off. The yaw of -200 wraps to 160.
    const QString single = importedEntry(-200, -90, 6, false, QStringLiteral("d"));
    EXPECT_TEXT(single,
                QStringLiteral("<pict bracket=\"1\" id=\"6\">\n    <time>d</time>\n"
                               "    <position pitch=\"-90\" roll=\"0\" yaw=\"160\"/></pict>\n"));
}
