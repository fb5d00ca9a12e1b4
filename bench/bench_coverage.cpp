// Time of one coverage computation. The window reruns it at every change of the plan,
// so the largest plan and a large imported folder must each stay within 10 ms.
#include <benchmark/benchmark.h>

#include <random>

#include "coverage.h"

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

}  // namespace

BENCHMARK_MAIN();
