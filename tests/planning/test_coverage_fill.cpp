// The extra shots that close a plan's holes, against cases worked by hand and against
// the coverage itself: what they leave open of the reachable sphere, what lies beyond
// the camera's tilt, their order, and the two documents they are written as.
#include "coverage_fill.h"
#include "generators.h"
#include "plan_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Plan planOf(double hfov, double vfov, const std::vector<std::pair<double, double>>& angles)
{
    Plan p;
    p.lens = Lens{hfov, vfov, 4000, 3000};
    for (const auto& a : angles) {
        Shot s;
        s.pictures = {Picture{static_cast<int>(p.shots.size()) + 1, 1}};
        s.yaw = a.first;
        s.pitch = a.second;
        p.shots.append(s);
    }
    return p;
}

// The four faces of a cube around the horizon and its bottom: the top face is the hole.
Plan cubeWithoutTop() { return planOf(90, 90, {{0, 0}, {90, 0}, {180, 0}, {270, 0}, {0, -90}}); }

double coveredAfter(const Plan& plan, const FillShots& f) { return computeCoverage(withFillShots(plan, f)).coveredPercent; }

PlanState litchiMav(int zenithIndex, const FixedClock& clock)
{
    plantest::Settings set;
    set.zenithIndex = zenithIndex;
    PlanState s = plantest::makeState(set);
    shootColumnWise(s, clock, 8, 4);
    return s;
}

// The share of the directions up to `reach` (a Fibonacci spiral of them) that no
// picture holds, each picture tested as a camera frame: nothing shared with the
// row-wise coverage the extra shots are chosen and checked by.
double openBelow(const Plan& plan, double reach, int directions)
{
    struct Frame {
        double forward[3], right[3], up[3];
    };
    auto rad = [](double d) { return d * kPi / 180; };
    std::vector<Frame> frames;
    for (const Shot& s : plan.shots) {
        const double y = rad(s.yaw), p = rad(s.pitch);
        frames.push_back({{std::cos(p) * std::cos(y), std::cos(p) * std::sin(y), std::sin(p)},
                          {-std::sin(y), std::cos(y), 0},
                          {-std::sin(p) * std::cos(y), -std::sin(p) * std::sin(y), std::cos(p)}});
    }
    const double th = std::tan(rad(plan.lens.hfov) / 2), tv = std::tan(rad(plan.lens.vfov) / 2);
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const double turn = kPi * (3 - std::sqrt(5.0));
    const double top = std::sin(rad(reach));
    long open = 0, counted = 0;
    for (int i = 0; i < directions; ++i) {
        const double z = 1 - (2.0 * i + 1) / directions, r = std::sqrt(1 - z * z);
        if (z > top)
            continue;
        ++counted;
        const double d[3] = {r * std::cos(turn * i), r * std::sin(turn * i), z};
        bool held = false;
        for (const Frame& f : frames) {
            const double fz = dot(f.forward, d);
            if (fz > 0 && std::abs(dot(f.right, d)) <= th * fz && std::abs(dot(f.up, d)) <= tv * fz) {
                held = true;
                break;
            }
        }
        open += !held;
    }
    return 100.0 * double(open) / double(counted);
}

