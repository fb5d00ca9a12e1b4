// The screen painting, checked pixel by pixel on an image laid out like the main
// window: preview at (20, 125), a plain background so that every fill is predictable.
#include <gtest/gtest.h>

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>

#include <cstdlib>

#include "example_plan.h"
#include "preview.h"

namespace {

const QColor kBackground(40, 80, 40);
const QColor kOutside(255, 0, 255);  // window surface around the preview
constexpr int kX = 20;
constexpr int kY = 125;

::testing::AssertionResult sameColour(const QImage& img, int x, int y, const QColor& expected, int tolerance = 0)
{
    const QColor got = img.pixelColor(x, y);
    if (std::abs(got.red() - expected.red()) <= tolerance && std::abs(got.green() - expected.green()) <= tolerance &&
        std::abs(got.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.red() << "," << got.green()
                                         << "," << got.blue() << ", expected " << expected.red() << ","
                                         << expected.green() << "," << expected.blue();
}

// A translucent fill drawn once over the plain background.
QColor over(const QColor& fill, const QColor& under = kBackground)
{
    const double a = fill.alpha() / 255.0;
    return QColor(int(fill.red() * a + under.red() * (1 - a) + 0.5), int(fill.green() * a + under.green() * (1 - a) + 0.5),
                  int(fill.blue() * a + under.blue() * (1 - a) + 0.5));
}

bool isDark(const QColor& c) { return c.red() < 60 && c.green() < 60 && c.blue() < 60; }

bool anyDark(const QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (isDark(img.pixelColor(x, y)))
                return true;
    return false;
}

// Text is smoothed, so its thin strokes may not reach pure white.
bool anyWhite(const QImage& img, const QRect& r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 220 && c.green() > 220 && c.blue() > 220)
                return true;
        }
    return false;
}

class ScreenPreview : public ::testing::Test {
protected:
    ScreenPreview() : background(540, 270, QImage::Format_RGB32)
    {
        background.fill(kBackground);
        s = x3ExamplePlan();
    }

    QImage paint(bool outdated = false)
    {
        QImage img(830, 701, QImage::Format_RGB32);
        img.fill(kOutside);
        QPainter p(&img);
        paintScreenPreview(p, s, PreviewFrame{kX, kY, 0}, background, pen, brush, outdated);
        return img;
    }

    // Stored position of a shot as the generators make it (yaw 0 at the left edge).
    static ShotPoint at(double yaw, double pitch) { return {kX + yaw * 1.5, kY + (90 - pitch) * 1.5}; }

