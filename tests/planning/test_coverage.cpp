// The covered share of the sphere, its holes and the shares of each picture, checked
// against areas worked out by hand and against a direct test of many directions.
#include "coverage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double rad(double degrees) { return degrees * kPi / 180; }

// Share of the sphere in percent of a rectilinear picture h wide and v high.
double pictureShare(double h, double v)
{
    return 4 * std::asin(std::sin(rad(h) / 2) * std::sin(rad(v) / 2)) / (4 * kPi) * 100;
}

// The stated accuracy of a hole's area: 0.02 points or 2 %, whichever is larger.
double holeTolerance(double percent) { return std::max(0.02, 0.02 * percent); }

// Angle in degrees between two directions.
double angleBetween(double yaw1, double pitch1, double yaw2, double pitch2)
{
    const double c = std::sin(rad(pitch1)) * std::sin(rad(pitch2)) +
                     std::cos(rad(pitch1)) * std::cos(rad(pitch2)) * std::cos(rad(yaw1 - yaw2));
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / kPi;
}

Shot shotAt(double yaw, double pitch, int id)
{
    Shot s;
    s.pictures = {Picture{id, 1}};
    s.yaw = yaw;
    s.pitch = pitch;
    return s;
}

// Shots with ids 1, 2, ... in the order given.
Plan planOf(double hfov, double vfov, const std::vector<std::pair<double, double>>& angles)
{
    Plan p;
    p.lens = Lens{hfov, vfov, 4000, 3000};
    for (const auto& a : angles)
        p.shots.append(shotAt(a.first, a.second, p.shots.size() + 1));
    return p;
}

// The faces of a cube, turned by `turn` degrees: 90 x 90 pictures that exactly tile the
// sphere, so every hole left by a missing face is a face, a sixth of the sphere.
enum Face { Front = 1, Right = 2, Back = 4, Left = 8, Top = 16, Bottom = 32 };
Plan cubeFaces(int faces, double turn = 0)
{
    std::vector<std::pair<double, double>> angles;
    const std::pair<Face, std::pair<double, double>> all[] = {
        {Front, {turn, 0}},       {Right, {turn + 90, 0}}, {Back, {turn + 180, 0}},
        {Left, {turn + 270, 0}},  {Top, {turn, 90}},       {Bottom, {turn, -90}},
    };
    for (const auto& f : all)
        if (faces & f.first)
            angles.push_back(f.second);
    return planOf(90, 90, angles);
}
constexpr int kRing = Front | Right | Back | Left;
constexpr double kFace = 100.0 / 6;

std::vector<int> idsOf(const Coverage& c)
{
    std::vector<int> ids;
    for (const CoveredShot& s : c.shots)
        ids.push_back(s.id);
    return ids;
}

// A direction test that shares nothing with the row-wise computation: each picture as
// a camera frame, each direction on a Fibonacci spiral tested in it.
struct DirectTest {
    double coveredPercent = 0;
    std::vector<double> sharedPercent;
};

DirectTest directTest(const Plan& plan, int directions)
{
    struct Frame {
        double forward[3], right[3], up[3];
    };
    std::vector<Frame> frames;
    for (const Shot& s : plan.shots) {
        const double y = rad(s.yaw), p = rad(s.pitch);
        frames.push_back({{std::cos(p) * std::cos(y), std::cos(p) * std::sin(y), std::sin(p)},
                          {-std::sin(y), std::cos(y), 0},
                          {-std::sin(p) * std::cos(y), -std::sin(p) * std::sin(y), std::cos(p)}});
    }
    const double th = std::tan(rad(plan.lens.hfov) / 2), tv = std::tan(rad(plan.lens.vfov) / 2);
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    std::vector<long> own(frames.size()), shared(frames.size());
    std::vector<char> inside(frames.size());
    long covered = 0;
    const double turn = kPi * (3 - std::sqrt(5.0));
    for (int i = 0; i < directions; ++i) {
        const double z = 1 - (2.0 * i + 1) / directions, r = std::sqrt(1 - z * z);
        const double d[3] = {r * std::cos(turn * i), r * std::sin(turn * i), z};
        int count = 0;
        for (size_t k = 0; k < frames.size(); ++k) {
            const double fz = dot(frames[k].forward, d);
            inside[k] = fz > 0 && std::abs(dot(frames[k].right, d)) <= th * fz &&
                        std::abs(dot(frames[k].up, d)) <= tv * fz;
            count += inside[k];
        }
        covered += count > 0;
        for (size_t k = 0; k < frames.size(); ++k)
            if (inside[k]) {
                ++own[k];
                shared[k] += count > 1;
            }
    }
    DirectTest out;
    out.coveredPercent = 100.0 * double(covered) / directions;
    for (size_t k = 0; k < frames.size(); ++k)
        out.sharedPercent.push_back(own[k] ? 100.0 * double(shared[k]) / double(own[k]) : 0.0);
    return out;
}

}  // namespace

