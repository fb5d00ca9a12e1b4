#pragma once
// How far an image's metadata placed it from where the optimiser put it. A constant
// error of the whole folder (the aircraft's heading, the anchor image's own error)
// cannot be seen in the pictures and stays in the panorama as a rotation of the
// whole; what the report gives is what is left after taking out that rotation.
#include "pto_text.h"

#include <QVector>

struct OrientationError {
    double medianDegrees = 0.0;
    double largestDegrees = 0.0;
    // The rotation taken out, as the angle it turns by.
    double overallDegrees = 0.0;
    // Its turn about the vertical: how far the optimiser turned the folder's heading
    // (positive to the right). Turning the optimised panorama back by it gives it the
    // heading of the metadata's mean.
    double headingDegrees = 0.0;
    // How far it tilts the vertical: the levelled panorama's horizon against the
    // gimbal's, which levels each picture to within a few degrees.
    double tiltDegrees = 0.0;
};

// Angles between each image's viewing direction as its metadata gives it and as
// optimised, once the single rotation that best maps the metadata orientations onto
// the optimised ones is applied to all of them. Orientations are compared as
// rotations, so yaw and roll trading places near the poles costs nothing. Both
// lists must be of one length; empty lists give zeros.
OrientationError orientationError(const QVector<PtoOrientation>& metadata, const QVector<PtoOrientation>& optimised);
