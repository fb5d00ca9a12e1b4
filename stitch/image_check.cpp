/*
 * Maps a file into memory, tells JPEG from TIFF by its first bytes and walks the matching
 * structure, stopping at the first damage with a phrase for it. The JPEG walk goes from marker to
 * marker; the TIFF walk reads the first directory and holds the strips or tiles it names against
 * the file's length. Both pass back the pixel size they find, which is compared last. The format
 * test must come first, since both walks count on the bytes it has seen.
 */
#include "image_check.h"

#include <QFile>

#include <cstring>
#include <optional>
#include <vector>

namespace {

const QString kCutShort = QStringLiteral("it ends before its end-of-image marker");

struct Bytes {
    const uchar* data;
    quint64 size;
};

// The frame headers, which carry the picture's size. C4, C8 and CC lie in the same range but are
// Huffman tables, a reserved code and arithmetic coding conditions.
bool sofMarker(uchar m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Past the entropy-coded data that follows a scan header: to the next marker that is
// neither a stuffed 0xFF nor a restart marker. Gives the marker's position, or none
// when the file ends first.
std::optional<quint64> endOfScan(const Bytes& b, quint64 pos)
{
    while (pos < b.size) {
        const void* ff = std::memchr(b.data + pos, 0xFF, b.size - pos);
        if (!ff)
            return std::nullopt;
        pos = static_cast<quint64>(static_cast<const uchar*>(ff) - b.data);
        if (pos + 1 >= b.size)
            return std::nullopt;
        const uchar next = b.data[pos + 1];
        // In FF 00 FF D3 FF FF D9 the stuffed zero and the restart marker take two bytes each and
        // the fill byte one, so the answer is position 5, where FF D9 starts.
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            pos += 2;
        else if (next == 0xFF)
            pos += 1;
        else
            return pos;
    }
    return std::nullopt;
}

QString jpegDamage(const Bytes& b, QSize& size)
{
    quint64 pos = 2;
    bool scanned = false;
    for (;;) {
        if (pos >= b.size)
            return kCutShort;
        if (b.data[pos] != 0xFF)
            return QStringLiteral("it is damaged at byte %1").arg(pos);
        while (pos < b.size && b.data[pos] == 0xFF)
            ++pos;
        if (pos >= b.size)
            return kCutShort;
        const uchar marker = b.data[pos++];
        if (marker == 0xD9)
            return scanned ? QString() : QStringLiteral("it holds no image data");
        // These markers stand alone: the bytes after them are the next marker, not a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > b.size)
            return kCutShort;
        // Big-endian, counting its own two bytes but not the marker: 00 11 is 17, so the next
        // marker is due 17 bytes after pos. Stepping over whole segments keeps the markers of an
        // embedded thumbnail from being taken for the picture's.
        const quint64 length = (quint64(b.data[pos]) << 8) | b.data[pos + 1];
        if (length < 2)
            return QStringLiteral("it is damaged at byte %1").arg(pos);
        if (pos + length > b.size)
            return kCutShort;
        // After the length come one byte of precision, two of height and two of width, hence the
        // minimum of 7; 0F A0 gives 4000.
        if (sofMarker(marker) && length >= 7)
            size = QSize((b.data[pos + 5] << 8) | b.data[pos + 6], (b.data[pos + 3] << 8) | b.data[pos + 4]);
        pos += length;
        // Compressed data follows the scan header without a length, so its end has to be searched
        // for. A progressive JPEG comes through here once for each scan.
        if (marker == 0xDA) {
            scanned = true;
            const std::optional<quint64> next = endOfScan(b, pos);
            if (!next)
                return QStringLiteral("it ends inside its image data");
            pos = *next;
        }
    }
}

class TiffReader {
public:
    explicit TiffReader(const Bytes& b) : b_(b), little_(b.data[0] == 'I') {}

    // Subtracts rather than adds, so that a huge offset from a damaged file cannot wrap round and
    // seem to fit.
    bool has(quint64 pos, quint64 n) const { return pos <= b_.size && n <= b_.size - pos; }

    // Does not check the range: the caller must know that the bytes are there. 2A 00 is 42 in an
    // II file, as 00 2A is in an MM one.
    quint64 number(quint64 pos, int bytes) const
    {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint64 byte = b_.data[pos + i];
            v |= little_ ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
        }
        return v;
    }

private:
    const Bytes& b_;
    const bool little_;
};

// Bytes per value of a TIFF field type; 0 for an unknown one, whose entry is skipped before
// anything is divided by it.
int typeSize(quint64 type)
{
    switch (type) {
    case 1: case 2: case 6: case 7:
        return 1;
    case 3: case 8:
        return 2;
    case 4: case 9: case 11: case 13:
        return 4;
    case 5: case 10: case 12: case 16: case 17: case 18:
        return 8;
    default:
        return 0;
    }
}

struct TiffFacts {
    quint64 width = 0, height = 0, rowsPerStrip = 0, samples = 1, planar = 1;
    std::vector<quint64> offsets, counts;
    bool tiled = false;
    quint64 tileWidth = 0, tileHeight = 0;
};

QString tiffDamage(const Bytes& b, QSize& size)
{
    const TiffReader r(b);
    const quint64 magic = r.number(2, 2);
    if (magic != 42 && magic != 43)
        return QStringLiteral("it is no TIFF");
    const bool big = magic == 43;
    if (big && !r.has(8, 8))
        return kCutShort;
    const quint64 ifd = big ? r.number(8, 8) : r.number(4, 4);
    // An entry is tag, type, count and value field: 2 + 2 + 4 + 4 = 12 bytes, or 2 + 2 + 8 + 8 =
    // 20 in a BigTIFF.
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, inlineBytes = big ? 8 : 4;
    if (!r.has(ifd, countBytes))
        return QStringLiteral("its directory lies past its end");
    const quint64 entries = r.number(ifd, countBytes);
    if (!r.has(ifd + countBytes, entries * entryBytes))
        return QStringLiteral("its directory lies past its end");
    TiffFacts f;
    for (quint64 e = 0; e < entries; ++e) {
        const quint64 at = ifd + countBytes + e * entryBytes;
        const quint64 tag = r.number(at, 2), type = r.number(at + 2, 2);
        const quint64 count = r.number(at + 4, big ? 8 : 4);
        const int unit = typeSize(type);
        if (unit == 0 || (type != 3 && type != 4 && type != 16))
            continue;
        // Bounds the count before it is multiplied or sizes a list: the file cannot hold more
        // values than this.
        if (count > b.size / unit)
            return QStringLiteral("its directory is damaged");
        quint64 values = at + 4 + (big ? 8 : 4);
        // Values that fit the value field stand in it, others at the offset it holds: in a classic
        // TIFF two SHORTs take 4 bytes and stay, three take 6 and lie elsewhere.
        if (count * unit > static_cast<quint64>(inlineBytes)) {
            values = r.number(values, inlineBytes);
            if (!r.has(values, count * unit))
                return QStringLiteral("its directory lies past its end");
        }
        std::vector<quint64> list(count);
        for (quint64 i = 0; i < count; ++i)
            list[i] = r.number(values + i * unit, unit);
        const quint64 first = list.empty() ? 0 : list.front();
        switch (tag) {
        case 256: f.width = first; break;
        case 257: f.height = first; break;
        case 277: f.samples = first; break;
        case 278: f.rowsPerStrip = first; break;
        case 284: f.planar = first; break;
        case 273: f.offsets = list; break;
        case 279: f.counts = list; break;
        case 322: f.tileWidth = first; break;
        case 323: f.tileHeight = first; break;
        case 324: f.offsets = list; f.tiled = true; break;
        case 325: f.counts = list; f.tiled = true; break;
        default: break;
        }
    }
    if (f.width == 0 || f.height == 0)
        return QStringLiteral("it gives no size");
    size = QSize(static_cast<int>(f.width), static_cast<int>(f.height));
    if (f.offsets.empty() || f.offsets.size() != f.counts.size())
        return QStringLiteral("it names no image data");
    // The pieces the size calls for, rounded up: 3000 rows at 128 a strip need 24 strips, and 4000
    // x 3000 pixels in tiles of 256 need 16 * 12 = 192. Planar layout 2 stores each sample apart,
    // so three samples need three times as many.
    quint64 pieces = 0;
    const quint64 planes = f.planar == 2 ? f.samples : 1;
    if (f.tiled && f.tileWidth > 0 && f.tileHeight > 0)
        pieces = (f.width + f.tileWidth - 1) / f.tileWidth * ((f.height + f.tileHeight - 1) / f.tileHeight) * planes;
    else if (!f.tiled)
        pieces = (f.rowsPerStrip == 0 || f.rowsPerStrip >= f.height ? 1
                                                                     : (f.height + f.rowsPerStrip - 1) / f.rowsPerStrip)
            * planes;
    if (f.offsets.size() < pieces)
        return QStringLiteral("it names less image data than its size needs");
    for (size_t i = 0; i < f.offsets.size(); ++i) {
        if (f.counts[i] == 0)
            return QStringLiteral("it names empty image data");
        if (!r.has(f.offsets[i], f.counts[i]))
            return QStringLiteral("its image data runs past its end");
    }
    return QString();
}

}  // namespace

