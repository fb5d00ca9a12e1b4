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
const QColor kFiguresVeil(0, 0, 0, 120);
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

QFont labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

QFont discFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    font.setBold(true);
    return font;
}

constexpr double kHoleRing = 7;      // radius of a hole's ring
constexpr double kMissingHalf = 6;   // half the side of a missing shot's square
constexpr double kDiscHeight = 16;
// The plan's figures at the top of the preview's right half, drawn over the overlay.
const QRectF kPlanFigures(preview::kWidth / 2.0, 0, preview::kWidth / 2.0, 28);

double overlapOf(const QRectF& r, const QVector<QRectF>& others)
{
    double area = 0;
    for (const QRectF& o : others) {
        const QRectF both = r.intersected(o);
        if (!both.isEmpty())
            area += both.width() * both.height();
    }
    return area;
}

// The first place around the anchor where the box meets nothing already there, inside
// the preview; where there is none, the one that covers the least.
QRectF placeLabel(const QSizeF& size, const QVector<QPointF>& tries, const QVector<QRectF>& taken)
{
    const QRectF area(0, 0, preview::kWidth, preview::kHeight);
    QRectF best;
    double least = -1;
    for (const QPointF& corner : tries) {
        QRectF r(corner, size);
        r.moveLeft(std::clamp(r.left(), 1.0, area.width() - r.width() - 1));
        r.moveTop(std::clamp(r.top(), 1.0, area.height() - r.height() - 1));
        const double overlap = overlapOf(r, taken);
        if (overlap <= 0)
            return r;
        if (least < 0 || overlap < least) {
            least = overlap;
            best = r;
        }
    }
    return best;
}

// Corners to try for a box beside a mark of radius `r` at `at`: right, left, below,
// above and the diagonals, then the same farther out.
QVector<QPointF> besideMark(const QPointF& at, double r, const QSizeF& size)
{
    QVector<QPointF> tries;
    const double w = size.width(), h = size.height();
    for (double d : {3.0, 14.0, 28.0, 44.0}) {
        const double near = r + d;
        tries << QPointF(at.x() + near, at.y() - h / 2) << QPointF(at.x() - near - w, at.y() - h / 2)
              << QPointF(at.x() - w / 2, at.y() + near) << QPointF(at.x() - w / 2, at.y() - near - h)
              << QPointF(at.x() + near, at.y() + near - h / 2) << QPointF(at.x() + near, at.y() - near - h / 2)
              << QPointF(at.x() - near - w, at.y() + near - h / 2) << QPointF(at.x() - near - w, at.y() - near - h / 2);
    }
    return tries;
}

// Within a band that goes all round (top to bottom in preview rows), from its middle
// out, each from the left.
QVector<QPointF> alongBand(double top, double bottom, const QSizeF& size)
{
    QVector<QPointF> tries;
    const double middle = (top + bottom) / 2 - size.height() / 2;
    const double reach = std::max(0.0, (bottom - top - size.height()) / 2);
    for (double dy = 0; dy <= reach + 0.5; dy += size.height() / 2)
        for (double y : {middle - dy, middle + dy})
            for (double x = 2; x + size.width() < preview::kWidth; x += 6)
                tries << QPointF(x, y);
    return tries;
}

// The label's box for a text: the outline takes a pixel on each side.
QSizeF labelSize(const QFontMetricsF& m, const QString& text)
{
    return QSizeF(m.horizontalAdvance(text) + 4, m.ascent() + m.descent() + 2);
}

// A figure line too long for the preview breaks between its parts, not inside them.
QStringList brokenLines(const QStringList& lines, const QFontMetricsF& m, double width)
{
    static const QString kSeparator = QStringLiteral(" \u00b7 ");
    QStringList out;
    for (const QString& line : lines) {
        QString current;
        for (const QString& part : line.split(kSeparator)) {
            const QString longer = current.isEmpty() ? part : current + kSeparator + part;
            if (!current.isEmpty() && m.horizontalAdvance(longer) > width) {
                out << current;
                current = part;
            } else {
                current = longer;
            }
        }
        out << current;
    }
    return out;
}

