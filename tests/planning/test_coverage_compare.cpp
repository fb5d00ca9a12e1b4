// Planned against taken: the planned shots read from Papywizard documents, paired with
// the images of a folder on the sphere, and what the report and the lines say of it.
#include "all_pairs_reference.h"
#include "coverage_compare.h"
#include "coverage_fill.h"
#include "generators.h"
#include "plan_setup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

namespace {

// Both variants shoot the same grid, eight columns of four rows taken column by column, and differ
// only in bracketing. Ids run down a column before the yaw moves on, which the tests below rely on
// when they turn an id into a position.
PlanState litchiMav(bool aeb, const FixedClock& clock)
{
    plantest::Settings set;
    set.aeb = aeb;
    PlanState s = plantest::makeState(set);
    shootColumnWise(s, clock, 8, 4);
    return s;
}

// A folder that took the planned shots, each a little off as a gimbal leaves it.
Plan folderOf(const QVector<PlannedShot>& planned, const Lens& lens)
{
    // The fixed seed repeats the same offsets on each run, so a failure can be reproduced.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> off(-2, 2);
    Plan p;
    p.lens = lens;
    for (const PlannedShot& shot : planned) {
        Shot s;
        s.pictures = {Picture{static_cast<int>(p.shots.size()) + 1, 1}};
        s.yaw = shot.yaw + off(random);
        // A shot planned straight down at -90 would otherwise get a pitch below -90 whenever its
        // offset is negative.
        s.pitch = std::clamp(shot.pitch + off(random), -90.0, 90.0);
        s.file = QStringLiteral("/card/DJI_%1.JPG").arg(p.shots.size() + 1, 4, 10, QLatin1Char('0'));
        p.shots.append(s);
    }
    return p;
}

// Keeps the order of the list, so comparing against literal ids checks the order of the shots as
// well as which ones they are.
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
    // 8 columns of 4 rows make 32 shots, and the one straight down, read last, makes 33. Index 4
    // opens the second column, at yaw 360 / 8 = 45.
    ASSERT_EQ(plain.shots.size(), 33);
    EXPECT_EQ(plain.shots[4].id, 5);
    EXPECT_EQ(plain.shots[4].yaw, 45.0);
    EXPECT_EQ(plain.shots[32].pitch, -90.0);
    // With bracketing a position has three entries: it is one planned shot, under its first id.
    const PlannedShots aeb = readPlannedShots(litchiMav(true, clock).XMLTEXT);
    ASSERT_EQ(aeb.shots.size(), 33);
    // The first position uses up ids 1 to 3, so the second one starts at 4.
    EXPECT_EQ(aeb.shots[1].id, 4);

    // The error is only the start of the expected message, so wording that follows the line and
    // column of malformed XML can vary. The column is counted to the end of the tag just read: the
    // pict tag of 13 characters and the position tag of 31 put the yaw "nan" at column 44.
    struct Case {
        const char* text;
        const char* error;
    };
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
        // Beyond a turn, or an id no int holds: read as they were, the lines would name
        // "yaw 9200000000000000000" and planned shot 0.
        {"<papywizard><shoot>\n<pict id=\"1\"><position yaw=\"3e9\" pitch=\"0\"/></pict></shoot></papywizard>",
         "line 2, column 44: the position's yaw 3e9 lies outside -360 to 360"},
        {"<papywizard><shoot>\n<pict id=\"1\"><position yaw=\"10\" pitch=\"-360.5\"/></pict></shoot></papywizard>",
         "line 2, column 48: the position's pitch -360.5 lies outside -360 to 360"},
        {"<papywizard><shoot>\n<pict id=\"99999999999\"><position yaw=\"0\" pitch=\"0\"/></pict></shoot></papywizard>",
         "line 2, column 23: the pict's id '99999999999' is no whole number up to 2147483647"},
        {"<papywizard><shoot>\n<pict id=\"7b\"><position yaw=\"0\" pitch=\"0\"/></pict></shoot></papywizard>",
         "line 2, column 14: the pict's id '7b' is no whole number up to 2147483647"},
    };
    for (const Case& c : cases) {
        const PlannedShots r = readPlannedShots(QString::fromUtf8(c.text));
        // An error leaves no partial result: the second case holds one complete pict before the
        // text breaks off, and even that one must not be returned.
        EXPECT_TRUE(r.shots.isEmpty()) << c.text;
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.error))) << c.text << " -> " << r.error.toStdString();
    }
}

