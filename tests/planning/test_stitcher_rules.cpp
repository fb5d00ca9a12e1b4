// Every document the planning core writes must load in the stitchers. Hugin's
// Papywizard import is the strictest reader: it wants numeric lens and sensor values,
// integer ids that never fall behind their place in the list, and numeric angles.
#include "estimate.h"
#include "generators.h"
#include "go4.h"
#include "papywizard.h"

#include "plan_setup.h"

#include <algorithm>

using namespace plantest;

namespace {

// The attribute texts of the reader: QStringRef under Qt 5, QStringView under Qt 6.
template <typename Text>
bool isNumber(const Text& text)
{
    // The reader hands back an empty text for a missing attribute, and an empty text does not
    // convert, so a missing value fails here just as "5mm" or "x" does.
    bool ok = false;
    (void)text.toDouble(&ok);
    return ok;
}

// Stricter than isNumber: "1.0" is a number but fails here, as does a value too large for an int.
template <typename Text>
bool isInteger(const Text& text)
{
    bool ok = false;
    (void)text.toInt(&ok);
    return ok;
}

// Empty when the document meets the rules, else the first rule it breaks.
QString stitcherProblem(const QString& xml)
{
    QXmlStreamReader r(xml);
    // Counts the pict elements from 1, in document order, and so is also the lowest id the next
    // check accepts.
    int position = 0;
    bool sawRoot = false, sawSensor = false, sawFocal = false, sawLens = false;
    // The loop also ends at the first syntax error. That error is looked at only after the loop,
    // so a rule broken earlier in the document is the one reported.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = r.attributes();
        // The first start element is the root, whatever its name. It is checked once, and the
        // chain below then sees only the elements inside it.
        if (!sawRoot) {
            if (r.name() != QLatin1String("papywizard"))
                return QStringLiteral("root element is ") + r.name().toString();
            sawRoot = true;
        } else if (r.name() == QLatin1String("sensor")) {
            sawSensor = true;
            if (!isNumber(a.value(QLatin1String("coef"))))
                return QStringLiteral("sensor coef not numeric");
        } else if (r.name() == QLatin1String("focal")) {
            sawFocal = true;
            // This moves the reader past the closing focal tag. A child element inside focal
            // raises a reader error, which the check after the loop reports.
            const QString focal = r.readElementText();
            bool ok = false;
            focal.toDouble(&ok);
            if (!ok)
                return QStringLiteral("focal not numeric: ") + focal;
        } else if (r.name() == QLatin1String("lens")) {
            sawLens = true;
            if (a.value(QLatin1String("type")) != QLatin1String("rectilinear"))
                return QStringLiteral("lens type ") + a.value(QLatin1String("type")).toString();
        } else if (r.name() == QLatin1String("pict")) {
            // Raised before the id check, so the first pict is compared with 1 and not with 0.
            ++position;
            if (!isInteger(a.value(QLatin1String("bracket"))))
                return QStringLiteral("pict bracket not an integer");
            if (!isInteger(a.value(QLatin1String("id"))))
                return QStringLiteral("pict id not an integer");
            // Gaps are allowed, falling behind is not: ids 1 and 3 pass, since 3 is at least 2,
            // while 1 and 1 fail at position 2. Uniqueness as such is not tested.
            if (a.value(QLatin1String("id")).toInt() < position)
                return QStringLiteral("pict id %1 at position %2")
                    .arg(a.value(QLatin1String("id")).toString())
                    .arg(position);
        } else if (r.name() == QLatin1String("position")) {
            // All three angles must be present as well as numeric, because a missing one reads as
            // an empty text.
            for (const char* angle : {"yaw", "pitch", "roll"})
                if (!isNumber(a.value(QLatin1String(angle))))
                    return QStringLiteral("position %1 not numeric").arg(QLatin1String(angle));
        }
    }
    // Needed because malformed XML ends the loop quietly; without this a document cut off after
    // its first pict would pass.
    if (r.hasError())
        return QStringLiteral("not well-formed: ") + r.errorString();
    // The flags tell only that each element occurred somewhere below the root, not that it stood
    // inside the header.
    if (!sawSensor || !sawFocal || !sawLens)
        return QStringLiteral("header incomplete");
    if (position == 0)
        return QStringLiteral("no pict");
    return QString();
}