TEST(Coverage, OnePictureCoversItsShareAndLeavesTheRestAsOneHoleAroundTheOppositeDirection)
{
    struct Case {
        double hfov, vfov, yaw, pitch;
    };
    const Case cases[] = {
        {60, 40, 10, 20},  {90, 90, 0, 90},    {90, 90, 45, -90}, {120, 30, -170, 0},
        {20, 150, 180, 60}, {179, 179, 0, -5}, {2, 3, 100, -40},  {84, 67, 359, 89},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hfov << " x " << k.vfov << " at " << k.yaw << "/" << k.pitch);
        const Coverage c = computeCoverage(planOf(k.hfov, k.vfov, {{k.yaw, k.pitch}}));
        const double share = pictureShare(k.hfov, k.vfov);
        EXPECT_EQ(c.status, CoverageStatus::Ok);
        EXPECT_NEAR(c.coveredPercent, share, 0.05);
        ASSERT_EQ(c.holes.size(), 1);
        EXPECT_NEAR(c.holes[0].areaPercent, 100 - share, holeTolerance(100 - share));
        EXPECT_LT(angleBetween(c.holes[0].yaw, c.holes[0].pitch, k.yaw + 180, -k.pitch), 1.0);
        EXPECT_EQ(c.sharedPercent, QVector<double>{0.0});
        EXPECT_EQ(c.weakest, 0);
    }
}

TEST(Coverage, RingOfTouchingPicturesAtTheHorizonLeavesTwoCapsCentredOnThePoles)
{
    // n pictures 360/n wide: the caps are the hemispheres less the upper and lower
    // halves of the pictures. The pictures only touch, so they share nothing.
    struct Case {
        int count;
        double vfov;
    };
    const Case cases[] = {{4, 90}, {6, 60}, {8, 80}, {12, 50}, {5, 120}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.count << " pictures " << k.vfov << " high");
        const double h = 360.0 / k.count;
        std::vector<std::pair<double, double>> ring;
        for (int i = 0; i < k.count; ++i)
            ring.push_back({i * h, 0});
        const Coverage c = computeCoverage(planOf(h, k.vfov, ring));
        const double cap = 50 - k.count * pictureShare(h, k.vfov) / 2;
        EXPECT_NEAR(c.coveredPercent, 100 - 2 * cap, 0.05);
        ASSERT_EQ(c.holes.size(), 2);
        for (const CoverageHole& hole : c.holes)
            EXPECT_NEAR(hole.areaPercent, cap, holeTolerance(cap));
        EXPECT_NEAR(std::abs(c.holes[0].pitch), 90, 1.0);
        EXPECT_NEAR(c.holes[0].pitch + c.holes[1].pitch, 0, 1.0);
        for (double shared : c.sharedPercent)
            EXPECT_LT(shared, 0.01);
    }
}

TEST(Coverage, LunesBetweenMeridianStripsMeetAtThePoles)
{
    // Four strips 10 wide from the horizon up to 0.3 short of either pole cut the sphere
    // into four lunes that meet only around the poles: one hole.
    const Coverage c = computeCoverage(planOf(10, 179.4, {{0, 0}, {90, 0}, {180, 0}, {270, 0}}));
    EXPECT_NEAR(c.coveredPercent, 4 * pictureShare(10, 179.4), 0.05);
    ASSERT_EQ(c.holes.size(), 1);
    EXPECT_NEAR(c.holes[0].areaPercent, 100 - 4 * pictureShare(10, 179.4), 0.05);
}

TEST(Coverage, ABandThroughThePolesSplitsTheSphereInTwo)
{
    // Tall pictures half a degree wide along the meridian of yaw 0 and 180, the zenith
    // and nadir ones included, close a ring through both poles: east and west stay
    // apart, also in the rows at the poles, which the band cuts in two.
    const Coverage c = computeCoverage(planOf(0.5, 100, {{0, 0}, {180, 0}, {0, 90}, {0, -90}}));
    ASSERT_EQ(c.holes.size(), 2);
    EXPECT_NEAR(c.holes[0].areaPercent, (100 - c.coveredPercent) / 2, 0.05);
    EXPECT_NEAR(c.holes[1].areaPercent, (100 - c.coveredPercent) / 2, 0.05);
    EXPECT_LT(angleBetween(c.holes[0].yaw, c.holes[0].pitch, c.holes[0].yaw > 0 ? 90 : -90, 0), 1.0);
    EXPECT_LT(angleBetween(c.holes[0].yaw, c.holes[0].pitch, -c.holes[1].yaw, 0), 1.0);
}

TEST(Coverage, ZenithAndNadirPicturesCloseTheCaps)
{
    struct Case {
        int faces;
        int holes;
        double holePitch;
    };
    const Case cases[] = {
        {kRing | Top, 1, -90},
        {kRing | Bottom, 1, 90},
        {kRing | Top | Bottom, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "faces " << k.faces);
        const Coverage c = computeCoverage(cubeFaces(k.faces));
        EXPECT_NEAR(c.coveredPercent, 100 - k.holes * kFace, 0.05);
        ASSERT_EQ(c.holes.size(), k.holes);
        if (k.holes) {
            EXPECT_NEAR(c.holes[0].areaPercent, kFace, holeTolerance(kFace));
            EXPECT_NEAR(c.holes[0].pitch, k.holePitch, 1.0);
        }
    }
}

