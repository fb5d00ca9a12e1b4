#pragma once
// What a stitched panorama says about itself in its tags, read back for the pages
// that show it: so a page made later (for a panorama kept from an earlier stitch)
// shows the same as one made right after the stitch.
#include "panorama_tags.h"

#include <QSize>
#include <QString>

#include <optional>

struct PanoramaFacts {
    QSize imageSize;  // the file's own pixels
    QSize fullSize;   // the whole sphere it is part of
    int croppedTop = 0;  // rows of the whole sphere above the image
    std::optional<double> heading;  // compass heading of the image's centre, degrees
    std::optional<GeoPosition> position;
    QString dateTime;  // EXIF form, or empty
};

// The facts of the panorama at `path`; on failure nullopt and the reason in `error`.
// A panorama without photo sphere tags is taken as a whole sphere of its own size.
std::optional<PanoramaFacts> readPanoramaFacts(const QString& path, QString* error);
