/*
 * Draws the sphere preview once for two targets. The two entry points turn the plan into window
 * pixels with windowPoints, build a Target holding what differs between screen and SVG, and hand
 * both to drawPreview. That function paints background, grid, shots, path, axes and figures in
 * this order, later layers covering earlier ones. Each shot's pixel position is shifted by half a
 * turn, turned back into degrees, and from these its fill and footprint are worked out. Points and
 * Target must use the same origin: the window's corner for the screen, the preview's own corner
 * for the SVG.
 */
#include "preview.h"

#include "save_file.h"

#include <QBrush>
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QSvgGenerator>

#include <algorithm>
#include <array>
#include <cmath>

#include "numbers.h"

namespace preview {

// `x` includes xoffset and must lie within one width of it, because only one wrap is made. With
// xoffset 0 and width 540, x = 100 becomes 370, and x = 300 becomes 570 and wraps to 30.
double halfTurnX(double x, int xoffset, double width)
{
    double X = x + width / 2.0;
    // The offset is taken off only for the comparison, so the result stays in the caller's
    // coordinates. A sum of exactly one width wraps to the left edge.
    if (X - xoffset >= width)
        X -= width;
    return X;
}

// Undoes the map's scaling: x counts from the middle of the preview, y downwards from the upper
// pole. At 1.5 pixels per degree and no offsets, (405, 45) gives a = 90 and b = 60.
AngularCentre angularCentre(double shiftedX, double y, int xoffset, int yoffset, double scale)
{
    return {(shiftedX - xoffset - kWidth / 2) / scale, 90.0 - (y - yoffset) / scale};
}

QPoint numberPosition(double X, double y, int xoffset, int yoffset)
{
    const double bottom = yoffset + kHeight;
    double tx = X - 10;
    double ty = y - 8;
    // With room above, below and to the left, the number sits left of the circle.
    if (y - 8 > yoffset && y + 8 < bottom && X - 10 > xoffset) {
        // Drawn text hangs from its baseline, so 4 pixels above the centre's y is where the number
        // looks level with the circle.
        ty = y - 4;
    } else if (y - 8 < yoffset) {
        // Too near the top edge the number goes below the centre: y = 4 with yoffset 0 puts the
        // baseline at 18.
        ty = y + 14;
    } else if (X - 10 < xoffset) {
        // Too near the left edge the number starts just right of the centre: X = 5 with xoffset 0
        // gives 6. Near the bottom edge alone no branch applies and the baseline stays 8 pixels
        // above the centre.
        tx = X + 1;
        ty = y - 4;
    }
    // Ties of the comparisons fall through to the position high above the centre.
    return QPoint(int(num::truncToInt(tx)), int(num::truncToInt(ty)));
}

QColor shotFill(int n, double b)
{
    // The pole test comes before the parity test, so a shot straight up or down is yellow even
    // when its number is even.
    if (std::fabs(b) > 89)
        return kYellowFill;
    return n % 2 == 0 ? kBlueFill : kYellowFill;
}

}  // namespace preview

