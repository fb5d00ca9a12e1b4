#pragma once
// The camera catalogue and the lens geometry every plan starts from.
#include <QString>
#include <array>

struct PlanState;

// Where a camera's focal length comes from.
enum class LensKind {
    Fixed,           // the row's 35 mm focal length
    Zoom,            // the zoom slider, read as a 35 mm focal length
    Interchangeable  // the lens combo, real focal lengths
};

// What a camera does differently from the others.
struct CameraTraits {
    LensKind lens = LensKind::Fixed;
    bool portrait = false;      // the portrait option may be chosen
    bool gimbalYaw = false;     // its images are placed by the gimbal's yaw, not the aircraft's
    bool handHeldPitch = false; // a hand-held gimbal that counts its pitch the other way round
    // The gimbal cannot look up: rows every 30 degrees from the horizon down and the
    // nadir shot at -85, with a vertical span of 85 plus the picture height.
    bool downwardRows = false;
    // Vertical span the estimate uses outside the Litchi modes, 0 for the usual one.
    int estimateSpan = 0;
};

struct CameraSpec {
    const char* code;
    double sensorWidth;   // mm
    double sensorHeight;  // mm
    int pixelWidth;
    int pixelHeight;
    double focal35;  // mm, 35 mm equivalent
    const char* ratio;
    int maxTilt;  // degrees: the gimbal's upward tilt limit
    CameraTraits traits;
};

// Same order as the camera combo: a row's index is its combo index.
extern const std::array<CameraSpec, 22> kCameras;

// Index of the first row whose code equals `code`, or -1.
int findCameraRow(const QString& code);

// Traits of a camera code: its catalogue row's, those of a camera that images are
// recognised from but no plan is made for (the hand-held OSMO), or the plain ones.
CameraTraits cameraTraits(const QString& code);

// Which caller asks for the vertical span: the estimate has one exception more.
enum class SpanUse { Estimate, Generator };

// Vertical span in degrees that the rows must cover for pictures vfov degrees high:
// from the tilt limit up (MAX_TILT above the horizon) down to the nadir.
double verticalSpan(const PlanState& s, double vfov, SpanUse use);

// Real focal lengths (mm) of the interchangeable-lens combo, by combo index.
extern const std::array<int, 5> LENS_FOCAL_LENGTHS;

// Lens geometry.
namespace optics {
// Field-of-view angle in degrees of a sensor extent d behind a lens of focal length f (mm).
double angleOfView(double d, double f);
// Picture steps needed to cover `span` degrees with pictures `picture` degrees wide
// that overlap by `overlapPercent`.
int stepsToCover(double span, double picture, double overlapPercent);
// Angular step, rounded to 2 places, when `steps` steps cover `span` degrees with
// pictures `picture` degrees wide.
double stepAngle(double span, double picture, double steps);
}  // namespace optics


// Lens derivation as the read-out and the estimate run it (sets MAX_TILT to the row's
// tilt). lensFocal is LENS_FOCAL_LENGTHS at the lens list's index, zoom the zoom's value.
// Changes nothing when CAMERA has no catalogue row.
void deriveLens(PlanState& s, double lensFocal, int zoom);

// The variant plan generation runs: keeps MAX_TILT, HFOV, VFOV and, for X5/X5S, FOCAL.
void deriveLensForCreate(PlanState& s, int zoom);

// HFOV and VFOV from the lens values held, rounded to 2 places.
void deriveFieldOfView(PlanState& s);
