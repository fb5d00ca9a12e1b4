// Time of one coverage computation. The window reruns it at every change of the plan,
// so the largest plan and a large imported folder must each stay within 10 ms. The
// extra shots that close a plan's holes: their time (within 50 ms for the largest
// plan without its zenith shots) and their count beside that of a plain greedy choice
// over the whole degrees.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "coverage.h"
#include "coverage_fill.h"

namespace {

// The X3's lens as the window derives it (FOH and FOV): the widest angles of view, so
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
// yaw and pitch up to the tilt as candidates, the open directions of a map of whole
// degrees as what is to be covered (each weighed by its area), and at every step the
// candidate whose full picture covers the most of what is still open, until the
// reachable sphere is covered to 99.9 % (as the coverage measures it).
struct Direction {
    double x, y, z;
};
Direction directionOf(double yaw, double pitch)
{
    const double r = 3.14159265358979323846 / 180;
    return {std::cos(pitch * r) * std::cos(yaw * r), std::cos(pitch * r) * std::sin(yaw * r), std::sin(pitch * r)};
}

bool pictureHolds(const Lens& lens, double yaw, double pitch, const Direction& d)
{
    const double r = 3.14159265358979323846 / 180;
    const Direction f = directionOf(yaw, pitch);
    const Direction right{-std::sin(yaw * r), std::cos(yaw * r), 0};
    const Direction up = directionOf(yaw, pitch + 90);
    const double ahead = d.x * f.x + d.y * f.y + d.z * f.z;
    if (ahead <= 0)
        return false;
    const double across = d.x * right.x + d.y * right.y + d.z * right.z;
    const double above = d.x * up.x + d.y * up.y + d.z * up.z;
    return std::abs(across) <= ahead * std::tan(lens.hfov * r / 2) && std::abs(above) <= ahead * std::tan(lens.vfov * r / 2);
}

int plainGreedyCount(const Plan& plan, double tilt)
{
    const double reach = std::min(90.0, tilt + plan.lens.vfov / 2);
    const double unreachable = uncoveredPercentAbove(plan, reach);
    const double share = (1 + std::sin(reach * 3.14159265358979323846 / 180)) / 2 * 100;
    const CoverageMask mask = uncoveredMask(plan, 360, 180);
    std::vector<Direction> open;
    std::vector<double> weight;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x)
            if (mask.at(x, y) && 89.5 - y <= reach) {
                open.push_back(directionOf(x - 179.5, 89.5 - y));
                weight.push_back(std::cos((89.5 - y) * 3.14159265358979323846 / 180));
            }
    struct Candidate {
        double yaw, pitch;
        std::vector<int> holds;
    };
    std::vector<Candidate> candidates;
    for (int p = -90; p <= int(std::floor(tilt)); ++p)
        for (int yaw = -180; yaw < 180; ++yaw) {
            Candidate c{double(yaw), double(p), {}};
            for (size_t i = 0; i < open.size(); ++i)
                if (pictureHolds(plan.lens, yaw, p, open[i]))
                    c.holds.push_back(int(i));
            if (!c.holds.empty())
                candidates.push_back(std::move(c));
        }
    Plan filled = plan;
    int count = 0;
    auto closed = [&] {
        const double covered = computeCoverage(filled).coveredPercent;
        return 100 - std::max(0.0, 100 - covered - unreachable) / share * 100 >= 99.9;
    };
    while (!closed()) {
        const Candidate* best = nullptr;
        double bestScore = 0;
        for (const Candidate& c : candidates) {
            double s = 0;
            for (int i : c.holds)
                s += weight[size_t(i)];
            if (s > bestScore) {
                bestScore = s;
                best = &c;
            }
        }
        if (!best)
            break;
        for (int i : best->holds)
            weight[size_t(i)] = 0;
        Shot s;
        s.yaw = best->yaw;
        s.pitch = best->pitch;
        filled.shots.append(s);
        ++count;
    }
    return count;
}

void fillLoop(benchmark::State& state, const Plan& plan, double tilt)
{
    for (auto _ : state) {
        const FillShots f = fillShots(plan, tilt);
        benchmark::DoNotOptimize(f.shots.data());
    }
    const FillShots f = fillShots(plan, tilt);
    state.counters["extra_shots"] = double(f.shots.size());
    state.counters["plain_greedy_shots"] = double(plainGreedyCount(plan, tilt));
    state.counters["closed_%"] = f.closedPercent;
    state.counters["reachable_covered_%"] = f.reachableCoveredPercent;
}

void BM_FillLargestPlanWithoutZenith(benchmark::State& state) { fillLoop(state, largestPlanWithoutZenith(), 90); }
BENCHMARK(BM_FillLargestPlanWithoutZenith)->Unit(benchmark::kMillisecond);

// A sparse folder: 40 random images with the AIS lens, its gimbal tilting up to 30.
void BM_FillImportedAIS(benchmark::State& state) { fillLoop(state, importedPlan(40, aisLens()), 30); }
BENCHMARK(BM_FillImportedAIS)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