TEST(PlannedShots, TheLimitsOfAPlanAreItsWholeTurnAndAMillionShots)
{
    // A turn either way is a plan's own (and the largest ids); the millionth shot is read,
    // the next one refused where it stands rather than paired.
    const PlannedShots edge = readPlannedShots(QStringLiteral(
        "<papywizard><shoot><pict id=\"2147483647\"><position yaw=\"-360\" pitch=\"360\"/></pict>"
        "<pict><position yaw=\"359.5\" pitch=\"-90\"/></pict></shoot></papywizard>"));
    ASSERT_TRUE(edge.error.isEmpty()) << edge.error.toStdString();
    ASSERT_EQ(edge.shots.size(), 2);
    EXPECT_EQ(edge.shots[0].id, 2147483647);
    // The second pict has no id at all. That is accepted and read as 0, unlike an id that is
    // present but unreadable.
    EXPECT_EQ(edge.shots[1].id, 0);

    // The line break at the end puts each pict on a line of its own, so the line in the error
    // message tells which pict was refused.
    const QString pict = QStringLiteral("<pict id=\"1\"><position yaw=\"0\" pitch=\"0\"/></pict>\n");
    QString text = QStringLiteral("<papywizard><shoot>\n");
    text.reserve(pict.size() * (kMostPlannedShots + 2));
    for (int i = 0; i < kMostPlannedShots; ++i)
        text += pict;
    const QString end = QStringLiteral("</shoot></papywizard>");
    // The million picts share one id and one position and must still count as a million shots:
    // repeats are not merged.
    EXPECT_EQ(readPlannedShots(text + end).shots.size(), kMostPlannedShots);
    const PlannedShots over = readPlannedShots(text + pict + end);
    EXPECT_TRUE(over.shots.isEmpty());
    EXPECT_EQ(over.error.toStdString(), "line 1000002, column 42: more than 1000000 planned shots");
}

TEST(PlanComparison, AFolderWithThreeImagesRemovedListsExactlyThoseThreePlannedShots)
{
    const FixedClock clock(plantest::fixedMoment());
    const PlanState s = litchiMav(false, clock);
    const QVector<PlannedShot> planned = readPlannedShots(s.XMLTEXT).shots;
    Plan folder = folderOf(planned, s.plan.lens);
    // Removed from the highest index down, because each removal shifts the images behind it. With
    // 2 taken out first, index 6 would hold the image of shot 8 instead of 7.
    for (int id : {20, 7, 2})
        folder.shots.remove(id - 1);
    const PlanComparison c = comparePlanned(planned, folder);
    EXPECT_EQ(c.status, CoverageStatus::Ok);
    // Missing shots are listed in the order of the plan, not in the order their images were
    // removed.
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
    // Unplanned images are given as indices into the folder's shots. 30 images were left, so the
    // two strays are 30 and 31, and neither may take one of the missing shots.
    EXPECT_EQ(more.unplanned, (QVector<int>{30, 31}));
    EXPECT_EQ(idsOf(more.missing), (std::vector<int>{2, 7, 20}));
}