// Brings an estimate to the slider's range: 30 columns with ends 6 and 25 become 25, and 4 become
// 6.
int clampTo(int value, int low, int high) { return std::max(low, std::min(high, value)); }

}  // namespace

// Proves the checker itself before the tests below rely on it: one document passes, and each
// single change to it must be reported.
TEST(StitcherRules, CheckerRejectsWhatHuginRejects)
{
    // The second pict has id 3 at position 2, so the document also shows that a gap in the ids is
    // accepted.
    const QString good = QStringLiteral(
        "<papywizard><header><camera><sensor coef=\"5.8\"/></camera><lens type=\"rectilinear\"><focal>5</focal></lens>"
        "</header><shoot><pict bracket=\"1\" id=\"1\"><position pitch=\"0\" roll=\"0\" yaw=\"0\"/></pict>"
        "<pict bracket=\"1\" id=\"3\"><position pitch=\"0\" roll=\"0\" yaw=\"0\"/></pict></shoot></papywizard>");
    EXPECT_TEXT(stitcherProblem(good), QString());
    struct Case {
        const char* from;
        const char* to;
    };
    // Each pair replaces one text of the good document. The last one puts a bare ampersand into an
    // attribute, which breaks the XML itself and not a rule about values.
    const Case broken[] = {
        {"id=\"3\"", "id=\"1\""},
        {"<papywizard>", "<papy>"},
        {"</papywizard>", "</papy>"},
        {"coef=\"5.8\"", "coef=\"x\""},
        {"<focal>5", "<focal>5mm"},
        {"rectilinear", "fisheye"},
        {"yaw=\"0\"/></pict></shoot>", "yaw=\"\"/></pict></shoot>"},
        {"bracket=\"1\" id=\"3\"", "bracket=\"a\" id=\"3\""},
        {"<sensor coef=\"5.8\"/>", "<sensor coef=\"5&8\"/>"},
    };
    for (const Case& c : broken) {
        // A fresh copy each time keeps the changes apart. If a "from" text no longer occurs in the
        // good document, the copy stays valid and the expectation fails, so a stale case cannot
        // pass unnoticed.
        QString doc = good;
        doc.replace(QLatin1String(c.from), QLatin1String(c.to));
        EXPECT_FALSE(stitcherProblem(doc).isEmpty()) << c.to;
    }
}

