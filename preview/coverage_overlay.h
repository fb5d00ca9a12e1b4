#pragma once
// The sphere coverage drawn over the preview: every direction no shot covers shaded,
// the largest holes marked with their extent, the extra shots that close them as
// numbered markers, the planned shots a folder lacks, and the coverage figures with
// the import's warnings.
#include "coverage.h"
#include "coverage_compare.h"
#include "coverage_fill.h"
#include "plan_coverage.h"

#include <QColor>
#include <QRectF>
#include <QVector>
#include <QStringList>

class QPainter;

struct CoverageView {
    Coverage coverage;
    CoverageMask mask;      // preview-sized: one entry per preview pixel
    QStringList warnings;   // what the stitcher will stumble over, for imported shots
    FillShots fill;         // the extra shots that close the holes
    // The planned shots no image took, after a comparison with a plan; none before.
    QVector<PlannedShot> missing;
};

namespace coverage_overlay {
// Extra shots: an orange of their own, apart from the shading, the shots' fills and the grid.
const QColor kFillMarker(255, 150, 0);
// Missing planned shots: a cyan that reads over the magenta shading.
const QColor kMissingMarker(0, 225, 255);
}  // namespace coverage_overlay

// The coverage of a plan as the preview shows it, the extra shots for a camera that
// tilts up to highestTilt (by default as high as the plan's shots go).
CoverageView coverageViewOf(const Plan& plan);
CoverageView coverageViewOf(const Plan& plan, double highestTilt);
// The same from the plan's coverage worked out already (planCoverageOf `plan`).
CoverageView coverageViewOf(const Plan& plan, const PlanCoverage& counted);

// The figure lines at the preview's bottom: the coverage, the extra shots, what would
// close the open sky, the missing planned shots, the warnings (at most three, then how
// many more).
QStringList coverageLines(const CoverageView& view);

// Where the overlay puts its texts, in preview pixels (the preview's corner at 0, 0):
// the extra shots' discs where the shots are, the marks of holes and missing shots
// with their labels beside them, off every disc, mark and other label where there is
// room, and the figure lines at the bottom, broken between their parts instead of cut.
struct OverlayText {
    enum class Kind { ExtraShot, HoleLabel, MissingLabel, Figures };
    Kind kind;
    QString text;
    QRectF rect;     // the text's box (for an extra shot its disc)
    QPointF anchor;  // the direction it belongs to (figures: their first line's start)
};
struct OverlayLayout {
    QVector<OverlayText> texts;
    QVector<QRectF> marks;  // the holes' rings and the missing shots' squares
};
OverlayLayout overlayLayout(const CoverageView& view);

// "E1", "E2", ...: the extra shots apart from the shots' own numbers.
QString extraShotLabel(int index);

// Draws over a preview whose top-left corner is at (left, top) on the device. Over an
// outdated plan the coverage is dimmed as its shots are, under a note that reads at a
// glance.
void paintCoverageOverlay(QPainter& p, const CoverageView& view, int left, int top, bool outdated = false);