QString holeLabel(int index, const CoverageHole& hole)
{
    return num::intText(index + 1) + QStringLiteral(": ") + num::decimalText(num::roundTo(hole.areaPercent, 1) + 0.0)
        + QStringLiteral(" %");
}

// Where a hole's label belongs: its centre, or for one that goes all round the middle
// of the band at the left.
QPointF holeAnchor(const CoverageHole& hole)
{
    if (hole.hasCentre && !hole.aroundPole)
        return previewPosition(hole.yaw, hole.pitch);
    return QPointF(8, (90 - (hole.pitchMin + hole.pitchMax) / 2) * kScale);
}

bool ringed(const CoverageHole& hole) { return hole.hasCentre && !hole.aroundPole; }

QPointF markPosition(double yaw, double pitch) { return previewPosition(yaw, std::clamp(pitch, -88.0, 88.0)); }

void drawLabel(QPainter& p, const OverlayText& t, const QFont& font)
{
    const QFontMetricsF m(font);
    outlinedText(p, QPointF(t.rect.left() + 2, t.rect.top() + 1 + m.ascent()), t.text, font);
}

void drawHoles(QPainter& p, const CoverageView& view)
{
    const int shown = std::min<int>(kMarkedHoles, view.coverage.holes.size());
    for (int i = 0; i < shown; ++i) {
        const CoverageHole& hole = view.coverage.holes[i];
        drawExtent(p, hole);
        if (ringed(hole))
            for (const QPen& pen : {QPen(kOutline, 4), QPen(kMarker, 2)}) {
                p.setBrush(Qt::NoBrush);
                p.setPen(pen);
                p.drawEllipse(holeAnchor(hole), kHoleRing, kHoleRing);
            }
    }
}

// Discs in the extra shots' colour, numbered E1, E2, ... in their shooting order.
void drawFillShots(QPainter& p, const OverlayLayout& layout)
{
    p.setFont(discFont());
    for (const OverlayText& t : layout.texts) {
        if (t.kind != OverlayText::Kind::ExtraShot)
            continue;
        p.setPen(QPen(kOutline, 1.5));
        p.setBrush(coverage_overlay::kFillMarker);
        p.drawRoundedRect(t.rect, kDiscHeight / 2, kDiscHeight / 2);
        p.setPen(QPen(Qt::black));
        p.drawText(t.rect, Qt::AlignCenter, t.text);
    }
}

// A crossed square for each planned shot no image took, its id beside it.
void drawMissing(QPainter& p, const CoverageView& view)
{
    for (const PlannedShot& shot : view.missing) {
        const QPointF at = markPosition(coverageYaw(shot.yaw), shot.pitch);
        const QRectF square(at.x() - kMissingHalf, at.y() - kMissingHalf, 2 * kMissingHalf, 2 * kMissingHalf);
        for (const QPen& pen : {QPen(kOutline, 4), QPen(coverage_overlay::kMissingMarker, 2)}) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(square);
            p.drawLine(square.topLeft(), square.bottomRight());
            p.drawLine(square.topRight(), square.bottomLeft());
        }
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
    const QString sky = openSkyText(view.fill, QString());
    if (!sky.isEmpty())
        lines.append(sky);
    if (!view.missing.isEmpty())
        lines.append(view.missing.size() == 1 ? QStringLiteral("1 planned shot missing")
                                              : QStringLiteral("%1 planned shots missing").arg(view.missing.size()));
    for (int i = 0; i < view.warnings.size() && i < kShownWarnings; ++i)
        lines.append(view.warnings[i]);
    if (view.warnings.size() > kShownWarnings)
        lines.append(QStringLiteral("and %1 more warnings").arg(view.warnings.size() - kShownWarnings));
    return lines;
}

QString extraShotLabel(int index) { return QStringLiteral("E") + num::intText(index + 1); }

