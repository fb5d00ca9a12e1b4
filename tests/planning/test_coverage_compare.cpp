// Planned against taken: the planned shots read from Papywizard documents, paired with
// the images of a folder on the sphere, and what the report and the lines say of it.
#include "coverage_compare.h"
#include "coverage_fill.h"
#include "generators.h"
#include "plan_setup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// The returned state carries the generated document in XMLTEXT and the lens in plan.lens, and the
// tests below take both from here. Bracketing is the one setting that varies, so both variants
// describe the same positions.
PlanState litchiMav(bool aeb, const FixedClock& clock)
{
    plantest::Settings set;
    set.aeb = aeb;
    PlanState s = plantest::makeState(set);
    Shooting_up_down(s, clock, 8, 4);
    return s;
}

// A folder that took the planned shots, each a little off as a gimbal leaves it.
Plan folderOf(const QVector<PlannedShot>& planned, const Lens& lens)
{
    // The fixed seed gives the same offsets on every run, so a failing comparison can be repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> off(-2, 2);
    Plan p;
    p.lens = lens;
    // Images are appended in planned order, so image i belongs to planned shot i. The tests rely
    // on this when they remove an image by index.
    for (const PlannedShot& shot : planned) {
        Shot s;
        s.pictures = {Picture{static_cast<int>(p.shots.size()) + 1, 1}};
        s.yaw = shot.yaw + off(random);
        // An offset may push a planned -90 to -91, which is no pitch; the clamp brings it back to
        // -90.
        s.pitch = std::clamp(shot.pitch + off(random), -90.0, 90.0);
        s.file = QStringLiteral("/card/DJI_%1.JPG").arg(p.shots.size() + 1, 4, 10, QLatin1Char('0'));
        p.shots.append(s);
    }
    return p;
}

// Keeps the order of the list, so the expectations below check the order as well as the ids.
std::vector<int> idsOf(const QVector<PlannedShot>& shots)
{
    std::vector<int> out;
    for (const PlannedShot& s : shots)
        out.push_back(s.id);
    return out;
}

TEST(PlannedShots, ReadsEveryPositionOfAPlanOnceAndRefusesWhatIsNoDocument)
{
    const FixedClock clock(plantest::fixedMoment());
    const PlannedShots plain = readPlannedShots(litchiMav(false, clock).XMLTEXT);
    EXPECT_TRUE(plain.error.isEmpty());
    ASSERT_EQ(plain.shots.size(), 33);
    EXPECT_EQ(plain.shots[4].id, 5);
    EXPECT_EQ(plain.shots[4].yaw, 45.0);
    EXPECT_EQ(plain.shots[32].pitch, -90.0);
    // With bracketing a position has three entries: it is one planned shot, under its first id.
    const PlannedShots aeb = readPlannedShots(litchiMav(true, clock).XMLTEXT);
    // Still 33, not 99, since the entries of one position are merged.
    ASSERT_EQ(aeb.shots.size(), 33);
    // Ids 1 to 3 belong to the first position, so the second starts at 4.
    EXPECT_EQ(aeb.shots[1].id, 4);

    struct Case {
        const char* text;
        const char* error;
    };
    // The column counts the characters read up to the end of the offending tag: the 8 of <other/>,
    // or 13 for the opening pict plus 7 for its end tag, giving 20. Where the expected text stops
    // after the position, the message that follows is left open.
    const Case cases[] = {
        {"not a plan at all", "line 1, column 1: "},
        {"<papywizard><shoot><pict id=\"1\"><position yaw=\"1\" pitch=\"2\"/></pict>\n<pict id=\"2\">", "line 2, column "},
        {"<other/>", "line 1, column 8: not a Papywizard document"},
        {"<papywizard>\n<shoot>\n<pict id=\"1\"></pict></shoot></papywizard>", "line 3, column 20: a pict without a position"},
        {"<papywizard><shoot>\n<pict id=\"1\"><position yaw=\"nan\" pitch=\"0\"/></pict></shoot></papywizard>",
         "line 2, column 44: the position's yaw is no number"},
        {"<papywizard><shoot>\n<pict id=\"1\"><position yaw=\"0\"/></pict></shoot></papywizard>",
         "line 2, column 32: the position's pitch is no number"},
        {"", "line 1, column 0: "},
    };
    for (const Case& c : cases) {
        const PlannedShots r = readPlannedShots(QString::fromUtf8(c.text));
        // The truncated document has one complete pict before the break, yet nothing of it may be
        // returned: an error means no shots at all.
        EXPECT_TRUE(r.shots.isEmpty()) << c.text;
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.error))) << c.text << " -> " << r.error.toStdString();
    }
}

