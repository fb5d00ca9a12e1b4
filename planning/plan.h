#pragma once
// A plan as data: the ordered shots in degrees and the lens they were planned or
// taken with. The generators, the GO4 patterns and the folder import produce it;
// the window, the preview, the command line, the coverage and the Hugin writer read it.
#include <QString>
#include <QVector>

#include <limits>

// A shot's centre on the preview, in preview pixels from the preview's top-left
// corner (540 x 270 for the whole sphere), placed by the producer's own rounding.
struct ShotPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const ShotPoint& o) const { return x == o.x && y == o.y; }
};

// One picture entry as the document writes it.
struct Picture {
    int id = 0;
    int bracket = 1;
    bool operator==(const Picture& o) const { return id == o.id && bracket == o.bracket; }
};

struct Shot {
    // The document's entries of this shot: one, or three for a planned shot with AEB.
    // An imported image is one entry; with AEB its bracket counts 1-3 through the folder.
    QVector<Picture> pictures;
    // Degrees as planned or as read from the image, not truncated. Planned yaws are
    // the ones the document is written from (before its normalisation to [-180, 180)).
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
    ShotPoint point;
    // Imported shots: the image's path and its size in pixels (0 when unknown).
    QString file;
    int width = 0;
    int height = 0;
    // Imported shots: the image's 35 mm equivalent focal length in mm, 0 when it has none.
    double focal35 = 0.0;
    // Imported shots: where the image was taken, as its GPS tags and the aircraft's
    // relative altitude (metres above the take-off point) say; NaN where they are silent.
    double latitude = std::numeric_limits<double>::quiet_NaN();
    double longitude = std::numeric_limits<double>::quiet_NaN();
    double relativeAltitude = std::numeric_limits<double>::quiet_NaN();
    // Imported shots: why the image gave no angles, so that it stands at yaw 0,
    // pitch 0; empty when it had them.
    QString noAngles;
};

// The lens as the window derives it: horizontal and vertical angle of view in
// degrees (portrait and distortion options applied) and the image size in pixels.
struct Lens {
    double hfov = 0.0;
    double vfov = 0.0;
    int width = 0;
    int height = 0;
};

struct Plan {
    Lens lens;
    QVector<Shot> shots;
};

// A shot that begins a camera position: every shot but the second and third pictures
// of an imported bracket set (an entry whose bracket is above 1).
inline bool startsPosition(const Shot& shot) { return shot.pictures.isEmpty() || shot.pictures.front().bracket <= 1; }
