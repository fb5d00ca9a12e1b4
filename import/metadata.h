#pragma once
// Reading the tags the import uses from one image as key -> value texts, and turning
// those texts into numbers. Every value of an image is outside input.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Tag key ("Exif.Image.Model", "Xmp.drone-dji.GimbalYawDegree") -> value text as
// exiv2 prints it.
using TagMap = QHash<QString, QString>;

// The keys of the tags the import takes from an image. The reader fetches these and
// no others; the import, its benchmark and its fuzz targets all work from this list.
namespace tagkey {
inline constexpr const char* MODEL = "Exif.Image.Model";
inline constexpr const char* FOCAL_35MM = "Exif.Photo.FocalLengthIn35mmFilm";
inline constexpr const char* DATE_TIME = "Exif.Image.DateTime";
inline constexpr const char* LATITUDE = "Exif.GPSInfo.GPSLatitude";
inline constexpr const char* LONGITUDE = "Exif.GPSInfo.GPSLongitude";
inline constexpr const char* LATITUDE_REF = "Exif.GPSInfo.GPSLatitudeRef";
inline constexpr const char* LONGITUDE_REF = "Exif.GPSInfo.GPSLongitudeRef";
inline constexpr const char* EXPOSURE_BIAS = "Exif.Photo.ExposureBiasValue";
inline constexpr const char* ALTITUDE = "Exif.GPSInfo.GPSAltitude";          // metres, a rational
inline constexpr const char* ALTITUDE_REF = "Exif.GPSInfo.GPSAltitudeRef";   // 1: below sea level

// DJI's orientation block. Files that went through a second XMP writer carry it under
// another prefix as well; that copy, when it has a gimbal yaw, is the one that counts.
struct DjiBlock {
    const char* gimbalYaw;
    const char* gimbalPitch;
    const char* gimbalRoll;
    const char* flightYaw;
    const char* flightPitch;
    const char* relativeAltitude;
};
inline constexpr DjiBlock DJI_FIRST = {
    "Xmp.drone-dji.GimbalYawDegree",   "Xmp.drone-dji.GimbalPitchDegree",  "Xmp.drone-dji.GimbalRollDegree",
    "Xmp.drone-dji.FlightYawDegree",   "Xmp.drone-dji.FlightPitchDegree", "Xmp.drone-dji.RelativeAltitude",
};
inline constexpr DjiBlock DJI_SECOND = {
    "Xmp.drone-dji_1_.GimbalYawDegree", "Xmp.drone-dji_1_.GimbalPitchDegree", "Xmp.drone-dji_1_.GimbalRollDegree",
    "Xmp.drone-dji_1_.FlightYawDegree", "Xmp.drone-dji_1_.FlightPitchDegree", "Xmp.drone-dji_1_.RelativeAltitude",
};

// Every key above. Keys that join later go at the end: the fuzz corpus of tag values
// maps its fields to the keys in this order.
inline constexpr const char* ALL[] = {
    MODEL,
    FOCAL_35MM,
    DATE_TIME,
    DJI_FIRST.gimbalYaw,
    DJI_FIRST.gimbalPitch,
    DJI_FIRST.flightYaw,
    DJI_FIRST.flightPitch,
    DJI_FIRST.relativeAltitude,
    DJI_SECOND.gimbalYaw,
    DJI_SECOND.gimbalPitch,
    DJI_SECOND.flightYaw,
    DJI_SECOND.flightPitch,
    DJI_SECOND.relativeAltitude,
    LATITUDE,
    LONGITUDE,
    LATITUDE_REF,
    LONGITUDE_REF,
    DJI_FIRST.gimbalRoll,
    DJI_SECOND.gimbalRoll,
    EXPOSURE_BIAS,
    ALTITUDE,
    ALTITUDE_REF,
};
}  // namespace tagkey

// What one read of an image gives.
struct ImageMetadata {
    // False when the file could not be opened or parsed; `error` then says why (never
    // empty) and nothing else is set.
    bool readable = false;
    QString error;
    // The tags of tagkey::ALL that the image has.
    TagMap tags;
    // The picture's size as exiv2 reports it; 0 when it cannot tell.
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The image holds an XMP packet that exiv2 could not decode, so none of its XMP
    // tags are in `tags`: exiv2's reason ("XMP Toolkit error 201: ..."). Empty when
    // the image has no XMP or its XMP was decoded.
    QString xmpError;
};

class MetadataReader {
public:
    virtual ~MetadataReader() = default;
    // One read of the image at `path`, of every key the import uses.
    virtual ImageMetadata read(const QString& path) const = 0;

    // The reads of several images, each handed to `done` with its index in `paths` as
    // soon as it is made, in the order of `paths`. A reader that pays for each round
    // trip (a helper process) asks for them all at once.
    using Delivery = std::function<void(int index, ImageMetadata&& image)>;
    virtual void readEach(const QStringList& paths, const Delivery& done) const
    {
        for (int i = 0; i < paths.size(); ++i)
            done(i, read(paths.at(i)));
    }
};

// The exiv2 reader. The path reaches the file system in its own encoding, so any
// file that exists can be read; anything but a regular file (a named pipe, a folder,
// a device) is refused unopened. Nothing is written to the image.
//
// A read keeps nothing between calls, so one reader may serve several threads at
// once. exiv2's XMP toolkit is one per process and must be set up before two threads
// use it: the constructor does that, so construct the reader before starting the
// threads and before any other use of exiv2's XMP functions.
class Exiv2MetadataReader : public MetadataReader {
public:
    // Also silences exiv2's console warnings: a damaged image is reported through the
    // import's own messages.
    Exiv2MetadataReader();
    ImageMetadata read(const QString& path) const override;
};

// The value of `key`, or `def` when the image has no such tag.
QString check_key(const TagMap& tags, const QString& key, const QString& def = QString());

// A decimal number with an optional leading sign (exponent allowed, blanks around it
// ignored) -> its value. Anything else, the empty text, "nan", "inf", "12,5" and
// numbers beyond the range of a double included, gives `def`. The result is always
// finite.
double safe_float(const QString& text, double def = 0.0);

// The number of a text, by the rules of safe_float; nothing when it is not one.
std::optional<double> parseDecimal(const QString& text);

// "a/b c/d e/f" (degrees, minutes, seconds as fractions) -> degrees. Nothing when
// there are fewer than three parts, a part is not one fraction of two numbers, a
// denominator is zero or the result is not a finite number.
std::optional<double> gps2value(const QString& text);
