// The preview against a second, plain drawing of the same rules: a reference painter
// built here from the drawing rules alone (grid, outlines, circles, numbers, path,
// axes, captions) paints the same scene, and the two images must agree to the pixel.
// The SVG is read back element by element and checked against the same rules.
#include <gtest/gtest.h>

#include <QBrush>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "example_plan.h"
#include "numbers.h"
#include "preview.h"

namespace {

// The fills have alpha 100 of 255, so what lies beneath shows through and the drawing order
// changes the resulting colour. The SVG holds the same share as an opacity of 0.392157.
const QColor kBlue(141, 180, 226, 100);
const QColor kYellow(255, 255, 9, 100);
const QColor kGrey(160, 160, 164);
const QColor kRed(255, 0, 0);
// Differs from the line colours and the fills, so a bare background pixel cannot be taken for
// anything drawn.
const QColor kPlain(40, 80, 40);
// Fills the image around the preview; a pixel there that is no longer this colour was painted past
// the clip.
const QColor kOutside(255, 0, 255);

// Cuts toward zero, not down: 2.5 gives 2 and -2.5 gives -2. The difference shows left of and
// above the origin, where coordinates are negative.
int trunc(double v) { return static_cast<int>(std::trunc(v)); }

// ---------------------------------------------------------------------------------
// The reference: every rule written out once more, without looking at the painter.

QVector<QPoint> refOutline(double a, double b, double HFOV, double VFOV, double SCALE, int OX, int OY)
{
    // Only an exact pole is moved by a degree; a pitch of 89.6 stays as it is.
    if (b == 90)
        b = 89;
    else if (b == -90)
        b = -89;
    // The width in degrees of yaw grows with the pitch: 83.97 at the horizon is 167.94 at 60
    // degrees. Beyond 90 degrees the cosine turns negative, hence the absolute value, and the
    // limit of 1500 keeps the width finite next to the pole.
    const auto w = [&](double phi) { return std::min(std::fabs(HFOV / std::cos(phi * M_PI / 180)), 1500.0); };
    // Seven pitches from the lower to the upper edge, closer together near the edges. For a VFOV
    // of 67.14 they lie about 33.57, 25.82 and 16.79 degrees either side of the centre, and on it.
    const double phi[7] = {b - VFOV / 2, b - VFOV / 2.6, b - VFOV / 4, b, b + VFOV / 4, b + VFOV / 2.6, b + VFOV / 2};
    QVector<QPoint> deg;
    // Up the left side here and down the right side below, so the outline runs round without
    // crossing itself.
    for (int k = 0; k < 7; ++k)
        deg.append(QPoint(trunc(-w(phi[k]) / 2 + a), trunc(phi[k])));
    for (int k = 6; k >= 0; --k)
        deg.append(QPoint(trunc(w(phi[k]) / 2 + a), trunc(phi[k])));
    // Repeating the first point closes the outline, which makes 15 points; the SVG path is
    // expected to hold the same 15.
    deg.append(deg.first());
    QVector<QPoint> px;
    // The second truncation: the points were already cut to whole degrees above. Working from the
    // uncut degrees would shift some edges by a pixel or more.
    for (const QPoint& d : deg)
        px.append(QPoint(trunc((d.x() + 180) * SCALE + OX), trunc((90 - d.y()) * SCALE + OY)));
    return px;
}

// Moves a stored position by half the map, so that yaw 0 lands in the middle, and brings what
// passes the right edge back to the left. With offset 0, 269 becomes 539 and 270 becomes 0.
// Positions left of the map are not wrapped.
double refShift(double x, int xoffset)
{
    double X = x + 270;
    if (X - xoffset >= 540)
        X -= 540;
    return X;
}

// Places a shot's number beside its circle and moves it where it would leave the map. The order of
// the cases matters: near the top edge the number goes below the shot even when the left edge is
// close as well.
QPoint refNumberAt(double X, double y, int xoffset, int yoffset)
{
    const int bottom = yoffset + 270;
    // The comparisons are strict, so a shot exactly 8 pixels from the top or bottom, or 10 from
    // the left, misses this case and the next two and takes the last one. A shot at X 10 and y 100
    // gets its number at y 92 and not at 96.
    if (y - 8 > yoffset && y + 8 < bottom && X - 10 > xoffset)
        return QPoint(trunc(X - 10), trunc(y - 4));
    if (y - 8 < yoffset)
        return QPoint(trunc(X - 10), trunc(y + 14));
    if (X - 10 < xoffset)
        return QPoint(trunc(X + 1), trunc(y - 4));
    // Reached near the bottom edge and by the exact ties: the number sits a little higher than in
    // the normal case.
    return QPoint(trunc(X - 10), trunc(y - 8));
}

QString refLine1(const PlanState& s, bool svg)
{
    // The SVG shows the lens's own focal length cut to whole millimetres, so 3.428 is written as
    // 3.
    const long long focal = svg ? num::truncToInt(s.FOCAL) : num::truncToInt(s.FOCAL * s.CROP + 0.5);
    return num::intText(s.COLUMNS) + "x" + num::intText(s.ROWS) + " " + s.CAMERA + " FOV " + num::decimalText(s.VFOV) +
           QString::fromUtf8("\u00B0 x FOH ") + num::decimalText(s.HFOV) + QString::fromUtf8("\u00B0 ") +
           num::intText(focal) + "mm";
}

// The size of the full panorama at the camera's resolution: pixels per degree times 360 across and
// 180 down. The example plan gives 4000 / 83.97 * 360, cut to 17148, by 8042. Both fields of view
// must be other than zero.
QString refLine2(const PlanState& s)
{
    return "CUT " + num::intText(num::truncToInt(s.OVERLAP)) + "% Pixel " +
           num::intText(num::truncToInt((s.PIXEL_WIDTH / s.HFOV) * 360)) + "x" +
           num::intText(num::truncToInt((s.PIXEL_HEIGHT / s.VFOV) * 180));
}

QFont arial(int points) { return QFont(QStringLiteral("Arial"), points); }

// The window's surface as the screen rules describe it.
QImage referenceScreen(const PlanState& s, QVector<ShotPoint> pts, int xo, int yo, int fs, const QImage& bg)
{
    // Larger than the preview on every side, so that drawing which spills over its edges lands on
    // pixels the comparison also looks at.
    QImage img(830, 701, QImage::Format_RGB32);
    img.fill(kOutside);
    QPainter p(&img);
    const QPen black(Qt::black, 1);
    p.setPen(black);
    p.setFont(arial(8 + fs));
    // Everything after this is cut to the preview. The shapes rely on it, since outlines near a
    // pole reach far past the map.
    p.setClipRect(xo, yo, 540, 270);
    p.drawImage(QRect(xo, yo, 540, 270), bg);
    // 36 meridians, 15 pixels apart at a scale of 1.5; those at 0, 90, 180 and 270 degrees from
    // the left edge are red.
    for (int i = 0; i <= 35; ++i) {
        p.setPen(QPen(i % 9 == 0 ? kRed : kGrey, 1));
        const int x = trunc(xo + i * 10 * s.SCALE);
        p.drawLine(x, yo, x, trunc(yo + 180 * s.SCALE - 1));
    }
    p.setPen(QPen(kGrey, 1));
    // Drawn after the meridians, so the grey parallels cover the red lines where they cross.
    for (int j = 0; j <= 17; ++j) {
        const int y = trunc(yo + j * 10 * s.SCALE);
        p.drawLine(xo, y, trunc(xo + 360 * s.SCALE - 1), y);
    }
    p.setPen(black);
    // An empty plan is drawn like a plan of one point and so reaches the default footprint below.
    if (pts.isEmpty())
        pts = {ShotPoint{0, 0}};
    // A single point does not decide where anything is drawn: the footprint stands at yaw 0, pitch
    // 0, without circle, number or path.
    if (pts.size() == 1) {
        p.setBrush(kBlue);
        p.drawPolygon(QPolygon(refOutline(0, 0, s.HFOV, s.VFOV, s.SCALE, xo, yo)), Qt::OddEvenFill);
    } else {
        // Outline, circle and number are finished for one shot before the next begins, so a later
        // footprint tints the circles and numbers of earlier shots. Separate loops for each kind
        // would give another image.
        for (int i = 0; i < pts.size(); ++i) {
            const int n = i + 1;
            QColor fill = n % 2 == 0 ? kBlue : kYellow;
            const double X = refShift(pts[i].x, xo);
            const double y = pts[i].y;
            // Turns the pixel position back into degrees from the middle of the map: X 425 with
            // offset 20 is (425 - 290) / 1.5 = 90.
            const double a = (X - xo - 270) / s.SCALE;
            const double b = 90 - (y - yo) / s.SCALE;
            // Shots at the zenith or nadir are yellow whatever their number.
            if (std::fabs(b) > 89)
                fill = kYellow;
            p.setBrush(fill);
            // With exactly two shots only circles, numbers and the path are drawn.
            if (pts.size() > 2)
                p.drawPolygon(QPolygon(refOutline(a, b, s.HFOV, s.VFOV, s.SCALE, xo, yo)), Qt::OddEvenFill);
            // The corner is truncated after 4 is taken off, which can differ from truncating the
            // centre first when the result is negative.
            p.drawEllipse(QRect(trunc(X - 4), trunc(y - 4), 8, 8));
            p.drawText(refNumberAt(X, y, xo, yo), num::intText(n));
        }
        // The path comes after all footprints, so no fill tints it. It keeps the fractions of the
        // positions, while circles and numbers are cut to whole pixels.
        QPolygonF path;
        for (const ShotPoint& pt : pts) {
            // The same wrap as for the shots. The path is not broken there, so a step over the
            // edge draws a line right across the map.
            double X = pt.x + 540 / 2;
            if (X - xo >= 540)
                X -= 540;
            path << QPointF(X, pt.y);
        }
        p.drawPolyline(path);
    }
    // The axes lie over footprints and path. They end one pixel past the preview, where the clip
    // cuts them off.
    p.drawLine(xo, trunc(yo + 90 * s.SCALE), trunc(xo + 360 * s.SCALE), trunc(yo + 90 * s.SCALE));
    p.drawLine(trunc(xo + 180 * s.SCALE), yo, trunc(xo + 180 * s.SCALE), trunc(yo + 180 * s.SCALE));
    // The figures' fitting and outline have tests of their own; here they are the program's.
    drawPlanFigures(p, s, xo, yo, 7 + fs, false, black);
    return img;
}

// Runs the program's painter on an image of the same size and fill as the reference, so the area
// around the preview is compared too.
QImage programScreen(PlanState& s, int xo, int yo, int fs, const QImage& bg, QBrush& brush)
{
    QImage img(830, 701, QImage::Format_RGB32);
    img.fill(kOutside);
    QPainter p(&img);
    paintScreenPreview(p, s, PreviewFrame{xo, yo, fs}, bg, QPen(Qt::black, 1), brush);
    return img;
}

::testing::AssertionResult sameImage(const QImage& got, const QImage& want)
{
    // Counts all differing pixels but describes only the first eight, which keeps the message
    // readable when a whole shape is off.
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y)) {
                if (differing < 8) {
                    const QColor g = got.pixelColor(x, y), w = want.pixelColor(x, y);
                    first << " (" << x << "," << y << ") " << g.red() << "," << g.green() << "," << g.blue()
                          << " instead of " << w.red() << "," << w.green() << "," << w.blue() << ";";
                }
                ++differing;
            }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ:" << first.str();
}

