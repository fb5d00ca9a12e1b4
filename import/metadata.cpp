#include "metadata.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>

// exiv2 0.27 hands out std::auto_ptr; the deprecation warnings are its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

void insertFirst(TagMap& tags, const std::string& key, const std::string& value)
{
    // Where a key repeats, the first occurrence wins, as exiv2's own lookup does.
    const QString k = QString::fromStdString(key);
    if (!tags.contains(k))
        tags.insert(k, QString::fromUtf8(value.data(), static_cast<int>(value.size())));
}

}  // namespace

Exiv2MetadataReader::Exiv2MetadataReader() { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); }

bool Exiv2MetadataReader::readExif(const QString& path, TagMap& tags, QString& error)
{
    return read(path, false, tags, error);
}

bool Exiv2MetadataReader::readXmpAndExif(const QString& path, TagMap& tags, QString& error)
{
    return read(path, true, tags, error);
}

namespace {

// Size and modification time, so a file replaced between two reads is read again.
void fileStamp(const QString& path, qint64& size, qint64& modified)
{
    const QFileInfo info(path);
    size = info.exists() ? info.size() : -1;
    modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
}

}  // namespace

bool Exiv2MetadataReader::read(const QString& path, bool withXmp, TagMap& tags, QString& error)
{
    tags.clear();
    error.clear();
    qint64 size = -1;
    qint64 modified = 0;
    fileStamp(path, size, modified);
    const bool cached = withXmp && size >= 0 && last_.path == path && last_.size == size && last_.modified == modified;
    if (!cached) {
        last_ = Parsed();
        if (!parse(path, error))
            return false;
        last_.path = path;
        last_.size = size;
        last_.modified = modified;
    }
    if (withXmp)
        tags = last_.xmp;
    for (auto it = last_.exif.constBegin(); it != last_.exif.constEnd(); ++it)
        if (!tags.contains(it.key()))
            tags.insert(it.key(), it.value());
    // Only the read right after an EXIF read may reuse it; every other read parses anew.
    if (withXmp)
        last_ = Parsed();
    return true;
}

bool Exiv2MetadataReader::parse(const QString& path, QString& error)
{
    try {
        // A FileIo of our own: exiv2's path-based open would take "-" for standard
        // input and "http://..." for a download.
#if defined(_WIN32) && defined(EXV_UNICODE_PATH)
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(path.toStdWString()));
#else
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(std::string(QFile::encodeName(path).constData())));
#endif
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get()) {
            error = QStringLiteral("%1: The file contains data of an unknown image type").arg(path);
            return false;
        }
        image->readMetadata();
        const Exiv2::XmpData& xmp = image->xmpData();
        for (auto it = xmp.begin(); it != xmp.end(); ++it)
            insertFirst(last_.xmp, it->key(), it->toString());
        const Exiv2::ExifData& exif = image->exifData();
        for (auto it = exif.begin(); it != exif.end(); ++it)
            insertFirst(last_.exif, it->key(), it->toString());
        return true;
    } catch (const Exiv2::AnyError& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    if (error.isEmpty())
        error = QStringLiteral("unknown error");
    last_ = Parsed();
    return false;
}

#pragma GCC diagnostic pop

QString check_key(const TagMap& tags, const QString& key, const QString& def)
{
    const auto it = tags.constFind(key);
    return it == tags.constEnd() ? def : it.value();
}

std::optional<double> parseDecimal(const QString& text)
{
    const QString t = text.trimmed();
    const int n = t.size();
    int i = 0;
    auto isDigit = [&](int at) { return at < n && t[at] >= QLatin1Char('0') && t[at] <= QLatin1Char('9'); };
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    const int numberStart = i;
    int digits = 0;
    while (isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && t[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != n)
        return std::nullopt;

    // from_chars reads the C locale's notation whatever locale the program runs in;
    // it takes a minus but no plus.
    const std::string ascii = t.mid(t[0] == QLatin1Char('+') ? numberStart : 0).toStdString();
    double value = 0.0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (res.ec != std::errc() || res.ptr != ascii.data() + ascii.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double safe_float(const QString& text, double def)
{
    const std::optional<double> v = parseDecimal(text);
    return v ? *v : def;
}

std::optional<double> gps2value(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 3)
        return std::nullopt;
    double dms[3];
    for (int i = 0; i < 3; ++i) {
        const QStringList fraction = parts[i].split(QLatin1Char('/'));
        if (fraction.size() != 2)
            return std::nullopt;
        const std::optional<double> num = parseDecimal(fraction[0]);
        const std::optional<double> den = parseDecimal(fraction[1]);
        if (!num || !den || *den == 0.0)
            return std::nullopt;
        dms[i] = *num / *den;
    }
    const double degrees = dms[0] + dms[1] / 60 + dms[2] / 3600;
    if (!std::isfinite(degrees))
        return std::nullopt;
    return degrees;
}
