#pragma once
// Small DJI-like images made at run time: a JPEG drawn with QImage, tagged through
// exiv2 the way DJI aircraft tag theirs (XMP values such as "+12.30" in the
// drone-dji namespace, EXIF model, focal length, date and GPS).
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <string>

#include "exiv2_compat.h"

namespace fixture {

inline const char* const DJI_NS = "http://www.dji.com/drone-dji/1.0/";
// Files that went through a second XMP writer carry the DJI values under a renamed
// prefix; a namespace of our own stands in for that writer's.
inline const char* const DJI_NS_SECOND = "http://www.dji.com/drone-dji/1.0/second/";

// Key -> value text, in the order they are written.
using Tags = QList<QPair<QString, QString>>;

inline void registerDjiNamespaces()
{
    static const bool once = [] {
        Exiv2::XmpProperties::registerNs(DJI_NS, "drone-dji");
        Exiv2::XmpProperties::registerNs(DJI_NS_SECOND, "drone-dji_1_");
        return true;
    }();
    (void)once;
}

// JPEG bytes of a w x h picture. Noise makes the file large (about 1.3 bytes per
// pixel at quality 95), which is how the benchmark reaches camera-like sizes.
inline QByteArray jpegBytes(int w, int h, bool noise = false, quint32 seed = 1)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 x = seed * 2654435761u + 1;
    for (int yy = 0; yy < h; ++yy) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(yy));
        for (int xx = 0; xx < w; ++xx) {
            if (noise) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                line[xx] = 0xFF000000u | (x & 0xFFFFFFu);
            } else {
                line[xx] = qRgb(xx * 255 / qMax(1, w - 1), yy * 255 / qMax(1, h - 1), 128);
            }
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 95);
    return out;
}

// The JPEG bytes with the tags written into them ("Exif.*" and "Xmp.*" keys).
// Throws std::runtime_error when exiv2 refuses a tag.
inline QByteArray tagged(const QByteArray& jpeg, const Tags& tags)
{
    registerDjiNamespaces();
    const exiv2compat::ImagePtr image =
        exiv2compat::open(reinterpret_cast<const Exiv2::byte*>(jpeg.constData()), static_cast<size_t>(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    Exiv2::XmpData xmp = image->xmpData();
    for (const auto& t : tags) {
        const std::string key = t.first.toStdString();
        const std::string value = t.second.toStdString();
        if (t.first.startsWith(QLatin1String("Exif.")))
            exif[key] = value;
        else if (t.first.startsWith(QLatin1String("Xmp.")))
            xmp[key] = value;
        else
            throw std::runtime_error("unknown tag family: " + key);
    }
    image->setExifData(exif);
    image->setXmpData(xmp);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    QByteArray out(static_cast<int>(io.size()), Qt::Uninitialized);
    io.read(reinterpret_cast<Exiv2::byte*>(out.data()), out.size());
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A small tagged JPEG at `path`.
inline bool writeDjiJpeg(const QString& path, const Tags& tags, int w = 32, int h = 24)
{
    return writeFile(path, tagged(jpegBytes(w, h), tags));
}

// The tags of a typical shot: EXIF model, focal length, date; DJI XMP angles and
// altitude under `prefix`; GPS when lat/lon are given.
inline Tags djiShot(const QString& model, const QString& date, const QString& gimbalYaw, const QString& gimbalPitch,
                    const QString& flightYaw, const QString& flightPitch, const QString& altitude,
                    const QString& prefix = QStringLiteral("Xmp.drone-dji."))
{
    return Tags{
        {QStringLiteral("Exif.Image.Model"), model},
        {QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("24")},
        {QStringLiteral("Exif.Image.DateTime"), date},
        {prefix + QStringLiteral("GimbalYawDegree"), gimbalYaw},
        {prefix + QStringLiteral("GimbalPitchDegree"), gimbalPitch},
        {prefix + QStringLiteral("FlightYawDegree"), flightYaw},
        {prefix + QStringLiteral("FlightPitchDegree"), flightPitch},
        {prefix + QStringLiteral("RelativeAltitude"), altitude},
    };
}

}  // namespace fixture