::testing::AssertionResult near(const QColor& got, const QColor& want, int tolerance = 1)
{
    // One step per channel is allowed, because the painter's blending may round differently from
    // the formula in over().
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
        std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.red() << "," << got.green() << "," << got.blue() << " instead of "
                                         << want.red() << "," << want.green() << "," << want.blue();
}

// Blends a half-transparent colour over an opaque one, channel by channel. Yellow over the plain
// background has a red of 255 * 0.392 + 40 * 0.608, which rounds to 124.
QColor over(const QColor& src, const QColor& dst)
{
    const double a = src.alphaF();
    return QColor(qRound(src.red() * a + dst.red() * (1 - a)), qRound(src.green() * a + dst.green() * (1 - a)),
                  qRound(src.blue() * a + dst.blue() * (1 - a)));
}

QImage plainBackground()
{
    // Exactly the size of the preview, so that no scaling plays a part in the scenes that use it.
    QImage bg(540, 270, QImage::Format_RGB32);
    bg.fill(kPlain);
    return bg;
}

// ---------------------------------------------------------------------------------
// Screen

struct Scene {
    const char* what;
    QVector<ShotPoint> pts;  // relative to the preview corner; the test adds the offsets
    // The preview's corner in the window, and the amount added to the base font size.
    int xo, yo, fs;
};