QVector<QPoint> shotFootprint(double a, double b, double HFOV, double VFOV, double SCALE, int OX, int OY)
{
    // At the pole itself the width formula would divide by cos 90 degrees.
    if (b == 90)
        b = 89;
    else if (b == -90)
        b = -89;

    // A degree of yaw shrinks with the cosine of the pitch, so the same field of view spans more
    // yaw towards the poles: an HFOV of 60 covers 120 degrees at pitch 60. The absolute value
    // serves edges that tilt past a pole, where the cosine is negative; the cap keeps coordinates
    // bounded where it nears zero.
    const auto width = [HFOV](double phi) { return std::min(std::fabs(HFOV / std::cos(phi * M_PI / 180.0)), 1500.0); };
    // Seven pitches from the lower edge to the upper one, closer together near the edges than
    // around the centre.
    const std::array<double, 7> phi{b - VFOV / 2, b - VFOV / 2.6, b - VFOV / 4, b, b + VFOV / 4, b + VFOV / 2.6, b + VFOV / 2};

    const auto toPixel = [SCALE, OX, OY](long long p, long long q) {
        // Degrees arrive here already cut to whole numbers, and the pixel position is cut again.
        // Points may fall outside the map; the drawing relies on the clip or the SVG's view box to
        // hide them.
        return QPoint(int(num::truncToInt((double(p) + 180) * SCALE + OX)),
                      int(num::truncToInt((90 - double(q)) * SCALE + OY)));
    };

    QVector<QPoint> out;
    out.reserve(15);
    for (int k = 0; k < 7; ++k)
        out.append(toPixel(num::truncToInt(-width(phi[k]) / 2 + a), num::truncToInt(phi[k])));
    // The left side ran from bottom to top, so the right side runs back down. The same order on
    // both sides would make the outline cross itself.
    for (int k = 6; k >= 0; --k)
        out.append(toPixel(num::truncToInt(width(phi[k]) / 2 + a), num::truncToInt(phi[k])));
    out.append(out.front());
    return out;
}

QVector<ShotPoint> transpose(const QVector<ShotPoint>& pts, int xoffset)
{
    QVector<ShotPoint> out;
    out.reserve(pts.size());
    for (const ShotPoint& pt : pts)
        out.append({preview::halfTurnX(pt.x, xoffset), pt.y});
    return out;
}

// Takes window coordinates, like transpose, but removes the offsets first, which is why halfTurnX
// is given 0 as its offset.
QVector<ShotPoint> transposeInPreview(const QVector<ShotPoint>& pts, int xoffset, int yoffset)
{
    QVector<ShotPoint> out;
    out.reserve(pts.size());
    for (const ShotPoint& pt : pts)
        out.append({preview::halfTurnX(pt.x - xoffset, 0), pt.y - yoffset});
    return out;
}

QVector<ShotPoint> windowPoints(const Plan& plan, int xoffset, int yoffset)
{
    // Without a plan one point stands for it at the window's corner.
    if (plan.shots.isEmpty())
        return {ShotPoint{0.0, 0.0}};
    QVector<ShotPoint> out;
    out.reserve(plan.shots.size());
    for (const Shot& shot : plan.shots)
        out.append({shot.point.x + xoffset, shot.point.y + yoffset});
    return out;
}

QPolygonF poly(const QVector<ShotPoint>& pts)
{
    QPolygonF out;
    out.reserve(pts.size());
    for (const ShotPoint& pt : pts)
        out.append(QPointF(pt.x, pt.y));
    return out;
}

QString planFiguresLine1(const PlanState& s, bool forSvg)
{
    // The screen value is rounded by adding a half before the cut: 15 mm at a crop of 1.5 is 22.5
    // and shows as 23. The SVG value is cut without rounding.
    const long long focal = forSvg ? num::truncToInt(s.FOCAL) : num::truncToInt(s.FOCAL * s.CROP + 0.5);
    return num::intText(s.COLUMNS) + QStringLiteral("x") + num::intText(s.ROWS) + QStringLiteral(" ") + s.CAMERA +
           QStringLiteral(" FOV ") + num::decimalText(s.VFOV) + QChar(0x00B0) + QStringLiteral(" x FOH ") +
           num::decimalText(s.HFOV) + QChar(0x00B0) + QStringLiteral(" ") + num::intText(focal) + QStringLiteral("mm");
}

QString planFiguresLine2(const PlanState& s)
{
    // Size of the whole panorama at the shots' resolution, from pixels per degree: 6000 pixels
    // over an HFOV of 60 give 36000 for the full circle. Both fields of view must be non-zero.
    const double pixH = (s.PIXEL_WIDTH / s.HFOV) * 360;
    const double pixV = (s.PIXEL_HEIGHT / s.VFOV) * 180;
    return QStringLiteral("CUT ") + num::intText(num::truncToInt(s.OVERLAP)) + QStringLiteral("% Pixel ") +
           num::intText(num::truncToInt(pixH)) + QStringLiteral("x") + num::intText(num::truncToInt(pixV));
}