TEST(PlanComparison, DirectionsOnTheSphereWhereYawWrapsAndMeansNothingAtThePoles)
{
    // Entry by entry against the images below: 179.5 and -179.5 are 1 degree of yaw apart; 89 and
    // 89.5 lie about 1.5 degrees apart across the pole although their yaws differ by 150; at -90
    // yaw has no effect, leaving 2 degrees. The last two entries are equal and compete for the
    // images at distance 0 and 8.
    const QVector<PlannedShot> planned{{1, 179.5, 0}, {2, 0, 89}, {3, -90, -90}, {4, 30, 0}, {4, 30, 0}};
    Plan folder;
    folder.lens = Lens{60, 40, 4000, 3000};  // pairs within 10 degrees
    for (auto a : std::vector<std::pair<double, double>>{{-179.5, 1}, {150, 89.5}, {90, -88}, {30, 0}, {38, 0}}) {
        Shot s;
        s.yaw = a.first;
        s.pitch = a.second;
        folder.shots.append(s);
    }
    const PlanComparison c = comparePlanned(planned, folder);
    EXPECT_EQ(c.radius, 10.0);
    EXPECT_TRUE(c.missing.isEmpty()) << "repeated ids are two planned shots, each with its image";
    // For each planned shot, the index of its image. Both entries with id 4 are equally near to
    // image 3, and the earlier one gets it, leaving image 4 to the other.
    EXPECT_EQ(c.takenBy, (QVector<int>{0, 1, 2, 3, 4}));

    // The closest pair first: a planned shot does not take the image its neighbour lies on.
    const PlanComparison close = comparePlanned({{1, 0, 0}, {2, 9, 0}}, [&] {
        // Copied for its lens, which sets the radius; the images are replaced by a single one.
        Plan p = folder;
        p.shots.resize(0);
        Shot s;
        s.yaw = 8;
        p.shots.append(s);
        return p;
    }());
    EXPECT_EQ(idsOf(close.missing), (std::vector<int>{1}));

    folder.lens.hfov = 0;
    EXPECT_EQ(comparePlanned(planned, folder).status, CoverageStatus::BadLens);
}

TEST(PlanComparison, TenThousandEntriesOnEachSide)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<double> yaw(-180, 180), pitch(-90, 90);
    QVector<PlannedShot> planned;
    for (int i = 0; i < 10000; ++i)
        planned.append({i + 1, yaw(random), pitch(random)});
    // A quarter of the 8-degree side gives a radius of 2 degrees, while an offset of 2 in both
    // angles can reach about 2.8. Some images may therefore miss their own shot.
    Plan folder = folderOf(planned, Lens{10, 8, 4000, 3000});
    folder.shots.remove(5000);
    const PlanComparison c = comparePlanned(planned, folder);
    EXPECT_EQ(c.images, 9999);
    // Only a lower bound is certain: 9999 images cannot take 10000 shots, and how many more go
    // missing depends on the random positions.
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
    // The limit of 0 is the highest pitch an extra shot may have, which is what makes part of the
    // sky unreachable here.
    const FillShots fill = fillShots(plan, c, 0);
    // The image at yaw 0 takes the first planned shot. The one straight up is 90 degrees from each
    // image and stays missing, and the other three images are left unplanned.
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
    // Only the file name is written, without its folder. The first unplanned entry is image 1, at
    // yaw 90.
    EXPECT_EQ(unplanned[0].toObject().value(QStringLiteral("file")).toString(), QStringLiteral("a.JPG"));
    EXPECT_EQ(unplanned[0].toObject().value(QStringLiteral("yaw")).toDouble(), 90.0);
    // Without extras the report is the coverage's alone.
    EXPECT_EQ(coverageJson(c, nullptr, nullptr, plan), coverageJson(c));
}

}  // namespace


