// The digits every file and message shows for a double.
#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Rows come in pairs around the points where the form changes: 0.0001 stays positional while 1e-05
// takes an exponent, and 9999999999999998.0 stays positional while 1e16 takes one. Whole values
// keep ".0", exponents have a sign and at least two digits, and the sign of -0.0 survives.
TEST(DecimalText, ShortestRoundTripDigitsInPythonStyleForms)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {30.0, "30.0"},        {65.47, "65.47"},    {0.5, "0.5"},
        {83.97, "83.97"},      {-180.0, "-180.0"},  {0.0, "0.0"},
        {-0.0, "-0.0"},        {0.1 + 0.2, "0.30000000000000004"},
        {59.99999999999999, "59.99999999999999"},   {1e-05, "1e-05"},
        {0.0001, "0.0001"},    {0.00012345, "0.00012345"},
        {1.5e-07, "1.5e-07"},  {1e16, "1e+16"},     {9999999999999998.0, "9999999999999998.0"},
        {1.2345e20, "1.2345e+20"},                  {123456.0, "123456.0"},
        {1e308, "1e+308"},     {5e-324, "5e-324"},  {-2.5e-05, "-2.5e-05"},
        {47.375, "47.375"},    {12.3, "12.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(num::decimalText(c.value), QString::fromLatin1(c.text)) << c.text;
}

// Ties are judged on the binary value, not on the decimal literal. 0.125 is stored exactly, so it
// is a real tie and goes to the even 0.12. Scaling 2.675 by 100 first would give 267.5 and then
// 2.68, which the 2.67 row rules out.
TEST(RoundTo, RoundsTheExactDoubleWithTiesToEven)
{
    struct Case {
        double value;
        int places;
        double expected;
    };
    const Case cases[] = {
        {2.5, 0, 2.0},        {3.5, 0, 4.0},     {3.75, 1, 3.8},      {0.125, 2, 0.12},
        {2.675, 2, 2.67},  // the double lies just below the tie
        {5.834683954619125, 3, 5.835},           {83.97072, 2, 83.97}, {-2.5, 0, -2.0},
        {59.99999999999999, 2, 60.0},            {55.206, 2, 55.21},   {1.0, 1, 1.0},
        {-0.125, 2, -0.12},   {1e300, 2, 1e300},
    };
    // The comparison has no tolerance, so the result must be the very double that the expected
    // literal denotes.
    for (const Case& c : cases)
        EXPECT_EQ(num::roundTo(c.value, c.places), c.expected) << c.value << " at " << c.places;
}

TEST(IntegerRules, RoundTruncateAndFlooredModulo)
{
    EXPECT_EQ(num::roundToInt(2.5), 2);
    EXPECT_EQ(num::roundToInt(3.5), 4);
    EXPECT_EQ(num::roundToInt(-0.5), 0);
    EXPECT_EQ(num::roundToInt(180.5), 180);
    EXPECT_EQ(num::roundToInt(181.5), 182);
    EXPECT_EQ(num::roundToInt(176.05), 176);

    EXPECT_EQ(num::truncToInt(-2.7), -2);
    EXPECT_EQ(num::truncToInt(2.7), 2);
    EXPECT_EQ(num::truncToInt(-0.1), 0);
    EXPECT_EQ(num::intText(num::truncToInt(-0.5)), QStringLiteral("0"));  // no "-0"

    // The result takes the sign of the divisor: -30 is -1 * 360 + 330, and 30 is -1 * -360 - 330.
    EXPECT_EQ(num::flooredMod(-30, 360), 330);
    EXPECT_EQ(num::flooredMod(900, 360), 180);
    EXPECT_EQ(num::flooredMod(360, 360), 0);
    // A negative zero compares equal to 0, so only the sign bit can reveal it.
    EXPECT_FALSE(std::signbit(num::flooredMod(-360, 360)));
    EXPECT_EQ(num::flooredMod(30, -360), -330);

    EXPECT_EQ(num::flagText(true), QStringLiteral("True"));
    EXPECT_EQ(num::flagText(false), QStringLiteral("False"));
    EXPECT_EQ(num::intText(-25), QStringLiteral("-25"));
}

TEST(AngleRules, AnglesAsPeopleWriteThemInOneYawRangePerFile)
{
    struct Case {
        double value;
        const char* angle;      // angleValue
        const char* halfTurns;  // yawHalfTurns
        const char* fullTurn;   // yawFullTurn
    };
    // All three functions drop noise beyond nine decimals. angleValue keeps the range,
    // yawHalfTurns gives -180 exclusive to 180 inclusive, and yawFullTurn gives 0 to below 360.
    // 205.72 becomes 205.72 - 360 = -154.28 in half turns. 359.99999999999994 must end as 0.0, so
    // a value that rounds up to 360 still has to wrap.
    const Case cases[] = {
        {102.85000000000002, "102.85", "102.85", "102.85"},
        {51.420000000000016, "51.42", "51.42", "51.42"},
        {360.0, "360.0", "0.0", "0.0"},
        {-180.0, "-180.0", "180.0", "180.0"},
        {205.72, "205.72", "-154.28", "205.72"},
        {-45.0, "-45.0", "-45.0", "315.0"},
        {359.99999999999994, "360.0", "0.0", "0.0"},
        {-1e-12, "0.0", "0.0", "0.0"},
        {-0.0, "0.0", "0.0", "0.0"},
        {12.3, "12.3", "12.3", "12.3"},
        {-33.333333333333336, "-33.333333333", "-33.333333333", "326.666666667"},
        {1e-05, "1e-05", "1e-05", "1e-05"},
        {720.5, "720.5", "0.5", "0.5"},
    };
    for (const Case& c : cases) {
        // Comparing texts also catches "-0.0", which a comparison of doubles would accept as 0.0.
        EXPECT_EQ(num::decimalText(num::angleValue(c.value)).toStdString(), c.angle) << c.value;
        EXPECT_EQ(num::decimalText(num::yawHalfTurns(c.value)).toStdString(), c.halfTurns) << c.value;
        EXPECT_EQ(num::decimalText(num::yawFullTurn(c.value)).toStdString(), c.fullTurn) << c.value;
    }
    // NaN is unequal even to itself, so it needs isnan instead of an equality check.
    EXPECT_TRUE(std::isnan(num::yawHalfTurns(std::numeric_limits<double>::quiet_NaN())));
}
