#include "coverage_overlay.h"

#include "numbers.h"
#include "positions.h"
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
// The note over an outdated plan: black on a warning yellow, opaque over the small one beneath.
const QColor kNoteBand(255, 205, 0);
const QColor kNoteText(0, 0, 0);
constexpr int kMarkedHoles = 3;
constexpr int kShownWarnings = 3;
// What an outdated plan's coverage is drawn with, as its shots are.
constexpr double kOutdatedOpacity = 0.35;
constexpr double kScale = preview::kWidth / 360.0;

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
QPointF previewPosition(double yaw, double pitch) { return QPointF((yaw + 180) * kScale, (90 - pitch) * kScale); }

// Labels keep inside the preview near its edges and poles.
QPointF labelPosition(const QPointF& at, double width)
{
    return QPointF(std::clamp(at.x() + 10, 2.0, preview::kWidth - width - 2), std::clamp(at.y() + 4, 14.0, preview::kHeight - 40.0));
}

QPen dashed(const QColor& colour, double width)
{
    QPen pen(colour, width);
    pen.setDashPattern({3, 3});
    return pen;
}

// A hole's reach: its yaws and pitches as a frame (two where it spans yaw 180), or
// for one that goes all round, the pitches it lies between as lines across.
void drawExtent(QPainter& p, const CoverageHole& hole)
{
    const double top = (90 - hole.pitchMax) * kScale;
    const double bottom = (90 - hole.pitchMin) * kScale;
    for (const auto& pen : {QPen(kOutline, 3), dashed(kMarker, 1)}) {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (hole.allRound) {
            if (hole.pitchMax < 90)
                p.drawLine(QPointF(0, top), QPointF(preview::kWidth, top));
            if (hole.pitchMin > -90)
                p.drawLine(QPointF(0, bottom), QPointF(preview::kWidth, bottom));
            continue;
        }
        const double left = (hole.yawMin + 180) * kScale;
        const double right = (hole.yawMax + 180) * kScale;
        if (left <= right) {
            p.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
        } else {
            p.drawRect(QRectF(QPointF(left, top), QPointF(preview::kWidth + 1, bottom)));
            p.drawRect(QRectF(QPointF(-1, top), QPointF(right, bottom)));
        }
    }
}

void drawHoles(QPainter& p, const CoverageView& view, const QFont& font)
{
    const QFontMetrics metrics(font);
    const int shown = std::min<int>(kMarkedHoles, view.coverage.holes.size());
    for (int i = 0; i < shown; ++i) {
        const CoverageHole& hole = view.coverage.holes[i];
        drawExtent(p, hole);
        const QString label = num::intText(i + 1) + QStringLiteral(": ")
            + num::decimalText(num::roundTo(hole.areaPercent, 1) + 0.0) + QStringLiteral(" %");
        QPointF at;
        if (hole.hasCentre && !hole.aroundPole) {
            at = previewPosition(hole.yaw, hole.pitch);
            for (const QPen& pen : {QPen(kOutline, 4), QPen(kMarker, 2)}) {
                p.setBrush(Qt::NoBrush);
                p.setPen(pen);
                p.drawEllipse(at, 7, 7);
            }
        } else {
            // All round: the label sits at the left, inside the lines it lies between.
            const double middle = (hole.pitchMin + hole.pitchMax) / 2;
            at = QPointF(-8, (90 - middle) * kScale - 4);
        }
        outlinedText(p, labelPosition(at, metrics.horizontalAdvance(label)), label, font);
    }
}

// Numbered discs in the extra shots' colour, in their shooting order.
void drawFillShots(QPainter& p, const FillShots& fill, const QFont& font)
{
    QFont number(font);
    number.setPixelSize(9);
    number.setBold(true);
    p.setFont(number);
    for (int i = 0; i < fill.shots.size(); ++i) {
        const QPointF at = previewPosition(fill.shots[i].yaw, std::clamp(fill.shots[i].pitch, -88.0, 88.0));
        p.setPen(QPen(kOutline, 1.5));
        p.setBrush(coverage_overlay::kFillMarker);
        p.drawEllipse(at, 8, 8);
        p.setPen(QPen(Qt::black));
        p.drawText(QRectF(at.x() - 8, at.y() - 8, 16, 16), Qt::AlignCenter, num::intText(i + 1));
    }
}

