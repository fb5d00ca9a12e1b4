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
    QSize size;  // the whole sphere's size
    // The rows of the sphere the image holds, from croppedTop down; 0: all of them.
    int croppedTop = 0;
    int croppedHeight = 0;
    // Compass heading of the image's centre, degrees; left out when unknown.
    std::optional<double> heading;
    std::optional<GeoPosition> position;
    std::optional<double> altitude;  // metres above sea level, negative below
    QString dateTime;  // EXIF form "YYYY:MM:DD HH:MM:SS", or empty
};

// Writes the tags into the image file at `path` (JPEG or TIFF) through exiv2, keeping
// what it has. Gives the reason when that fails, else an empty text.
QString writePanoramaTags(const QString& path, const PanoramaTags& tags);

// Teaches exiv2 the photo sphere namespace where it does not know it yet.
void knowPhotoSphereNamespace();

// "47/1 30/1 1234/100": degrees, minutes and seconds of an angle's magnitude, as the
// GPS tags hold it.
QString gpsRationals(double degrees);
