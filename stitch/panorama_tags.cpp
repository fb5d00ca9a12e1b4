/*
 * Writes GPano XMP, GPS and date tags into an image through exiv2. writePanoramaTags reads the
 * existing metadata, edits copies of it through setGPano and setGps, hands both back and writes
 * the file in one last call, so a failure before that call leaves the file as it was. Exceptions
 * become the text the caller gets. Angles and altitudes are stored as magnitudes in whole-number
 * fractions, with the sign in a reference tag of its own.
 */
#include "panorama_tags.h"

#include "exiv2_compat.h"

#include <QFile>

#include <cmath>
#include <exception>

namespace {

const char* const kGPanoNamespace = "http://ns.google.com/photos/1.0/panorama/";

// A crop takes away rows only, so left stays 0 and the width is the full one. An 8000 x 4000
// sphere with croppedTop 500 and croppedHeight 3000 is tagged as an 8000 x 3000 area at top 500;
// with croppedHeight 0, croppedTop is ignored.
void setGPano(Exiv2::XmpData& xmp, const PanoramaTags& tags)
{
    const std::string w = std::to_string(tags.size.width());
    const std::string h = std::to_string(tags.size.height());
    const bool cropped = tags.croppedHeight > 0;
    xmp["Xmp.GPano.UsePanoramaViewer"] = "True";
    xmp["Xmp.GPano.ProjectionType"] = "equirectangular";
    xmp["Xmp.GPano.FullPanoWidthPixels"] = w;
    xmp["Xmp.GPano.FullPanoHeightPixels"] = h;
    xmp["Xmp.GPano.CroppedAreaImageWidthPixels"] = w;
    xmp["Xmp.GPano.CroppedAreaImageHeightPixels"] = cropped ? std::to_string(tags.croppedHeight) : h;
    xmp["Xmp.GPano.CroppedAreaLeftPixels"] = "0";
    xmp["Xmp.GPano.CroppedAreaTopPixels"] = cropped ? std::to_string(tags.croppedTop) : std::string("0");
    // The XMP may come from a file tagged before; without the erase an old heading would survive
    // when the new one is unknown.
    const auto heading = xmp.findKey(Exiv2::XmpKey("Xmp.GPano.PoseHeadingDegrees"));
    if (heading != xmp.end())
        xmp.erase(heading);
    if (tags.heading)
        xmp["Xmp.GPano.PoseHeadingDegrees"] = QString::number(*tags.heading, 'f', 2).toStdString();
}

void setGps(Exiv2::ExifData& exif, const GeoPosition& at)
{
    exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = at.latitude < 0.0 ? "S" : "N";
    exif["Exif.GPSInfo.GPSLatitude"] = gpsRationals(at.latitude).toStdString();
    exif["Exif.GPSInfo.GPSLongitudeRef"] = at.longitude < 0.0 ? "W" : "E";
    exif["Exif.GPSInfo.GPSLongitude"] = gpsRationals(at.longitude).toStdString();
}

}  // namespace

// exiv2 0.27 knows the photo sphere namespace; a build that does not learns it here.
void knowPhotoSphereNamespace()
{
    try {
        Exiv2::XmpProperties::ns("GPano");
    } catch (const Exiv2::Error&) {
        Exiv2::XmpProperties::registerNs(kGPanoNamespace, "GPano");
    }
}

QString gpsRationals(double degrees)
{
    // Hundredths of a second: about 0.3 m.
    const long long hundredths = std::llround(std::abs(degrees) * 360000.0);
    // Splitting the already rounded total lets a carry run through: 12.99999999 becomes 13/1 0/1
    // 0/100, not 60 seconds. 47.503428 gives 17101234 hundredths, hence 47, 30 and 1234.
    const long long d = hundredths / 360000;
    const long long m = hundredths / 6000 % 60;
    const long long s = hundredths % 6000;
    return QStringLiteral("%1/1 %2/1 %3/100").arg(d).arg(m).arg(s);
}

QString writePanoramaTags(const QString& path, const PanoramaTags& tags)
{
    try {
        knowPhotoSphereNamespace();
        exiv2compat::ImagePtr image
            = exiv2compat::open(std::make_unique<Exiv2::FileIo>(QFile::encodeName(path).toStdString()));
        if (!image)
            return QStringLiteral("exiv2 does not know the image type of ") + path;
        image->readMetadata();
        Exiv2::XmpData xmp = image->xmpData();
        Exiv2::ExifData exif = image->exifData();
        setGPano(xmp, tags);
        if (tags.position)
            setGps(exif, *tags.position);
        if (tags.altitude && std::isfinite(*tags.altitude)) {
            // With a position, setGps has already written the version; an altitude alone still
            // needs it.
            if (!tags.position)
                exif["Exif.GPSInfo.GPSVersionID"] = "2 3 0 0";
            exif["Exif.GPSInfo.GPSAltitudeRef"] = *tags.altitude < 0.0 ? "1" : "0";
            // Centimetres.
            exif["Exif.GPSInfo.GPSAltitude"]
                = QStringLiteral("%1/100").arg(std::llround(std::abs(*tags.altitude) * 100.0)).toStdString();
        }
        if (!tags.dateTime.isEmpty()) {
            exif["Exif.Image.DateTime"] = tags.dateTime.toStdString();
            exif["Exif.Photo.DateTimeOriginal"] = tags.dateTime.toStdString();
        }
        image->setXmpData(xmp);
        image->setExifData(exif);
        image->writeMetadata();
        return QString();
    } catch (const std::exception& e) {
        const QString what = QString::fromLocal8Bit(e.what());
        return QStringLiteral("exiv2 could not tag ") + path + QStringLiteral(": ")
            + (what.isEmpty() ? QStringLiteral("unknown error") : what);
    }
}
