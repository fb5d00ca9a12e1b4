#include "lazy_icons.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QtGlobal>

void LazyImageIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    if (fileName.isEmpty())
        return;
    if (!fileName_.isEmpty() || size.isValid() || mode != QIcon::Normal || state != QIcon::Off) {
        qWarning("LazyImageIconEngine holds one image added without a size; %s is ignored", qPrintable(fileName));
        return;
    }
    fileName_ = fileName.startsWith(QLatin1Char(':')) ? fileName : QFileInfo(fileName).absoluteFilePath();
}

void LazyImageIconEngine::addPixmap(const QPixmap&, QIcon::Mode, QIcon::State)
{
    qWarning("LazyImageIconEngine holds one image file; the added pixmap is ignored");
}

// Even the header is read only when a size is first asked: laying out a menu or a combo
// box asks none, and every reader costs a look-up of the image plugins.
QSize LazyImageIconEngine::imageSize() const
{
    if (!imageSize_ && !fileName_.isEmpty()) {
        QImageReader reader(fileName_);
        imageSize_ = reader.format().isEmpty() ? QSize() : reader.size();
    }
    return imageSize_.value_or(QSize());
}

const QPixmap& LazyImageIconEngine::picture()
{
    const bool readable = !imageSize_ || !imageSize_->isEmpty();
    if (picture_.isNull() && !fileName_.isEmpty() && readable) {
        picture_ = QPixmap::fromImage(QImageReader(fileName_).read());
        imageSize_ = picture_.isNull() ? QSize() : picture_.size();
    }
    return picture_;
}

// As Qt's engine: the image's own size, shrunk to fit with its aspect kept, never grown.
QSize LazyImageIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    QSize actual = imageSize();
    if (!actual.isNull() && (actual.width() > size.width() || actual.height() > size.height()))
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

QPixmap LazyImageIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    const QPixmap& full = picture();
    if (full.isNull())
        return QPixmap();
    const QSize actual = actualSize(size, mode, state);
    const QString cacheKey = QStringLiteral("zorvane_icon_%1_%2x%3")
                                 .arg(full.cacheKey())
                                 .arg(actual.width())
                                 .arg(actual.height());
    QPixmap shown;
    if (!QPixmapCache::find(cacheKey, &shown)) {
        shown = full.size() == actual ? full : full.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(cacheKey, shown);
    }
    if (mode == QIcon::Normal)
        return shown;
    // The other looks come from the style, through Qt's engine holding the scaled picture
    // at its own size, so it neither scales again nor depends on the screen's pixel ratio.
    QPixmap look = QIcon(shown).pixmap(shown.size(), mode, state);
    look.setDevicePixelRatio(shown.devicePixelRatio());
    return look;
}

void LazyImageIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
#else
    const qreal ratio =
        QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps) ? painter->device()->devicePixelRatioF() : 1.0;
#endif
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
}

// Only the look and state the image was added for, as Qt's engine answers.
QList<QSize> LazyImageIconEngine::sizesOf(QIcon::Mode mode, QIcon::State state) const
{
    if (mode != QIcon::Normal || state != QIcon::Off || imageSize().isEmpty())
        return {};
    return {imageSize()};
}

QString LazyImageIconEngine::key() const { return QStringLiteral("LazyImageIconEngine"); }

QIconEngine* LazyImageIconEngine::clone() const { return new LazyImageIconEngine(*this); }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
QList<QSize> LazyImageIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) { return sizesOf(mode, state); }

// Qt 6 adds the file only to an engine that says it is null, and as its own engine it is
// no longer null once a file was added, readable or not.
bool LazyImageIconEngine::isNull() { return fileName_.isEmpty(); }
#else
QList<QSize> LazyImageIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) const
{
    return sizesOf(mode, state);
}
#endif

QIconEngine* LazyImageIconPlugin::create(const QString& fileName)
{
    const bool atResourceRoot = fileName.startsWith(QLatin1String(":/")) && fileName.lastIndexOf(QLatin1Char('/')) == 1;
    return atResourceRoot ? new LazyImageIconEngine : nullptr;
}
