#pragma once
// The sphere coverage drawn over the preview: every direction no shot covers shaded,
// the largest holes marked, and the coverage figures with the import's warnings.
#include "coverage.h"

#include <QStringList>

class QPainter;

struct CoverageView {
    Coverage coverage;
    CoverageMask mask;      // preview-sized: one entry per preview pixel
    QStringList warnings;   // what the stitcher will stumble over, for imported shots
};

// The coverage of a plan as the preview shows it.
CoverageView coverageViewOf(const Plan& plan);

// Draws over a preview whose top-left corner is at (left, top) on the device.
void paintCoverageOverlay(QPainter& p, const CoverageView& view, int left, int top);
