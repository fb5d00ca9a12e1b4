#include "coverage_overlay.h"

#include "numbers.h"
#include "preview.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// A strong magenta reads over sky, foliage and ground alike, and is no shot colour.
const QColor kUncovered(255, 0, 170, 140);
const QColor kMarker(255, 255, 255);
const QColor kOutline(0, 0, 0, 200);
constexpr int kMarkedHoles = 3;
constexpr int kShownWarnings = 3;

// Text in white with a dark rim, legible on a bright sky as on dark ground.
void outlinedText(QPainter& p, const QPointF& at, const QString& text, const QFont& font)
{
    QPainterPath path;
    path.addText(at, font, text);
    p.setPen(QPen(kOutline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kMarker);
    p.drawPath(path);
}

QImage shading(const CoverageMask& mask)
{
    QImage img(mask.width, mask.height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const QRgb shade = qPremultiply(kUncovered.rgba());
    for (int y = 0; y < mask.height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < mask.width; ++x)
            if (mask.at(x, y))
                line[x] = shade;
    }
    return img;
}

// Preview position of a direction: yaw 0 in the middle, the zenith at the top.
QPointF previewPosition(double yaw, double pitch)
{
    const double scale = preview::kWidth / 360.0;
    return QPointF((yaw + 180) * scale, (90 - pitch) * scale);
}

}  // namespace

CoverageView coverageViewOf(const Plan& plan)
{
    CoverageView view;
    view.coverage = computeCoverage(plan);
    view.mask = uncoveredMask(plan, preview::kWidth, preview::kHeight);
    for (const ImportWarning& w : importWarnings(plan, view.coverage))
        view.warnings.append(importWarningText(w, plan, view.coverage));
    return view;
}

void paintCoverageOverlay(QPainter& p, const CoverageView& view, int left, int top)
{
    p.save();
    p.translate(left, top);
    p.setClipRect(QRect(0, 0, preview::kWidth, preview::kHeight));
    p.setRenderHint(QPainter::Antialiasing, true);
    if (view.mask.width > 0)
        p.drawImage(QRect(0, 0, preview::kWidth, preview::kHeight), shading(view.mask));

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    const int shown = std::min<int>(kMarkedHoles, view.coverage.holes.size());
    for (int i = 0; i < shown; ++i) {
        const CoverageHole& hole = view.coverage.holes[i];
        const QPointF at = previewPosition(hole.yaw, hole.pitch);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kOutline, 4));
        p.drawEllipse(at, 7, 7);
        p.setPen(QPen(kMarker, 2));
        p.drawEllipse(at, 7, 7);
        const QString label = num::intText(i + 1) + QStringLiteral(": ")
            + num::decimalText(num::roundTo(hole.areaPercent, 1) + 0.0) + QStringLiteral(" %");
        // Labels keep inside the preview near its edges and poles.
        const double x = std::clamp(at.x() + 10, 2.0, preview::kWidth - 70.0);
        const double y = std::clamp(at.y() + 4, 14.0, preview::kHeight - 40.0);
        outlinedText(p, QPointF(x, y), label, font);
    }

    QStringList lines{coverageFigures(view.coverage)};
    for (int i = 0; i < view.warnings.size() && i < kShownWarnings; ++i)
        lines.append(view.warnings[i]);
    if (view.warnings.size() > kShownWarnings)
        lines.append(QStringLiteral("and %1 more warnings").arg(view.warnings.size() - kShownWarnings));
    const QFontMetrics metrics(font);
    double y = preview::kHeight - 6 - (lines.size() - 1) * (metrics.height() + 1);
    for (const QString& line : lines) {
        outlinedText(p, QPointF(5, y), metrics.elidedText(line, Qt::ElideRight, preview::kWidth - 10), font);
        y += metrics.height() + 1;
    }
    p.restore();
}