// The plan without the shot nearest to a direction.
Plan withoutShotNear(Plan plan, double yaw, double pitch)
{
    int nearest = 0;
    double best = 1e9;
    for (int i = 0; i < plan.shots.size(); ++i) {
        const double d = std::abs(std::remainder(plan.shots[i].yaw - yaw, 360.0)) + std::abs(plan.shots[i].pitch - pitch);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    plan.shots.remove(nearest);
    return plan;
}

TEST(FillShots, TheHolesWithinReachAreClosedAsADirectTestOfEachDirectionFindsIt)
{
    const FixedClock clock(plantest::fixedMoment());
    std::mt19937 random(11);
    std::uniform_real_distribution<double> yaw(-180, 180), pitch(-90, 30);
    std::vector<std::pair<double, double>> images;
    for (int i = 0; i < 40; ++i)
        images.push_back({yaw(random), pitch(random)});
    const Plan folder = planOf(73.74, 58.71, images);
    struct Case {
        const char* name;
        Plan plan;
        double tilt;
    };
    // A camera that tilts to 90 reaches everything: nothing may stay open.
    const Case cases[] = {
        {"cube without its top", cubeWithoutTop(), 90},
        {"grid without zenith shots", litchiMav(0, clock).plan, 90},
        {"grid with 9 zenith shots less one of its second row", withoutShotNear(litchiMav(3, clock).plan, 90, -7), 90},
        {"40 random images", folder, 90},
    };
    for (const Case& c : cases) {
        const FillShots f = fillShots(c.plan, c.tilt);
        ASSERT_EQ(f.status, CoverageStatus::Ok) << c.name;
        EXPECT_EQ(f.openSkyPercent, 0.0) << c.name;
        EXPECT_GT(openBelow(c.plan, 90, 200000), 0.1) << c.name << ": open before";
        // 0.1 % may stay open; the spiral's own error at 200,000 directions is a few in 100,000.
        EXPECT_LE(openBelow(withFillShots(c.plan, f), 90, 200000), 0.105) << c.name;
        EXPECT_GE(f.reachableClosedPercent, 99.9) << c.name;
    }
}

TEST(FillShots, TheMissingTopFaceOfACubeIsOneShotStraightUp)
{
    const Plan plan = cubeWithoutTop();
    const FillShots f = fillShots(plan, 90);
    ASSERT_EQ(f.status, CoverageStatus::Ok);
    ASSERT_EQ(f.shots.size(), 1);
    EXPECT_EQ(f.shots[0].pitch, 90.0);
    EXPECT_EQ(std::fmod(f.shots[0].yaw + 360, 90.0), 0.0) << "turned as the faces around it";
    EXPECT_NEAR(f.closedPercent, 100.0 / 6, 0.05);
    EXPECT_EQ(f.unreachablePercent, 0.0);
    EXPECT_NEAR(coveredAfter(plan, f), 100, 0.01);
    EXPECT_EQ(fillFigures(f).toStdString(), "1 extra shot closes 16.7 %");
}

TEST(FillShots, AGridWithoutZenithShotsIsClosedByShotsAtItsTop)
{
    const FixedClock clock(plantest::fixedMoment());
    const PlanState s = litchiMav(0, clock);
    const Coverage before = computeCoverage(s.plan);
    ASSERT_FALSE(before.holes.isEmpty());
    const FillShots f = fillShots(s.plan, before, 90);
    ASSERT_FALSE(f.shots.isEmpty());
    // The same grid with its 5 zenith shots is closed by them; shots on whole degrees
    // chosen one by one leave slivers between them and the top row, which one more closes.
    EXPECT_LE(f.shots.size(), 6);
    for (const FillShot& shot : f.shots)
        EXPECT_GT(shot.pitch, 20) << "only above the top row, at the tilt of 20, is anything open";
    EXPECT_GE(f.reachableClosedPercent, 99.9);
    EXPECT_NEAR(coveredAfter(s.plan, f), before.coveredPercent + f.closedPercent, 1e-9);
}

TEST(FillShots, AGridMissingOneColumnGetsThatColumnBack)
{
    const FixedClock clock(plantest::fixedMoment());
    const PlanState s = litchiMav(3, clock);
    // The grid with its 9 zenith shots leaves small gaps below the zenith ring: closed
    // first (to 99.9 %), so that only the column is open.
    Plan plan = withFillShots(s.plan, fillShots(s.plan, 90));
    // Column 1 of the 8: ids 5 to 8 at yaw 45.
    int removed = 0;
    for (int i = plan.shots.size() - 1; i >= 0; --i)
        if (plan.shots[i].pictures.front().id >= 5 && plan.shots[i].pictures.front().id <= 8) {
            plan.shots.remove(i);
            ++removed;
        }
    ASSERT_EQ(removed, 4);
    const FillShots f = fillShots(plan, highestTilt(plan));
    EXPECT_LE(f.shots.size(), 4);
    for (const FillShot& shot : f.shots)
        EXPECT_NEAR(shot.yaw, 45, 30) << "nearer the missing column than its neighbours: " << shot.yaw << " " << shot.pitch;
    EXPECT_GE(f.reachableClosedPercent, 99.9);
    EXPECT_EQ(f.unreachablePercent, 0.0);
}

TEST(FillShots, TheSkyBeyondTheTiltIsReportedAndNotChased)
{
    // Pictures 90 degrees high tilted at most to the horizon reach up to pitch 45; the
    // missing top face of the cube comes down to 35.3 at its corners. It reaches beyond
    // the tilt, so no shot goes into its corners: they would leave it as open as it is.
    const Plan cube = cubeWithoutTop();
    const FillShots f = fillShots(cube, 0);
    EXPECT_EQ(f.reachPitch, 45.0);
    EXPECT_TRUE(f.shots.isEmpty());
    EXPECT_NEAR(f.openSkyPercent, 100.0 / 6, 0.05);
    EXPECT_NEAR(f.openSkyPitch, 35.26, 0.8);
    EXPECT_NEAR(f.unreachablePercent, (1 - std::sin(kPi / 4)) / 2 * 100, 0.05);
    EXPECT_EQ(fillFigures(f).toStdString(), "no hole within reach \u00b7 open sky 16.7 % above pitch 35");
    EXPECT_EQ(openSkyText(f, QStringLiteral(" (--zenith 2)")).toStdString(),
              "the sky above pitch 45 cannot be reached with this camera: add zenith shots (--zenith 2) or a higher tilt");
    EXPECT_EQ(openSkyText(f, QString()).toStdString(),
              "the sky above pitch 45 cannot be reached with this camera: add zenith shots or a higher tilt");

    // A grid at its tilt: the notches between its top row's pictures open into the sky.
    const FixedClock clock(plantest::fixedMoment());
    const Plan grid = litchiMav(0, clock).plan;
    const FillShots atTilt = fillShots(grid, highestTilt(grid));
    EXPECT_TRUE(atTilt.shots.isEmpty());
    EXPECT_GT(atTilt.openSkyPercent, atTilt.unreachablePercent) << "the notches are part of the open sky";

    // A hole within reach beside the open sky is closed, the sky left as it is.
    const Plan gap = withoutShotNear(grid, 90, -35);
    const Coverage before = computeCoverage(gap);
    const FillShots both = fillShots(gap, before, highestTilt(gap));
    ASSERT_FALSE(both.shots.isEmpty());
    for (const FillShot& shot : both.shots)
        EXPECT_NEAR(shot.pitch, -35, 30) << shot.yaw;
    EXPECT_GE(both.reachableClosedPercent, 99.9);
    EXPECT_NEAR(both.openSkyPercent, atTilt.openSkyPercent, 0.01);
    EXPECT_GE(reachableHolesClosed(before, computeCoverage(withFillShots(gap, both)), both.reachPitch), 99.9);
    EXPECT_TRUE(fillFigures(both).endsWith(QStringLiteral(" \u00b7 open sky 14.9 % above pitch 43")))
        << fillFigures(both).toStdString();

    // Tilted no higher than the bottom, nothing of the hole can be reached.
    const FillShots none = fillShots(planOf(90, 90, {{0, -90}}), -90);
    EXPECT_TRUE(none.shots.isEmpty());
    EXPECT_EQ(none.reachPitch, -45.0);
    EXPECT_TRUE(fillFigures(none).startsWith(QStringLiteral("no hole within reach \u00b7 open sky ")))
        << fillFigures(none).toStdString();
    EXPECT_TRUE(openSkyText(none, QString()).startsWith(QStringLiteral("the sky above pitch -45 cannot")));
}

TEST(FillShots, RowsFromTheTopDownWithTheYawTurningOneWay)
{
    const FixedClock clock(plantest::fixedMoment());
    PlanState s = litchiMav(3, clock);
    Plan plan = s.plan;
    // Holes in two rows, apart from each other: shots 2, 6 and 11 of the second row, 19 of the third.
    for (int id : {19, 11, 6, 2})
        plan.shots.remove(id - 1);
    const FillShots f = fillShots(plan, highestTilt(plan));
    ASSERT_GE(f.shots.size(), 3);
    // A row goes on while the pitch stays within half a picture of the row's highest.
    double turned = 0, rowPitch = f.shots[0].pitch;
    for (int i = 1; i < f.shots.size(); ++i) {
        const FillShot& a = f.shots[i - 1];
        const FillShot& b = f.shots[i];
        EXPECT_LE(b.pitch, a.pitch + s.plan.lens.vfov / 2) << "shot " << i << " goes back up";
        const double turn = std::fmod(b.yaw - a.yaw + 720, 360);
        if (rowPitch - b.pitch > s.plan.lens.vfov / 2) {
            rowPitch = b.pitch;
            turned = 0;
        }
        rowPitch = std::max(rowPitch, b.pitch);
        turned += turn;
        EXPECT_LT(turned, 360) << "shot " << i << ": at most one turn per row";
    }
    EXPECT_GE(f.reachableClosedPercent, 99.9);
}

TEST(FillShots, NothingToDoWithoutHolesAndAClearAnswerForBadInput)
{
    const FillShots closed = fillShots(planOf(90, 90, {{0, 0}, {90, 0}, {180, 0}, {270, 0}, {0, 90}, {0, -90}}), 90);
    EXPECT_TRUE(closed.shots.isEmpty());
    EXPECT_EQ(fillFigures(closed).toStdString(), "no holes: the sphere is closed");

    for (double angle : {0.0, 180.0, 200.0, kNaN}) {
        const FillShots f = fillShots(planOf(angle, 40, {{0, 0}}), 90);
        EXPECT_EQ(f.status, CoverageStatus::BadLens) << angle;
        EXPECT_TRUE(f.shots.isEmpty());
        EXPECT_TRUE(fillFigures(f).isEmpty());
    }
    const FillShots empty = fillShots(planOf(60, 40, {}), 90);
    EXPECT_EQ(empty.status, CoverageStatus::NoShots);
    EXPECT_TRUE(empty.shots.isEmpty());

    // NaN angles count as the coverage counts them (0), a NaN tilt as no limit.
    const FillShots nan = fillShots(planOf(90, 90, {{kNaN, kNaN}, {90, 0}, {180, 0}, {270, 0}, {0, -90}}), kNaN);
    EXPECT_EQ(nan.highestTilt, 90.0);
    EXPECT_EQ(nan.shots.size(), 1);
}

TEST(FillShots, TenThousandSmallPicturesEndWithTheirHolesClosed)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> yaw(-180, 180), height(-1, 1);
    std::vector<std::pair<double, double>> angles;
    for (int i = 0; i < 10000; ++i)
        angles.push_back({yaw(random), std::asin(height(random)) * 180 / kPi});
    const Plan plan = planOf(6, 4, angles);
    const FillShots f = fillShots(plan, 90);
    EXPECT_EQ(f.status, CoverageStatus::Ok);
    EXPECT_FALSE(f.shots.isEmpty());
    // What stays open are specks smaller than a hole, seams between the pictures.
    EXPECT_TRUE(computeCoverage(withFillShots(plan, f)).holes.isEmpty());
}