// Thirteen shots across the map, so that numbers reach two digits.
QVector<ShotPoint> diagonal()
{
    QVector<ShotPoint> pts;
    // The last shot lies at 500.5, 244.25, still inside the map. The quarter fractions exercise
    // the truncation.
    for (int i = 1; i <= 13; ++i)
        pts.append({i * 38.5, 20 + i * 17.25});
    return pts;
}

QVector<ShotPoint> atOffsets(const QVector<ShotPoint>& rel, int xo, int yo)
{
    QVector<ShotPoint> out;
    for (const ShotPoint& p : rel)
        out.append({p.x + xo, p.y + yo});
    return out;
}

// Paints each scene twice, once by the program and once by the reference, and compares the whole
// images, the surroundings included.
TEST(PreviewAgainstReference, ScreenScenesMatchPixelForPixel)
{
    // Stored positions (yaw 0 at the left edge), as generators, GO4 and import leave them.
    const Scene scenes[] = {
        {"empty list: default footprint", {}, 20, 125, 0},
        {"one point: default footprint only", {{135, 60.5}}, 20, 125, 4},
        {"two points: circles, numbers, path", {{30, 62}, {90, 62}}, 20, 125, 4},
        {"a column with zenith and nadir", {{0, 0}, {0, 45}, {0, 135}, {0, 225}, {0, 270}}, 20, 100, 4},
        {"a row at the equator, wrap at the half turn", {{0, 135}, {90, 135}, {180, 135}, {269, 135}, {270, 135},
                                                          {360, 135}, {450, 135}, {539.5, 135}}, 20, 100, 0},
        {"edges and the ties of the number rules",
         {{250, 8}, {250, 262}, {280, 100}, {279.5, 7.5}, {300, 262.5}, {250, 1}, {100, 1.5}, {100, 268.5}},
         20, 125, 4},
        {"fractional positions, negative pixels left of the preview",
         {{-180.25, 33.75}, {400.5, 10.25}, {271.75, 200.5}, {520.5, 0.75}}, 20, 125, 0},
        {"placeholder among other points", {{-20, -125}, {100, 100}, {200, 150}}, 20, 125, 4},
        {"odd offsets", {{10, 10}, {275, 140}, {539, 269}}, 7, 33, 4},
        {"two-digit numbers", diagonal(), 20, 125, 0},
    };
    const QImage bg = plainBackground();
    for (const Scene& sc : scenes) {
        SCOPED_TRACE(sc.what);
        PlanState s = x3ExamplePlan();
        // The plan holds positions relative to the preview while the reference takes window
        // positions, so the offset is added and taken off again. The scenes use quarters of a
        // pixel, which a double holds exactly, so nothing is lost on the way.
        showAt(s, atOffsets(sc.pts, sc.xo, sc.yo), sc.xo, sc.yo);
        const QVector<ShotPoint> shown = atOffsets(sc.pts, sc.xo, sc.yo);
        // Starts red, so a shape filled before the painter has set its own brush would differ from
        // the reference.
        QBrush brush(Qt::red);
        const QImage got = programScreen(s, sc.xo, sc.yo, sc.fs, bg, brush);
        EXPECT_TRUE(sameImage(got, referenceScreen(s, shown, sc.xo, sc.yo, sc.fs, bg)));
    }
}

