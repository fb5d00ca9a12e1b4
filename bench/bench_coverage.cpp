// Time of one coverage computation. The window reruns it at every change of the plan,
// so the largest plan and a large imported folder must each stay within 10 ms. The
// extra shots that close a plan's holes: their time (within 50 ms for the largest
// plan without its zenith shots) and their count beside that of a plain greedy choice
// over the whole degrees.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "coverage.h"
#include "coverage_fill.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The X3's lens as the window derives it (HFOV and VFOV): the widest angles of view, so
// the most overlap per shot at the largest grid.
Lens x3Lens() { return Lens{83.97, 67.14, 4000, 3000}; }
// The AIS camera's (model FC3411), a common source of imported folders.
Lens aisLens() { return Lens{73.74, 58.71, 5464, 3640}; }

Shot shotAt(int id, double yaw, double pitch)
{
    Shot s;
    s.pictures = {Picture{id, 1}};
    s.yaw = yaw;
    s.pitch = pitch;
    return s;
}

// The largest grid the sliders allow: 25 columns of 12 rows from pitch 30 down to -80,
// the nadir, and the 9 zenith shots (8 at pitch 75, one at 90): 310 shots.
Plan largestPlan()
{
    Plan plan;
    plan.lens = x3Lens();
    int id = 0;
    for (int column = 0; column < 25; ++column)
        for (int row = 0; row < 12; ++row)
            plan.shots.append(shotAt(++id, column * 360.0 / 25, 30.0 - row * 10.0));
    plan.shots.append(shotAt(++id, -180, -90));
    for (int i = 0; i < 8; ++i)
        plan.shots.append(shotAt(++id, i * 45.0, 75));
    plan.shots.append(shotAt(++id, 0, 90));
    return plan;
}

