// The window, the combos, the actions and the preview look their images up by these exact
// paths and rely on the listed sizes (the preview background is drawn at 540 x 270, the
// combo icons keep their aspect). A renamed, missing, re-encoded or badly rendered file
// shows up here rather than as a silently empty icon.
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

// Q_INIT_RESOURCE declares a function in the global namespace, so it cannot sit inside one.
static void registerImageResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(image_rc);
        return true;
    }();
    (void)done;
}

namespace {

struct ImageCase {
    const char* path;
    int width;
    int height;
    const char* format; // as QImageReader names it
};

std::ostream& operator<<(std::ostream& os, const ImageCase& c)
{
    return os << c.path;
}

const ImageCase kImages[] = {
    {":/xml2.png", 480, 480, "png"},
    {":/pano.jpg", 540, 270, "jpeg"},
    {":/p3p.png", 263, 146, "png"},
    {":/p4p.png", 263, 126, "png"},
    {":/i1.png", 263, 131, "png"},
    {":/i2.png", 263, 138, "png"},
    {":/mav.png", 263, 116, "png"},
    {":/air.png", 260, 148, "png"},
    {":/mavpro.png", 386, 162, "png"},
    {":/mavzoom.png", 260, 75, "png"},
    {":/spark.png", 263, 73, "png"},
    {":/7R 2.png", 224, 225, "png"},
    {":/MMI.png", 296, 148, "png"},
    {":/litchi.png", 255, 255, "png"},
    {":/tarvio.png", 180, 180, "png"},
    {":/optimize.png", 62, 62, "png"},
    {":/simu.png", 60, 60, "png"},
    {":/xml-file.png", 144, 144, "png"},
    {":/js_file.png", 144, 144, "png"},
    {":/csv-file.png", 156, 156, "png"},
    {":/inkscape.png", 48, 48, "png"},
    {":/exif.png", 512, 512, "png"},
    {":/E2C.png", 332, 335, "png"},
    {":/C2E.png", 331, 335, "png"},
    {":/logo.png", 152, 152, "png"},
    {":/ostrani.png", 152, 152, "png"},
    {":/droneblocks.png", 263, 263, "png"},
    {":/blocks.png", 131, 260, "png"},
};

// A picture of one colour only is what a failed or empty render leaves behind.
bool hasMoreThanOneColour(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != first)
                return true;
    return false;
}

class EmbeddedImage : public ::testing::TestWithParam<ImageCase> {
protected:
    static void SetUpTestSuite() { registerImageResources(); }
};

TEST_P(EmbeddedImage, LoadsWithItsSizeAndFormat)
{
    const ImageCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);

    QImageReader reader(path);
    EXPECT_EQ(reader.format().toStdString(), c.format);
    EXPECT_EQ(reader.size(), QSize(c.width, c.height)) << "header size";

    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
    EXPECT_TRUE(hasMoreThanOneColour(image)) << "nothing drawn";

    // The window and the combos go through QImage/QIcon's own loading, not a reader.
    EXPECT_EQ(QImage(path).size(), QSize(c.width, c.height));
}

std::string caseName(const ::testing::TestParamInfo<ImageCase>& info)
{
    std::string name;
    for (const char* p = info.param.path + 2; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(ImageRc, EmbeddedImage, ::testing::ValuesIn(kImages), caseName);

class ImageCollection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerImageResources(); }
};

TEST_F(ImageCollection, RootHoldsExactlyTheListedImages)
{
    // Catches a file added under a slightly different name (a lost blank in "7R 2.png",
    // a changed case) that would otherwise leave its listed path unresolved.
    QSet<QString> expected;
    for (const ImageCase& c : kImages)
        expected.insert(QString::fromUtf8(c.path + 2));
    const QStringList listed = QDir(QStringLiteral(":/")).entryList(QDir::Files);
    const QSet<QString> actual(listed.begin(), listed.end());
    for (const QString& name : expected)
        EXPECT_TRUE(actual.contains(name)) << "missing " << name.toStdString();
    for (const QString& name : actual)
        EXPECT_TRUE(expected.contains(name)) << "unexpected " << name.toStdString();
}

TEST_F(ImageCollection, PreviewBackgroundIsAnOpaqueTwoToOnePanorama)
{
    // The painter scales the start background onto the 360 x 180 degree map; anything
    // but 2:1 would distort every shot footprint drawn over it.
    const QImage pano(QStringLiteral(":/pano.jpg"));
    ASSERT_FALSE(pano.isNull());
    EXPECT_EQ(pano.width(), 2 * pano.height());
    EXPECT_FALSE(pano.hasAlphaChannel());
    EXPECT_FALSE(pano.isGrayscale()) << "a landscape photo, not a grey placeholder";
}

} // namespace
