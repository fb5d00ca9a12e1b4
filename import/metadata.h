#pragma once
// Reading the EXIF and XMP tags of one image as key -> value texts, and turning the
// texts the import needs into numbers. Every value of an image is outside input.
#include <QHash>
#include <QString>
#include <optional>

// Tag key ("Exif.Image.Model", "Xmp.drone-dji.GimbalYawDegree") -> value text as
// exiv2 prints it.
using TagMap = QHash<QString, QString>;

class MetadataReader {
public:
    virtual ~MetadataReader() = default;
    // All EXIF tags of the image. False with a description in `error` when the file
    // cannot be opened or parsed; `tags` is then empty.
    virtual bool readExif(const QString& path, TagMap& tags, QString& error) = 0;
    // All XMP tags, then all EXIF tags, in one map.
    virtual bool readXmpAndExif(const QString& path, TagMap& tags, QString& error) = 0;
};

// The exiv2 reader. The path reaches the file system in its own encoding, so any
// file that exists can be read. Nothing is written to the image.
class Exiv2MetadataReader : public MetadataReader {
public:
    // Silences exiv2's console warnings: a damaged image is reported through the
    // import's own messages.
    Exiv2MetadataReader();
    bool readExif(const QString& path, TagMap& tags, QString& error) override;
    bool readXmpAndExif(const QString& path, TagMap& tags, QString& error) override;

private:
    bool read(const QString& path, bool withXmp, TagMap& tags, QString& error);
    bool parse(const QString& path, QString& error);

    // The import reads each image twice in a row (EXIF, then XMP and EXIF); that
    // second read of an unchanged file is served from the first one's tags.
    struct Parsed {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
        TagMap xmp;
        TagMap exif;
    };
    Parsed last_;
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