// The grid and the axes read from the pixels with nothing but integer rules, away
// from the default footprint and the captions.
TEST(PreviewAgainstReference, GridAndAxesPixelByPixel)
{
    const int xo = 20, yo = 125;
    PlanState s = x3ExamplePlan();
    // Without shots only the default footprint and the captions cover the grid, and both lie in
    // known places that can be left out.
    s.plan.shots.clear();
    QBrush brush;
    const QImage img = programScreen(s, xo, yo, 4, plainBackground(), brush);

    QRect footprint = QPolygon(refOutline(0, 0, s.HFOV, s.VFOV, 1.5, xo, yo)).boundingRect();
    const QRect captions(xo + 270, yo, 270, 30);

    // Asks in the reverse of the drawing order: what was drawn last is tested first, since it
    // covers the rest.
    const auto expected = [&](int x, int y) -> QColor {
        const int i = x - xo, j = y - yo;
        if (j == 135)
            return Qt::black;  // equator over everything
        if (i == 270)
            return Qt::black;  // central meridian
        if (j % 15 == 0 && j <= 255)
            return kGrey;      // parallels over the meridians
        if (i % 15 == 0)
            return (i / 15) % 9 == 0 ? kRed : kGrey;
        return kPlain;
    };
    int checked = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool inside = x >= xo && x < xo + 540 && y >= yo && y < yo + 270;
            if (!inside) {
                // Outside the preview each pixel must still have the fill colour, the first row
                // and column beyond its edges included.
                ASSERT_EQ(img.pixelColor(x, y), kOutside) << "clip at (" << x << ", " << y << ")";
                continue;
            }
            // The margin of one pixel leaves out the footprint's own border line as well as its
            // fill.
            if (footprint.adjusted(-1, -1, 1, 1).contains(x, y) || captions.contains(x, y))
                continue;
            ASSERT_EQ(img.pixelColor(x, y), expected(x, y)) << "(" << x << ", " << y << ")";
            ++checked;
        }
    // Shows that the exclusions did not swallow the check: of 145800 pixels about 122000 remain
    // for the example plan.
    EXPECT_GT(checked, 100000);
}

