/*
 * Scales a panorama to the preview, places it by its crop and turns it by its heading on a black
 * image. Facts come first, since they give the scale and offsets; each failure returns a null
 * image.
 */
#include "stitched_background.h"

#include "panorama_facts.h"

#include <QImageReader>
#include <QPainter>

#include <cmath>

QImage stitchedBackground(const QString& path, QSize size, QString* error)
{
    const std::optional<PanoramaFacts> facts = readPanoramaFacts(path, error);
    if (!facts)
        return QImage();
    // Keeps the division below from a zero height.
    if (facts->fullSize.isEmpty() || size.isEmpty()) {
        *error = QStringLiteral("%1 has no size").arg(path);
        return QImage();
    }
    // With a full height of 4000 and a preview of 400 the scale is 0.1: a crop 500 from the top
    // starts at row 50.
    const double scale = static_cast<double>(size.height()) / facts->fullSize.height();
    const int top = static_cast<int>(std::lround(facts->croppedTop * scale));
    // A very thin strip would round to 0 rows.
    const int height = std::max(1, static_cast<int>(std::lround(facts->imageSize.height() * scale)));
    QImageReader reader(path);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    reader.setAllocationLimit(2048);
#endif
    // Read at the preview's size: a panorama of any width costs the preview's memory.
    reader.setScaledSize(QSize(size.width(), height));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
        return QImage();
    }
    QImage background(size, QImage::Format_RGB32);
    background.fill(Qt::black);
    // The panorama's centre faces its heading; the preview's centre faces yaw 0.
    const double heading = facts->heading.value_or(0.0);
    // Heading 90 on a width of 800 shifts by 200; -90 gives -200, then 600.
    int shift = static_cast<int>(std::lround(heading / 360.0 * size.width())) % size.width();
    if (shift < 0)
        shift += size.width();
    QPainter p(&background);
    p.drawImage(shift, top, picture);
    // The second copy fills the columns left of the shift.
    p.drawImage(shift - size.width(), top, picture);
    return background;
}
