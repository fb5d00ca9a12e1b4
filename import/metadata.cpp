#include "metadata.h"

#include "exiv2_compat.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <exception>
#include <mutex>
#include <string>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

bool isImportKey(const std::string& key)
{
    for (const char* wanted : tagkey::ALL)
        if (key == wanted)
            return true;
    return false;
}

// Where a key repeats, the first occurrence wins, as exiv2's own lookup does.
template <typename Data>
void takeImportTags(const Data& data, TagMap& tags)
{
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string key = it->key();
        if (!isImportKey(key))
            continue;
        const QString k = QString::fromStdString(key);
        if (!tags.contains(k)) {
            const std::string value = it->toString();
            tags.insert(k, QString::fromUtf8(value.data(), static_cast<int>(value.size())));
        }
    }
}

// The XMP toolkit has one namespace registry per process, which every parse that
// meets an unknown namespace writes to; so its lock is one per process too.
void lockXmpToolkit(void* mutex, bool lock)
{
    auto* m = static_cast<std::mutex*>(mutex);
    if (lock)
        m->lock();
    else
        m->unlock();
}

std::mutex& xmpToolkitMutex()
{
    static std::mutex mutex;
    return mutex;
}

// exiv2 0.27 gives an int, 0.28 an unsigned 32-bit number; a DNG header can claim any
// of them, and a size outside what an int holds is as good as none.
int pixelCount(long long exiv2Value)
{
    return exiv2Value > 0 && exiv2Value <= std::numeric_limits<int>::max() ? static_cast<int>(exiv2Value) : 0;
}

// exiv2 reports why an XMP packet failed to decode only to its log, which is one per
// process: a thread that wants the reason collects what is logged on it meanwhile.
thread_local std::string* collectedLog = nullptr;

void collectLog(int, const char* message)
{
    if (collectedLog)
        collectedLog->append(message);
}

// exiv2 leaves the XMP of an image empty both when its packet holds no properties and
// when the packet could not be decoded; decoding it again tells the two apart.
QString xmpDecodeError(const std::string& packet)
{
    std::string log;
    struct Collecting {
        explicit Collecting(std::string& into) { collectedLog = &into; }
        ~Collecting() { collectedLog = nullptr; }
    };
    int status = 0;
    {
        const Collecting collecting(log);
        Exiv2::XmpData data;
        status = Exiv2::XmpParser::decode(data, packet);
    }
    if (status == 0)
        return QString();
    const QString reason = QString::fromUtf8(log.data(), static_cast<int>(log.size()))
                               .trimmed()
                               .replace(QLatin1Char('\n'), QStringLiteral("; "));
    return reason.isEmpty() ? QStringLiteral("exiv2 could not decode the XMP packet") : reason;
}

// The XMP packet of an image whose XMP came out empty: JPEG and the like keep it
// apart, TIFF and DNG in their XMLPacket tag (everything before its first '<'
// is not looked at, as exiv2 does).
std::string undecodedXmpPacket(Exiv2::Image& image)
{
    if (!image.xmpData().empty())
        return std::string();
    if (!image.xmpPacket().empty())
        return image.xmpPacket();
    const Exiv2::ExifData& exif = image.exifData();
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.XMLPacket"));
    if (it == exif.end() || it->size() == 0)
        return std::string();
    std::string packet(static_cast<size_t>(it->size()), '\0');
    it->copy(reinterpret_cast<Exiv2::byte*>(&packet[0]), Exiv2::littleEndian);
    const size_t start = packet.find('<');
    return start == std::string::npos ? std::string() : packet.substr(start);
}

// Something is at the path, links followed, and it is no regular file.
bool isSomethingElseThanAFile(const QString& path)
{
#ifdef Q_OS_WIN
    const QFileInfo entry(path);
    return entry.exists() && !entry.isFile();
#else
    // One system call (QFileInfo makes two): this runs for every image.
    struct stat status {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode);
#endif
}

ImageMetadata failed(const QString& error)
{
    ImageMetadata result;
    result.error = error.isEmpty() ? QStringLiteral("unknown error") : error;
    return result;
}

}  // namespace

Exiv2MetadataReader::Exiv2MetadataReader()
{
    // Errors only, and only to threads collecting them (xmpDecodeError): a damaged
    // image is reported through the import's own messages, not on the console.
    Exiv2::LogMsg::setHandler(collectLog);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
    Exiv2::XmpParser::initialize(lockXmpToolkit, &xmpToolkitMutex());
}

ImageMetadata Exiv2MetadataReader::read(const QString& path) const
{
    // Opening a named pipe waits for a writer that may never come, and a device may
    // never end: only regular files (links followed) are opened at all.
    if (isSomethingElseThanAFile(path))
        return failed(QStringLiteral("%1: not a regular file").arg(path));
    try {
        // A FileIo of our own: exiv2's path-based open would take "-" for standard
        // input and "http://..." for a download.
#if defined(_WIN32) && defined(EXV_UNICODE_PATH)
        auto io = std::make_unique<Exiv2::FileIo>(path.toStdWString());
#else
        auto io = std::make_unique<Exiv2::FileIo>(std::string(QFile::encodeName(path).constData()));
#endif
        const exiv2compat::ImagePtr image = exiv2compat::open(std::move(io));
        if (!image.get())
            return failed(QStringLiteral("%1: The file contains data of an unknown image type").arg(path));
        image->readMetadata();
        ImageMetadata result;
        takeImportTags(image->xmpData(), result.tags);
        takeImportTags(image->exifData(), result.tags);
        const std::string packet = undecodedXmpPacket(*image);
        if (!packet.empty())
            result.xmpError = xmpDecodeError(packet);
        result.pixelWidth = pixelCount(image->pixelWidth());
        result.pixelHeight = pixelCount(image->pixelHeight());
        result.readable = true;
        return result;
    } catch (const Exiv2::Error& e) {
        return failed(QString::fromLocal8Bit(e.what()));
    } catch (const std::exception& e) {
        return failed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return failed(QString());
    }
}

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