// Inside a footprint the fill lies over the background, the grid lines and, where two
// footprints overlap, over the other fill.
TEST(PreviewAgainstReference, FootprintInteriorsBlendTheirFill)
{
    // Three shots are the fewest for which footprints are drawn at all; the third only brings the
    // count up and stays clear of the pixels read here.
    const int xo = 20, yo = 125;
    PlanState s = x3ExamplePlan();
    // Shot 1 at yaw 90 pitch 0 (yellow), shot 2 at yaw 120 pitch 0 (blue), shot 3 far away.
    showAt(s, {{xo + 90 * 1.5, yo + 135}, {xo + 120 * 1.5, yo + 135}, {xo + 270 * 1.5, yo + 30}}, xo, yo);
    QBrush brush;
    const QImage img = programScreen(s, xo, yo, 0, plainBackground(), brush);
    // Drawn at X = 425 (a = 90) and X = 470 (a = 120); near the equator shot 1 covers
    // x 362 to 486 and shot 2 x 408 to 531.
    const int only1 = 392, both = 448, only2 = 505, row = yo + 120 + 7;  // 7 rows above a grid line
    EXPECT_TRUE(near(img.pixelColor(only1 + 1, row), over(kYellow, kPlain)));
    // The order counts: shot 2 is drawn later, so its blue is blended over the result of yellow on
    // the background. Swapping the two gives another colour.
    EXPECT_TRUE(near(img.pixelColor(both + 1, row), over(kBlue, over(kYellow, kPlain))));
    EXPECT_TRUE(near(img.pixelColor(only2 + 1, row), over(kBlue, kPlain)));
    // On a grey meridian and a grey parallel under shot 1 alone.
    EXPECT_TRUE(near(img.pixelColor(xo + 375, row), over(kYellow, kGrey)));
    // 374 pixels from the left edge, one short of the meridian at 375, so only the parallel lies
    // under the fill.
    EXPECT_TRUE(near(img.pixelColor(only1 + 2, yo + 120), over(kYellow, kGrey)));
    // The red meridian at 270 degrees from the left edge, under shot 1 and then shot 2.
    EXPECT_TRUE(near(img.pixelColor(xo + 405, row), over(kBlue, over(kYellow, kRed))));
}

// The background is the whole image stretched into the preview, whatever its size.
TEST(PreviewAgainstReference, BackgroundIsStretchedIntoThePreview)
{
    struct Case {
        int cols, rows;
    };
    // Blocks of 135 x 135, 90 x 135 and 180 x 90 pixels. The square image shows that the
    // proportions are not kept: it too must fill the whole preview.
    for (const Case c : {Case{4, 2}, Case{6, 2}, Case{3, 3}}) {
        SCOPED_TRACE(testing::Message() << c.cols << " x " << c.rows);
        QImage bg(c.cols, c.rows, QImage::Format_RGB32);
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k)
                bg.setPixelColor(k, r, QColor(30 + 40 * k, 200 - 60 * r, 90));
        // Two points and not none, because an empty plan or a single point would put the default
        // footprint over the middle blocks.
        PlanState s = x3ExamplePlan();
        showAt(s, {{500, 500}, {510, 500}}, 20, 125);  // two points far below: nothing covers the blocks
        QBrush brush;
        const QImage img = programScreen(s, 20, 125, 0, bg, brush);
        // The size of one image pixel on the preview; the colours above differ in red by column
        // and in green by row, so a shifted or mirrored image is noticed.
        const double bw = 540.0 / c.cols, bh = 270.0 / c.rows;
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k) {
                // A pixel near the block's middle that no line crosses.
                int x = 20 + int(bw * k + bw / 2), y = 125 + int(bh * r + bh / 2);
                // Steps off the grid line: in the 6 x 2 image the first block's middle is 45 from
                // the edge, a meridian, so 46 is read instead.
                while ((x - 20) % 15 == 0 || x - 20 == 270)
                    ++x;
                while ((y - 125) % 15 == 0 || y - 125 == 135)
                    ++y;
                EXPECT_EQ(img.pixelColor(x, y), bg.pixelColor(k, r)) << "block " << k << "," << r;
            }
    }
}

TEST(PreviewAgainstReference, OutlineEdgesTruncateTowardZero)
{
    // Pixel x of -2.5 (degree point -195 at origin 20) is -2, not -3; degrees truncate too.
    const QVector<QPoint> pts = shotFootprint(-150, 30, 83.97, 67.14, 1.5, 20, 125);
    // The same numbers through the program and through the reference; all 15 points must agree in
    // order, not only in shape.
    EXPECT_EQ(pts, refOutline(-150, 30, 83.97, 67.14, 1.5, 20, 125));
    struct Case {
        double a, b, HFOV, VFOV, scale;
        int ox, oy;
    };
    // Chosen for the edges of the rules: a pitch just short of the pole and one exactly on it,
    // negative origins, footprints reaching past the map's sides, one whose upper edge passes 90
    // degrees, and a scale other than 1.5.
    const Case cases[] = {
        {-180, 0, 83.97, 67.14, 1.5, 20, 125}, {-171.3, -55.2, 72.5, 55.1, 1.5, 0, 0},
        {179.7, 89.6, 41.2, 31.8, 1.5, 20, 100}, {0, -90, 83.97, 67.14, 1.5, -7, -3},
        {-1.75, 12.25, 120.0, 97.0, 1.5, 0, 0},  {33.3, 60, 83.97, 67.14, 1.0, 20, 125},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shotFootprint(c.a, c.b, c.HFOV, c.VFOV, c.scale, c.ox, c.oy),
                  refOutline(c.a, c.b, c.HFOV, c.VFOV, c.scale, c.ox, c.oy))
            << "a " << c.a << " b " << c.b;
}

// ---------------------------------------------------------------------------------
// SVG

