/*
 * Reads a panorama's tags back through exiv2 into one PanoramaFacts. readPanoramaFacts opens the
 * file, loads its metadata, takes sphere size and heading from the XMP and position and date from
 * the EXIF. The helpers above it turn an absent or unusable tag into nullopt or an empty text, so
 * one bad tag leaves only its own field unset. An exception or an unknown image type fails the
 * whole read instead. The photo sphere namespace has to be known before a GPano key is built.
 */
#include "panorama_facts.h"

#include "exiv2_compat.h"

#include <QFile>

#include <exception>

namespace {

std::optional<double> xmpNumber(const Exiv2::XmpData& xmp, const char* key)
{
    const auto it = xmp.findKey(Exiv2::XmpKey(key));
    if (it == xmp.end())
        return std::nullopt;
    bool ok = false;
    const double value = QString::fromStdString(it->toString()).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString exifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? QString() : QString::fromStdString(it->toString()).trimmed();
}

// Degrees of a GPS angle stored as degrees, minutes and seconds.
std::optional<double> gpsAngle(const Exiv2::ExifData& exif, const char* key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() != 3)
        return std::nullopt;
    // The unit runs 1, 60, 3600: 47/1 30/1 1234/100 gives 47 + 30/60 + 12.34/3600, about 47.5034.
    // One zero denominator voids the whole angle.
    double degrees = 0.0;
    double unit = 1.0;
    for (int i = 0; i < 3; ++i, unit *= 60.0) {
        const Exiv2::Rational r = it->toRational(i);
        if (r.second == 0)
            return std::nullopt;
        degrees += static_cast<double>(r.first) / r.second / unit;
    }
    return degrees;
}

std::optional<GeoPosition> gpsPosition(const Exiv2::ExifData& exif)
{
    const std::optional<double> lat = gpsAngle(exif, "Exif.GPSInfo.GPSLatitude");
    const std::optional<double> lon = gpsAngle(exif, "Exif.GPSInfo.GPSLongitude");
    if (!lat || !lon)
        return std::nullopt;
    // The sign is taken from the reference letter. A missing letter reads as empty text, which
    // leaves the angle positive, north or east.
    const bool south = exifText(exif, "Exif.GPSInfo.GPSLatitudeRef").startsWith(QLatin1Char('S'));
    const bool west = exifText(exif, "Exif.GPSInfo.GPSLongitudeRef").startsWith(QLatin1Char('W'));
    return GeoPosition{south ? -*lat : *lat, west ? -*lon : *lon};
}

}  // namespace

std::optional<PanoramaFacts> readPanoramaFacts(const QString& path, QString* error)
{
    try {
        knowPhotoSphereNamespace();
        exiv2compat::ImagePtr image
            = exiv2compat::open(std::make_unique<Exiv2::FileIo>(QFile::encodeName(path).toStdString()));
        if (!image) {
            *error = QStringLiteral("exiv2 does not know the image type of ") + path;
            return std::nullopt;
        }
        // exiv2 fills in the pixel size during this call too, so it has to come before pixelWidth
        // and pixelHeight.
        image->readMetadata();
        PanoramaFacts facts;
        facts.imageSize = QSize(static_cast<int>(image->pixelWidth()), static_cast<int>(image->pixelHeight()));
        facts.fullSize = facts.imageSize;
        const Exiv2::XmpData& xmp = image->xmpData();
        const std::optional<double> fullWidth = xmpNumber(xmp, "Xmp.GPano.FullPanoWidthPixels");
        const std::optional<double> fullHeight = xmpNumber(xmp, "Xmp.GPano.FullPanoHeightPixels");
        const std::optional<double> top = xmpNumber(xmp, "Xmp.GPano.CroppedAreaTopPixels");
        // The cropped top counts only together with a usable full size; otherwise it stays 0 and
        // the sphere keeps the image's own size.
        if (fullWidth && fullHeight && *fullWidth >= 1 && *fullHeight >= 1) {
            facts.fullSize = QSize(static_cast<int>(*fullWidth), static_cast<int>(*fullHeight));
            facts.croppedTop = top ? static_cast<int>(*top) : 0;
        }
        facts.heading = xmpNumber(xmp, "Xmp.GPano.PoseHeadingDegrees");
        const Exiv2::ExifData& exif = image->exifData();
        facts.position = gpsPosition(exif);
        facts.dateTime = exifText(exif, "Exif.Photo.DateTimeOriginal");
        if (facts.dateTime.isEmpty())
            facts.dateTime = exifText(exif, "Exif.Image.DateTime");
        return facts;
    } catch (const std::exception& e) {
        *error = QStringLiteral("cannot read the tags of %1: %2").arg(path, QString::fromLocal8Bit(e.what()));
        return std::nullopt;
    }
}