TEST(PlanComparison, AFolderWithThreeImagesRemovedListsExactlyThoseThreePlannedShots)
{
    const FixedClock clock(plantest::fixedMoment());
    const PlanState s = litchiMav(false, clock);
    const QVector<PlannedShot> planned = readPlannedShots(s.XMLTEXT).shots;
    Plan folder = folderOf(planned, s.plan.lens);
    // From the highest id down, because each removal shifts the images behind it. Removing 2 first
    // would leave shot 7 at index 5, and index 6 would then take out shot 8.
    for (int id : {20, 7, 2})
        folder.shots.remove(id - 1);
    const PlanComparison c = comparePlanned(planned, folder);
    EXPECT_EQ(c.status, CoverageStatus::Ok);
    // Missing shots come in planned order, not in the order the images were removed.
    EXPECT_EQ(idsOf(c.missing), (std::vector<int>{2, 7, 20}));
    EXPECT_TRUE(c.unplanned.isEmpty());
    EXPECT_EQ(c.images, 30);
    EXPECT_EQ(comparisonSummary(c, QStringLiteral("100_0001")).toStdString(),
              "100_0001: 30 of 33 planned shots taken, 3 missing, 0 images far from every planned shot");
    EXPECT_EQ(missingShotText(c.missing[1]).toStdString(), "missing planned shot 7: yaw 45 pitch -35");

    // An image far from every planned shot, one whose angles are no numbers.
    Shot stray = folder.shots.front();
    stray.pitch = 60;
    stray.yaw = 20;
    folder.shots.append(stray);
    stray.yaw = std::numeric_limits<double>::quiet_NaN();
    folder.shots.append(stray);
    const PlanComparison more = comparePlanned(planned, folder);
    // The 30 images left hold indexes 0 to 29, so the strays are 30 and 31. An image without a
    // usable yaw is reported, neither dropped nor paired.
    EXPECT_EQ(more.unplanned, (QVector<int>{30, 31}));
    EXPECT_EQ(idsOf(more.missing), (std::vector<int>{2, 7, 20}));
}

TEST(PlanComparison, DirectionsOnTheSphereWhereYawWrapsAndMeansNothingAtThePoles)
{
    const QVector<PlannedShot> planned{{1, 179.5, 0}, {2, 0, 89}, {3, -90, -90}, {4, 30, 0}, {4, 30, 0}};
    Plan folder;
    folder.lens = Lens{60, 40, 4000, 3000};  // pairs within 10 degrees
    // Image i lies near planned shot i: about 1.4 degrees across the 180 seam, about 1.5 near the
    // zenith despite 150 degrees of yaw between them, 2 at the nadir, then 0 and 8.
    for (auto a : std::vector<std::pair<double, double>>{{-179.5, 1}, {150, 89.5}, {90, -88}, {30, 0}, {38, 0}}) {
        Shot s;
        s.yaw = a.first;
        s.pitch = a.second;
        folder.shots.append(s);
    }
    const PlanComparison c = comparePlanned(planned, folder);
    EXPECT_EQ(c.radius, 10.0);
    EXPECT_TRUE(c.missing.isEmpty()) << "repeated ids are two planned shots, each with its image";
    // Entry i is the index of the image that took planned shot i. The two shots with id 4 are
    // equally far from image 3, so this also fixes the tie: the earlier one gets it and the later
    // one takes image 4.
    EXPECT_EQ(c.takenBy, (QVector<int>{0, 1, 2, 3, 4}));

    // The closest pair first: a planned shot does not take the image its neighbour lies on.
    const PlanComparison close = comparePlanned({{1, 0, 0}, {2, 9, 0}}, [&] {
        // The copy keeps the lens, and with it the 10 degree radius.
        Plan p = folder;
        p.shots.resize(0);
        Shot s;
        // In yaw this is 8 degrees from shot 1 and 1 from shot 2. Pairing in planned order would
        // give it to shot 1, which is also within the radius.
        s.yaw = 8;
        p.shots.append(s);
        return p;
    }());
    EXPECT_EQ(idsOf(close.missing), (std::vector<int>{1}));

    folder.lens.hfov = 0;
    EXPECT_EQ(comparePlanned(planned, folder).status, CoverageStatus::BadLens);
}