TEST(FillShotsDocuments, TheCsvShotListAndThePapywizardDocumentOfThePlan)
{
    const FixedClock clock(plantest::fixedMoment());
    const PlanState s = litchiMav(0, clock);
    FillShots f;
    f.status = CoverageStatus::Ok;
    f.shots = {{-45, 60}, {45, 60}, {0, 90}};
    EXPECT_TEXT(fillShotsCsv(s, f),
                QStringLiteral("Litchi up down MAV 8x4 30% 28mm 3 extra shots;;;FOH;65.47;FOV;50.73;PIXH;21994;PIXV;"
                               "10644\nYAW;PITCH\n315;60\n45;60\n0;90\n"))
        << "yaw from 0 to 360 as in the plan's own list";

    const QString xml = fillShotsXml(s, clock, f);
    EXPECT_TRUE(xml.startsWith(s.XMLTEXT.left(s.XMLTEXT.indexOf(QStringLiteral("<shoot>\n")) + 8)))
        << "the plan's own header";
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</shoot>\n</papywizard>\n")));
    const QVector<plantest::Pict> picts = plantest::picts(xml);
    ASSERT_EQ(picts.size(), 3);
    EXPECT_EQ(plantest::ids(picts), (QVector<int>{1, 2, 3}));
    EXPECT_TRUE(xml.contains(QStringLiteral("<position pitch=\"60\" roll=\"0\" yaw=\"-45\"/>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<position pitch=\"90\" roll=\"0\" yaw=\"0\"/>")));

    // Without a document of its own the plan gets the generic mission's header.
    PlanState bare = s;
    bare.XMLTEXT.clear();
    bare.CSVTEXT.clear();
    EXPECT_TRUE(isPapywizardDocument(fillShotsXml(bare, clock, f)));
    EXPECT_TRUE(fillShotsCsv(bare, f).startsWith(QStringLiteral("MAV 3 extra shots;;;FOH;")));
}

}  // namespace
