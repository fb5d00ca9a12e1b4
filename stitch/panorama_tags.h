#pragma once
// The tags a stitched panorama carries: what viewers and photo sites need to show it
// as a 360-degree photo (the GPano XMP of photo spheres), where it was taken and when.
#include <QSize>
#include <QString>

#include <optional>

struct GeoPosition {
    double latitude = 0.0;   // degrees, north positive
    double longitude = 0.0;  // degrees, east positive
};

struct PanoramaTags {
    QSize size;  // the image's full size: a full sphere, so nothing is cropped
    std::optional<GeoPosition> position;
    std::optional<double> altitude;  // metres above sea level, negative below
    QString dateTime;  // EXIF form "YYYY:MM:DD HH:MM:SS", or empty
};

// Writes the tags into the image file at `path` (JPEG or TIFF) through exiv2, keeping
// what it has. Gives the reason when that fails, else an empty text.
QString writePanoramaTags(const QString& path, const PanoramaTags& tags);

// "47/1 30/1 1234/100": degrees, minutes and seconds of an angle's magnitude, as the
// GPS tags hold it.
QString gpsRationals(double degrees);