namespace {

int trunc(double v) { return int(num::truncToInt(v)); }

QPen withColour(const QPen& pen, const QColor& colour)
{
    QPen out(pen);
    out.setColor(colour);
    return out;
}

constexpr int kFiguresLineSpacing = 12;
const QColor kOutline(0, 0, 0, 200);

}  // namespace

namespace preview {

// Measures against `device`, because the pixel height of a font given in points depends on the
// device's resolution. `font` should be given in points, as the search starts from its point size.
QFont fittedFont(const QFont& font, QPaintDevice* device, const QStringList& lines, int lineSpacing, int room)
{
    const auto fits = [&](const QFont& f) {
        const QFontMetricsF m(f, device);
        if (m.height() > lineSpacing)
            return false;
        for (const QString& line : lines)
            if (m.horizontalAdvance(line) > room)
                return false;
        return true;
    };
    if (fits(font))
        return font;
    QFont smaller(font);
    const double dpi = device ? device->logicalDpiY() : 72.0;
    // The search starts at the font's own size in pixels, rounded up, but not above the line
    // spacing: 8 points at 96 dpi are 10.7, so 11. Going down one pixel at a time makes the first
    // fit the largest.
    int pixels = std::min(lineSpacing, int(std::ceil(font.pointSizeF() * dpi / 72.0)));
    const int smallest = 6;
    for (; pixels > smallest; --pixels) {
        smaller.setPixelSize(pixels);
        if (fits(smaller))
            return smaller;
    }
    // The smallest size is returned untested, so a very long line can still be wider than `room`.
    smaller.setPixelSize(smallest);
    return smaller;
}

// The dark copies, one pixel off in four directions, must come before the white one, which would
// otherwise be covered. The painter's pen is left white.
void drawOutlinedText(QPainter& p, const QPoint& at, const QString& text, const QPen& pen)
{
    p.setPen(withColour(pen, kOutline));
    for (const QPoint& step : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        p.drawText(at + step, text);
    p.setPen(withColour(pen, Qt::white));
    p.drawText(at, text);
}

}  // namespace preview

// Changes the painter's font and pen without restoring them, so callers wrap it in save and
// restore.
void drawPlanFigures(QPainter& p, const PlanState& s, int left, int top, int pointSize, bool lensFocal, const QPen& pen)
{
    const int x = int(num::truncToInt(left + 5 + 180 * s.SCALE));
    // Both lines go into one fitting, so they share a font size even if only one of them is too
    // long.
    const QStringList lines{planFiguresLine1(s, lensFocal), planFiguresLine2(s)};
    // The outline takes a pixel on each side; one more keeps the text off the edge.
    const int room = left + preview::kWidth - x - 2;
    p.setFont(preview::fittedFont(QFont(QStringLiteral("Arial"), pointSize), p.device(), lines,
                                  kFiguresLineSpacing, room));
    preview::drawOutlinedText(p, QPoint(x, top + kFiguresLineSpacing), lines[0], pen);
    preview::drawOutlinedText(p, QPoint(x, top + 2 * kFiguresLineSpacing), lines[1], pen);
}

QString outdatedNoteText() { return QStringLiteral("Settings changed: Create XML to update the plan"); }

namespace {

// How the screen and the SVG drawing differ.
struct Target {
    int left;  // preview's top-left corner on the paint device
    int top;
    int numberPointSize;
    int figuresPointSize;
    // When set, a list of one point draws a blue footprint at the map's centre, without circle or
    // number.
    bool defaultFootprint;  // a single point stands for "no plan"
    // Circles keep their fractional position; otherwise they are truncated to whole pixels.
    bool exactCircles;
    bool lensFocal;
};

// At the top of the preview's left half, on a dark band, beside the figures it
// questions; the bottom is left to what is drawn over the preview.
void drawOutdatedNote(QPainter& p, const Target& t, const QPen& pen)
{
    const QString note = outdatedNoteText();
    constexpr int band = 16;
    const QRect strip(t.left, t.top, preview::kWidth / 2, band);
    p.fillRect(strip, QColor(0, 0, 0, 120));
    const QFont font = preview::fittedFont(QFont(QStringLiteral("Arial"), t.numberPointSize), p.device(), {note},
                                           band - 2, strip.width() - 6);
    p.setFont(font);
    const QFontMetricsF metrics(font, p.device());
    const int x = strip.left() + int((strip.width() - metrics.horizontalAdvance(note)) / 2);
    // Centres the text's height, ascent plus descent, in the band: an ascent of 10 and a descent
    // of 3 put the baseline 11 pixels below the top.
    const int baseline = strip.top() + int((band + metrics.ascent() - metrics.descent()) / 2);
    preview::drawOutlinedText(p, QPoint(x, baseline), note, pen);
}

// `pts` are in the paint device's coordinates; `path` are the same points already
// shifted by half a turn.
void drawPreview(QPainter& p, const PlanState& s, const QVector<ShotPoint>& pts, const QPolygonF& path,
                 const Target& t, const QImage& background, const QPen& pen, QBrush& brush, bool outdated)
{
    const double scale = s.SCALE;
    const QPen black = withColour(pen, Qt::black);

    p.save();
    p.setPen(pen);
    p.setFont(QFont(QStringLiteral("Arial"), t.numberPointSize));
    // Footprints near the poles and sides reach beyond the map; the clip keeps them off the rest
    // of the window.
    p.setClipRect(QRect(t.left, t.top, preview::kWidth, preview::kHeight));

    p.drawImage(QRect(t.left, t.top, preview::kWidth, preview::kHeight), background);

    const QPen red = withColour(pen, preview::kMeridianRed);
    const QPen grey = withColour(pen, preview::kGridGrey);
    for (int i = 0; i <= 35; ++i) {
        // Every ninth line is red, which marks each quarter turn: 0, 90, 180 and 270 degrees from
        // the left edge.
        p.setPen(i % 9 == 0 ? red : grey);
        const int x = trunc(t.left + i * 10 * scale);
        p.drawLine(QLine(x, t.top, x, trunc(t.top + 180 * scale - 1)));
    }

    p.setPen(grey);
    // `brush` belongs to the caller. This sets the colour of the footprint drawn without a plan;
    // the loop below replaces it for each shot.
    brush = QBrush(preview::kBlueFill);
    for (int j = 0; j <= 17; ++j) {
        const int y = trunc(t.top + j * 10 * scale);
        p.drawLine(QLine(t.left, y, trunc(t.left + 360 * scale - 1), y));
    }

    // The shots of an outdated plan stay in sight, faint enough not to pass for the plan.
    if (outdated)
        p.setOpacity(0.35);
    p.setPen(black);
    if (t.defaultFootprint && pts.size() == 1) {
        p.setBrush(brush);
        p.drawPolygon(QPolygon(shotFootprint(0, 0, s.HFOV, s.VFOV, scale, t.left, t.top)), Qt::OddEvenFill);
    } else {
        // One or two shots get only their circles and numbers.
        const bool footprints = pts.size() > 2;
        for (int i = 0; i < pts.size(); ++i) {
            const int n = i + 1;
            // The same shift as the one already applied to `path`, so the path's corners meet the
            // circles.
            const double X = preview::halfTurnX(pts[i].x, t.left);
            const double y = pts[i].y;
            const preview::AngularCentre c = preview::angularCentre(X, y, t.left, t.top, scale);
            brush = QBrush(preview::shotFill(n, c.b));
            p.setBrush(brush);
            if (footprints)
                p.drawPolygon(QPolygon(shotFootprint(c.a, c.b, s.HFOV, s.VFOV, scale, t.left, t.top)), Qt::OddEvenFill);
            if (t.exactCircles)
                p.drawEllipse(QRectF(X - 4, y - 4, 8, 8));
            else
                p.drawEllipse(QRect(trunc(X - 4), trunc(y - 4), 8, 8));
            p.drawText(preview::numberPosition(X, y, t.left, t.top), num::intText(n));
        }
    }

    if (path.size() > 1)
        p.drawPolyline(path);
    // Only shots and path are dimmed. The axes, the figures and the note that follow must be at
    // full strength.
    p.setOpacity(1.0);

    // The pen is still black here, so the equator and central meridian are drawn over the grid
    // lines at those places and over the footprints.
    const int equatorY = trunc(t.top + 90 * scale);
    p.drawLine(QLine(t.left, equatorY, trunc(t.left + 360 * scale), equatorY));
    const int meridianX = trunc(t.left + 180 * scale);
    p.drawLine(QLine(meridianX, t.top, meridianX, trunc(t.top + 180 * scale)));

    drawPlanFigures(p, s, t.left, t.top, t.figuresPointSize, t.lensFocal, pen);
    if (outdated)
        drawOutdatedNote(p, t, pen);

    p.restore();
}

}  // namespace

void paintScreenPreview(QPainter& p, const PlanState& s, const PreviewFrame& f, const QImage& background,
                        const QPen& pen, QBrush& brush, bool outdated)
{
    const QVector<ShotPoint> pts = windowPoints(s.plan, f.xoffset, f.yoffset);
    const Target screen{f.xoffset, f.yoffset, 8 + f.fontIncrement, 7 + f.fontIncrement, true, false, false};
    drawPreview(p, s, pts, poly(transpose(pts, f.xoffset)), screen, background, pen, brush, outdated);
}

// Font size and focal length choice must match those in paintScreenPreview, or the second drawing
// would not lie exactly on the first.
void paintScreenPlanFigures(QPainter& p, const PlanState& s, const PreviewFrame& f, const QPen& pen)
{
    p.save();
    p.setClipRect(QRect(f.xoffset, f.yoffset, preview::kWidth, preview::kHeight));
    drawPlanFigures(p, s, f.xoffset, f.yoffset, 7 + f.fontIncrement, false, pen);
    p.restore();
}

QByteArray svgPreviewBytes(const PlanState& s, const PreviewFrame& f, const QImage& background)
{
    // The drawing goes to memory first so that a failed write can be told apart from
    // a finished file and never leaves a half-written one in place of an older file.
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and the generator before the buffer is read, so the
        // document is complete by then.
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(QSize(preview::kWidth, preview::kHeight));
        // The generator drops the painter's clip and, without a view box, leaves the
        // drawing at three quarters of the page it declares. The view box maps the
        // preview onto the whole page and cuts off what lies outside it, as the
        // clip does on the screen.
        generator.setViewBox(QRect(0, 0, preview::kWidth, preview::kHeight));
        QPainter p;
        if (!p.begin(&generator))
            return QByteArray();

        const QVector<ShotPoint> pts = windowPoints(s.plan, f.xoffset, f.yoffset);
        QVector<ShotPoint> moved;
        moved.reserve(pts.size());
        for (const ShotPoint& pt : pts)
            moved.append({pt.x - f.xoffset, pt.y - f.yoffset});

        const Target file{0, 0, 8, 8, false, true, true};
        QBrush brush;
        // The path is made from `pts`, not `moved`: transposeInPreview takes off the offsets
        // itself, and they would otherwise be subtracted twice.
        drawPreview(p, s, moved, poly(transposeInPreview(pts, f.xoffset, f.yoffset)), file, background,
                    QPen(Qt::black, 1), brush, false);
        if (!p.end())
            return QByteArray();
    }
    return svg.data();
}

bool exportSvgPreview(const QString& path, const PlanState& s, const PreviewFrame& f, const QImage& background,
                      QString* error)
{
    const QByteArray svg = svgPreviewBytes(s, f, background);
    // Checked before anything is written, so a failed drawing leaves an existing file at `path`
    // untouched.
    if (svg.isEmpty()) {
        if (error)
            *error = QStringLiteral("the drawing could not be made");
        return false;
    }
    return writeFileAtomically(path, svg, error);
}
