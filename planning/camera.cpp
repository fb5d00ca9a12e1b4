#include "camera.h"

#include "numbers.h"
#include "planstate.h"

#include <cmath>

const std::array<CameraSpec, 22> CAM = {{
    {"X3", 6.17, 4.55, 4000, 3000, 20.0, "4:3", 30},
    {"X4S", 13.2, 8.8, 5477, 3612, 24.0, "3:2", 25},
    {"X5", 17.3, 13.0, 4618, 3464, 30.0, "4:3", 30},
    {"X5S", 17.3, 13.0, 5164, 3874, 15.0, "4:3", 30},
    {"X7", 23.52, 15.67, 6016, 4008, 24.0, "3:2", 30},
    {"MAV", 6.17, 4.55, 4000, 3000, 28.0, "4:3", 20},
    {"AIR", 6.17, 4.55, 4056, 3040, 24.0, "4:3", 15},
    {"HAS", 13.2, 8.8, 5472, 3648, 28.0, "3:2", 25},
    {"ZOO", 6.17, 4.55, 4000, 3000, 24.0, "4:3", 25},
    {"SPA", 6.17, 4.55, 3968, 2976, 25.0, "4:3", 0},
    {"FUL", 36.0, 24.0, 9504, 6336, 50.0, "3:2", 30},
    {"MMI", 6.17, 4.55, 4000, 3000, 24.0, "4:3", 20},
    {"AI2", 6.4, 4.8, 4000, 3000, 24.0, "4:3", 30},
    {"AIS", 6.4, 4.8, 5464, 3640, 24.0, "4:3", 30},
    {"HAS2", 13.2, 8.8, 5280, 3956, 24.0, "4:3", 30},
    {"MMI3", 9.6, 7.2, 4032, 3024, 24.0, "4:3", 60},
    {"M3E", 13.2, 8.8, 5280, 3956, 24.0, "4:3", 30},
    {"MMI4", 9.6, 7.2, 4032, 3024, 24.0, "4:3", 60},
    {"AI3", 13.2, 8.8, 4032, 3024, 24.0, "4:3", 30},
    {"AI3T", 13.2, 8.8, 4032, 3024, 70.0, "4:3", 30},
    {"M4P", 17.3, 13.0, 6144, 4096, 28.0, "3:2", 70},
    {"M4PT", 9.6, 7.2, 4032, 3024, 70.0, "4:3", 70},
}};

const std::array<int, 5> I_F_DEFAULT = {12, 15, 17, 25, 45};

int findCameraRow(const QString& code)
{
    for (size_t i = 0; i < CAM.size(); ++i)
        if (code == QLatin1String(CAM[i].code))
            return static_cast<int>(i);
    return -1;
}

double get_cam::alpha(double d, double f) const { return 2 * std::atan(d / 2 / f) * 180 / M_PI; }

int get_cam::anzb_mos(double pbreite, double winkel, double schnitt) const
{
    return static_cast<int>(num::truncToInt((pbreite - winkel) / (winkel - winkel * schnitt / 100) + 0.99));
}

double get_cam::winkel_cut_korr(double px, double wx, double ax) const { return num::roundTo((px - wx) / ax, 2); }

bool isInterchangeableLens(const QString& code) { return code == QLatin1String("X5") || code == QLatin1String("X5S"); }

bool isZoomCamera(const QString& code)
{
    return code == QLatin1String("ZOO") || code == QLatin1String("FUL") || code == QLatin1String("X7");
}

namespace {

// Sensor extents, pixel counts and ratio after the distortion and portrait options.
void applySensorOptions(PlanState& s, const CameraSpec& row)
{
    s.CCDH = row.sensorHeight;
    s.CCDB = row.sensorWidth;
    s.PIXH = row.pixelWidth;
    s.PIXV = row.pixelHeight;
    s.RATIO = QString::fromLatin1(row.ratio);
    if (s.DISTORTION) {
        s.CCDB = row.sensorHeight;
        s.RATIO = QStringLiteral("1:1");
    } else if (s.MAVP) {
        s.CCDH = row.sensorWidth;
        s.CCDB = row.sensorHeight;
        s.PIXH = row.pixelHeight;
        s.PIXV = row.pixelWidth;
    }
}

}  // namespace

void deriveLens(PlanState& s, double lensFocal, int zoom)
{
    const int idx = findCameraRow(s.KAMERA);
    if (idx < 0)
        return;
    const CameraSpec& row = CAM[static_cast<size_t>(idx)];
    s.CROP = num::roundTo(36 / row.sensorWidth, 3);
    if (isInterchangeableLens(s.KAMERA))
        s.FOCAL = lensFocal;
    else if (isZoomCamera(s.KAMERA))
        s.FOCAL = num::roundTo(zoom / s.CROP, 3);
    else
        s.FOCAL = num::roundTo(row.focal35 / s.CROP, 3);
    applySensorOptions(s, row);
    s.MAXGIMB = row.maxTilt;
}

void deriveLensForCreate(PlanState& s, int zoom)
{
    const int idx = findCameraRow(s.KAMERA);
    if (idx < 0)
        return;
    const CameraSpec& row = CAM[static_cast<size_t>(idx)];
    s.CROP = num::roundTo(36 / row.sensorWidth, 3);
    if (!isInterchangeableLens(s.KAMERA) && s.KAMERA != QLatin1String("X7"))
        s.FOCAL = num::roundTo(row.focal35 / s.CROP, 3);
    if (isZoomCamera(s.KAMERA))
        s.FOCAL = num::roundTo(zoom / s.CROP, 3);
    applySensorOptions(s, row);
}

void deriveFieldOfView(PlanState& s)
{
    const get_cam cam;
    s.FOH = num::roundTo(cam.alpha(s.CCDB, s.FOCAL), 2);
    s.FOV = num::roundTo(cam.alpha(s.CCDH, s.FOCAL), 2);
}