TEST(StitcherRules, EveryGeneratedPlanLoads)
{
    // The lengths of this list and the next go into the document count at the end of the test;
    // adding an entry means changing that product too.
    const char* cameras[] = {"X3", "MAV", "SPA", "X5S", "FUL", "AI3T", "MMI3", "M4P"};
    const App apps[]
        = {App::LitchiUpDown, App::LitchiLeftRight, App::TarvioUpDown, App::TarvioLeftRight, App::TarvioSplit};
    int documents = 0;
    for (const char* camera : cameras) {
        for (App app : apps) {
            for (bool osmo : {false, true}) {
                // Plan generation never runs the row-wise generator for the hand-held gimbal.
                if (osmo && isRowWise(app))
                    continue;
                // Each of the four bits switches one setting: bits 5, binary 0101, gives nadir and
                // portrait without bracketing or distortion.
                for (int bits = 0; bits < 16; ++bits) {
                    for (int zenith = 0; zenith < 4; ++zenith) {
                        Settings set;
                        set.camera = QLatin1String(camera);
                        set.app = app;
                        set.osmo = osmo;
                        set.nadir = bits & 1;
                        set.aeb = bits & 2;
                        set.portrait = bits & 4;
                        set.distortion = bits & 8;
                        set.zenithIndex = zenith;
                        set.lensIndex = 4;
                        PlanState s = makeState(set);
                        const GridEstimate e = estimateGrid(s);
                        // The estimated counts for every choice; the slider ends for a few.
                        QVector<std::pair<int, int>> counts{{clampTo(e.columns, 6, 25), clampTo(e.rows, 3, 12)}};
                        // Nadir alone, bracketing alone, the first three settings together, and
                        // bracketing with distortion also get the smallest and the largest grid.
                        if (bits == 0b0001 || bits == 0b0010 || bits == 0b0111 || bits == 0b1010)
                            counts += {{6, 3}, {25, 12}};
                        for (const auto& [h, v] : counts) {
                            // Each size starts from its own copy, so the texts written for one
                            // grid cannot run into the next.
                            PlanState plan = s;
                            const FixedClock clock(fixedMoment());
                            if (isRowWise(app))
                                shootRowWise(plan, clock, h, v);
                            else
                                shootColumnWise(plan, clock, h, v);
                            ++documents;
                            const QString problem = stitcherProblem(plan.XMLTEXT);
                            // Stops the test at the first bad document, since one fault would
                            // otherwise repeat over thousands of combinations.
                            ASSERT_TRUE(problem.isEmpty())
                                << problem.toStdString() << " in " << plan.XMLFILE.toStdString() << " aeb=" << set.aeb
                                << " portrait=" << set.portrait << " distortion=" << set.distortion << " " << h << "x"
                                << v;
                            // One CSV line per planned position, whatever the bracketing.
                            const int entries = plan.XMLTEXT.count(QStringLiteral("<pict "));
                            // Bracketing writes three pict entries for a position but still one
                            // CSV line, so 18 lines go with 54 entries.
                            EXPECT_EQ(csvShots(plan.CSVTEXT).size() * (set.aeb ? 3 : 1), entries);
                        }
                    }
                }
            }
        }
    }
    // Guards against loops that skip silently. The 7 is five apps with and without the hand-held
    // gimbal, 10 pairs, less the 3 skipped; 16 + 4 * 2 is one estimated grid per bit pattern plus
    // two more for four of them. Together that makes 5376 documents.
    EXPECT_EQ(documents, 8 * 7 * (16 + 4 * 2) * 4);
}

TEST(StitcherRules, EveryGo4DocumentLoads)
{
    for (Go4Entry entry : {Go4Entry::MavicPro, Go4Entry::MavicAir, Go4Entry::Mavic2Pro, Go4Entry::Mavic2Zoom,
                           Go4Entry::Spark, Go4Entry::Phantom4Pro}) {
        for (int bits = 0; bits < 4; ++bits) {
            for (int zenith = 0; zenith < 4; ++zenith) {
                Settings set;
                // The camera code is taken from the entry itself, so the plan's camera and the
                // document asked for always belong together.
                set.camera = QLatin1String(go4Info(entry).code);
                set.aeb = bits & 1;
                set.portrait = bits & 2;
                set.zenithIndex = zenith;
                PlanState s = makeState(set);
                buildGo4Document(s, FixedClock(fixedMoment()), entry);
                const QString problem = stitcherProblem(s.XMLTEXT);
                // Unlike the large test above, this one goes on after a failure, so one run names
                // each of the failing entries.
                EXPECT_TRUE(problem.isEmpty()) << problem.toStdString() << " in " << s.XMLFILE.toStdString();
            }
        }
    }
}

TEST(StitcherRules, GenericMissionLoadsWithAndWithoutBracketing)
{
    for (bool aeb : {false, true}) {
        PlanState s = makeState(Settings{});
        s.GRID_DIRECTION = GridDirection::Generic;
        s.AEB = aeb;
        // The names carry an ampersand, angle brackets and quotes on purpose: a raw ampersand or
        // opening bracket in XML text or attributes would make the reader report the document as
        // not well-formed.
        QString xml = xmlheaderG(s, QStringLiteral("FC220 & <co>"), QStringLiteral("26"), 9,
                                 QStringLiteral("8.5 47.1 \"512\""));
        // Counting starts at 1 because the ids are compared with places that start at 1. The first
        // angle runs from 40 to 360 in steps of 40.
        for (int counter = 1; counter <= 9; ++counter)
            xml += importedEntry(counter * 40.0, -10, counter, aeb, QStringLiteral("2025:06:01 10:00:00"));
        // The pieces form a document only in this order, header, entries, closing; without the
        // closing the reader reports a premature end.
        xml += QLatin1String(xmlcomment::CLOSING);
        const QString problem = stitcherProblem(xml);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
}
