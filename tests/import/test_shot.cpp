// From the tags of one image to its camera code, yaw, pitch, preview point and
// position text.
#include "shot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The model is a QString rather than a C string so that a case can carry a NUL character; an empty
// camera text is the expected answer when no table entry or prefix rule matches.
struct ModelCase {
    QString model;
    const char* camera;
};

class ModelName : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelName, OutcomeOfTableAndPrefixRules)
{
    const ModelCase& c = GetParam();
    EXPECT_EQ(modelName(c.model), QString::fromLatin1(c.camera)) << qPrintable(c.model);
}

// Neighbouring cases show which rule answers: FC220 followed by a NUL gives nothing because an
// exact entry takes no extra character, while FC7203 followed by a NUL still gives MMI through its
// prefix rule. Cases are named by index because gtest allows only letters, digits and underscores
// in these names, and some models contain blanks or dashes.
INSTANTIATE_TEST_SUITE_P(
    Codes, ModelName,
    ::testing::Values(
        ModelCase{"FC1102", "SPA"}, ModelCase{"FC200", "P2V"}, ModelCase{"FC220", "MAV"}, ModelCase{"FC2204", "ZOO"},
        ModelCase{"FC300C", "P3"}, ModelCase{"FC300S", "P3P"}, ModelCase{"FC300E", "P3P"},
        ModelCase{"FC300X", "P3P"}, ModelCase{"FC300XW", "P3A"}, ModelCase{"FC330", "P4"}, ModelCase{"FC350", "X3"},
        ModelCase{"FC350H", "X3O"}, ModelCase{"FC350Z", "X3OZ"}, ModelCase{"FC550", "X5"},
        ModelCase{"FC550RAW", "X5"}, ModelCase{"FC6310", "P4P"}, ModelCase{"FC6510", "X4S"},
        ModelCase{"FC6520", "X5S"}, ModelCase{"FC6540", "X7"}, ModelCase{"L1D-20c", "HAS"},
        ModelCase{"FC7203", "MMI"}, ModelCase{"FC7303", "MMI"}, ModelCase{"FC3170", "AI2"},
        ModelCase{"L2D-20c", "HAS2"}, ModelCase{"FC3411", "AIS"}, ModelCase{"FC3582", "MMI"} /* not MMI3 */,
        ModelCase{"FC8482", "MMI4"}, ModelCase{"FC8282", "AI3"}, ModelCase{"FC8284", "AI3T"},
        ModelCase{"L3D-100c", "M4P"}, ModelCase{"FC9284", "M4PT"}, ModelCase{"FC4382", "M4PT"},
        ModelCase{"FC9313", "MMI4"},
        // Prefix rules answer for longer texts.
        ModelCase{"FC7203xx", "MMI"}, ModelCase{"FC3582 v2", "MMI"}, ModelCase{"OSMO", "OSM"},
        ModelCase{"OSMO Action", "OSM"}, ModelCase{"OSMOPOCKET", "OSM"}, ModelCase{"FC550XYZ", "X5"},
        // Exact matches only: case, blanks and extra characters count.
        ModelCase{"fc3411", ""}, ModelCase{"FC3411 ", ""}, ModelCase{" FC3411", ""}, ModelCase{"FC34", ""},
        ModelCase{"FC7303x", ""}, ModelCase{"OSM", ""}, ModelCase{"FC55", ""}, ModelCase{"FC720", ""},
        ModelCase{"Osmo", ""}, ModelCase{"", ""}, ModelCase{QString::fromUtf8("FC220\0", 6), ""},
        ModelCase{QString::fromUtf8("FC7203\0", 7), "MMI"}, ModelCase{QStringLiteral("FC\u00e9411"), ""}),
    [](const auto& info) { return std::to_string(info.index); });

