/*
 * Turns a camera code and the lens settings into sensor size, focal length, angles of view and the
 * vertical span to cover. The code selects a kCameras row, whose traits decide where the focal
 * length comes from, and the results are written into the caller's PlanState. deriveFieldOfView()
 * reads the sensor size and FOCAL back from that state, so a lens derivation has to run before it.
 */
#include "camera.h"

#include "numbers.h"
#include "planstate.h"

#include <cmath>

namespace {

const CameraTraits PLAIN{};
const CameraTraits PORTRAIT{LensKind::Fixed, true};
const CameraTraits GIMBAL{LensKind::Fixed, false, true};
const CameraTraits ZOOM{LensKind::Zoom};
const CameraTraits ZOOM_GIMBAL{LensKind::Zoom, false, true};
const CameraTraits INTERCHANGEABLE_GIMBAL{LensKind::Interchangeable, false, true};
// The initialisers are positional: 130 lands in estimateSpan only because the two flags before it
// are spelled out.
const CameraTraits INTERCHANGEABLE_GIMBAL_X5S{LensKind::Interchangeable, false, true, false, false, 130};
const CameraTraits DOWNWARD{LensKind::Fixed, false, false, false, true};

struct ImportOnlyCamera {
    const char* code;
    CameraTraits traits;
};

// Cameras that images are recognised from but that have no catalogue row.
const ImportOnlyCamera IMPORT_ONLY[] = {
    {"OSM", CameraTraits{LensKind::Fixed, false, true, true}},
};

}  // namespace

const std::array<CameraSpec, 22> kCameras = {{
    {"X3", 6.17, 4.55, 4000, 3000, 20.0, "4:3", 30, PLAIN},
    {"X4S", 13.2, 8.8, 5477, 3612, 24.0, "3:2", 25, PLAIN},
    {"X5", 17.3, 13.0, 4618, 3464, 30.0, "4:3", 30, INTERCHANGEABLE_GIMBAL},
    {"X5S", 17.3, 13.0, 5164, 3874, 15.0, "4:3", 30, INTERCHANGEABLE_GIMBAL_X5S},
    {"X7", 23.52, 15.67, 6016, 4008, 24.0, "3:2", 30, ZOOM_GIMBAL},
    {"MAV", 6.17, 4.55, 4000, 3000, 28.0, "4:3", 20, PORTRAIT},
    {"AIR", 6.17, 4.55, 4056, 3040, 24.0, "4:3", 15, PLAIN},
    {"HAS", 13.2, 8.8, 5472, 3648, 28.0, "3:2", 25, GIMBAL},
    {"ZOO", 6.17, 4.55, 4000, 3000, 24.0, "4:3", 25, ZOOM_GIMBAL},
    {"SPA", 6.17, 4.55, 3968, 2976, 25.0, "4:3", 0, DOWNWARD},
    {"FUL", 36.0, 24.0, 9504, 6336, 50.0, "3:2", 30, ZOOM},
    {"MMI", 6.17, 4.55, 4000, 3000, 24.0, "4:3", 20, PLAIN},
    {"AI2", 6.4, 4.8, 4000, 3000, 24.0, "4:3", 30, PLAIN},
    {"AIS", 6.4, 4.8, 5464, 3640, 24.0, "4:3", 30, PLAIN},
    {"HAS2", 13.2, 8.8, 5280, 3956, 24.0, "4:3", 30, PLAIN},
    {"MMI3", 9.6, 7.2, 4032, 3024, 24.0, "4:3", 60, PLAIN},
    {"M3E", 13.2, 8.8, 5280, 3956, 24.0, "4:3", 30, PLAIN},
    {"MMI4", 9.6, 7.2, 4032, 3024, 24.0, "4:3", 60, PLAIN},
    {"AI3", 13.2, 8.8, 4032, 3024, 24.0, "4:3", 30, PLAIN},
    {"AI3T", 13.2, 8.8, 4032, 3024, 70.0, "4:3", 30, PLAIN},
    {"M4P", 17.3, 13.0, 6144, 4096, 28.0, "3:2", 70, PLAIN},
    {"M4PT", 9.6, 7.2, 4032, 3024, 70.0, "4:3", 70, PLAIN},
}};

const std::array<int, 5> LENS_FOCAL_LENGTHS = {12, 15, 17, 25, 45};

// Compares whole codes, case included, so "HAS" does not find the "HAS2" row; an empty code gives
// -1.
int findCameraRow(const QString& code)
{
    for (size_t i = 0; i < kCameras.size(); ++i)
        if (code == QLatin1String(kCameras[i].code))
            return static_cast<int>(i);
    return -1;
}

double optics::angleOfView(double d, double f) { return 2 * std::atan(d / 2 / f) * 180 / M_PI; }