    PlanState s;
    QImage background;
    QPen pen{Qt::black, 1};
    QBrush brush;
};

TEST_F(ScreenPreview, GridAxesAndClip)
{
    s.plan.shots.clear();
    const QImage img = paint();

    // Meridians every 15 pixels: red at 0, 90 and 270 degrees from the left edge.
    EXPECT_TRUE(sameColour(img, 20, 160, preview::kMeridianRed));
    EXPECT_TRUE(sameColour(img, 155, 160, preview::kMeridianRed));
    EXPECT_TRUE(sameColour(img, 425, 160, preview::kMeridianRed));
    EXPECT_TRUE(sameColour(img, 35, 130, preview::kGridGrey));
    EXPECT_TRUE(sameColour(img, 545, 160, preview::kGridGrey));
    EXPECT_TRUE(sameColour(img, 35, 394, preview::kGridGrey)) << "meridians reach the bottom row";
    EXPECT_EQ(preview::kGridGrey, QColor(Qt::gray));

    // Parallels from pitch 90 (top row) to pitch -80.
    EXPECT_TRUE(sameColour(img, 27, 125, preview::kGridGrey));
    EXPECT_TRUE(sameColour(img, 27, 140, preview::kGridGrey));
    EXPECT_TRUE(sameColour(img, 27, 380, preview::kGridGrey));
    EXPECT_TRUE(sameColour(img, 27, 131, kBackground));
    EXPECT_TRUE(sameColour(img, 559, 394, kBackground)) << "background fills the preview to its last pixel";

    // Equator and central meridian in black over the grid.
    EXPECT_TRUE(sameColour(img, 50, 260, Qt::black));
    EXPECT_TRUE(sameColour(img, 545, 260, Qt::black));
    EXPECT_TRUE(sameColour(img, 290, 130, Qt::black));
    EXPECT_TRUE(sameColour(img, 290, 394, Qt::black));

    // Nothing leaves the preview rectangle (the equator is one pixel too long).
    EXPECT_TRUE(sameColour(img, 560, 260, kOutside));
    EXPECT_TRUE(sameColour(img, 19, 130, kOutside));
    EXPECT_TRUE(sameColour(img, 290, 124, kOutside));
    EXPECT_TRUE(sameColour(img, 290, 395, kOutside));

    // Plan figures in white right of the central meridian.
    EXPECT_TRUE(anyWhite(img, QRect(295, 126, 265, 24)));
    EXPECT_FALSE(anyWhite(img, QRect(20, 126, 265, 24)));
}

TEST_F(ScreenPreview, EmptyListBecomesThePlaceholderWithOneBlueFootprint)
{
    s.plan.shots.clear();
    const QImage img = paint();

    EXPECT_TRUE(sameColour(img, 262, 232, over(preview::kBlueFill), 2)) << "default footprint in the middle";
    EXPECT_TRUE(sameColour(img, 222, 262, kBackground)) << "left of the default footprint";
    EXPECT_EQ(brush.color(), preview::kBlueFill);
}

TEST_F(ScreenPreview, OnePointDrawsOnlyTheDefaultFootprint)
{
    s.plan.shots.clear();
    const QImage placeholder = paint();

    showAt(s, {at(90, 30)}, kX, kY);
    const QImage onePoint = paint();
    EXPECT_EQ(onePoint, placeholder) << "the point's own position gets no circle or number";
}

TEST_F(ScreenPreview, TwoPointsDrawCirclesNumbersAndPathButNoFootprints)
{
    const QVector<ShotPoint> pts{{kX + 30, kY + 62}, {kX + 90, kY + 62}};  // drawn at x 320 and 380, y 187
    showAt(s, pts, kX, kY);
    const QImage img = paint();

    EXPECT_TRUE(sameColour(img, 321, 189, over(preview::kYellowFill), 2)) << "shot 1 is odd";
    EXPECT_TRUE(sameColour(img, 381, 189, over(preview::kBlueFill), 2)) << "shot 2 is even";
    EXPECT_TRUE(sameColour(img, 350, 187, Qt::black)) << "path between the two";
    EXPECT_TRUE(sameColour(img, 322, 205, kBackground)) << "no footprint around shot 1";
    EXPECT_TRUE(sameColour(img, 382, 172, kBackground)) << "no footprint around shot 2";
    EXPECT_TRUE(anyDark(img, QRect(310, 172, 6, 11))) << "number 1 above left of its circle";
    EXPECT_FALSE(anyDark(img, QRect(326, 192, 16, 10))) << "no number below the circle";
    EXPECT_EQ(brush.color(), preview::kBlueFill);
}

TEST_F(ScreenPreview, FootprintsFromThreePointsAndYellowAtTheZenith)
{
    showAt(s, {at(90, 0), at(0, 90), at(45, -45), at(180, -30)}, kX, kY);
    const QImage img = paint();

    EXPECT_TRUE(sameColour(img, 442, 242, over(preview::kYellowFill), 2)) << "shot 1 at yaw 90";
    EXPECT_TRUE(sameColour(img, 270, 160, over(preview::kYellowFill), 2)) << "shot 2 at the zenith is yellow";
    EXPECT_TRUE(sameColour(img, 332, 352, over(preview::kYellowFill), 2)) << "shot 3 below right";
    EXPECT_TRUE(sameColour(img, 40, 340, over(preview::kBlueFill), 2)) << "shot 4 wrapped to the left edge";
    EXPECT_TRUE(sameColour(img, 15, 340, kOutside)) << "footprints are cut off at the edge";
    EXPECT_TRUE(anyDark(img, QRect(280, 129, 6, 11))) << "zenith number below its centre";
    EXPECT_EQ(brush.color(), preview::kBlueFill) << "brush keeps the last shot's fill";
}

TEST_F(ScreenPreview, BrushEndsWithTheLastShotsFill)
{
    struct Case {
        const char* what;
        QVector<ShotPoint> pts;
        QColor expected;
    };
    const Case cases[] = {
        {"placeholder", {}, preview::kBlueFill},
        {"two, last even", {at(90, 0), at(0, 0)}, preview::kBlueFill},
        {"two, last even at the zenith", {at(90, 0), at(0, 90)}, preview::kYellowFill},
        {"three, last odd", {at(90, 0), at(0, 0), at(45, 45)}, preview::kYellowFill},
    };
    for (const Case& c : cases) {
        showAt(s, c.pts, kX, kY);
        brush = QBrush(Qt::red);
        paint();
        EXPECT_EQ(brush.color(), c.expected) << c.what;
    }
}

TEST_F(ScreenPreview, ShiftWrapsPointsAndThePathCrossesThePreview)
{
    showAt(s, {{kX + 270, kY + 75}, {kX + 269, kY + 105}}, kX, kY);  // drawn at (20, 200) and (559, 230)
    const QImage img = paint();

    EXPECT_TRUE(sameColour(img, 22, 198, over(preview::kYellowFill), 2)) << "wrapped to the left edge";
    EXPECT_TRUE(sameColour(img, 558, 227, over(preview::kBlueFill), 2)) << "kept at the right edge";
    EXPECT_TRUE(isDark(img.pixelColor(100, 204)) || isDark(img.pixelColor(100, 205))) << "path runs across";
    EXPECT_TRUE(anyDark(img, QRect(21, 185, 8, 11))) << "left-edge number right of its centre";
}

TEST_F(ScreenPreview, FontIncrementEnlargesTheNumbers)
{
    showAt(s, {{kX + 30, kY + 62}, {kX + 90, kY + 62}}, kX, kY);
    const QImage small = paint();
    QImage large(830, 701, QImage::Format_RGB32);
    large.fill(kOutside);
    {
        QPainter p(&large);
        paintScreenPreview(p, s, PreviewFrame{kX, kY, 4}, background, pen, brush);
    }
    // The 12-point digit reaches higher above its baseline at y 183 than the 8-point one.
    const auto topOfDigit = [](const QImage& img) {
        for (int y = 160; y < 184; ++y)
            for (int x = 310; x < 316; ++x)
                if (isDark(img.pixelColor(x, y)))
                    return y;
        return 184;
    };
    EXPECT_LT(topOfDigit(large), topOfDigit(small));
}

}  // namespace

