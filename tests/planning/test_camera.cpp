// Camera catalogue, lens geometry and the grid estimate.
#include "camera.h"
#include "estimate.h"
#include "planstate.h"

#include <gtest/gtest.h>

namespace {

// Builds a state with the inputs the derivations start from and leaves the other fields at their
// defaults. With the overlap at 30, each further picture gains 70 % of its own angle.
PlanState stateFor(const char* code, bool distortion = false, bool portrait = false)
{
    PlanState s;
    s.CAMERA = QString::fromLatin1(code);
    s.DISTORTION = distortion;
    s.PORTRAIT = portrait;
    s.OVERLAP = 30;
    return s;
}

}  // namespace

// The first picture covers its own angle, so the steps only have to cover the rest: (360 - 83.97)
// / (83.97 * 0.7) = 4.70, rounded up to 5.
TEST(GetCam, CountAndStepFormulas)
{
    EXPECT_EQ(optics::stepsToCover(360, 83.97, 30), 5);
    EXPECT_EQ(optics::stepsToCover(187.14, 67.14, 30), 3);
    EXPECT_EQ(optics::stepsToCover(100, 50, 0), 1);
    // A tiny excess costs no extra step: 50.25 / 50 = 1.005 still counts as 1, while 50.5 / 50 =
    // 1.01 in the next check already needs 2.
    EXPECT_EQ(optics::stepsToCover(100.25, 50, 0), 1);
    EXPECT_EQ(optics::stepsToCover(100.5, 50, 0), 2);
    EXPECT_EQ(optics::stepsToCover(101, 50, 0), 2);
    // The same remainder divided evenly over the steps, to two decimals: 276.03 / 5 = 55.206, so
    // 55.21.
    EXPECT_EQ(optics::stepAngle(360, 83.97, 5), 55.21);
    EXPECT_EQ(optics::stepAngle(187.14, 67.14, 2), 60.0);
    // 2 * atan(6.17 / (2 * 3.428)), here unrounded, hence the tolerance.
    EXPECT_NEAR(optics::angleOfView(6.17, 3.428), 83.9707, 1e-4);
}

TEST(LensDerivation, WorkedValues)
{
    struct Case {
        const char* code;
        bool distortion;
        bool portrait;
        // Matters only to the X5 rows here, where it becomes the focal length as it stands. ZOO
        // and FUL divide the zoom by the crop instead: 48 / 5.835 = 8.226.
        double lensFocal;
        int zoom;
        // Compared exactly below, which works because the derivation rounds crop and focal length
        // to three decimals and the angles to two.
        double crop, focal, foh, fov;
        int pixh, pixv;
        const char* ratio;
        int maxgimb;
    };
    const Case cases[] = {
        {"X3", false, false, 12, 24, 5.835, 3.428, 83.97, 67.14, 4000, 3000, "4:3", 30},
        {"MAV", false, false, 12, 24, 5.835, 4.799, 65.47, 50.73, 4000, 3000, "4:3", 20},
        {"MAV", false, true, 12, 24, 5.835, 4.799, 50.73, 65.47, 3000, 4000, "4:3", 20},
        {"MAV", true, false, 12, 24, 5.835, 4.799, 50.73, 50.73, 4000, 3000, "1:1", 20},
        // both options: only the distortion option applies, no pixel swap
        {"MAV", true, true, 12, 24, 5.835, 4.799, 50.73, 50.73, 4000, 3000, "1:1", 20},
        {"X5", false, false, 12, 24, 2.081, 12, 71.57, 56.89, 4618, 3464, "4:3", 30},
        {"X5", false, false, 45, 24, 2.081, 45, 21.76, 16.44, 4618, 3464, "4:3", 30},
        {"ZOO", false, false, 12, 48, 5.835, 8.226, 41.12, 30.92, 4000, 3000, "4:3", 25},
        {"FUL", false, false, 12, 24, 1.0, 24.0, 73.74, 53.13, 9504, 6336, "3:2", 30},
        {"AI3T", false, false, 12, 24, 2.727, 25.669, 28.84, 19.45, 4032, 3024, "4:3", 30},
        {"SPA", false, false, 12, 24, 5.835, 4.284, 71.52, 55.94, 3968, 2976, "4:3", 0},
    };
    for (const Case& c : cases) {
        PlanState s = stateFor(c.code, c.distortion, c.portrait);
        // The order matters: the angles of view are computed from the focal length and sensor size
        // that this call stores.
        deriveLens(s, c.lensFocal, c.zoom);
        deriveFieldOfView(s);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(s.CROP, c.crop);
        EXPECT_EQ(s.FOCAL, c.focal);
        EXPECT_EQ(s.HFOV, c.foh);
        EXPECT_EQ(s.VFOV, c.fov);
        EXPECT_EQ(s.PIXEL_WIDTH, c.pixh);
        EXPECT_EQ(s.PIXEL_HEIGHT, c.pixv);
        EXPECT_EQ(s.RATIO, QString::fromLatin1(c.ratio));
        EXPECT_EQ(s.MAX_TILT, c.maxgimb);
    }
}

