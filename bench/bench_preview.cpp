// Time of one full repaint of the sphere preview, and how it grows with the number
// of shots. Every repaint recomputes all outlines, so the largest plan is the case
// that has to stay interactive.
#include <benchmark/benchmark.h>

#include <QBrush>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QTemporaryDir>

#include "camera.h"
#include "clock.h"
#include "generators.h"
#include "planstate.h"
#include "preview.h"

namespace {

// The state as the window holds it after "Create XML" for an X3 in the given mode,
// with nadir, 9 zenith shots and bracketing; the preview at the image's corner.
PlanState planned(bool rowWise, int columns, int rowSteps)
{
    PlanState s;
    s.documentsFolder = QDir::tempPath();
    s.PLATFORM = QStringLiteral("Linux");
    s.START_TIME = s.END_TIME = QStringLiteral("2026-03-01_14h00m00s");
    s.SCALE = 1.5;
    s.CAMERA = QStringLiteral("X3");
    s.GRID_DIRECTION = rowWise ? GridDirection::TarvioSpherical : GridDirection::Litchi;
    s.RASTER = rowWise ? Raster::Spherical : Raster::Linear;
    s.NADIR = true;
    s.ZENITH_INDEX = 3;
    s.ZENITH_SHOTS = 9;
    s.AEB = true;
    s.OVERLAP = 30;
    s.COLUMNS = columns;
    s.ROWS = rowSteps;
    deriveLens(s, LENS_FOCAL_LENGTHS[0], 24);
    deriveFieldOfView(s);
    deriveLensForCreate(s, 24);

    const FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9)));
    if (rowWise)
        shootRowWise(s, clock, columns, rowSteps);
    else
        shootColumnWise(s, clock, columns, rowSteps);
    return s;
}

QImage panorama(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(90, 140, 210));
    sky.setColorAt(0.5, QColor(200, 200, 190));
    sky.setColorAt(1, QColor(60, 90, 50));
    p.fillRect(img.rect(), sky);
    return img;
}

void paintLoop(benchmark::State& state, PlanState s, const QImage& background)
{
    QImage target(preview::kWidth, preview::kHeight, QImage::Format_RGB32);
    const QPen pen(Qt::black, 1);
    QBrush brush;
    const PreviewFrame frame{0, 0, 4};
    for (auto _ : state) {
        QPainter p(&target);
        paintScreenPreview(p, s, frame, background, pen, brush);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * s.plan.shots.size());
    state.counters["shots"] = double(s.plan.shots.size());
}

// Column-wise plans from the smallest grid to the largest the sliders allow.
void BM_PaintUpDown(benchmark::State& state)
{
    paintLoop(state, planned(false, int(state.range(0)), int(state.range(1))), panorama(540, 270));
}
BENCHMARK(BM_PaintUpDown)->Args({6, 3})->Args({12, 6})->Args({18, 9})->Args({25, 12})->Unit(benchmark::kMicrosecond);

void BM_PaintLeftRight(benchmark::State& state)
{
    paintLoop(state, planned(true, int(state.range(0)), int(state.range(1))), panorama(540, 270));
}
BENCHMARK(BM_PaintLeftRight)->Args({6, 3})->Args({25, 12})->Unit(benchmark::kMicrosecond);

// Synthetic lists of n shots spread over the sphere, to read the growth per shot
// independently of how a generator places them.
void BM_PaintSpread(benchmark::State& state)
{
    PlanState s = planned(false, 6, 3);
    const int n = int(state.range(0));
    s.plan.shots.clear();
    for (int i = 0; i < n; ++i) {
        Shot shot;
        shot.point = {(i * 37) % 540 + 0.5, double((i * 53) % 271)};
        s.plan.shots.append(shot);
    }
    paintLoop(state, s, panorama(540, 270));
}
BENCHMARK(BM_PaintSpread)->RangeMultiplier(2)->Range(8, 1024)->Unit(benchmark::kMicrosecond);

// No plan: background, grid and the default footprint only.
void BM_PaintPlaceholder(benchmark::State& state)
{
    PlanState s = planned(false, 6, 3);
    s.plan.shots.clear();
    paintLoop(state, s, panorama(540, 270));
}
BENCHMARK(BM_PaintPlaceholder)->Unit(benchmark::kMicrosecond);

// A loaded full-size panorama is scaled down at every repaint.
void BM_PaintLargestPlanOverBigPanorama(benchmark::State& state)
{
    paintLoop(state, planned(false, 25, 12), panorama(7500, 3750));
}
BENCHMARK(BM_PaintLargestPlanOverBigPanorama)->Unit(benchmark::kMillisecond);

void BM_ExportSvgLargestPlan(benchmark::State& state)
{
    const PlanState s = planned(false, 25, 12);
    const QImage background = panorama(540, 270);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preview.svg"));
    for (auto _ : state) {
        if (!exportSvgPreview(path, s, PreviewFrame{0, 0, 4}, background))
            state.SkipWithError("SVG not written");
    }
    state.SetItemsProcessed(state.iterations() * s.plan.shots.size());
}
BENCHMARK(BM_ExportSvgLargestPlan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts need it
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