// A folder of imported images: random yaw, pitch between the nadir and 30 up.
Plan importedPlan(int count, const Lens& lens)
{
    Plan plan;
    plan.lens = lens;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> yaw(-180, 180), pitch(-90, 30);
    for (int i = 0; i < count; ++i) {
        Shot s = shotAt(i + 1, yaw(random), pitch(random));
        s.file = QStringLiteral("DJI_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'));
        plan.shots.append(s);
    }
    return plan;
}

void computeLoop(benchmark::State& state, const Plan& plan)
{
    for (auto _ : state) {
        const Coverage c = computeCoverage(plan);
        benchmark::DoNotOptimize(c.coveredPercent);
    }
    const Coverage c = computeCoverage(plan);
    state.counters["shots"] = double(c.shots.size());
    state.counters["covered_%"] = c.coveredPercent;
    state.counters["holes"] = double(c.holes.size());
}

void BM_CoverageLargestPlan(benchmark::State& state) { computeLoop(state, largestPlan()); }
BENCHMARK(BM_CoverageLargestPlan)->Unit(benchmark::kMillisecond);

void BM_CoverageImportedX3(benchmark::State& state) { computeLoop(state, importedPlan(int(state.range(0)), x3Lens())); }
BENCHMARK(BM_CoverageImportedX3)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_CoverageImportedAIS(benchmark::State& state)
{
    computeLoop(state, importedPlan(int(state.range(0)), aisLens()));
}
BENCHMARK(BM_CoverageImportedAIS)->Arg(1000)->Unit(benchmark::kMillisecond);

// The shading the preview draws over its 540 x 270 pixels.
void BM_UncoveredMaskLargestPlan(benchmark::State& state)
{
    const Plan plan = largestPlan();
    for (auto _ : state) {
        const CoverageMask m = uncoveredMask(plan, 540, 270);
        benchmark::DoNotOptimize(m.uncovered.data());
    }
}
BENCHMARK(BM_UncoveredMaskLargestPlan)->Unit(benchmark::kMillisecond);

void BM_CoverageReportLargestPlan(benchmark::State& state)
{
    const Coverage c = computeCoverage(largestPlan());
    for (auto _ : state) {
        const QByteArray json = coverageJson(c);
        benchmark::DoNotOptimize(json.constData());
    }
}
BENCHMARK(BM_CoverageReportLargestPlan)->Unit(benchmark::kMillisecond);

// The largest plan less its 9 zenith shots; its camera still tilts to 90 for them.
Plan largestPlanWithoutZenith()
{
    Plan plan = largestPlan();
    plan.shots.resize(plan.shots.size() - 9);
    return plan;
}

// The plain greedy choice the extra shots are measured against: the whole degrees of
// yaw and pitch up to the tilt as candidates, the open directions of a map of half
// degrees as what is to be covered (each weighed by its area, tested against each
// candidate's full picture), and at every step the candidate that covers the most of
// what is still open, until the reachable sphere is covered to 99.9 % (as the coverage
// measures it) or no candidate covers anything more.
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;

struct Direction {
    double x, y, z;
};
Direction directionOf(double yaw, double pitch)
{
    return {std::cos(pitch * kDegree) * std::cos(yaw * kDegree), std::cos(pitch * kDegree) * std::sin(yaw * kDegree),
            std::sin(pitch * kDegree)};
}

// A picture's frame: where it looks, its right and its up.
struct Frame {
    Direction ahead, right, up;
    double tanH, tanV;
    bool holds(const Direction& d) const
    {
        const double a = d.x * ahead.x + d.y * ahead.y + d.z * ahead.z;
        if (a <= 0)
            return false;
        const double across = d.x * right.x + d.y * right.y + d.z * right.z;
        const double above = d.x * up.x + d.y * up.y + d.z * up.z;
        return std::abs(across) <= a * tanH && std::abs(above) <= a * tanV;
    }
};
Frame frameOf(const Lens& lens, double yaw, double pitch)
{
    return {directionOf(yaw, pitch), {-std::sin(yaw * kDegree), std::cos(yaw * kDegree), 0}, directionOf(yaw, pitch + 90),
            std::tan(lens.hfov * kDegree / 2), std::tan(lens.vfov * kDegree / 2)};
}

struct PlainGreedy {
    int shots = 0;
    double reachableClosed = 0;
};

// The holes within reach on the greedy's map: the open points of every patch that
// neither reaches beyond the camera nor is too small to be a hole.
std::vector<char> holesWithinReach(const CoverageMask& mask, double reach)
{
    const int width = mask.width, height = mask.height;
    std::vector<char> keep(size_t(width) * size_t(height), 0), seen(keep.size(), 0);
    for (size_t start = 0; start < keep.size(); ++start) {
        if (seen[start] || !mask.uncovered[start])
            continue;
        std::vector<size_t> patch{start}, stack{start};
        seen[start] = 1;
        bool beyond = false;
        double area = 0;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            const double lat = 90 - (y + 0.5) * 180.0 / height;
            beyond = beyond || lat > reach + kCoverageRowDegrees;
            area += std::cos(lat * kDegree) * std::pow(180.0 / height * kDegree, 2);
            auto visit = [&](int nx, int ny) {
                nx = (nx % width + width) % width;
                const size_t j = size_t(ny) * size_t(width) + size_t(nx);
                if (!seen[j] && mask.uncovered[j]) {
                    seen[j] = 1;
                    stack.push_back(j);
                    patch.push_back(j);
                }
            };
            visit(x - 1, y);
            visit(x + 1, y);
            if (y > 0)
                visit(x, y - 1);
            if (y + 1 < height)
                visit(x, y + 1);
            if (y == 0 || y + 1 == height)
                visit(x + width / 2, y);
        }
        if (!beyond && area / (4 * kPi) * 100 >= kMinHolePercent)
            for (size_t i : patch)
                keep[i] = 1;
    }
    return keep;
}