// A code without lens values must leave the previous camera's figures in place, through both lens
// derivations and a fresh computation of the angles.
TEST(LensDerivation, UnknownCodeKeepsTheLensValuesHeld)
{
    PlanState s = stateFor("X3");
    deriveLens(s, 12, 24);
    deriveFieldOfView(s);
    const PlanState before = s;
    for (const char* code : {"", "P4P", "OSM"}) {
        s.CAMERA = QString::fromLatin1(code);
        // Differs from the 30 that X3 sets, so a tilt limit written by mistake would show. The 45
        // and 70 passed below differ from the first call for the same reason.
        s.MAX_TILT = 42;
        deriveLens(s, 45, 70);
        deriveLensForCreate(s, 70);
        deriveFieldOfView(s);
        EXPECT_EQ(s.CROP, before.CROP);
        EXPECT_EQ(s.FOCAL, before.FOCAL);
        EXPECT_EQ(s.SENSOR_WIDTH, before.SENSOR_WIDTH);
        EXPECT_EQ(s.RATIO, before.RATIO);
        EXPECT_EQ(s.MAX_TILT, 42);
        EXPECT_EQ(s.HFOV, before.HFOV);
    }
}

TEST(LensDerivation, CreateVariantKeepsTiltAndTheInterchangeableLensFocal)
{
    PlanState s = stateFor("X5");
    s.FOCAL = 25;  // as the last read-out set it from the lens combo
    s.MAX_TILT = 55;
    // An impossible marker value: it survives only if this variant leaves the angles of view
    // alone.
    s.HFOV = 1;
    deriveLensForCreate(s, 24);
    EXPECT_EQ(s.FOCAL, 25);
    EXPECT_EQ(s.CROP, 2.081);
    EXPECT_EQ(s.MAX_TILT, 55);
    EXPECT_EQ(s.HFOV, 1);

    PlanState x7 = stateFor("X7");
    deriveLensForCreate(x7, 48);
    EXPECT_EQ(x7.FOCAL, 31.352);  // 48 / 1.531 from the zoom, never focal35
}

// Checks the whole chain from camera code to grid. For X3 the columns are the 5 steps round the
// circle plus one, while the rows equal the steps over the vertical span: (187.14 - 67.14) /
// (67.14 * 0.7) = 2.55, so 3.
TEST(GridEstimate, ColumnsRowsAndStatus)
{
    struct Case {
        const char* code;
        const char* mode;
        bool distortion, portrait;
        double lensFocal;
        int cut;
        // Zero columns means the count is not checked for that case.
        int columns, rows;
    };
    // X5S gets 12 rows where X5 with the same lens gets 11, because its estimate spans 10 degrees
    // more outside Litchi mode: 130 / 11.508 = 11.3 against 120 / 11.508 = 10.4.
    const Case cases[] = {
        {"X3", "tarvioSpherical", false, false, 12, 30, 6, 3},
        {"MAV", "tarvioSpherical", false, false, 12, 30, 8, 4},
        {"MAV", "tarvioSpherical", false, true, 12, 30, 10, 3},
        {"MAV", "tarvioSpherical", true, false, 12, 30, 10, 4},
        {"AI3T", "tarvioSpherical", false, false, 12, 30, 18, 9},
        {"X5S", "tarvioSpherical", false, false, 45, 30, 0, 12},
        {"X5S", "tarvioLinear", false, false, 45, 30, 0, 12},
        {"X5S", "Litchi", false, false, 45, 30, 0, 11},
        {"X5", "tarvioSpherical", false, false, 45, 30, 0, 11},
        {"SPA", "tarvioSpherical", false, false, 12, 20, 0, 2},
        {"X5", "tarvioSpherical", false, false, 45, 40, 27, 13},
    };
    for (const Case& c : cases) {
        PlanState s = stateFor(c.code, c.distortion, c.portrait);
        s.GRID_DIRECTION = gridDirectionNamed(QString::fromLatin1(c.mode));
        s.OVERLAP = c.cut;
        deriveLens(s, c.lensFocal, 24);
        deriveFieldOfView(s);
        const GridEstimate e = estimateGrid(s);
        SCOPED_TRACE(std::string(c.code) + " " + c.mode);
        if (c.columns) {
            EXPECT_EQ(e.columns, c.columns);
        }
        EXPECT_EQ(e.rows, c.rows);
    }

    PlanState x3 = stateFor("X3");
    deriveLens(x3, 12, 24);
    deriveFieldOfView(x3);
    // The size is the full sphere at the picture's pixel density, cut to whole pixels rather than
    // rounded: 360 * 4000 / 83.97 = 17148.98 gives 17148, and 180 * 3000 / 67.14 gives 8042.
    EXPECT_EQ(estimateStatus(x3), QStringLiteral("Optimize camera X3, estimated size 17148x8042, FOH 83.97° FOV 67.14°"));
    PlanState mav = stateFor("MAV");
    deriveLens(mav, 12, 24);
    deriveFieldOfView(mav);
    EXPECT_EQ(estimateStatus(mav), QStringLiteral("Optimize camera MAV, estimated size 21994x10644, FOH 65.47° FOV 50.73°"));
}

