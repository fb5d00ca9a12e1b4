// The program's icons decode their image only when first shown; everything they answer
// must still be what Qt's own engine answers for the same file, or a menu entry, a combo
// item or a disabled toolbar button would look different. This executable does not
// import the plugin, so QIcon::addFile here is Qt's own engine: the reference.
#include "resources/icon_engine_name.h"
#include "lazy_icons.h"

#include <QApplication>
#include <QDataStream>
#include <QIODevice>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

static void registerLazyIconImages()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(image_rc);
        return true;
    }();
    (void)done;
}

namespace {

QIcon qtIcon(const QString& path)
{
    QIcon icon;
    icon.addFile(path);
    return icon;
}

// The engine gets its file before the icon holds it: QIcon drops an engine without an
// image when something is added to it.
QIcon lazyIcon(const QString& path)
{
    auto* engine = new LazyImageIconEngine;
    engine->addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    return QIcon(engine);
}


QImage argb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage painted(const QIcon& icon, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    QImage canvas(rect.size() + QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, rect.translated(4, 4), Qt::AlignCenter, mode, state);
    return canvas;
}

const char* const kPaths[] = {
    ":/xml2.png",     // large square, shown at 72 x 72 and in the About box
    ":/spark.png",    // wide combo item
    ":/blocks.png",   // tall button picture
    ":/inkscape.png", // smaller than most requests
    ":/pano.jpg",     // the Load-Pano action
};
const QSize kSizes[] = {{16, 16}, {20, 20}, {32, 32}, {64, 64}, {72, 72}, {300, 20}, {20, 300}, {263, 73}, {1000, 1000}};
const QIcon::Mode kModes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
const QIcon::State kStates[] = {QIcon::Off, QIcon::On};

class LazyIcon : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { registerLazyIconImages(); }
};

// Every size, look and state, asked of the pixmap, the size and painting, under the
// application's palette and again under another (the disabled look blends with it).
TEST_P(LazyIcon, AnswersAsQtsOwnEngine)
{
    const QString path = QString::fromUtf8(GetParam());
    const QIcon expected = qtIcon(path);
    const QIcon lazy = lazyIcon(path);
    ASSERT_FALSE(expected.isNull());
    ASSERT_FALSE(lazy.isNull());
    ASSERT_EQ(engineOf(lazy), QStringLiteral("LazyImageIconEngine"));

    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Disabled, QPalette::Window, QColor(30, 30, 40));
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    for (const QPalette& palette : {original, dark}) {
        QApplication::setPalette(palette);
        for (QIcon::Mode mode : kModes) {
            for (QIcon::State state : kStates) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " state " << state);
                EXPECT_EQ(lazy.availableSizes(mode, state), expected.availableSizes(mode, state));
                for (const QSize& size : kSizes) {
                    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
                    EXPECT_EQ(lazy.actualSize(size, mode, state), expected.actualSize(size, mode, state));
                    EXPECT_TRUE(argb(lazy.pixmap(size, mode, state)) == argb(expected.pixmap(size, mode, state))) << "pixmap";
                    const QRect rect(QPoint(0, 0), size.boundedTo(QSize(400, 400)));
                    EXPECT_TRUE(painted(lazy, rect, mode, state) == painted(expected, rect, mode, state)) << "painted";
                }
            }
        }
    }
    QApplication::setPalette(original);
}

// A copy (Qt copies the engine when an icon is changed) shows the same picture, before
// and after the original has decoded it.
TEST_P(LazyIcon, CopiesShowTheSamePicture)
{
    const QString path = QString::fromUtf8(GetParam());
    const QImage expected = argb(qtIcon(path).pixmap(QSize(64, 64)));
    std::unique_ptr<QIconEngine> engine = std::make_unique<LazyImageIconEngine>();
    engine->addFile(path, QSize(), QIcon::Normal, QIcon::Off);
    std::unique_ptr<QIconEngine> before(engine->clone());
    EXPECT_TRUE(argb(engine->pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off)) == expected);
    std::unique_ptr<QIconEngine> after(engine->clone());
    EXPECT_TRUE(argb(before->pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off)) == expected);
    EXPECT_TRUE(argb(after->pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off)) == expected);
}

INSTANTIATE_TEST_SUITE_P(Images, LazyIcon, ::testing::ValuesIn(kPaths));

TEST(LazyIconFile, MissingFileShowsNothing)
{
    registerLazyIconImages();
    const QString path = QStringLiteral(":/no-such-image.png");
    const QIcon lazy = lazyIcon(path);
    const QIcon expected = qtIcon(path);
    EXPECT_EQ(lazy.isNull(), expected.isNull());
    EXPECT_TRUE(lazy.availableSizes().isEmpty());
    EXPECT_TRUE(lazy.pixmap(QSize(32, 32)).isNull());
    EXPECT_EQ(lazy.actualSize(QSize(32, 32)), expected.actualSize(QSize(32, 32)));
}

TEST(LazyIconFile, PluginTakesOnlyTheProgramsOwnImages)
{
    LazyImageIconPlugin plugin;
    const struct {
        const char* path;
        bool lazy;
    } cases[] = {
        {":/p3p.png", true},
        {":/7R 2.png", true},
        {":/pano.jpg", true},
        {":/qt-project.org/styles/commonstyle/images/standardbutton-ok-16.png", false},
        {"/usr/share/pixmaps/some.png", false},
        {"relative.png", false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<QIconEngine> engine(plugin.create(QString::fromUtf8(c.path)));
        EXPECT_EQ(engine != nullptr, c.lazy) << c.path;
    }
}

}  // namespace