OverlayLayout overlayLayout(const CoverageView& view)
{
    OverlayLayout layout;
    const QFontMetricsF m(labelFont());
    const QFontMetricsF discMetrics(discFont());
    QVector<QRectF> taken{kPlanFigures};

    const QStringList lines = brokenLines(coverageLines(view), m, preview::kWidth - 10);
    const double step = m.height() + 1;
    double baseline = preview::kHeight - 6 - (lines.size() - 1) * step;
    for (const QString& line : lines) {
        const QRectF box(3, baseline - m.ascent() - 1, m.horizontalAdvance(line) + 4, m.ascent() + m.descent() + 2);
        layout.texts.append({OverlayText::Kind::Figures, line, box, QPointF(5, baseline)});
        taken.append(box);
        baseline += step;
    }
    for (int i = 0; i < view.fill.shots.size(); ++i) {
        const QPointF at = markPosition(view.fill.shots[i].yaw, view.fill.shots[i].pitch);
        const QString label = extraShotLabel(i);
        const double width = std::max(kDiscHeight, discMetrics.horizontalAdvance(label) + 7);
        const QRectF disc(at.x() - width / 2, at.y() - kDiscHeight / 2, width, kDiscHeight);
        layout.texts.append({OverlayText::Kind::ExtraShot, label, disc, at});
        taken.append(disc);
    }
    const int shown = std::min<int>(kMarkedHoles, view.coverage.holes.size());
    for (int i = 0; i < shown; ++i)
        if (ringed(view.coverage.holes[i])) {
            const QPointF at = holeAnchor(view.coverage.holes[i]);
            const double r = kHoleRing + 2;
            layout.marks.append(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        }
    for (const PlannedShot& shot : view.missing) {
        const QPointF at = markPosition(coverageYaw(shot.yaw), shot.pitch);
        const double r = kMissingHalf + 2;
        layout.marks.append(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
    }
    taken += layout.marks;

    for (int i = 0; i < shown; ++i) {
        const CoverageHole& hole = view.coverage.holes[i];
        const QString label = holeLabel(i, hole);
        const QSizeF size = labelSize(m, label);
        const QPointF at = holeAnchor(hole);
        const QVector<QPointF> tries = ringed(hole)
            ? besideMark(at, kHoleRing, size)
            : alongBand((90 - hole.pitchMax) * kScale, (90 - hole.pitchMin) * kScale, size);
        const QRectF box = placeLabel(size, tries, taken);
        layout.texts.append({OverlayText::Kind::HoleLabel, label, box, at});
        taken.append(box);
    }
    for (const PlannedShot& shot : view.missing) {
        const QString label = num::intText(shot.id);
        const QSizeF size = labelSize(m, label);
        const QPointF at = markPosition(coverageYaw(shot.yaw), shot.pitch);
        const QRectF box = placeLabel(size, besideMark(at, kMissingHalf, size), taken);
        layout.texts.append({OverlayText::Kind::MissingLabel, label, box, at});
        taken.append(box);
    }
    return layout;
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

    const QFont font = labelFont();
    const OverlayLayout layout = overlayLayout(view);
    drawHoles(p, view);
    drawFillShots(p, layout);
    drawMissing(p, view);
    // The labels over every mark and disc.
    for (const OverlayText& t : layout.texts)
        if (t.kind == OverlayText::Kind::HoleLabel || t.kind == OverlayText::Kind::MissingLabel)
            drawLabel(p, t, font);
    // The figures on a dark veil: legible over the discs and marks beneath them.
    QRectF figures;
    for (const OverlayText& t : layout.texts)
        if (t.kind == OverlayText::Kind::Figures)
            figures = figures.united(t.rect);
    if (!figures.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(kFiguresVeil);
        p.drawRect(figures.adjusted(-2, -1, 2, 1));
    }
    for (const OverlayText& t : layout.texts)
        if (t.kind == OverlayText::Kind::Figures)
            outlinedText(p, t.anchor, t.text, font);
    p.setOpacity(1.0);
    if (outdated)
        drawOutdatedNote(p);
    p.restore();
}