// The explicit lengths keep the NULs that fromUtf8 would otherwise stop at. A text of six
// characters stays as it is even with a NUL inside; from seven on it ends before the first NUL, so
// FC220 plus three NULs shrinks from eight characters to five, and a leading NUL leaves nothing.
TEST(RecognitionModelText, CutsAtNulOnlyBeyondSixCharacters)
{
    EXPECT_EQ(recognitionModelText(QString::fromUtf8("FC220\0", 6)), QString::fromUtf8("FC220\0", 6));
    EXPECT_EQ(recognitionModelText(QString::fromUtf8("FC22\0\0", 6)), QString::fromUtf8("FC22\0\0", 6));
    EXPECT_EQ(recognitionModelText(QString::fromUtf8("FC2204\0", 7)), QStringLiteral("FC2204"));
    EXPECT_EQ(recognitionModelText(QString::fromUtf8("FC220\0\0\0", 8)), QStringLiteral("FC220"));
    EXPECT_EQ(recognitionModelText(QString::fromUtf8("FC3411\0junk\0", 12)), QStringLiteral("FC3411"));
    EXPECT_EQ(recognitionModelText(QString::fromUtf8("\0FC3411", 7)), QString());
    EXPECT_EQ(recognitionModelText(QStringLiteral("L3D-100c")), QStringLiteral("L3D-100c"));
    EXPECT_EQ(modelName(recognitionModelText(QString::fromUtf8("FC2204\0", 7))), QStringLiteral("ZOO"));
}

TEST(GimbalCamera, GimbalYawCameras)
{
    for (const char* code : {"X7", "X5", "X5S", "HAS", "ZOO", "OSM"})
        EXPECT_TRUE(isGimbalCamera(QString::fromLatin1(code))) << code;
    // The whole code counts, and so does its case: HAS2 is refused although HAS is accepted, and
    // x5 although X5 is.
    for (const char* code : {"", "MAV", "AIS", "P4P", "HAS2", "X3", "x5", "MMI"})
        EXPECT_FALSE(isGimbalCamera(QString::fromLatin1(code))) << code;
}

// Each number expected here is the negated input plus a multiple of 180, brought into the range
// above -90 up to 90 and rounded to one decimal: 120 gives -120 + 180 = 60, 450 gives -450 + 540 =
// 90, and -90 as well as 90 give 90.
TEST(OsmoPitch, CountsTheOtherWayRound)
{
    // Halves go to the even digit, so -45.25 gives 45.2, and -89.96 rounds to 90. A NaN in the out
    // column is a marker: for that input only a finite result is asked for.
    const struct {
        double in, out;
    } cases[] = {{30, -30}, {-90, 90}, {90, 90}, {-45.25, 45.2}, {0, 0}, {-30, 30}, {89.9, -89.9},
                 {-89.96, 90}, {120, 60}, {-120, -60}, {450, 90}, {1e15, std::nan("")}};
    for (const auto& c : cases) {
        if (std::isnan(c.out)) {
            EXPECT_TRUE(std::isfinite(osmoPitch(c.in)));
            continue;
        }
        EXPECT_EQ(osmoPitch(c.in), c.out) << c.in;
    }
}

// The expected points fit a preview of 540 by 270 at 1.5 per degree. For x, yaw + 180 is rounded
// to a whole degree, halves to even, then 180 is taken off again and the result wrapped and
// scaled: yaw 1.5 goes through 181.5, 182 and 2 to x = 3. y is (90 - pitch) * 1.5, rounded last:
// pitch 35 gives 82.5 and so 82.
TEST(PreviewPoint, XRoundedBeforeScalingYAfter)
{
    const struct {
        double yaw, pitch, x, y;
    } cases[] = {
        {0.5, 0, 0, 135},       // 180.5 rounds to the even 180: yaw 0
        {1.5, 0, 3, 135},       // 181.5 rounds to 182
        {-179.9, 0, 270, 135},  // 0.1 rounds to 0: yaw 180, the preview's edge
        {-0.5, 0, 0, 135},      // 179.5 rounds to 180
        {-1.5, 0, 537, 135},    // 178.5 rounds to 178: yaw 358
        {0, -27.3, 0, 176},     // 175.95 rounds to 176
        {0, -0.5, 0, 136},      // 135.75
        {0, 35, 0, 82},         // 82.5 rounds to the even 82
        {0, 90, 0, 0},          //
        {0, -90, 0, 270},       //
        {180, 0, 270, 135},     //
        {359.9, 0, 0, 135},     // wrapped into the preview's width
        {-180, -89.9, 270, 270},  // 269.85
    };
    for (const auto& c : cases) {
        const ShotPoint p = previewPoint(c.yaw, c.pitch);
        EXPECT_EQ(p.x, c.x) << c.yaw;
        EXPECT_EQ(p.y, c.y) << c.pitch;
    }
}

