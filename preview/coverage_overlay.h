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

// The figure lines at the preview's bottom: the coverage, the extra shots, the
// missing planned shots, the warnings (at most three, then how many more).
QStringList coverageLines(const CoverageView& view);

// Draws over a preview whose top-left corner is at (left, top) on the device. Over an
// outdated plan the coverage is dimmed as its shots are, under a note that reads at a
// glance.
void paintCoverageOverlay(QPainter& p, const CoverageView& view, int left, int top, bool outdated = false);
