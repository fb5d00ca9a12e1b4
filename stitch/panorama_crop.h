#pragma once
// What of the sphere a stitched panorama really holds. A drone cannot photograph the
// sky above its gimbal's reach, and a run without a nadir leaves the bottom empty: a
// full 2:1 canvas would claim those caps as photographed. The panorama keeps the rows
// its pictures reach, and its tags say where they lie on the whole sphere.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <atomic>
#include <optional>

// Rows [top, bottom) of an equirectangular canvas.
struct RowSpan {
    int top = 0;
    int bottom = 0;
    int height() const { return bottom - top; }
};

// The rows of `canvas` that the pictures of the Hugin project `pto` reach (each a
// rectilinear picture placed by its yaw, pitch and roll with its angle of view),
// rounded outwards. The whole canvas when a picture holds a pole at either end.
RowSpan coveredRows(const QByteArray& pto, QSize canvas);

// The compass heading of the panorama's centre: the circular mean, over the pictures
// not looking near a pole, of how far each picture's metadata yaw lies from where the
// project placed it. Nullopt without such pictures or when the lists differ in length.
std::optional<double> panoramaHeading(const QByteArray& metadataPto, const QByteArray& placedPto);

struct CropResult {
    RowSpan rows;   // what the file holds now
    QString error;  // empty on success
    bool cancelled = false;
};

// Crops the panorama `file` in `folder` to `rows` of its canvas `canvas`, losslessly,
// in place: a JPEG by jpegtran (which starts the crop on a whole block of 8 or 16
// rows, so a few more rows may stay above), a TIFF by tiffcrop.
CropResult cropPanorama(const QString& folder, const QString& file, QSize canvas, RowSpan rows,
                        const std::atomic<bool>& cancel);