// Builds one DJI block with gimbal and flight values side by side, so a test can tell which of
// them was used. It has no gimbal roll tag.
TagMap djiTags(const QString& prefix, const QString& gy, const QString& gp, const QString& fy, const QString& fp,
               const QString& alt)
{
    return TagMap{{prefix + QStringLiteral("GimbalYawDegree"), gy},
                  {prefix + QStringLiteral("GimbalPitchDegree"), gp},
                  {prefix + QStringLiteral("FlightYawDegree"), fy},
                  {prefix + QStringLiteral("FlightPitchDegree"), fp},
                  {prefix + QStringLiteral("RelativeAltitude"), alt}};
}

// The final dot belongs to the prefix, because djiTags appends the tag name directly.
const QString kFirst = QStringLiteral("Xmp.drone-dji.");
const QString kSecond = QStringLiteral("Xmp.drone-dji_1_.");

TEST(ComputeShot, GimbalCamerasUseTheGimbalYaw)
{
    const TagMap tags = djiTags(kFirst, "+12.30", "-30.00", "+45.60", "+2.10", "+50.20");
    for (const char* code : {"X7", "X5", "X5S", "HAS", "ZOO"}) {
        const ShotValues s = computeShot(tags, QString::fromLatin1(code));
        EXPECT_EQ(s.yaw, 12.3) << code;
        EXPECT_EQ(s.pitch, -30.0) << code;
    }
    // OSM takes the gimbal yaw like the cameras above, but its pitch is turned round as in
    // osmoPitch, so -30 becomes 30.
    const ShotValues osm = computeShot(tags, QStringLiteral("OSM"));
    EXPECT_EQ(osm.yaw, 12.3);
    EXPECT_EQ(osm.pitch, 30.0);
    for (const char* code : {"", "MAV", "P4P", "AIS"}) {
        const ShotValues s = computeShot(tags, QString::fromLatin1(code));
        EXPECT_EQ(s.yaw, 45.6) << code;
        EXPECT_EQ(s.pitch, -30.0) << code;
    }
}

// The flight pitch is used only when the gimbal pitch is zero and the flight pitch is above 30:
// exactly 30.00 still gives 0, 30.01 is taken over, and -50 is not. A gimbal pitch of -0.00 counts
// as zero, while -10.0 is kept.
TEST(ComputeShot, AircraftPitchStandsInForAZeroGimbalPitch)
{
    const struct {
        const char* gimbalPitch;
        const char* flightPitch;
        double pitch;
    } cases[] = {{"0.00", "+35.00", 35}, {"0.00", "+30.00", 0}, {"0.00", "+30.01", 30.01}, {"-0.00", "+40", 40},
                 {"-10.0", "+35.00", -10}, {"0.00", "-50", 0}, {"", "+35", 35} /* empty reads as 0 */};
    for (const auto& c : cases) {
        const ShotValues s = computeShot(djiTags(kFirst, "1", c.gimbalPitch, "5", c.flightPitch, "0"),
                                         QStringLiteral("MAV"));
        EXPECT_EQ(s.pitch, c.pitch) << c.gimbalPitch << " " << c.flightPitch;
    }
    // Gimbal cameras never take the aircraft pitch.
    EXPECT_EQ(computeShot(djiTags(kFirst, "1", "0.00", "5", "+35.00", "0"), QStringLiteral("X5")).pitch, 0.0);
}

// The two blocks differ in every tag, so a value taken from the wrong one shows. The choice is
// made for the block as a whole: yaw, pitch and altitude change together.
TEST(ComputeShot, SecondPrefixReplacesTheFirstBlockWhenItHasAGimbalYaw)
{
    TagMap tags = djiTags(kFirst, "+10", "-10", "+20", "+1", "+30");
    const TagMap second = djiTags(kSecond, "+110", "-60", "+120", "+2", "+130");
    for (auto it = second.begin(); it != second.end(); ++it)
        tags.insert(it.key(), it.value());
    ShotValues s = computeShot(tags, QStringLiteral("HAS"));
    EXPECT_EQ(s.yaw, 110.0);
    EXPECT_EQ(s.pitch, -60.0);
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("0\u00b0 0\u00b0 130.0m"));
    EXPECT_EQ(computeShot(tags, QStringLiteral("MAV")).yaw, 120.0);

    // Without its gimbal yaw the second block is not read at all.
    tags.insert(kSecond + QStringLiteral("GimbalYawDegree"), QString());
    s = computeShot(tags, QStringLiteral("HAS"));
    EXPECT_EQ(s.yaw, 10.0);
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("0\u00b0 0\u00b0 30.0m"));

    // The second block alone is enough.
    s = computeShot(second, QStringLiteral("HAS"));
    EXPECT_EQ(s.yaw, 110.0);
}

