// Footprint outline, half-turn shift, number placement, fills and the caption lines.
#include <gtest/gtest.h>

#include "example_plan.h"
#include "preview.h"

namespace {

// Together with kFOV this reproduces the footprint of the example lens, in degrees. Half of it,
// 41.985, is the half width on the equator before stretching by 1/cos(pitch).
constexpr double kFOH = 83.97;
constexpr double kFOV = 67.14;

TEST(PolyF12, WorkedExampleAtTheCentre)
{
    // The centre is x 20 + 180 * 1.5 = 290, y 150 + 90 * 1.5 = 285. For the first corner, half of
    // kFOV is 33.57 and 41.985 / cos(33.57) is 50.38. These are cut to 33 and 50 before scaling,
    // giving x 290 - 75 = 215 and y 285 + 49.5, cut to 334.
    const QVector<QPoint> expected{{215, 334}, {221, 322}, {225, 309}, {228, 285}, {225, 261},
                                   {221, 247}, {215, 235}, {365, 235}, {359, 247}, {354, 261},
                                   {351, 285}, {354, 309}, {359, 322}, {365, 334}, {215, 334}};
    EXPECT_EQ(shotFootprint(0, 0, kFOH, kFOV, 1.5, 20, 150), expected);
}

// With scale 1 and origin (-180, -90) a pixel point reads (p, -q) of the degree point,
// so the table can speak in degrees.
QPoint degreePoint(double a, double b, int index)
{
    // The origin cancels the 180 and 90 degree offsets, so no pixel scaling hides the truncation
    // to whole degrees.
    const QVector<QPoint> pts = shotFootprint(a, b, kFOH, kFOV, 1.0, -180, -90);
    return QPoint(pts[index].x(), -pts[index].y());
}

TEST(PolyF12, DegreePointsAtTheEdgesOfTheRules)
{
    struct Case {
        const char* what;
        double a, b;
        int index;
        QPoint degrees;
    };
    // Indices 0 to 6 climb the left side, 7 to 13 descend the right side, and 14 repeats 0; 3 and
    // 10 lie at the centre pitch. At pitch 60 the top edge is 93.57, where 83.97 / |cos| is about
    // 1348, hence 674 on either side.
    const Case cases[] = {
        {"both coordinates truncate toward zero", 0, 0, 0, {-50, -33}},
        {"width capped at 1500 degrees at 89 (left)", 0, 89, 3, {-750, 89}},
        {"width capped at 1500 degrees at 89 (right)", 0, 89, 10, {750, 89}},
        {"cap applies before the centre is added", 10, 89, 3, {-740, 89}},
        {"beyond the pole the cosine turns negative but the width stays positive", 0, 60, 6, {-674, 93}},
        {"right side mirrors beyond the pole", 0, 60, 7, {674, 93}},
        {"near the south pole", 0, -89, 3, {-750, -89}},
        {"outline closes on its first point", 5, 20, 14, degreePoint(5, 20, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(degreePoint(c.a, c.b, c.index), c.degrees) << c.what;
}

TEST(PolyF12, OnlyTheExactPolesAreClamped)
{
    // Exactly 90 is drawn as 89, which keeps the division by the cosine finite. The two EXPECT_NE
    // lines pin that 89.5 keeps its own outline, so the test for the pole must not become a range.
    EXPECT_EQ(shotFootprint(30, 90, kFOH, kFOV, 1.5, 20, 125), shotFootprint(30, 89, kFOH, kFOV, 1.5, 20, 125));
    EXPECT_EQ(shotFootprint(30, -90, kFOH, kFOV, 1.5, 20, 125), shotFootprint(30, -89, kFOH, kFOV, 1.5, 20, 125));
    EXPECT_NE(shotFootprint(30, 89.5, kFOH, kFOV, 1.5, 20, 125), shotFootprint(30, 89, kFOH, kFOV, 1.5, 20, 125));
    EXPECT_NE(shotFootprint(30, -89.5, kFOH, kFOV, 1.5, 20, 125), shotFootprint(30, -89, kFOH, kFOV, 1.5, 20, 125));
}

TEST(HalfTurn, ShiftWrapsAroundThePreviewWidth)
{
    struct Case {
        double x, expected;
    };
    // xoffset 20: stored x counts yaw 0 at the left edge; the shift puts it in the middle.
    const Case cases[] = {
        {20 + 270, 20},    // wraps to the left edge
        {20 + 269, 559},   // stays at the right edge
        {20, 290},         // yaw 0 in the middle
        {20 + 539, 289},
        {0, 270},          // the placeholder point
        {20 - 270, 20},    // yaw -180
        {20 + 100.5, 390.5},
    };
    // There is one split, at xoffset + 270 = 290: smaller values gain 270, others lose 270. Values
    // left of the preview are not normalised first, so 0 simply becomes 270.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(preview::halfTurnX(c.x, 20), c.expected) << "x " << c.x;
}

TEST(HalfTurn, TransposeKeepsYAndTranspose2MovesToTheCorner)
{
    const QVector<ShotPoint> pts{{290, 200}, {289, 210.5}, {20.25, 395}};
    const QVector<ShotPoint> screen{{20, 200}, {559, 210.5}, {290.25, 395}};
    // These are the screen points less the preview origin (20, 125), for example 210.5 - 125 =
    // 85.5; fractions survive both steps.
    const QVector<ShotPoint> svg{{0, 75}, {539, 85.5}, {270.25, 270}};
    EXPECT_EQ(transpose(pts, 20), screen);
    EXPECT_EQ(transposeInPreview(pts, 20, 125), svg);

    const QPolygonF polygon = poly(svg);
    // Stops the test here on a wrong size, since the next line indexes the polygon.
    ASSERT_EQ(polygon.size(), 3);
    EXPECT_EQ(polygon[1], QPointF(539, 85.5));
}

TEST(HalfTurn, AngularCentre)
{
    struct Case {
        double X, y;
        double a, b;
    };
    // X is already half-turned. For the last case a = 315 / 1.5 - 180 = 30 and b = 90 - 45 / 1.5 =
    // 60. The right edge, 560, stays 180 and does not wrap to -180.
    const Case cases[] = {
        {290, 260, 0, 0},
        {20, 125, -180, 90},
        {560, 395, 180, -90},
        {335, 170, 30, 60},
    };
    for (const Case& c : cases) {
        const preview::AngularCentre centre = preview::angularCentre(c.X, c.y, 20, 125, 1.5);
        EXPECT_DOUBLE_EQ(centre.a, c.a) << c.X << "," << c.y;
        EXPECT_DOUBLE_EQ(centre.b, c.b) << c.X << "," << c.y;
    }
}

// The order is top, left, inside, then the fallback 8 pixels above. Comparisons are strict, so a
// tie with an edge drops through to the fallback.
TEST(NumberPosition, FirstMatchingRuleWins)
{
    struct Case {
        const char* what;
        double X, y;
        QPoint expected;
    };
    // Preview at (20, 125), bottom edge 395.
    const Case cases[] = {
        {"inside: above left", 200, 200, {190, 196}},
        {"top edge: below", 200, 125, {190, 139}},
        {"left edge: right of the centre", 25, 200, {26, 196}},
        {"top left corner: below wins over right", 25, 125, {15, 139}},
        {"bottom edge: higher above", 200, 395, {190, 387}},
        {"bottom left corner: right of the centre", 25, 395, {26, 391}},
        {"tie y - 8 == top: higher above", 200, 133, {190, 125}},
        {"tie y + 8 == bottom: higher above", 200, 387, {190, 379}},
        {"tie X - 10 == left: higher above", 30, 200, {20, 192}},
        {"fractions are truncated", 200.75, 200.5, {190, 196}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview::numberPosition(c.X, c.y, 20, 125), c.expected) << c.what;
}

TEST(ShotFill, ParityAndPoles)
{
    struct Case {
        int n;
        double b;
        QColor expected;
    };
    const Case cases[] = {
        {1, 0, preview::kYellowFill},  {2, 0, preview::kBlueFill},    {2, 89, preview::kBlueFill},
        {2, 89.5, preview::kYellowFill}, {4, -89.5, preview::kYellowFill}, {2, -89, preview::kBlueFill},
        {3, 90, preview::kYellowFill},
    };
    // Even shots are blue unless the pitch lies strictly beyond 89 either way; odd shots are
    // yellow at any pitch.
    for (const Case& c : cases)
        EXPECT_EQ(preview::shotFill(c.n, c.b), c.expected) << "n " << c.n << " b " << c.b;
    EXPECT_EQ(preview::kBlueFill, QColor(141, 180, 226, 100));
    EXPECT_EQ(preview::kYellowFill, QColor(255, 255, 9, 100));
}


TEST(PlanFigures, ScreenAndSvgLines)
{
    const PlanState s = x3ExamplePlan();
    EXPECT_EQ(planFiguresLine1(s, false), QString::fromUtf8("6x3 X3 FOV 67.14\u00B0 x FOH 83.97\u00B0 20mm"));
    // The flag selects the plain focal length cut to whole millimetres; without it the focal
    // length is multiplied by the crop factor and rounded.
    EXPECT_EQ(planFiguresLine1(s, true), QString::fromUtf8("6x3 X3 FOV 67.14\u00B0 x FOH 83.97\u00B0 3mm"));
    EXPECT_EQ(planFiguresLine2(s), QStringLiteral("CUT 30% Pixel 17148x8042"));
}

TEST(PlanFigures, FocalRoundingAndDecimalTexts)
{
    // Fields not overridden below keep their example values.
    PlanState s = x3ExamplePlan();
    s.COLUMNS = 25;
    s.ROWS = 12;
    s.CAMERA = QStringLiteral("AIR");
    s.FOCAL = 4.5;
    s.CROP = 5.0;  // 22.5 mm equivalent rounds half up on the screen
    s.VFOV = 50.0;
    s.HFOV = 65.5;
    s.OVERLAP = 25.9;  // overlap is truncated, not rounded
    EXPECT_EQ(planFiguresLine1(s, false), QString::fromUtf8("25x12 AIR FOV 50.0\u00B0 x FOH 65.5\u00B0 23mm"));
    EXPECT_EQ(planFiguresLine1(s, true), QString::fromUtf8("25x12 AIR FOV 50.0\u00B0 x FOH 65.5\u00B0 4mm"));
    EXPECT_EQ(planFiguresLine2(s), QStringLiteral("CUT 25% Pixel 21984x10800"));
}

}  // namespace