TEST_F(ScreenPreview, AnOutdatedPlanIsDimmedUnderANoteThatSaysSo)
{
    // Shot 1 at yaw 90 on the equator, the others away from it and from the top.
    showAt(s, {at(90, 0), at(0, -20), at(270, 0)}, kX, kY);
    const QImage current = paint();
    const QImage outdated = paint(true);

    // Inside shot 1's footprint, away from its circle, number and the grid, the fill
    // lies fainter over the background.
    const QPoint inFootprint(kX + 405 - 25, kY + 135 - 7);
    EXPECT_TRUE(sameColour(current, inFootprint.x(), inFootprint.y(), over(preview::kYellowFill), 1));
    QColor faint = preview::kYellowFill;
    faint.setAlphaF(faint.alphaF() * 0.35);
    EXPECT_TRUE(sameColour(outdated, inFootprint.x(), inFootprint.y(), over(faint), 1));
    // The circle's black outline turns grey.
    EXPECT_TRUE(sameColour(current, kX + 405, kY + 135 - 4, Qt::black));
    EXPECT_FALSE(isDark(outdated.pixelColor(kX + 405, kY + 135 - 4)));

    // The note: white, outlined, at the top of the left half; nothing there before.
    const QRect note(kX + 10, kY + 1, 250, 14);
    EXPECT_FALSE(anyWhite(current, note));
    EXPECT_TRUE(anyWhite(outdated, note));
    EXPECT_TRUE(anyDark(outdated, note));
    EXPECT_FALSE(anyWhite(outdated, QRect(kX, kY + 17, 270, 240)));

    // The grid, the axes and the figures stay as they are.
    EXPECT_EQ(current.copy(kX + 275, kY, 265, 27), outdated.copy(kX + 275, kY, 265, 27));
    EXPECT_TRUE(sameColour(outdated, kX + 50, kY + 135, Qt::black));
    EXPECT_TRUE(sameColour(outdated, kX + 270, kY + 200, Qt::black));
}