// The roll follows the choice of block: the second block's 7.25 wins only with a gimbal yaw beside
// it, and a roll without any gimbal yaw gives 0. A roll of nan gives 0 too, and an absurdly large
// one stops at the bound kMaxAngle.
TEST(ComputeShot, RollIsTheGimbalRollOfTheBlockThatCounts)
{
    const QString roll1 = QLatin1String(tagkey::DJI_FIRST.gimbalRoll);
    const QString roll2 = QLatin1String(tagkey::DJI_SECOND.gimbalRoll);
    const QString yaw1 = QLatin1String(tagkey::DJI_FIRST.gimbalYaw);
    const QString yaw2 = QLatin1String(tagkey::DJI_SECOND.gimbalYaw);
    const struct {
        TagMap tags;
        double roll;
    } cases[] = {
        {{{yaw1, "+1"}, {roll1, "+2.50"}}, 2.5},
        {{{yaw1, "+1"}, {roll1, "-0.40"}, {yaw2, "+1"}, {roll2, "+7.25"}}, 7.25},
        {{{yaw1, "+1"}, {roll1, "-0.40"}, {yaw2, ""}, {roll2, "+7.25"}}, -0.4},  // second block not read
        {{{roll1, "+2.50"}}, 0.0},                                                // no gimbal yaw: no block
        {{{yaw1, "+1"}, {roll1, "nan"}}, 0.0},
        {{{yaw1, "+1"}}, 0.0},
        {{{yaw1, "+1"}, {roll1, "-1e308"}}, -kMaxAngle},
    };
    for (const auto& c : cases) {
        // One code that takes the flight yaw, one that takes the gimbal yaw and OSM must all give
        // the same roll; unlike the pitch, it is not turned round for OSM.
        for (const char* code : {"MAV", "HAS", "OSM"}) {
            const ShotValues s = computeShot(c.tags, QString::fromLatin1(code));
            EXPECT_EQ(s.roll, c.roll) << code << " " << c.roll;
        }
    }
    // Roll changes neither the angles nor the point the document and the preview use.
    const TagMap flat = djiTags(kFirst, "+12.30", "-30.00", "+45.60", "+2.10", "+50.20");
    // The gimbal roll is the only tag that differs from flat, since djiTags sets none.
    TagMap rolled = flat;
    rolled.insert(roll1, QStringLiteral("+15.00"));
    const ShotValues a = computeShot(flat, QStringLiteral("MAV"));
    const ShotValues b = computeShot(rolled, QStringLiteral("MAV"));
    EXPECT_EQ(b.roll, 15.0);
    EXPECT_EQ(a.yaw, b.yaw);
    EXPECT_EQ(a.pitch, b.pitch);
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(a.GPS_POSITION, b.GPS_POSITION);
}

