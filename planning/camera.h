#pragma once
// The camera catalogue and the lens geometry every plan starts from.
#include <QString>
#include <array>

struct PlanState;

struct CameraSpec {
    const char* code;
    double sensorWidth;   // mm
    double sensorHeight;  // mm
    int pixelWidth;
    int pixelHeight;
    double focal35;  // mm, 35 mm equivalent
    const char* ratio;
    int maxTilt;  // degrees
};

// Same order as the camera combo: a row's index is its combo index.
extern const std::array<CameraSpec, 22> CAM;

// Index of the first row whose code equals `code`, or -1.
int findCameraRow(const QString& code);

// Real focal lengths (mm) of the interchangeable-lens combo, by combo index.
extern const std::array<int, 5> I_F_DEFAULT;

// Stateless lens geometry.
class get_cam {
public:
    // Field-of-view angle in degrees of a sensor extent d behind a lens of focal length f (mm).
    double alpha(double d, double f) const;
    // Picture steps needed to cover pbreite degrees with winkel-degree pictures overlapping schnitt percent.
    int anzb_mos(double pbreite, double winkel, double schnitt) const;
    // Angular step, rounded to 2 places, when ax steps cover px degrees with wx-degree pictures.
    double winkel_cut_korr(double px, double wx, double ax) const;
};

bool isInterchangeableLens(const QString& code);  // X5, X5S
bool isZoomCamera(const QString& code);           // ZOO, FUL, X7

// Lens derivation as the read-out and the estimate run it (sets MAXGIMB to the row's
// tilt). lensFocal is I_F at the lens combo's index, zoom the zoom slider's value.
// Changes nothing when KAMERA has no catalogue row.
void deriveLens(PlanState& s, double lensFocal, int zoom);

// The variant plan generation runs: keeps MAXGIMB, FOH, FOV and, for X5/X5S, FOCAL.
void deriveLensForCreate(PlanState& s, int zoom);

// FOH and FOV from the lens values held, rounded to 2 places.
void deriveFieldOfView(PlanState& s);