struct Style {
    // Kept as the text of the attributes. An empty field means that neither the element nor one
    // around it set the value.
    QString fill, fillOpacity, stroke, fillRule, fontFamily, fontSize;
};

// Holds an element read from the file as well as one that is expected, so both lists can be
// compared entry by entry.
struct Item {
    QString kind;        // image, line (polyline), outline (path/polygon), circle, text
    QVector<QPointF> pts;  // line and outline points; circle centre; text position; image corner and size
    double r = 0;
    QString text;
    Style style;
};

// Reads "x,y" pairs parted by spaces. A pair without its second number gets 0 there, which then
// shows up as a wrong point.
QVector<QPointF> polylinePoints(const QString& attr)
{
    QVector<QPointF> out;
    for (const QString& pair : attr.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        out.append(QPointF(xy.value(0).toDouble(), xy.value(1).toDouble()));
    }
    return out;
}

// Takes paths of absolute M and L steps only, which is all an outline needs; any other command
// would come out as a wrong point and fail the comparison.
QVector<QPointF> pathPoints(QString d)
{
    d.replace(QLatin1Char('M'), QLatin1Char(' ')).replace(QLatin1Char('L'), QLatin1Char(' '));
    return polylinePoints(d);
}

std::vector<Item> readItems(const QString& path, QString* viewBox = nullptr, QString* imageData = nullptr)
{
    std::vector<Item> items;
    QFile file(path);
    // An EXPECT and not an ASSERT, because the function returns a value and ASSERT works only in
    // functions that return nothing.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // One entry for each open element above an empty one at the bottom, so the last entry is the
    // style a new child inherits.
    std::vector<Style> stack{Style{}};
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Each end tag takes off what its start tag pushed; after it the style of the
            // surrounding element holds again.
            stack.pop_back();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // Begins with the parent's style, and only attributes that are present replace a value.
        // That way a fill set on a group reaches the shapes inside it.
        Style st = stack.back();
        const auto take = [&](const char* name, QString& field) {
            if (a.hasAttribute(QLatin1String(name)))
                field = a.value(QLatin1String(name)).toString();
        };
        take("fill", st.fill);
        take("fill-opacity", st.fillOpacity);
        take("stroke", st.stroke);
        take("fill-rule", st.fillRule);
        take("font-family", st.fontFamily);
        take("font-size", st.fontSize);
        const auto name = xml.name();
        Item it;
        it.style = st;
        if (name == QLatin1String("svg") && viewBox) {
            *viewBox = a.value(QLatin1String("viewBox")).toString();
        } else if (name == QLatin1String("image")) {
            it.kind = QStringLiteral("image");
            // The second point is the width and height, not the opposite corner.
            it.pts = {QPointF(a.value("x").toDouble(), a.value("y").toDouble()),
                      QPointF(a.value("width").toDouble(), a.value("height").toDouble())};
            if (imageData)
                *imageData = a.value(QLatin1String("xlink:href")).toString();
            items.push_back(it);
        } else if (name == QLatin1String("polyline")) {
            it.kind = QStringLiteral("line");
            it.pts = polylinePoints(a.value("points").toString());
            items.push_back(it);
        } else if (name == QLatin1String("path")) {
            it.kind = QStringLiteral("outline");
            it.pts = pathPoints(a.value("d").toString());
            items.push_back(it);
        } else if (name == QLatin1String("circle")) {
            it.kind = QStringLiteral("circle");
            it.pts = {QPointF(a.value("cx").toDouble(), a.value("cy").toDouble())};
            it.r = a.value("r").toDouble();
            items.push_back(it);
        } else if (name == QLatin1String("text")) {
            it.kind = QStringLiteral("text");
            it.pts = {QPointF(a.value("x").toDouble(), a.value("y").toDouble())};
            it.text = xml.readElementText();  // consumes the end element
            items.push_back(it);
            // The end tag has been read already, so no end event will follow. Pushing a style here
            // would leave one entry too many, and the elements after the text would inherit from
            // it.
            continue;
        }
        // Done for elements that give no item too, such as groups, since their end tags pop an
        // entry as well.
        stack.push_back(st);
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return items;
}

// Gives "#rrggbb" without the alpha; the opacity is an attribute of its own and is checked apart.
QString hex(const QColor& c) { return c.name(); }

// Sets only the stroke, so the comparison leaves a line's fill alone.
Item line(const QVector<QPointF>& pts, const QColor& stroke)
{
    Item it;
    it.kind = QStringLiteral("line");
    it.pts = pts;
    it.style.stroke = hex(stroke);
    return it;
}