PlainGreedy plainGreedy(const Plan& plan, double tilt)
{
    const double reach = std::min(90.0, tilt + plan.lens.vfov / 2);
    const Coverage before = computeCoverage(plan);
    constexpr int width = 720, height = 360;
    const CoverageMask mask = uncoveredMask(plan, width, height);
    const std::vector<char> target = holesWithinReach(mask, reach);
    struct Point {
        Direction d;
        double yaw, weight;
    };
    std::vector<std::vector<Point>> rows(height);
    for (int y = 0; y < height; ++y) {
        const double pitch = 90 - (y + 0.5) / 2;
        for (int x = 0; x < width; ++x)
            if (target[size_t(y) * width + size_t(x)]) {
                const double yaw = -180 + (x + 0.5) / 2;
                rows[size_t(y)].push_back({directionOf(yaw, pitch), yaw, std::cos(pitch * kDegree)});
            }
    }
    const double tanH = std::tan(plan.lens.hfov * kDegree / 2), tanV = std::tan(plan.lens.vfov * kDegree / 2);
    const double radius = std::atan(std::sqrt(tanH * tanH + tanV * tanV)) / kDegree;
    // The open points a candidate's picture holds, looked for within its circumcircle only.
    auto visit = [&](double yaw, double pitch, auto f) {
        const Frame frame = frameOf(plan.lens, yaw, pitch);
        const int first = std::max(0, int((90 - std::min(90.0, pitch + radius)) * 2));
        const int last = std::min(height - 1, int((90 - std::max(-90.0, pitch - radius)) * 2));
        for (int y = first; y <= last; ++y) {
            const double lat = 90 - (y + 0.5) / 2;
            const double s = std::sin(radius * kDegree) / std::cos(lat * kDegree);
            const double window = std::abs(pitch) + radius >= 90 || s >= 1 ? 181 : std::asin(s) / kDegree + 1;
            for (Point& p : rows[size_t(y)]) {
                if (p.weight <= 0)
                    continue;
                const double off = std::abs(std::fmod(p.yaw - yaw + 540.0, 360.0) - 180);
                if (off <= window && frame.holds(p.d))
                    f(p);
            }
        }
    };
    auto scoreOf = [&](double yaw, double pitch) {
        double score = 0;
        visit(yaw, pitch, [&](Point& p) { score += p.weight; });
        return score;
    };
    struct Candidate {
        double score;
        int yaw, pitch;
        bool operator<(const Candidate& o) const { return score < o.score; }
    };
    std::priority_queue<Candidate> queue;
    for (int pitch = -90; pitch <= int(std::floor(tilt)); ++pitch)
        for (int yaw = -180; yaw < 180; ++yaw) {
            const double score = scoreOf(yaw, pitch);
            if (score > 0)
                queue.push({score, yaw, pitch});
        }
    Plan filled = plan;
    PlainGreedy result;
    auto closed = [&] { return reachableHolesClosed(before, computeCoverage(filled), reach); };
    result.reachableClosed = closed();
    while (result.reachableClosed < 99.9 && !queue.empty()) {
        Candidate c = queue.top();
        queue.pop();
        const double fresh = scoreOf(c.yaw, c.pitch);
        if (fresh <= 0)
            continue;
        if (!queue.empty() && fresh < queue.top().score) {
            c.score = fresh;
            queue.push(c);
            continue;
        }
        visit(c.yaw, c.pitch, [](Point& p) { p.weight = 0; });
        filled.shots.append(shotAt(0, c.yaw, c.pitch));
        ++result.shots;
        result.reachableClosed = closed();
    }
    return result;
}

void fillLoop(benchmark::State& state, const Plan& plan, double tilt)
{
    for (auto _ : state) {
        const FillShots f = fillShots(plan, tilt);
        benchmark::DoNotOptimize(f.shots.data());
    }
    const FillShots f = fillShots(plan, tilt);
    const PlainGreedy plain = plainGreedy(plan, tilt);
    state.counters["extra_shots"] = double(f.shots.size());
    state.counters["plain_greedy_shots"] = double(plain.shots);
    state.counters["closed_of_reach_%"] = f.reachableClosedPercent;
    state.counters["plain_greedy_closed_%"] = plain.reachableClosed;
    state.counters["holes_in_reach_%"] = f.reachableHolesPercent;
    state.counters["open_sky_%"] = f.openSkyPercent;
}

void BM_FillLargestPlanWithoutZenith(benchmark::State& state) { fillLoop(state, largestPlanWithoutZenith(), 90); }
BENCHMARK(BM_FillLargestPlanWithoutZenith)->Unit(benchmark::kMillisecond);

// A grid without zenith shots whose top row is at the gimbal's tilt of 20: the
// notches between its pictures' tops, up to where a picture at 20 reaches.
Plan mavicGridWithoutZenith()
{
    Plan plan;
    plan.lens = Lens{65.47, 50.73, 4000, 3000};
    int id = 0;
    for (int column = 0; column < 8; ++column)
        for (double pitch : {20.0, -7.0, -35.0, -62.0})
            plan.shots.append(shotAt(++id, column * 45.0, pitch));
    plan.shots.append(shotAt(++id, -180, -90));
    return plan;
}

void BM_FillGridAtItsTilt(benchmark::State& state) { fillLoop(state, mavicGridWithoutZenith(), 20); }
BENCHMARK(BM_FillGridAtItsTilt)->Unit(benchmark::kMillisecond);