TEST(Coverage, HoleAcrossYaw180IsOneHoleCentredOnTheMissingPicture)
{
    // The face opposite the front is missing; with the cube turned, the hole lies on
    // both sides of yaw +-180 or, turned far, elsewhere.
    for (double turn : {0.0, 10.0, -30.0, 400.0, -715.0, 135.0}) {
        SCOPED_TRACE(testing::Message() << "turned " << turn);
        const Coverage c = computeCoverage(cubeFaces(Front | Right | Left | Top | Bottom, turn));
        EXPECT_NEAR(c.coveredPercent, 100 - kFace, 0.05);
        ASSERT_EQ(c.holes.size(), 1);
        EXPECT_NEAR(c.holes[0].areaPercent, kFace, holeTolerance(kFace));
        EXPECT_LT(angleBetween(c.holes[0].yaw, c.holes[0].pitch, turn + 180, 0), 1.0);
        EXPECT_GT(c.holes[0].yaw, -180);
        EXPECT_LE(c.holes[0].yaw, 180);
    }
}

TEST(Coverage, ThinGapBetweenNeighboursIsOneHoleOfItsTrueArea)
{
    // The right face of the cube turned on by g: a gap g wide opens beside it, and a
    // thin slanting strip above and below it up to the top and bottom faces. Together
    // they are 4 asin(sin(g/2) / sqrt 2) of the sphere.
    for (double g : {0.5, 1.0, 2.0, 5.0}) {
        SCOPED_TRACE(testing::Message() << "gap " << g);
        const Coverage c =
            computeCoverage(planOf(90, 90, {{0, 0}, {90 + g, 0}, {180, 0}, {270, 0}, {0, 90}, {0, -90}}));
        const double gap = 4 * std::asin(std::sin(rad(g) / 2) / std::sqrt(2.0)) / (4 * kPi) * 100;
        EXPECT_NEAR(c.coveredPercent, 100 - gap, 0.05);
        ASSERT_GE(c.holes.size(), 1);
        EXPECT_NEAR(c.holes[0].areaPercent, gap, holeTolerance(gap));
        EXPECT_NEAR(c.holes[0].pitch, 0, 1.0);
        EXPECT_GT(c.holes[0].yaw, 45);
        EXPECT_LT(c.holes[0].yaw, 90);
    }
}

TEST(Coverage, SharesOfOverlappingNeighboursWorkedByHand)
{
    // Three 60 x 40 pictures 40 apart at the horizon. Their side edges are meridians and
    // the area under a top edge from offset a to b is 2 asin(s sin u) for s = sin(20),
    // so each outer picture shares 1 - asin(s sin 20) / asin(s sin 30) of itself with
    // the middle one, and the middle one twice that.
    const Coverage c = computeCoverage(planOf(60, 40, {{0, 0}, {40, 0}, {80, 0}}));
    const double s = std::sin(rad(20));
    const double outer = (1 - std::asin(s * std::sin(rad(20))) / std::asin(s * std::sin(rad(30)))) * 100;
    ASSERT_EQ(c.sharedPercent.size(), 3);
    EXPECT_NEAR(c.sharedPercent[0], outer, 0.3);
    EXPECT_NEAR(c.sharedPercent[1], 2 * outer, 0.3);
    EXPECT_NEAR(c.sharedPercent[2], outer, 0.3);
    EXPECT_EQ(c.weakest, 0);
    EXPECT_DOUBLE_EQ(c.minSharedPercent, c.sharedPercent[0]);
    EXPECT_NEAR(c.coveredPercent, pictureShare(60, 40) * (3 - 2 * outer / 100), 0.05);

    // Two pictures that only touch share nothing and cover twice one picture.
    const Coverage touching = computeCoverage(planOf(60, 40, {{0, 0}, {60, 0}}));
    EXPECT_LT(touching.sharedPercent[0], 0.01);
    EXPECT_LT(touching.sharedPercent[1], 0.01);
    EXPECT_NEAR(touching.coveredPercent, 2 * pictureShare(60, 40), 0.05);
}

// Random folders of images and grid plans whose rows put many edges and corners on
// the same latitudes, where errors of the row-wise computation would add up.
using NamedPlans = std::vector<std::pair<const char*, Plan>>;

NamedPlans randomPlans()
{
    NamedPlans plans;
    struct Random {
        const char* name;
        double hfov, vfov;
        int shots;
        double pitchLow, pitchHigh;
    };
    const Random randoms[] = {
        {"an imported folder", 70, 50, 12, -90, 30},   {"a long lens, much left open", 30, 20, 20, -90, 90},
        {"tall pictures through the poles", 50, 150, 6, -90, 90}, {"wide flat pictures", 170, 20, 6, -90, 90},
        {"many overlaps", 84, 67, 40, -90, 90},
    };
    std::mt19937 random(11);
    for (const Random& r : randoms) {
        std::uniform_real_distribution<double> yaw(-180, 180), pitch(r.pitchLow, r.pitchHigh);
        std::vector<std::pair<double, double>> angles;
        for (int i = 0; i < r.shots; ++i) {
            const double y = yaw(random);
            angles.push_back({y, pitch(random)});
        }
        plans.push_back({r.name, planOf(r.hfov, r.vfov, angles)});
    }
    return plans;
}