// A crossed square with the planned shot's id for each planned shot no image took.
void drawMissing(QPainter& p, const QVector<PlannedShot>& missing, const QFont& font)
{
    const QFontMetrics metrics(font);
    for (const PlannedShot& shot : missing) {
        const QPointF at = previewPosition(coverageYaw(shot.yaw), std::clamp(shot.pitch, -88.0, 88.0));
        const QRectF square(at.x() - 6, at.y() - 6, 12, 12);
        for (const QPen& pen : {QPen(kOutline, 4), QPen(coverage_overlay::kMissingMarker, 2)}) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(square);
            p.drawLine(square.topLeft(), square.bottomRight());
            p.drawLine(square.topRight(), square.bottomLeft());
        }
        const QString label = num::intText(shot.id);
        outlinedText(p, labelPosition(at, metrics.horizontalAdvance(label)), label, font);
    }
}

// "Settings changed" in large letters over the small note of the preview, which it hides.
void drawOutdatedNote(QPainter& p)
{
    const QString note = outdatedNoteText();
    const int colon = note.indexOf(QLatin1Char(':'));
    const QString head = colon > 0 ? note.left(colon) : note;
    const QString rest = colon > 0 ? note.mid(colon + 1).trimmed() : QString();
    const QRectF band(0, 0, preview::kWidth / 2, 36);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kNoteBand);
    p.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont big(QStringLiteral("Arial"));
    big.setPixelSize(15);
    big.setBold(true);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(11);
    p.setPen(kNoteText);
    p.setFont(big);
    p.drawText(QRectF(band.left(), band.top() + 2, band.width(), 18), Qt::AlignCenter, head);
    p.setFont(small);
    p.drawText(QRectF(band.left(), band.top() + 19, band.width(), 15), Qt::AlignCenter, rest);
}

}  // namespace

CoverageView coverageViewOf(const Plan& plan) { return coverageViewOf(plan, planCoverageOf(plan)); }

CoverageView coverageViewOf(const Plan& plan, const PlanCoverage& counted)
{
    // The figures count what a stitch counts; the warnings name every imported image,
    // the RAW twins and brackets that the count leaves out included.
    CoverageView view;
    view.coverage = counted.coverage;
    view.mask = uncoveredMask(counted.counted, preview::kWidth, preview::kHeight);
    view.fill = counted.fill;
    for (const ImportWarning& w : importWarnings(plan, view.coverage))
        view.warnings.append(importWarningText(w, plan, view.coverage));
    return view;
}

CoverageView coverageViewOf(const Plan& plan, double tilt)
{
    PlanCoverage counted;
    counted.counted = coveragePlanOf(plan);
    counted.coverage = computeCoverage(counted.counted);
    counted.fill = fillShots(counted.counted, counted.coverage, tilt);
    return coverageViewOf(plan, counted);
}

QStringList coverageLines(const CoverageView& view)
{
    QStringList lines{coverageFigures(view.coverage)};
    const QString fill = fillFigures(view.fill);
    if (!fill.isEmpty())
        lines.append(fill);
    if (!view.missing.isEmpty())
        lines.append(view.missing.size() == 1 ? QStringLiteral("1 planned shot missing")
                                              : QStringLiteral("%1 planned shots missing").arg(view.missing.size()));
    for (int i = 0; i < view.warnings.size() && i < kShownWarnings; ++i)
        lines.append(view.warnings[i]);
    if (view.warnings.size() > kShownWarnings)
        lines.append(QStringLiteral("and %1 more warnings").arg(view.warnings.size() - kShownWarnings));
    return lines;
}

void paintCoverageOverlay(QPainter& p, const CoverageView& view, int left, int top, bool outdated)
{
    p.save();
    p.translate(left, top);
    p.setClipRect(QRect(0, 0, preview::kWidth, preview::kHeight));
    p.setRenderHint(QPainter::Antialiasing, true);
    if (outdated)
        p.setOpacity(kOutdatedOpacity);
    if (view.mask.width > 0)
        p.drawImage(QRect(0, 0, preview::kWidth, preview::kHeight), shading(view.mask));

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    drawHoles(p, view, font);
    drawFillShots(p, view.fill, font);
    drawMissing(p, view.missing, font);

    const QStringList lines = coverageLines(view);
    const QFontMetrics metrics(font);
    double y = preview::kHeight - 6 - (lines.size() - 1) * (metrics.height() + 1);
    for (const QString& line : lines) {
        outlinedText(p, QPointF(5, y), metrics.elidedText(line, Qt::ElideRight, preview::kWidth - 10), font);
        y += metrics.height() + 1;
    }
    p.setOpacity(1.0);
    if (outdated)
        drawOutdatedNote(p);
    p.restore();
}