int optics::stepsToCover(double span, double picture, double overlapPercent)
{
    // Counts the moves after the first picture. Span 180, picture 60 and overlap 25 advance 45 a
    // move: 120 / 45 + 0.99 = 3.66, so 3 moves, or 4 pictures. A remainder under about 0.01 of a
    // move is dropped. The overlap must stay below 100, where the divisor becomes 0.
    return static_cast<int>(
        num::truncToInt((span - picture) / (picture - picture * overlapPercent / 100) + 0.99));
}

double optics::stepAngle(double span, double picture, double steps)
{
    // Spreads the whole moves evenly: 180, 60 and 3 give 40 degrees, closer than the 45 the
    // overlap allowed. `steps` must not be 0.
    return num::roundTo((span - picture) / steps, 2);
}

CameraTraits cameraTraits(const QString& code)
{
    const int row = findCameraRow(code);
    if (row >= 0)
        return kCameras[static_cast<size_t>(row)].traits;
    for (const ImportOnlyCamera& camera : IMPORT_ONLY)
        if (code == QLatin1String(camera.code))
            return camera.traits;
    return PLAIN;
}

double verticalSpan(const PlanState& s, double vfov, SpanUse use)
{
    const CameraTraits traits = cameraTraits(s.CAMERA);
    if (traits.downwardRows)
        return 85 + vfov;
    // For an X5S with MAX_TILT 30 and vfov 40, the estimate outside Litchi uses 130 + 40 = 170,
    // while the generator uses 90 + 30 + 40 = 160.
    if (use == SpanUse::Estimate && traits.estimateSpan > 0 && s.GRID_DIRECTION != GridDirection::Litchi)
        return traits.estimateSpan + vfov;
    return 90 + s.MAX_TILT + vfov;
}

namespace {

// Sensor extents, pixel counts and ratio after the distortion and portrait options.
void applySensorOptions(PlanState& s, const CameraSpec& row)
{
    // Starting from the row each time keeps repeated calls from swapping the sides back.
    s.SENSOR_HEIGHT = row.sensorHeight;
    s.SENSOR_WIDTH = row.sensorWidth;
    s.PIXEL_WIDTH = row.pixelWidth;
    s.PIXEL_HEIGHT = row.pixelHeight;
    s.RATIO = QString::fromLatin1(row.ratio);
    // Distortion wins when both options are set. It narrows the sensor to a square but leaves the
    // pixel counts at the row's values.
    if (s.DISTORTION) {
        s.SENSOR_WIDTH = row.sensorHeight;
        s.RATIO = QStringLiteral("1:1");
    } else if (s.PORTRAIT) {
        s.SENSOR_HEIGHT = row.sensorWidth;
        s.SENSOR_WIDTH = row.sensorHeight;
        s.PIXEL_WIDTH = row.pixelHeight;
        s.PIXEL_HEIGHT = row.pixelWidth;
    }
}

}  // namespace

void deriveLens(PlanState& s, double lensFocal, int zoom)
{
    const int idx = findCameraRow(s.CAMERA);
    if (idx < 0)
        return;
    const CameraSpec& row = kCameras[static_cast<size_t>(idx)];
    s.CROP = num::roundTo(36 / row.sensorWidth, 3);
    switch (row.traits.lens) {
    case LensKind::Interchangeable:
        s.FOCAL = lensFocal;
        break;
    case LensKind::Zoom:
        // The slider holds a 35 mm equivalent, so dividing by the crop gives real millimetres; the
        // lens list's values are real already.
        s.FOCAL = num::roundTo(zoom / s.CROP, 3);
        break;
    case LensKind::Fixed:
        s.FOCAL = num::roundTo(row.focal35 / s.CROP, 3);
        break;
    }
    applySensorOptions(s, row);
    // Overwrites any tilt set in the state since the last derivation.
    s.MAX_TILT = row.maxTilt;
}

// Leaves MAX_TILT alone, so a tilt changed after the last deriveLens() still counts in
// verticalSpan().
void deriveLensForCreate(PlanState& s, int zoom)
{
    const int idx = findCameraRow(s.CAMERA);
    if (idx < 0)
        return;
    const CameraSpec& row = kCameras[static_cast<size_t>(idx)];
    s.CROP = num::roundTo(36 / row.sensorWidth, 3);
    // Interchangeable lenses keep the focal length the last read-out took from the lens combo.
    if (row.traits.lens == LensKind::Zoom)
        s.FOCAL = num::roundTo(zoom / s.CROP, 3);
    else if (row.traits.lens == LensKind::Fixed)
        s.FOCAL = num::roundTo(row.focal35 / s.CROP, 3);
    applySensorOptions(s, row);
}

void deriveFieldOfView(PlanState& s)
{
    // An unrotated X4S has CROP 2.727 and FOCAL 24 / 2.727 = 8.801, which gives 73.73 by 53.12
    // degrees.
    s.HFOV = num::roundTo(optics::angleOfView(s.SENSOR_WIDTH, s.FOCAL), 2);
    s.VFOV = num::roundTo(optics::angleOfView(s.SENSOR_HEIGHT, s.FOCAL), 2);
}
