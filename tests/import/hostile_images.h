#pragma once
// Files that hurt a metadata reader, made at run time: a Canon CRW (CIFF) heap nested
// so deep that exiv2's recursive directory reader overflows its stack, and a sparse
// "JPEG" whose zeros exiv2 scans byte by byte for hours.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

namespace hostile {

// A CIFF file: "II", the header's length, "HEAPCCDR", a version, then the root heap
// up to the end of the file. A heap holds its entries' data, then its directory (an
// entry count and 10-byte entries: tag, size, offset), and ends with the directory's
// offset in the heap. Tag 0x300a is a subheap held in the heap's data; here each heap
// holds one subheap, `levels` deep: 16 bytes a level, 1.6 MB for 100,000.
inline QByteArray crwHeap(int levels)
{
    const auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray heap = le16(0) + le32(0);  // the innermost heap: no entries
    heap.reserve(16 * levels + 6);
    for (int i = 0; i < levels; ++i) {
        const quint32 inner = static_cast<quint32>(heap.size());
        heap += le16(1) + le16(0x300a) + le32(inner) + le32(0) + le32(inner);
    }
    const QByteArray header = QByteArray("II") + le32(26) + QByteArray("HEAPCCDR") + le32(0x00010002) + le32(0) +
        QByteArray(4, '\0');
    return header + heap;
}

inline bool writeCrwHeap(const QString& path, int levels = 100000)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(crwHeap(levels)) > 0;
}

// The smallest TIFF exiv2 reads (a DNG is one): a header and one directory giving the
// picture's width and height, 16 x 16. exiv2 maps TIFF files to read them.
inline QByteArray tinyTiff()
{
    const auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray tiff = QByteArray("II") + le16(42) + le32(8) + le16(2);
    for (quint16 tag : {0x0100, 0x0101})  // ImageWidth, ImageLength: one SHORT each
        tiff += le16(tag) + le16(3) + le32(1) + le32(16);
    return tiff + le32(0);
}

// A JPEG's start-of-image marker, then zeros to `size` bytes, none of them stored.
inline bool writeSparseJpeg(const QString& path, qint64 size = qint64(1) << 40)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("\xff\xd8", 2) == 2 && f.resize(size);
}

}  // namespace hostile