// What the file must hold, in drawing order.
std::vector<Item> expectedItems(const PlanState& s, const QVector<ShotPoint>& stored, int xo, int yo)
{
    std::vector<Item> want;
    Item image;
    image.kind = QStringLiteral("image");
    image.pts = {QPointF(0, 0), QPointF(540, 270)};
    want.push_back(image);
    // 36 meridians and 18 parallels with the page's corner as origin; they end at 269 and 539, the
    // last pixel inside.
    for (int i = 0; i <= 35; ++i)
        want.push_back(line({QPointF(i * 15, 0), QPointF(i * 15, 269)}, i % 9 == 0 ? kRed : kGrey));
    for (int j = 0; j <= 17; ++j)
        want.push_back(line({QPointF(0, j * 15), QPointF(539, j * 15)}, kGrey));

    // Gathered while the shots are listed but added after them, because the path is drawn on top.
    QVector<QPointF> path;
    for (int i = 0; i < stored.size(); ++i) {
        const int n = i + 1;
        // As on the screen, but the window offset is taken off and not put back, since the page
        // begins at 0, 0.
        double X = stored[i].x - xo + 270;
        if (X >= 540)
            X -= 540;
        const double y = stored[i].y - yo;
        path << QPointF(X, y);
        const double a = (X - 270) / 1.5;
        const double b = 90 - y / 1.5;
        const QColor fill = (n % 2 == 1 || std::fabs(b) > 89) ? kYellow : kBlue;
        // A single shot gets no footprint here, not even the default one that the screen shows.
        if (stored.size() > 2) {
            Item outline;
            outline.kind = QStringLiteral("outline");
            for (const QPoint& q : refOutline(a, b, s.HFOV, s.VFOV, 1.5, 0, 0))
                outline.pts << QPointF(q);
            outline.style.fill = hex(fill);
            outline.style.fillRule = QStringLiteral("evenodd");
            outline.style.stroke = QStringLiteral("#000000");
            want.push_back(outline);
        }
        Item circle;
        circle.kind = QStringLiteral("circle");
        // The centre keeps its fraction, 135.25 + 270 = 405.25, while the number's position below
        // is cut to whole pixels.
        circle.pts = {QPointF(X, y)};
        circle.r = 4;
        circle.style.fill = hex(fill);
        circle.style.stroke = QStringLiteral("#000000");
        want.push_back(circle);
        Item number;
        number.kind = QStringLiteral("text");
        number.pts = {QPointF(refNumberAt(X, y, 0, 0))};
        number.text = num::intText(n);
        number.style.fill = QStringLiteral("#000000");
        want.push_back(number);
    }
    // One point makes no path; the circle and the number stand alone.
    if (stored.size() >= 2)
        want.push_back(line(path, Qt::black));
    want.push_back(line({QPointF(0, 135), QPointF(540, 135)}, Qt::black));
    want.push_back(line({QPointF(270, 0), QPointF(270, 270)}, Qt::black));
    // Each line of figures: its dark outline one pixel to each side, then the white text.
    const std::pair<QPointF, QString> captions[] = {{QPointF(275, 12), refLine1(s, true)},
                                                    {QPointF(275, 24), refLine2(s)}};
    // Each caption makes five text elements, four black ones shifted by a pixel and the white one
    // last, so that it lies on top.
    for (const auto& c : captions) {
        Item caption;
        caption.kind = QStringLiteral("text");
        caption.text = c.second;
        caption.style.fill = QStringLiteral("#000000");
        for (const QPointF& step : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
            caption.pts = {c.first + step};
            want.push_back(caption);
        }
        caption.style.fill = QStringLiteral("#ffffff");
        caption.pts = {c.first};
        want.push_back(caption);
    }
    // For one shot the list has 69 items: the image, 54 grid lines, circle and number, two axes
    // and ten caption texts. Five shots give 83, with 15 for the shots and one for the path.
    return want;
}

std::string describe(const Item& it)
{
    std::ostringstream o;
    o << it.kind.toStdString();
    for (const QPointF& p : it.pts)
        o << " " << p.x() << "," << p.y();
    if (!it.text.isEmpty())
        o << " '" << it.text.toStdString() << "'";
    return o.str();
}

void expectItems(const std::vector<Item>& got, const std::vector<Item>& want)
{
    // Must hold before the loop, which reads both lists with one index.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const Item& g = got[i];
        const Item& w = want[i];
        SCOPED_TRACE(testing::Message() << "item " << i << ": " << describe(w));
        // A wrong kind means the lists are out of step, so going on would only report false
        // differences.
        ASSERT_EQ(g.kind, w.kind) << describe(g);
        EXPECT_EQ(g.pts, w.pts) << describe(g);
        if (w.kind == QLatin1String("circle")) {
            EXPECT_EQ(g.r, w.r);
        }
        if (w.kind == QLatin1String("text")) {
            EXPECT_EQ(g.text, w.text);
            EXPECT_EQ(g.style.fontFamily, QStringLiteral("Arial"));
            EXPECT_EQ(g.style.fontSize, QStringLiteral("8"));
        }
        // Only what the expected item sets is compared; an empty field there means the value does
        // not matter.
        if (!w.style.fill.isEmpty()) {
            EXPECT_EQ(g.style.fill, w.style.fill);
        }
        if (w.style.fill == hex(kBlue) || w.style.fill == hex(kYellow)) {
            // 100 / 255 written with six digits. Both sides come from the same decimal text, so an
            // exact comparison of doubles works.
            EXPECT_EQ(g.style.fillOpacity.toDouble(), 0.392157) << "alpha 100";
        }
        if (!w.style.stroke.isEmpty()) {
            EXPECT_EQ(g.style.stroke, w.style.stroke);
        }
        if (!w.style.fillRule.isEmpty()) {
            EXPECT_EQ(g.style.fillRule, w.style.fillRule);
        }
    }
}

