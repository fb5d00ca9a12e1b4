#pragma once
// From the tags of one image to the shot it stands for: the camera code of a DJI
// model code, the yaw and pitch at which the picture was taken, its preview point
// and its position text.
#include "metadata.h"
#include "planstate.h"

#include <QString>
#include <QStringList>

#include <optional>

// Camera code of a DJI model code ("FC3411" -> "AIS"), or the empty text.
QString modelName(const QString& model);

// The DJI model codes the import recognises as the camera `code`, in lookup order.
QStringList modelCodesOf(const QString& code);

// The model text as the camera recognition looks at it: a text longer than 6
// characters is cut before its first NUL; a shorter one is kept as it is.
QString recognitionModelText(const QString& model);

// Cameras placed by the gimbal yaw; all others by the aircraft yaw.
bool isGimbalCamera(const QString& kamera);

// The pitch of a hand-held OSMO gimbal, counted the other way round.
double osmoPitch(double gimbalPitch);

// Preview point of a shot (without the preview origin), placed as a planned shot of
// the same yaw and pitch: x is the yaw rounded to a whole degree, in [0, 360), before
// the 1.5-pixel scaling; y is rounded after it.
ShotPoint previewPoint(double yaw, double pitch);

// Largest angle magnitude the import passes on. Tags can hold any double; beyond
// this the integer texts of the document and the pixel positions would no longer be
// defined, so larger angles are held at it.
constexpr double kMaxAngle = 1e15;

struct ShotValues {
    double yaw = 0.0;
    double pitch = 0.0;
    // The gimbal's roll against the horizon, for every camera; no document shows it.
    double roll = 0.0;
    ShotPoint point;
    QString GPS_POSITION;  // longitude° latitude° altitude m
    // The position as read: GPS latitude and longitude with their hemispheres, the
    // relative altitude of the DJI block; none where the image has none.
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> relativeAltitude;
    // A DJI block with a gimbal yaw was found; without one the angles stay 0.
    bool hasAngles = false;
};

// The shot of an image from its XMP and EXIF tags, for the recognised camera code.
ShotValues computeShot(const TagMap& tags, const QString& kamera);