// Random sides crowded where the search can go wrong: on the borders of the grid's rows
// (a pair in two rows), across yaw +-180 and 0/360, at and beyond the poles, on one
// position repeated (ties broken by the order of the entries), in a cluster far
// tighter than the radius, and with images that have no angles or are extra brackets.
TEST(PlanComparison, PairsExactlyAsSortingEveryPairWouldOnCrowdedRandomSides)
{
    struct Case {
        const char* name;
        Lens lens;
        int planned;
        int images;
        // Draws one position. Planned shots and images come from the same function, so both sides
        // crowd the same places.
        std::function<std::pair<double, double>(std::mt19937&)> place;
    };
    // The two draws inside a make_pair may run in either order, so positions can differ between
    // compilers. The test holds regardless, since both searches are given the same sides.
    auto uniform = [](double lo, double hi) {
        return [lo, hi](std::mt19937& r) { return std::uniform_real_distribution<double>(lo, hi)(r); };
    };
    const double radius = 10;  // a quarter of the 40-degree side
    const Lens lens{60, 40, 4000, 3000};
    // "Whole degrees" has a radius of 9, so pairs can lie right at the limit and many distances
    // are equal. In the tight cluster the cosine of a distance rounds to 1, so a comparison by
    // cosine alone could not rank the pairs.
    const Case cases[] = {
        {"sphere", lens, 300, 300,
            [&](std::mt19937& r) { return std::make_pair(uniform(-180, 180)(r), uniform(-90, 90)(r)); }},
        {"row borders", lens, 200, 200,
            [&](std::mt19937& r) {
                // Rows 10 degrees high have 17 inner borders, from pitch -80 to 80; each position
                // lies within 3 degrees of one.
                const int border = std::uniform_int_distribution<int>(1, 17)(r);
                return std::make_pair(uniform(0, 40)(r), -90 + border * radius + uniform(-3, 3)(r));
            }},
        {"yaw wrap", lens, 150, 150,
            [&](std::mt19937& r) {
                // Yaws gather around 0, 180 and 360 without being normalised: 354 and -6 are the
                // same direction and must pair as such.
                const double around = std::uniform_int_distribution<int>(0, 2)(r) * 180.0;
                return std::make_pair(around + uniform(-6, 6)(r), uniform(-20, 20)(r));
            }},
        {"poles", lens, 150, 150,
            [&](std::mt19937& r) {
                const double sign = std::uniform_int_distribution<int>(0, 1)(r) ? 1 : -1;
                return std::make_pair(uniform(-400, 400)(r), sign * uniform(78, 95)(r));
            }},
        {"one position repeated", lens, 60, 25,
            [&](std::mt19937& r) {
                // The yaws are 0, 4 and 8, all within the radius of each other, so each pair is a
                // candidate and ties are everywhere. With 25 images for 60 shots, at least 35 stay
                // missing.
                const int which = std::uniform_int_distribution<int>(0, 2)(r);
                return std::make_pair(which * 4.0, 0.0);
            }},
        {"whole degrees", Lens{36, 36, 4000, 3000}, 200, 200,
            [&](std::mt19937& r) {
                return std::make_pair(double(std::uniform_int_distribution<int>(0, 30)(r)),
                    double(std::uniform_int_distribution<int>(-12, 12)(r)));
            }},
        {"tight cluster", lens, 200, 100,
            [&](std::mt19937& r) { return std::make_pair(uniform(0, 1e-7)(r), uniform(0, 1e-7)(r)); }},
    };
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 4; ++seed) {
            std::mt19937 random(seed);
            QVector<PlannedShot> planned;
            for (int i = 0; i < c.planned; ++i) {
                const auto [yaw, pitch] = c.place(random);
                planned.append({i + 1, yaw, pitch});
            }
            Plan folder;
            folder.lens = c.lens;
            for (int i = 0; i < c.images; ++i) {
                const auto [yaw, pitch] = c.place(random);
                Shot s;
                s.yaw = yaw;
                s.pitch = pitch;
                // Indices 6, 13, 20 and so on are second pictures of a bracket. Together with the
                // missing pitch at 10, 21, 32 and so on, both can fall on one image, first at
                // index 76.
                s.pictures = {Picture{i + 1, i % 7 == 6 ? 2 : 1}};
                if (i % 11 == 10)
                    s.pitch = std::numeric_limits<double>::quiet_NaN();
                folder.shots.append(s);
            }
            const reference::Result expected = reference::allPairsSorted(planned, folder);
            const PlanComparison got = comparePlanned(planned, folder);
            // Compares the image index of each planned shot, so a tie resolved differently fails
            // even when the number of pairs is the same.
            EXPECT_EQ(got.takenBy, expected.takenBy) << c.name << " seed " << seed;
            EXPECT_EQ(got.unplanned, expected.unplanned) << c.name << " seed " << seed;
            int missing = 0;
            // A negative index marks a planned shot without an image, so counting those gives the
            // expected number of missing shots.
            for (int t : expected.takenBy)
                missing += t < 0;
            EXPECT_EQ(got.missing.size(), missing) << c.name << " seed " << seed;
        }
}