// Exports each scene, reads the file back and compares it element by element, the drawing order
// included.
TEST(PreviewAgainstReference, SvgScenesHoldTheExpectedElements)
{
    const Scene scenes[] = {
        {"empty list: the placeholder drawn as it is", {}, 20, 125, 4},
        {"placeholder drawn as it is", {{-20, -125}}, 20, 125, 4},
        {"one point: its circle and number, no path", {{135.25, 60.5}}, 20, 125, 0},
        {"two points: no outlines", {{30, 62}, {90, 62}}, 20, 125, 4},
        {"column with zenith and nadir", {{0, 0}, {0, 45}, {0, 135}, {0, 225}, {0, 270}}, 20, 100, 4},
        {"row with the wrap", {{0, 135}, {269, 135}, {270, 135}, {539.5, 135}, {180.75, 60.25}}, 20, 125, 0},
        {"edges and ties", {{250, 8}, {250, 262}, {280, 100}, {279.5, 7.5}, {300, 262.5}, {250, 1}, {100, 1.5}},
         20, 125, 4},
        {"odd offsets", {{10, 10}, {275, 140}, {539, 269}}, 7, 33, 4},
        {"two-digit numbers", diagonal(), 20, 125, 4},
    };
    // The folder goes away with this object at the end of the test; each scene writes over the
    // same file in it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("conformance.svg"));
    for (const Scene& sc : scenes) {
        SCOPED_TRACE(sc.what);
        PlanState s = x3ExamplePlan();
        showAt(s, atOffsets(sc.pts, sc.xo, sc.yo), sc.xo, sc.yo);
        // Without a plan one point stands at the window's corner.
        const QVector<ShotPoint> before = sc.pts.isEmpty() ? QVector<ShotPoint>{ShotPoint{0, 0}}
                                                           : atOffsets(sc.pts, sc.xo, sc.yo);
        // Stops here on failure, since the file could still hold the scene before and would be
        // compared with the wrong list.
        ASSERT_TRUE(exportSvgPreview(file, s, PreviewFrame{sc.xo, sc.yo, sc.fs}, plainBackground()));
        QString viewBox;
        // An ASSERT inside expectItems leaves only that function, so the page size and the
        // remaining scenes are still checked.
        expectItems(readItems(file, &viewBox), expectedItems(s, before, sc.xo, sc.yo));
        EXPECT_EQ(viewBox, QStringLiteral("0 0 540 270"));
    }
}

TEST(PreviewAgainstReference, SvgBackgroundIsTheWholeImage)
{
    // Red tells the column and green the row, so each of the twelve pixels can be recognised again
    // in the file.
    QImage bg(6, 2, QImage::Format_RGB32);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 6; ++k)
            bg.setPixelColor(k, r, QColor(30 + 40 * k, 200 - 60 * r, 90));
    PlanState s = x3ExamplePlan();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("background.svg"));
    ASSERT_TRUE(exportSvgPreview(file, s, PreviewFrame{20, 125, 4}, bg));
    QString data;
    const std::vector<Item> items = readItems(file, nullptr, &data);
    // The lines below read the first item, which an empty list does not have. The image must be
    // first because everything else is drawn over it.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].kind, QStringLiteral("image"));
    EXPECT_EQ(items[0].pts, (QVector<QPointF>{QPointF(0, 0), QPointF(540, 270)}));

    const int comma = data.indexOf(QLatin1Char(','));
    // The image data follows the first comma of the data URL. Without a comma the index is -1, and
    // the test stops before decoding nonsense.
    ASSERT_GT(comma, 0);
    QImage embedded;
    ASSERT_TRUE(embedded.loadFromData(QByteArray::fromBase64(data.mid(comma + 1).toLatin1())));
    // Stretched over the page, each stored pixel covers a 90 x 135 block.
    const QImage page = embedded.scaled(540, 270);
    // Reads the middle of each block, 45 and 67 pixels in, well away from the seams between
    // neighbouring colours.
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(page.pixelColor(90 * k + 45, 135 * r + 67), bg.pixelColor(k, r)) << k << "," << r;
}

}  // namespace