QString imageDamage(const QString& path, QSize expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read: ") + file.errorString();
    const qint64 length = file.size();
    // An empty file cannot be mapped, so it is answered before the attempt.
    if (length == 0)
        return QStringLiteral("it is empty");
    const uchar* data = file.map(0, length);
    if (!data)
        return QStringLiteral("it cannot be read: ") + file.errorString();
    const Bytes b{data, static_cast<quint64>(length)};
    QSize size;
    QString damage;
    if (b.size >= 3 && b.data[0] == 0xFF && b.data[1] == 0xD8 && b.data[2] == 0xFF)
        damage = jpegDamage(b, size);
    else if (b.size >= 8 && ((b.data[0] == 'I' && b.data[1] == 'I') || (b.data[0] == 'M' && b.data[1] == 'M')))
        damage = tiffDamage(b, size);
    else
        damage = QStringLiteral("it is neither JPEG nor TIFF");
    file.unmap(const_cast<uchar*>(data));
    // The size is compared only when the structure held. A JPEG without a frame header leaves it
    // unset and so fails against any non-empty expected size.
    if (damage.isEmpty() && !expected.isEmpty() && size != expected)
        damage = QStringLiteral("it is %1 x %2 pixels, not %3 x %4")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(expected.width())
                     .arg(expected.height());
    return damage;
}