NamedPlans gridPlans()
{
    NamedPlans plans;
    struct Grid {
        const char* name;
        double hfov, vfov;
        int columns;
        std::vector<double> pitches;
    };
    const Grid grids[] = {
        {"12 x 5 with gaps at the corners", 32, 28, 12, {-60, -30, 0, 30, 60, 90, -90}},
        {"8 x 3 without zenith", 50, 40, 8, {-45, 0, 45, -90}},
        {"9 x 3 closing but for small gaps", 41, 46, 9, {-45, 0, 45, 90, -90}},
        {"16 x 4 with a gap between rows", 30, 30, 16, {-52, -18, 16, 50, 90, -90}},
    };
    for (const Grid& g : grids) {
        std::vector<std::pair<double, double>> angles;
        for (double pitch : g.pitches)
            for (int c = 0; c < (std::abs(pitch) == 90 ? 1 : g.columns); ++c)
                angles.push_back({c * 360.0 / g.columns, pitch});
        plans.push_back({g.name, planOf(g.hfov, g.vfov, angles)});
    }
    return plans;
}

NamedPlans operator+(NamedPlans a, const NamedPlans& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(Coverage, AgreesWithADirectTestOfEachDirection)
{
    for (const auto& named : randomPlans() + gridPlans()) {
        SCOPED_TRACE(named.first);
        const Coverage c = computeCoverage(named.second);
        const DirectTest direct = directTest(named.second, 400000);
        EXPECT_NEAR(c.coveredPercent, direct.coveredPercent, 0.05);
        ASSERT_EQ(c.sharedPercent.size(), direct.sharedPercent.size());
        for (int i = 0; i < c.sharedPercent.size(); ++i)
            EXPECT_NEAR(c.sharedPercent[i], direct.sharedPercent[size_t(i)], 0.5) << "shot " << i + 1;
    }
}

// The holes of a map of width x width/2 directions, each tested directly and joined
// with its four neighbours, across yaw 180 and, in the rows at the poles, all round.
std::vector<CoverageHole> floodFilledHoles(const Plan& plan, int width)
{
    const int height = width / 2;
    std::vector<char> open(size_t(width) * size_t(height), 1);
    // Which directions a picture holds, by its camera frame.
    const double th = std::tan(rad(plan.lens.hfov) / 2), tv = std::tan(rad(plan.lens.vfov) / 2);
    const double reach = std::atan(std::hypot(th, tv)) * 180 / kPi;  // centre to corner
    for (const Shot& s : plan.shots) {
        const double sy = rad(s.yaw), sp = rad(s.pitch);
        const double f[3] = {std::cos(sp) * std::cos(sy), std::cos(sp) * std::sin(sy), std::sin(sp)};
        const double r[3] = {-std::sin(sy), std::cos(sy), 0};
        const double u[3] = {-std::sin(sp) * std::cos(sy), -std::sin(sp) * std::sin(sy), std::cos(sp)};
        for (int y = 0; y < height; ++y) {
            if (std::abs(90 - (y + 0.5) * 180.0 / height - s.pitch) > reach + 1)
                continue;
            const double lat = rad(90 - (y + 0.5) * 180.0 / height);
            for (int x = 0; x < width; ++x) {
                const double lon = rad(-180 + (x + 0.5) * 360.0 / width);
                const double d[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
                const double z = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
                if (z > 0 && std::abs(r[0] * d[0] + r[1] * d[1]) <= th * z &&
                    std::abs(u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) <= tv * z)
                    open[size_t(y) * size_t(width) + size_t(x)] = 0;
            }
        }
    }
    std::vector<char> seen(open.size());
    std::vector<CoverageHole> holes;
    double all = 0;
    for (int y = 0; y < height; ++y)
        all += std::cos(rad(90 - (y + 0.5) * 180.0 / height)) * width;
    for (size_t start = 0; start < open.size(); ++start) {
        if (!open[start] || seen[start])
            continue;
        double area = 0, mx = 0, my = 0, mz = 0;
        std::vector<size_t> stack{start};
        seen[start] = 1;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int y = int(i / size_t(width)), x = int(i % size_t(width));
            const double lat = rad(90 - (y + 0.5) * 180.0 / height), lon = rad(-180 + (x + 0.5) * 360.0 / width);
            const double w = std::cos(lat);
            area += w;
            mx += w * std::cos(lat) * std::cos(lon);
            my += w * std::cos(lat) * std::sin(lon);
            mz += w * std::sin(lat);
            auto visit = [&](int vy, int vx) {
                const size_t j = size_t(vy) * size_t(width) + size_t((vx + width) % width);
                if (open[j] && !seen[j]) {
                    seen[j] = 1;
                    stack.push_back(j);
                }
            };
            visit(y, x - 1);
            visit(y, x + 1);
            for (int v : {y - 1, y + 1}) {
                if (v >= 0 && v < height)
                    visit(v, x);
                else
                    for (int around = 0; around < width; ++around)
                        visit(y, around);
            }
        }
        holes.push_back(
            {100 * area / all, std::atan2(my, mx) * 180 / kPi, std::atan2(mz, std::hypot(mx, my)) * 180 / kPi});
    }
    return holes;
}

TEST(Coverage, HolesAgreeWithAFloodFillOfDirections)
{
    for (const auto& named : gridPlans() + NamedPlans{randomPlans()[1]}) {
        SCOPED_TRACE(named.first);
        const Coverage c = computeCoverage(named.second);
        std::vector<CoverageHole> filled;
        for (const CoverageHole& h : floodFilledHoles(named.second, 1440))
            if (h.areaPercent >= kMinHolePercent)
                filled.push_back(h);
        ASSERT_EQ(size_t(c.holes.size()), filled.size());
        // Each hole against the filled one nearest to its centre; the map's own
        // rounding adds 0.01 points to the stated accuracy.
        std::vector<char> used(filled.size());
        for (const CoverageHole& h : c.holes) {
            size_t best = filled.size();
            for (size_t i = 0; i < filled.size(); ++i)
                if (!used[i] && std::abs(filled[i].areaPercent - h.areaPercent) < holeTolerance(h.areaPercent) + 0.01 &&
                    (best == filled.size() || angleBetween(h.yaw, h.pitch, filled[i].yaw, filled[i].pitch) <
                                                  angleBetween(h.yaw, h.pitch, filled[best].yaw, filled[best].pitch)))
                    best = i;
            ASSERT_LT(best, filled.size()) << "hole of " << h.areaPercent << " % at " << h.yaw << "/" << h.pitch;
            used[best] = 1;
            EXPECT_LT(angleBetween(h.yaw, h.pitch, filled[best].yaw, filled[best].pitch), 1.0)
                << "hole of " << h.areaPercent << " % at " << h.yaw << "/" << h.pitch;
        }
    }
}

TEST(Coverage, BracketSetsCountOnceUnderTheIdOfTheirFirstPicture)
{
    Plan plan = planOf(60, 60, {});
    // An imported bracket set of three images at one position, and another one.
    for (int i = 0; i < 6; ++i) {
        Shot s = shotAt(i < 3 ? 0 : 120, 0, i + 1);
        s.pictures.front().bracket = i % 3 + 1;
        s.file = QStringLiteral("DJI_%1.JPG").arg(i + 1);
        plan.shots.append(s);
    }
    // A planned shot with its three document entries, and a shot without entries.
    Shot planned = shotAt(-120, 0, 7);
    planned.pictures = {Picture{7, 1}, Picture{8, 2}, Picture{9, 3}};
    plan.shots.append(planned);
    Shot bare;
    bare.pitch = 90;
    plan.shots.append(bare);

    const Coverage c = computeCoverage(plan);
    EXPECT_EQ(idsOf(c), (std::vector<int>{1, 4, 7, 8}));
    EXPECT_EQ(c.shots[1].index, 3);
    EXPECT_EQ(c.shots[3].index, 7);
    // A bracket counted twice would share all of its picture with itself.
    EXPECT_EQ(c.sharedPercent, (QVector<double>{0, 0, 0, 0}));
    EXPECT_NEAR(c.coveredPercent, 4 * pictureShare(60, 60), 0.05);
}

TEST(Coverage, ALensWithoutAngleOfViewOrAPlanWithoutShotsCoversNothing)
{
    struct Case {
        double hfov, vfov;
        int shots;
        CoverageStatus status;
        const char* figures;
    };
    const char* noLens = "no coverage: the angles of view must lie above 0 and below 180 degrees";
    const Case cases[] = {
        {0, 60, 2, CoverageStatus::BadLens, noLens},     {-5, 60, 2, CoverageStatus::BadLens, noLens},
        {180, 60, 2, CoverageStatus::BadLens, noLens},   {60, 180, 2, CoverageStatus::BadLens, noLens},
        {250, 60, 2, CoverageStatus::BadLens, noLens},   {kNaN, 60, 2, CoverageStatus::BadLens, noLens},
        {60, kInf, 2, CoverageStatus::BadLens, noLens},  {0, 0, 0, CoverageStatus::BadLens, noLens},
        {60, 40, 0, CoverageStatus::NoShots, "no coverage: no shots"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hfov << " x " << k.vfov << ", " << k.shots << " shots");
        std::vector<std::pair<double, double>> angles(size_t(k.shots), {0, 0});
        const Coverage c = computeCoverage(planOf(k.hfov, k.vfov, angles));
        EXPECT_EQ(c.status, k.status);
        EXPECT_EQ(c.coveredPercent, 0.0);
        ASSERT_EQ(c.holes.size(), 1);
        EXPECT_NEAR(c.holes[0].areaPercent, 100, 1e-9);
        EXPECT_EQ(c.shots.size(), k.shots);
        EXPECT_EQ(c.sharedPercent, QVector<double>(k.shots, 0.0));
        EXPECT_EQ(c.weakest, k.shots ? 0 : -1);
        EXPECT_EQ(coverageFigures(c), QString::fromUtf8(k.figures));
    }

    // Only the second and third pictures of a bracket set: no position begins.
    Plan followers = planOf(60, 40, {{0, 0}, {0, 0}});
    for (Shot& s : followers.shots)
        s.pictures.front().bracket = 2;
    EXPECT_EQ(computeCoverage(followers).status, CoverageStatus::NoShots);
}

TEST(Coverage, AnglesOutOfRangeCountAsTheDirectionTheyStandFor)
{
    // Beside a fixed picture, an odd angle must give exactly what its reduced form gives.
    struct Case {
        double yaw, pitch, sameYaw, samePitch;
    };
    const Case cases[] = {
        {kNaN, kNaN, 0, 0},       {3645, 10, 45, 10},   {-3645, 10, -45, 10}, {kInf, 20, 0, 20},
        {-kInf, kNaN, 0, 0},      {30, 1e9, 30, 90},    {30, -kInf, 30, -90}, {540, -95, 180, -90},
        {1e300, 0, std::fmod(1e300, 360.0), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.yaw << "/" << k.pitch);
        const Coverage odd = computeCoverage(planOf(80, 60, {{20, 30}, {k.yaw, k.pitch}}));
        const Coverage same = computeCoverage(planOf(80, 60, {{20, 30}, {k.sameYaw, k.samePitch}}));
        EXPECT_EQ(odd.coveredPercent, same.coveredPercent);
        EXPECT_EQ(odd.sharedPercent, same.sharedPercent);
        ASSERT_EQ(odd.holes.size(), same.holes.size());
        EXPECT_EQ(odd.holes[0].yaw, same.holes[0].yaw);
        EXPECT_EQ(odd.holes[0].pitch, same.holes[0].pitch);
    }
}

TEST(CoverageFigures, OneLineWithCoverHolesAndWeakestShot)
{
    struct Case {
        Plan plan;
        const char* line;
    };
    Plan three = planOf(60, 40, {{0, 0}, {40, 0}, {80, 0}});
    for (int i = 0; i < 3; ++i)
        three.shots[i].pictures.front().id = 12 + i;
    // Figures of the three neighbours by hand: each outer one shares 31.78 %, together
    // they cover 12.93 %, the hole is centred opposite the middle one and holds both
    // poles. The missing top face of a cube reaches down to its corners at pitch 35.26,
    // the missing back face spans the 90 degrees behind.
    const Case cases[] = {
        {three, "covered 12.9 % \u00b7 1 hole, 87.1 % at yaw -140 pitch 0, around both poles \u00b7 weakest shot 12: "
                "31.8 % shared"},
        {cubeFaces(kRing | Bottom),
         "covered 83.3 % \u00b7 1 hole, 16.7 % above pitch 35 \u00b7 weakest shot 1: 0.0 % shared"},
        {cubeFaces(kRing | Top), "covered 83.3 % \u00b7 1 hole, 16.7 % below pitch -35 \u00b7 weakest shot 1: 0.0 % shared"},
        {cubeFaces(Front | Right | Left | Top | Bottom),
         "covered 83.3 % \u00b7 1 hole, 16.7 % at yaw 180 pitch 0 (yaw 135 to -135, pitch -45 to 45) \u00b7 weakest "
         "shot 1: 0.0 % shared"},
        {cubeFaces(kRing | Top | Bottom), "covered 100.0 % \u00b7 no holes \u00b7 weakest shot 1: 0.0 % shared"},
        {planOf(60, 40, {{10, 20}}), "covered 5.5 % \u00b7 1 hole, 94.5 % at yaw -170 pitch -20, around both poles"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(coverageFigures(computeCoverage(k.plan)).toStdString(), k.line);

    // Two holes: the larger one is named.
    std::vector<std::pair<double, double>> ring;
    for (int i = 0; i < 6; ++i)
        ring.push_back({i * 60.0, 0});
    ring.push_back({0, 90});
    const QString line = coverageFigures(computeCoverage(planOf(60, 60, ring)));
    EXPECT_TRUE(line.contains(QStringLiteral(" \u00b7 2 holes, largest 25.9 % below pitch -27 \u00b7 ")))
        << line.toStdString();
}

TEST(CoverageJson, ReportsTheExactAnglesAndTheFiguresLargestHoleFirst)
{
    // A ring of six with a zenith shot: the open bottom cap, and the top cap less the
    // zenith picture.
    std::vector<std::pair<double, double>> angles;
    for (int i = 0; i < 6; ++i)
        angles.push_back({i * 60.0, 0});
    angles.push_back({0, 90});
    Plan plan = planOf(60, 60, angles);
    plan.shots[1].yaw = 60.000000000000014;  // the digits of a generator's sum
    plan.shots[2].yaw = 480;                 // half a turn more
    plan.shots[3].yaw = 180.0000000000001;   // half a turn, within a rounding
    const Coverage c = computeCoverage(plan);

    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(coverageJson(c), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(o.value(QStringLiteral("hfov")).toDouble(), 60.0);
    EXPECT_EQ(o.value(QStringLiteral("vfov")).toDouble(), 60.0);

    const QJsonArray shots = o.value(QStringLiteral("shots")).toArray();
    ASSERT_EQ(shots.size(), 7);
    EXPECT_EQ(shots[0].toObject().value(QStringLiteral("id")).toInt(), 1);
    // Angles as people write them, yaw from -180 to 180 as the holes' yaws run.
    EXPECT_EQ(shots[1].toObject().value(QStringLiteral("yaw")).toDouble(), 60.0);
    EXPECT_EQ(shots[2].toObject().value(QStringLiteral("yaw")).toDouble(), 120.0);
    EXPECT_EQ(shots[3].toObject().value(QStringLiteral("yaw")).toDouble(), 180.0);
    EXPECT_EQ(shots[4].toObject().value(QStringLiteral("yaw")).toDouble(), -120.0);
    EXPECT_TRUE(coverageJson(c).contains("\"yaw\": 60\n")) << coverageJson(c).constData();
    EXPECT_EQ(shots[6].toObject().value(QStringLiteral("pitch")).toDouble(), 90.0);
    EXPECT_EQ(shots[6].toObject().value(QStringLiteral("id")).toInt(), 7);

    const double cap = 50 - 3 * pictureShare(60, 60);
    EXPECT_NEAR(o.value(QStringLiteral("covered_percent")).toDouble(), 100 - 2 * cap + pictureShare(60, 60), 0.05);
    const QJsonArray holes = o.value(QStringLiteral("holes")).toArray();
    ASSERT_EQ(holes.size(), 2);
    EXPECT_NEAR(holes[0].toObject().value(QStringLiteral("area_percent")).toDouble(), cap, holeTolerance(cap));
    EXPECT_NEAR(holes[0].toObject().value(QStringLiteral("pitch")).toDouble(), -90, 1);
    EXPECT_NEAR(holes[1].toObject().value(QStringLiteral("area_percent")).toDouble(), cap - pictureShare(60, 60),
                holeTolerance(cap));
    // The open bottom is a cap around the nadir: no yaw extent, its centre the pole.
    const QJsonObject bottom = holes[0].toObject();
    EXPECT_TRUE(bottom.value(QStringLiteral("all_round")).toBool());
    EXPECT_TRUE(bottom.value(QStringLiteral("yaw_min")).isNull());
    EXPECT_TRUE(bottom.value(QStringLiteral("yaw_max")).isNull());
    EXPECT_EQ(bottom.value(QStringLiteral("pitch_min")).toDouble(), -90.0);
    // Between the ring's pictures the hole reaches up to their corners at
    // atan(tan 30 / sqrt(1 + 2 tan^2 30)) = 26.57 degrees (to the row).
    const double corner = std::asin(std::tan(rad(30)) / std::sqrt(1 + 2 * std::tan(rad(30)) * std::tan(rad(30)))) * 180 / kPi;
    EXPECT_NEAR(bottom.value(QStringLiteral("pitch_max")).toDouble(), -corner, 0.8);
    // The top is a ring between the horizon's pictures and the zenith picture: all
    // round, without a centre, from the ring's corners up to the zenith picture's.
    const QJsonObject ring = holes[1].toObject();
    EXPECT_TRUE(ring.value(QStringLiteral("all_round")).toBool());
    EXPECT_TRUE(ring.value(QStringLiteral("yaw")).isNull());
    EXPECT_TRUE(ring.value(QStringLiteral("pitch")).isNull());
    EXPECT_NEAR(ring.value(QStringLiteral("pitch_min")).toDouble(), corner, 0.8);
    EXPECT_NEAR(ring.value(QStringLiteral("pitch_max")).toDouble(), 90 - 30, 0.8);

    const QJsonArray shared = o.value(QStringLiteral("shared_percent")).toArray();
    ASSERT_EQ(shared.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(shared[i].toDouble(), c.sharedPercent[i], 0.001);
    EXPECT_NEAR(o.value(QStringLiteral("min_shared_percent")).toDouble(), c.minSharedPercent, 0.001);

    // A lens value that is no number is written as null rather than as invalid JSON.
    Plan broken = planOf(kNaN, 40, {{kNaN, 10}});
    const QJsonObject b = QJsonDocument::fromJson(coverageJson(computeCoverage(broken)), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_TRUE(b.value(QStringLiteral("hfov")).isNull());
    EXPECT_TRUE(b.value(QStringLiteral("shots")).toArray()[0].toObject().value(QStringLiteral("yaw")).isNull());
    EXPECT_EQ(b.value(QStringLiteral("covered_percent")).toDouble(), 0.0);
}

TEST(UncoveredMask, MarksTheHolesOnTheEquirectangularMap)
{
    // The face behind the front is missing: at yaw +-180 on the horizon, the map's left
    // and right edge in the middle row.
    const Plan straddle = cubeFaces(Front | Right | Left | Top | Bottom);
    const CoverageMask m = uncoveredMask(straddle, 540, 270);
    ASSERT_EQ(m.width, 540);
    ASSERT_EQ(m.height, 270);
    ASSERT_EQ(m.uncovered.size(), size_t(540 * 270));
    EXPECT_TRUE(m.at(0, 135));
    EXPECT_TRUE(m.at(539, 135));
    EXPECT_FALSE(m.at(270, 135));  // yaw 0
    EXPECT_FALSE(m.at(135, 135));  // yaw -90
    EXPECT_FALSE(m.at(0, 0));      // the top face
    EXPECT_EQ(m.uncovered[size_t(135 * 540 + 539)], 1);

    // The open caps of the ring: all of the top and bottom rows, none of the middle one.
    const CoverageMask ring = uncoveredMask(cubeFaces(kRing), 360, 180);
    for (int x = 0; x < 360; ++x) {
        EXPECT_TRUE(ring.at(x, 0));
        EXPECT_TRUE(ring.at(x, 179));
        EXPECT_FALSE(ring.at(x, 90));
    }

    // Weighed by the area of its pixels, the map shows what the figures say.
    for (const Plan& plan : {straddle, cubeFaces(kRing), planOf(60, 40, {{0, 0}, {40, 0}, {80, 0}})}) {
        const CoverageMask mask = uncoveredMask(plan, 720, 360);
        double open = 0, all = 0;
        for (int y = 0; y < mask.height; ++y) {
            const double weight = std::cos(rad(90 - (y + 0.5) * 180.0 / mask.height));
            for (int x = 0; x < mask.width; ++x)
                open += mask.at(x, y) * weight;
            all += weight * mask.width;
        }
        EXPECT_NEAR(100 * open / all, 100 - computeCoverage(plan).coveredPercent, 0.2);
    }
}

TEST(UncoveredMask, SizesOutOfRangeGiveNoMapAndNothingCoveredGivesAFullOne)
{
    const Plan plan = cubeFaces(kRing);
    for (const auto& size : {std::pair<int, int>{0, 10}, {10, 0}, {-1, 5}, {9000, 100}, {100, 5000}}) {
        const CoverageMask m = uncoveredMask(plan, size.first, size.second);
        EXPECT_TRUE(m.uncovered.empty());
        EXPECT_EQ(m.width, 0);
    }
    for (const Plan& empty : {planOf(0, 60, {{0, 0}}), planOf(60, 60, {})}) {
        const CoverageMask m = uncoveredMask(empty, 54, 27);
        EXPECT_EQ(std::count(m.uncovered.begin(), m.uncovered.end(), 1), 54 * 27);
    }
}

TEST(ImportWarnings, ImagesWithoutAnglesAllAtZeroAndShotsTooFarFromTheOthers)
{
    struct Image {
        double yaw, pitch;
        bool file;
    };
    struct Case {
        const char* name;
        std::vector<Image> images;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {"one image without angles", {{0, 0, true}, {30, 0, true}, {55, 0, true}},
         {"DJI_0001.JPG: no usable angles, yaw and pitch read as 0"}},
        {"angles that were no numbers", {{kNaN, kNaN, true}, {30, 0, true}},
         {"DJI_0001.JPG: no usable angles, yaw and pitch read as 0"}},
        {"all at zero", {{0, 0, true}, {0, 0, true}, {0, 0, true}},
         {"All images report yaw 0 and pitch 0: the aircraft wrote no gimbal angles (a known firmware fault)"}},
        {"one far from the others", {{10, 0, true}, {40, 0, true}, {200, 0, true}},
         {"Shot 3 shares only 0.0 % of its picture with the other shots: too little to be joined"}},
        {"planned shots at zero are fine", {{0, 0, false}, {30, 0, false}}, {}},
        {"a single image at zero", {{0, 0, true}}, {"DJI_0001.JPG: no usable angles, yaw and pitch read as 0"}},
        {"a single image elsewhere", {{10, 5, true}}, {}},
        {"neighbours that overlap", {{10, 0, true}, {40, 0, true}, {70, 0, true}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Plan plan = planOf(60, 40, {});
        for (const Image& image : k.images) {
            Shot s = shotAt(image.yaw, image.pitch, plan.shots.size() + 1);
            if (image.file)
                s.file = QStringLiteral("/cards/DCIM/PANORAMA/100_0001/DJI_%1.JPG")
                             .arg(plan.shots.size() + 1, 4, 10, QLatin1Char('0'));
            plan.shots.append(s);
        }
        const Coverage c = computeCoverage(plan);
        std::vector<std::string> texts;
        for (const ImportWarning& w : importWarnings(plan, c))
            texts.push_back(importWarningText(w, plan, c).toStdString());
        EXPECT_EQ(texts, std::vector<std::string>(k.texts.begin(), k.texts.end()));
    }
}
