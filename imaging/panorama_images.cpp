/*
 * Turns a picture file into JPEG bytes small enough to embed. The picture's size is asked first
 * and the target worked out from it; then either the file's own bytes or a decoded, scaled and
 * re-encoded copy is returned. A failure leaves an error text and no JPEG bytes.
 */
#include "panorama_images.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

QSize fittedSize(QSize size, QSize fit)
{
    if (size.isEmpty() || fit.isEmpty())
        return QSize();
    // The tighter side decides: 16384 x 8192 into 4096 x 4096 gives min(1, 0.25, 0.5) = 0.25, so
    // 4096 x 2048.
    const double scale = std::min({1.0, static_cast<double>(fit.width()) / size.width(),
                                   static_cast<double>(fit.height()) / size.height()});
    // Rounding down keeps the result within the fit; a very flat picture could reach 0 that way,
    // hence the minimum of 1.
    return QSize(std::max(1, static_cast<int>(std::floor(size.width() * scale))),
                 std::max(1, static_cast<int>(std::floor(size.height() * scale))));
}

ScaledPicture scaledJpeg(const QString& path, QSize fit, int quality)
{
    ScaledPicture out;
    QImageReader reader(path);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // The default of 128 MB would refuse a 16-bit TIFF of 8192 x 4096 already.
    reader.setAllocationLimit(4096);
#endif
    out.original = reader.size();
    if (!out.original.isValid()) {
        out.error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
        return out;
    }
    const QSize target = fittedSize(out.original, fit);
    if (target == out.original && reader.format() == "jpeg") {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            out.error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
            return out;
        }
        out.jpeg = file.readAll();
        out.size = out.original;
        return out;
    }
    reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) {
        out.error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
        return out;
    }
    // JPEG holds 8 bits without alpha; a 16-bit or transparent TIFF is brought to that.
    image = image.convertToFormat(QImage::Format_RGB32);
    QBuffer buffer(&out.jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        // The writer may already have put some bytes into the buffer, and callers take empty bytes
        // to mean no copy.
        out.jpeg.clear();
        out.error = QStringLiteral("cannot encode a copy of %1: %2").arg(path, writer.errorString());
        return out;
    }
    out.size = image.size();
    return out;
}