// Without a DJI block the altitude reads 0m, without a decimal; once a block is read, a missing or
// nan altitude reads 0.0m, as the position cases below show. Yaw and pitch 0 land on (0, 135), as
// 90 * 1.5 = 135.
TEST(ComputeShot, NoDjiTagsGiveYawAndPitchZero)
{
    const ShotValues s = computeShot(TagMap{{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC3411")}},
                                     QStringLiteral("AIS"));
    EXPECT_EQ(s.yaw, 0.0);
    EXPECT_EQ(s.pitch, 0.0);
    EXPECT_EQ(s.point, (ShotPoint{0, 135}));
    EXPECT_EQ(s.GPS_POSITION, QStringLiteral("0\u00b0 0\u00b0 0m"));
}

// The text has longitude first, then latitude, then altitude. Degrees, minutes and seconds add up
// as 47 + 22/60 + 30/3600 = 47.375 and 8 + 30/60 = 8.5; S and W make the value negative, except
// that zero gets no minus sign. If either coordinate is missing, lacks a part or has a zero
// denominator, both read as a plain 0.
TEST(ComputeShot, PositionTextAndHemispheres)
{
    const QString lat = QStringLiteral("Exif.GPSInfo.GPSLatitude");
    const QString lon = QStringLiteral("Exif.GPSInfo.GPSLongitude");
    const QString latRef = QStringLiteral("Exif.GPSInfo.GPSLatitudeRef");
    const QString lonRef = QStringLiteral("Exif.GPSInfo.GPSLongitudeRef");
    const struct {
        TagMap tags;
        const char* coor;
    } cases[] = {
        {{{lat, "47/1 22/1 30/1"}, {lon, "8/1 30/1 0/1"}}, "8.5° 47.375° 0m"},
        {{{lat, "47/1 22/1 30/1"}, {lon, "8/1 30/1 0/1"}, {latRef, "N"}, {lonRef, "E"}}, "8.5° 47.375° 0m"},
        {{{lat, "47/1 22/1 30/1"}, {lon, "8/1 30/1 0/1"}, {latRef, "S"}, {lonRef, "W"}}, "-8.5° -47.375° 0m"},
        {{{lat, "47/1 22/1 30/1"}, {lon, "8/1 30/1 0/1"}, {latRef, "S"}}, "8.5° -47.375° 0m"},
        {{{lat, "47/1 22/1 30/1"}, {lon, "8/1 30/1 0/1"}, {lonRef, "W"}}, "-8.5° 47.375° 0m"},
        {{{lat, "0/1 0/1 0/1"}, {lon, "0/1 0/1 0/1"}, {latRef, "S"}, {lonRef, "W"}}, "0.0° 0.0° 0m"},
        {{{lat, "47/1 22/1 30/1"}}, "0° 0° 0m"},  // latitude without longitude
        {{{lon, "8/1 30/1 0/1"}}, "0° 0° 0m"},    // longitude without latitude
        {{{lat, "47/1 22/1 30/1"}, {lon, "8/0 30/1 0/1"}}, "0° 0° 0m"},
        {{{lat, "47/1 22/1"}, {lon, "8/1 30/1 0/1"}}, "0° 0° 0m"},
        {{{lat, "47/1 22/1 30/1"}, {lon, "8/1 30/1 0/1"}, {kFirst + "GimbalYawDegree", "1"}}, "8.5° 47.375° 0.0m"},
        {{{kFirst + "GimbalYawDegree", "1"}, {kFirst + "RelativeAltitude", "+50.20"}}, "0° 0° 50.2m"},
        {{{kFirst + "GimbalYawDegree", "1"}, {kFirst + "RelativeAltitude", "1e308"}}, "0° 0° 1e+308m"},
        {{{kFirst + "GimbalYawDegree", "1"}, {kFirst + "RelativeAltitude", "nan"}}, "0° 0° 0.0m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(computeShot(c.tags, QStringLiteral("MAV")).GPS_POSITION, QString::fromUtf8(c.coor)) << c.coor;
}

// Runs 11 * 11 pairs of values through three codes, 363 cases in all, with the same numbers in the
// gimbal and flight tags, so a code meets them whichever tags it reads. Among them are the largest
// finite double, 1e309, which overflows one, and 12,5 with a decimal comma.
TEST(ComputeShot, AbsurdAnglesStayFiniteAndBounded)
{
    const char* values[] = {"1e308", "-1e308", "1.7976931348623157e308", "-1.7976931348623157e308",
                            "1e309", "nan", "inf", "", "12,5", "9.3e18", "-9.3e18"};
    for (const char* y : values) {
        for (const char* p : values) {
            for (const char* code : {"MAV", "HAS", "OSM"}) {
                const ShotValues s = computeShot(djiTags(kFirst, y, p, y, p, p), QString::fromLatin1(code));
                ASSERT_TRUE(std::isfinite(s.yaw) && std::isfinite(s.pitch)) << y << " " << p << " " << code;
                EXPECT_LE(std::fabs(s.yaw), kMaxAngle);
                EXPECT_LE(std::fabs(s.pitch), kMaxAngle);
                EXPECT_TRUE(std::isfinite(s.point.x) && std::isfinite(s.point.y));
                EXPECT_FALSE(s.GPS_POSITION.contains(QLatin1String("nan")) || s.GPS_POSITION.contains(QLatin1String("inf")));
            }
        }
    }
    // The loop accepts anything within the bound; this line asks for exactly -kMaxAngle.
    EXPECT_EQ(computeShot(djiTags(kFirst, "1e308", "-1e308", "1e308", "0", "0"), QStringLiteral("HAS")).pitch,
              -kMaxAngle);
}

}  // namespace