TEST(Catalogue, CodesAreUniqueAndFoundByCode)
{
    // Asserted rather than expected, so that a shorter table ends the test before the fixed
    // indices below are read.
    ASSERT_EQ(kCameras.size(), 22u);
    // A duplicated code would fail here, since the lookup can return only one of its two rows.
    for (size_t i = 0; i < kCameras.size(); ++i)
        EXPECT_EQ(findCameraRow(QString::fromLatin1(kCameras[i].code)), static_cast<int>(i));
    EXPECT_EQ(findCameraRow(QString()), -1);
    EXPECT_EQ(findCameraRow(QStringLiteral("P4P")), -1);
    EXPECT_EQ(QString::fromLatin1(kCameras[19].code), QStringLiteral("AI3T"));
    EXPECT_EQ(kCameras[9].maxTilt, 0);
}

TEST(Catalogue, TraitsOfTheCamerasThatAreTreatedApart)
{
    struct Case {
        const char* code;
        LensKind lens;
        bool portrait, gimbalYaw, handHeldPitch, downwardRows;
    };
    // OSM has traits of its own although the lens derivation does not know it. P4P and the empty
    // code get the plain defaults: a fixed lens and no flags.
    const Case cases[] = {
        {"X3", LensKind::Fixed, false, false, false, false},   {"X5", LensKind::Interchangeable, false, true, false, false},
        {"X5S", LensKind::Interchangeable, false, true, false, false}, {"X7", LensKind::Zoom, false, true, false, false},
        {"ZOO", LensKind::Zoom, false, true, false, false},    {"FUL", LensKind::Zoom, false, false, false, false},
        {"HAS", LensKind::Fixed, false, true, false, false},   {"MAV", LensKind::Fixed, true, false, false, false},
        {"SPA", LensKind::Fixed, false, false, false, true},   {"OSM", LensKind::Fixed, false, true, true, false},
        {"P4P", LensKind::Fixed, false, false, false, false},  {"", LensKind::Fixed, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const CameraTraits t = cameraTraits(QLatin1String(c.code));
        EXPECT_EQ(t.lens, c.lens);
        EXPECT_EQ(t.portrait, c.portrait);
        EXPECT_EQ(t.gimbalYaw, c.gimbalYaw);
        EXPECT_EQ(t.handHeldPitch, c.handHeldPitch);
        EXPECT_EQ(t.downwardRows, c.downwardRows);
    }
}

// The usual span is 90 + tilt + picture height, here 90 + 30 + 50 = 170. X5S in a tarvio mode adds
// 10 for the estimate only, so the estimate and the generators may differ in rows.
TEST(Catalogue, VerticalSpanOfTheEstimateAndTheGenerators)
{
    struct Case {
        const char* code;
        const char* mode;
        double estimate, generator;
    };
    // Tilt 30, pictures 50 high.
    const Case cases[] = {
        {"X3", "tarvioSpherical", 170, 170},
        {"SPA", "Litchi", 135, 135},
        {"X5S", "tarvioLinear", 180, 170},
        {"X5S", "Litchi", 170, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.mode);
        PlanState s;
        s.CAMERA = QLatin1String(c.code);
        s.GRID_DIRECTION = gridDirectionNamed(QLatin1String(c.mode));
        s.MAX_TILT = 30;
        EXPECT_EQ(verticalSpan(s, 50, SpanUse::Estimate), c.estimate);
        EXPECT_EQ(verticalSpan(s, 50, SpanUse::Generator), c.generator);
    }
}