// Comparing each shot with each image would be 100 million pairs. No time is asserted, so a slow
// pairing shows only in how long the test runs.
TEST(PlanComparison, TenThousandEntriesOnEachSide)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<double> yaw(-180, 180), pitch(-90, 90);
    QVector<PlannedShot> planned;
    for (int i = 0; i < 10000; ++i)
        planned.append({i + 1, yaw(random), pitch(random)});
    Plan folder = folderOf(planned, Lens{10, 8, 4000, 3000});
    folder.shots.remove(5000);
    const PlanComparison c = comparePlanned(planned, folder);
    EXPECT_EQ(c.images, 9999);
    // With one image fewer than planned shots, at least one stays without. Which one is not
    // asserted: among random directions a neighbour's image may fill the gap, and the offsets may
    // leave further shots unpaired.
    EXPECT_GE(c.missing.size(), 1);
}

TEST(CoverageJsonWithExtras, ExtraShotsAndTheComparisonBesideTheCoverage)
{
    Plan plan;
    plan.lens = Lens{90, 90, 4000, 3000};
    for (auto a : std::vector<std::pair<double, double>>{{0, 0}, {90, 0}, {180, 0}, {270, 0}}) {
        Shot s;
        s.yaw = a.first;
        s.pitch = a.second;
        s.file = QStringLiteral("/card/a.JPG");
        plan.shots.append(s);
    }
    const Coverage c = computeCoverage(plan);
    // The 0 keeps the extra shots at or below the horizon. The cap above 45 degrees is (1 -
    // 0.7071) / 2 of the sphere, about 14.6 percent, and no such shot reaches it.
    const FillShots fill = fillShots(plan, c, 0);
    // Shot 1 matches image 0 exactly. Shot 2 points at the zenith, 90 degrees from each image, so
    // it is missing and images 1 to 3 are unplanned.
    const PlanComparison comparison = comparePlanned({{1, 0, 0}, {2, 0, 90}}, plan);
    const QJsonObject o = QJsonDocument::fromJson(coverageJson(c, &fill, &comparison, plan)).object();
    EXPECT_EQ(o.value(QStringLiteral("fill_shots")).toArray().size(), fill.shots.size());
    // Tilted no higher than the horizon, the 90-degree pictures leave the sky above 45 open.
    EXPECT_NEAR(o.value(QStringLiteral("unreachable_percent")).toDouble(), (1 - std::sin(3.14159265358979 / 4)) / 2 * 100,
                0.05);
    const QJsonArray missing = o.value(QStringLiteral("missing_planned")).toArray();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0].toObject().value(QStringLiteral("id")).toInt(), 2);
    const QJsonArray unplanned = o.value(QStringLiteral("unplanned_images")).toArray();
    ASSERT_EQ(unplanned.size(), 3);
    // The report gives the bare file name, without the folder.
    EXPECT_EQ(unplanned[0].toObject().value(QStringLiteral("file")).toString(), QStringLiteral("a.JPG"));
    EXPECT_EQ(unplanned[0].toObject().value(QStringLiteral("yaw")).toDouble(), 90.0);
    // Without extras the report is the coverage's alone.
    EXPECT_EQ(coverageJson(c, nullptr, nullptr, plan), coverageJson(c));
}

}  // namespace