// The largest plan with eight neighbouring columns of its grid missing (96 shots): two
// leave no hole, its pictures being wider than two columns.
void BM_FillLargestPlanWithoutEightColumns(benchmark::State& state)
{
    Plan plan = largestPlan();
    plan.shots.remove(12 * 7, 96);
    fillLoop(state, plan, 90);
}
BENCHMARK(BM_FillLargestPlanWithoutEightColumns)->Unit(benchmark::kMillisecond);

// A sparse folder: 40 random images with the AIS lens, its gimbal tilting up to 30.
void BM_FillImportedAIS(benchmark::State& state) { fillLoop(state, importedPlan(40, aisLens()), 30); }
BENCHMARK(BM_FillImportedAIS)->Unit(benchmark::kMillisecond);

// Plans as the program makes them, from its own command line: the coverage report
// gives the lens and the counted shots, and the camera tilts as high as they go.
Plan commandLinePlan(const char* settings)
{
    Plan plan;
    const std::string command = std::string(ZORVANE_EXECUTABLE) + " plan " + settings + " --coverage-json - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return plan;
    QByteArray json;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        json.append(buffer, int(n));
    pclose(pipe);
    const QJsonObject report = QJsonDocument::fromJson(json).object();
    plan.lens = Lens{report.value(QStringLiteral("hfov")).toDouble(), report.value(QStringLiteral("vfov")).toDouble(),
                     4000, 3000};
    for (const QJsonValue& v : report.value(QStringLiteral("shots")).toArray()) {
        const QJsonObject shot = v.toObject();
        plan.shots.append(shotAt(shot.value(QStringLiteral("id")).toInt(), shot.value(QStringLiteral("yaw")).toDouble(),
                                 shot.value(QStringLiteral("pitch")).toDouble()));
    }
    return plan;
}

void commandLineCase(benchmark::State& state, const char* settings)
{
    const Plan plan = commandLinePlan(settings);
    if (plan.shots.isEmpty()) {
        state.SkipWithError("the program made no plan");
        return;
    }
    fillLoop(state, plan, highestTilt(plan));
}

// A random grid: a lens of 20 to 90 degrees across, 3:2 to 4:3, rows from a random
// top pitch down with random overlap, the nadir, and a few shots left out.
Plan randomGrid(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> across(20, 90), aspect(1.33, 1.5), overlap(0.05, 0.35), top(0, 60);
    Plan plan;
    const double hfov = across(random);
    plan.lens = Lens{hfov, hfov / aspect(random), 4000, 3000};
    const double step = plan.lens.vfov * (1 - overlap(random));
    int id = 0;
    for (double pitch = top(random); pitch > -90 + plan.lens.vfov / 2; pitch -= step) {
        const double width = 2 * std::atan(std::tan(plan.lens.hfov / 2 * kDegree) / std::cos(pitch * kDegree)) / kDegree;
        const int columns = std::max(3, int(std::ceil(360 / (width * (1 - overlap(random))))));
        for (int c = 0; c < columns; ++c)
            plan.shots.append(shotAt(++id, -180 + c * 360.0 / columns, pitch));
    }
    plan.shots.append(shotAt(++id, 0, -90));
    std::uniform_int_distribution<int> pick(0, plan.shots.size() - 1);
    for (int i = 0; i < 3; ++i)
        plan.shots.remove(pick(random) % plan.shots.size());
    return plan;
}

void randomCase(benchmark::State& state)
{
    const Plan plan = randomGrid(unsigned(state.range(0)));
    fillLoop(state, plan, highestTilt(plan));
}

const int kRegistered = [] {
    // The plans the comparison with a plain greedy choice was first made on: a Mavic Pro
    // at 25 % overlap, whose every hole opens into the sky above its tilt; a tele camera
    // in three rows, whose holes lie between them; and their neighbours.
    for (const char* settings : {"--camera MAV --overlap 25", "--camera MAV", "--camera AI3T --rows 3",
                                 "--camera M4PT --rows 3", "--camera M4PT", "--camera MAV --zenith 2",
                                 "--camera AIS --rows 4 --zenith 5", "--camera HAS --columns 6 --zenith 2",
                                 "--camera FUL --rows 3 --zenith 9", "--camera ZOO --zoom 48",
                                 "--camera X3 --mode 0 --zenith 0"})
        benchmark::RegisterBenchmark((std::string("BM_FillCommandLine/") + settings).c_str(), commandLineCase, settings)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FillRandomGrid", randomCase)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
