#pragma once
// Icons of the program's own images that decode their picture when it is first needed.
//
// Setting up a form builds every icon it names, and Qt's own icon engine decodes the
// image as soon as a file is added, though most of the icons (menu entries, the combo
// items that are not current, the mission dialog) are not painted until used, if ever.
// This engine keeps only the file's name: it reads the image's header when a size is
// first asked and decodes the picture on the first pixmap or paint request. Sizes,
// scaling and the disabled, active and selected looks are those of Qt's own engine for
// an icon of one image.
//
// The plugin makes QIcon use it for the ".png" and ".jpg" files at the root of the
// program's resources, so the forms need no change; the program imports it with
// Q_IMPORT_PLUGIN(LazyImageIconPlugin). Qt's own images lie below ":/qt-project.org"
// and keep Qt's engine.
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

class LazyImageIconEngine : public QIconEngine {
public:
    // Reads nothing yet. An icon holds one image, added without a size, as the forms
    // give it; any further image is refused with a warning.
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    bool isNull() override;
#else
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) const override;
#endif

private:
    const QPixmap& picture();
    QList<QSize> sizesOf(QIcon::Mode mode, QIcon::State state) const;
    QSize imageSize() const;

    QString fileName_;
    mutable std::optional<QSize> imageSize_;  // unknown until asked; empty when unreadable
    QPixmap picture_;  // null until first needed
};

class LazyImageIconPlugin : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QIconEngineFactoryInterface_iid FILE "lazy_icons.json")
public:
    // nullptr (Qt's own engine) for every file outside the root of the resources.
    QIconEngine* create(const QString& fileName) override;
};
