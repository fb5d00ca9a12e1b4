// Looking at what the stitch made: the viewer pages and the card overview, the photo
// sphere tags a viewer reads (checked with exiftool and exiv2), the crop of rows no
// picture reaches, and the pages opened in a real browser from the disk.
#include "card_fixture.h"
#include "card_overview.h"
#include "stitch_card.h"
#include "exiv2_compat.h"
#include "pannellum_files.h"
#include "panorama_crop.h"
#include "panorama_images.h"
#include "stitch_run.h"
#include "viewer_page.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace stitchrun;

namespace {

// Both overloads give UTF-8 bytes in a std::string, which gtest prints readably when a comparison
// fails.
std::string str(const QString& s) { return s.toStdString(); }
std::string str(const QByteArray& s) { return s.toStdString(); }

// A file that cannot be opened reads as empty, the same as an empty file; where that matters, the
// caller checks for it.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The viewer's settings as the page hands them to Pannellum.
QJsonObject pageConfig(const QByteArray& html)
{
    // The settings must stand on one line that ends in "});" cut down to "};" and a newline, since
    // the pattern does not cross lines. A page without such a line gives an empty object.
    const QRegularExpression config(QStringLiteral("var config = (\\{[^\\n]*\\});\\n"));
    const QRegularExpressionMatch m = config.match(QString::fromUtf8(html));
    return m.hasMatch() ? QJsonDocument::fromJson(m.captured(1).toUtf8()).object() : QJsonObject();
}

// The JPEG the page carries inline.
QByteArray pageJpeg(const QByteArray& html)
{
    // The search text has to match the page's script to the letter, quote included.
    const QByteArray start = "config.panorama = 'data:image/jpeg;base64,";
    const int from = html.indexOf(start);
    if (from < 0)
        return QByteArray();
    const int begin = from + start.size();
    // Base64 has no single quote, so the next one after the data is the end of the string literal.
    return QByteArray::fromBase64(html.mid(begin, html.indexOf('\'', begin) - begin));
}

// The text of the element with `id`, as the page holds it.
QString elementText(const QByteArray& html, const char* id)
{
    // Takes the text up to the first "</", so it suits elements without children. Entities stay as
    // written, which lets the tests check the escaping. The dot matches no newline: a text that
    // held one would not be found.
    const QRegularExpression element(QStringLiteral("id=\"%1\"[^>]*>(.*?)</").arg(QLatin1String(id)));
    const QRegularExpressionMatch m = element.match(QString::fromUtf8(html));
    return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes = cardfix::jpeg(image);
    return bytes;
}

// A page with each fact known, which the tests then change one by one. Its 20 rows start at row 4
// of a 64 x 32 sphere, so they end at row 24, inside it.
ViewerPage samplePage(const QString& name)
{
    ViewerPage page;
    page.name = name;
    page.panoramaFile = name + QStringLiteral(".jpg");
    page.facts.imageSize = QSize(64, 20);
    page.facts.fullSize = QSize(64, 32);
    page.facts.croppedTop = 4;
    page.facts.heading = 30.0;
    page.facts.position = GeoPosition{-33.9, 151.2};
    page.facts.dateTime = QStringLiteral("2024:05:01 10:05:00");
    QImage image(64, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    page.jpeg = jpegOf(image);
    // The same size as the JPEG: this copy counts as unscaled.
    page.copySize = image.size();
    return page;
}

}  // namespace

// Takes the list of files from SHA256SUMS itself, then checks that the list is complete and that
// the program's built-in script and style equal the files on disk.
TEST(Pannellum, TheVendoredFilesMatchTheirChecksumsAndTheProgramCarriesThemUnchanged)
{
    const QString dir = QStringLiteral(ZORVANE_SOURCE_DIR "/third_party/pannellum/");
    // Trimmed first, as the newline at the end would otherwise give an empty last line that fails
    // the two-field check below.
    const QList<QByteArray> lines = readAll(dir + QStringLiteral("SHA256SUMS")).trimmed().split('\n');
    std::set<std::string> checked;
    for (const QByteArray& line : lines) {
        // sha256sum puts two characters between the sum and the name; simplified() makes one space
        // of them, so the split gives exactly two fields.
        const QList<QByteArray> fields = line.simplified().split(' ');
        ASSERT_EQ(fields.size(), 2) << str(line);
        const QByteArray bytes = readAll(dir + QString::fromUtf8(fields[1]));
        // Stops here for a missing file, which reads as empty, rather than reporting a puzzling
        // wrong checksum.
        ASSERT_FALSE(bytes.isEmpty()) << str(fields[1]);
        EXPECT_EQ(str(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()), str(fields[0]))
            << str(fields[1]);
        checked.insert(fields[1].toStdString());
    }
    // Without this a file dropped from SHA256SUMS would go unchecked and the loop above would
    // still pass.
    EXPECT_EQ(checked, (std::set<std::string>{"pannellum.js", "pannellum.css", "COPYING"}));
    EXPECT_TRUE(readAll(dir + QStringLiteral("COPYING")).contains("Permission is hereby granted, free of charge"));
    // Compared byte for byte, so a changed line ending or encoding on the way into the program
    // would fail too.
    EXPECT_EQ(pannellumScript(), readAll(dir + QStringLiteral("pannellum.js")));
    EXPECT_EQ(pannellumStyle(), readAll(dir + QStringLiteral("pannellum.css")));
    EXPECT_TRUE(pannellumScript().startsWith("// Pannellum 2.5.7,"));
}

// Puts each name through a whole page and looks at the places it reaches: the heading text, the
// title, the scripts and the link, each of which needs its own escaping.
TEST(ViewerPage, NamesAreEscapedWhereverThePageShowsThem)
{
    const struct {
        QString name;
        const char* shown;  // as the page's text holds it
    } cases[] = {
        {QStringLiteral("100_0001"), "100_0001"},
        {QStringLiteral("Dach \"Süd\" & 'Nord'"), "Dach &quot;Süd&quot; &amp; &#39;Nord&#39;"},
        {QStringLiteral("</script><script>alert(1)</script>"),
            "&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
        // A byte that did not decode, kept as the argument's mark.
        {QStringLiteral("pano-") + QChar(0xDCFF), "pano-\xEF\xBF\xBD"},
        {QStringLiteral("tab\tline\nbreak"), "tab\tline\xEF\xBF\xBD" "break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(str(c.name));
        const QByteArray html = viewerPageHtml(samplePage(c.name));
        // elementText() does not undo entities, so this compares the escaped form itself.
        EXPECT_EQ(str(elementText(html, "name")), c.shown);
        EXPECT_TRUE(html.contains(QByteArray("<title>") + c.shown + " · 360° view</title>"));
        // The viewer's script and the page's own: nothing a name holds opens another.
        EXPECT_EQ(html.count("<script"), 2);
        // A raw "</script>" ends a script even inside a string literal, so the third name, put
        // unescaped into one place, would already raise this count.
        EXPECT_EQ(html.count("</script>"), 2);
        // Decoding turns an invalid byte into U+FFFD, which encodes to other bytes: a page that is
        // not clean UTF-8 does not survive the round trip.
        EXPECT_TRUE(QString::fromUtf8(html).toUtf8() == html) << "not UTF-8";
        // The link to the full panorama is its file name's bytes, percent-encoded.
        const QRegularExpressionMatch href
            = QRegularExpression(QStringLiteral("id=\"full\" href=\"([^\"]*)\"")).match(QString::fromUtf8(html));
        ASSERT_TRUE(href.hasMatch());
        // The expected name goes through encodeName and decodeName, so a mark for an undecodable
        // byte is compared as the file system's bytes read back, not as the QString held it.
        EXPECT_EQ(str(QUrl::fromPercentEncoding(href.captured(1).toLatin1())),
            str(QFile::decodeName(QFile::encodeName(c.name + QStringLiteral(".jpg")))));
    }
}

// Checks the numbers that place a cropped panorama on the sphere, read from the settings line
// rather than from a running viewer.
TEST(ViewerPage, TheViewerOpensFacingNorthOnTheRowsThePanoramaHolds)
{
    // The yaw is the heading negated, within half a turn: 350 gives 10. The vaov is the height's
    // share of 180 degrees: 24 of 32 rows give 135. The vOffset is the pitch of the middle row:
    // for top 8 and height 24 that is row 20, so 90 - 20 / 32 * 180 = -22.5.
    const struct {
        const char* name;
        std::optional<double> heading;
        int top, height;  // of a 64 x 32 sphere
        double yaw, vaov, vOffset;
    } cases[] = {
        {"whole sphere facing east", 90.0, 0, 32, -90.0, 180.0, 0.0},
        {"centre west of north", 350.0, 0, 32, 10.0, 180.0, 0.0},
        {"no sky", 30.0, 8, 24, -30.0, 135.0, -22.5},
        {"no nadir", 0.0, 0, 28, 0.0, 157.5, 11.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fullSize stays the 64 x 32 of samplePage(), which the rows in the table refer to.
        ViewerPage page = samplePage(QStringLiteral("p"));
        page.facts.heading = c.heading;
        page.facts.croppedTop = c.top;
        page.facts.imageSize = QSize(64, c.height);
        const QJsonObject config = pageConfig(viewerPageHtml(page));
        // Stops when no settings were found, since the missing values would read as 0 and pass
        // some of the checks below.
        ASSERT_FALSE(config.isEmpty());
        EXPECT_EQ(str(config.value("type").toString()), "equirectangular");
        EXPECT_TRUE(config.value("autoLoad").toBool());
        EXPECT_TRUE(config.value("compass").toBool());
        // The compass direction of the centre goes in unchanged; it is the yaw that carries the
        // opposite sign.
        EXPECT_DOUBLE_EQ(config.value("northOffset").toDouble(), *c.heading);
        EXPECT_DOUBLE_EQ(config.value("yaw").toDouble(), c.yaw);
        // Rows are cropped, columns are not, so the width stays the full turn.
        EXPECT_DOUBLE_EQ(config.value("haov").toDouble(), 360.0);
        EXPECT_DOUBLE_EQ(config.value("vaov").toDouble(), c.vaov);
        EXPECT_DOUBLE_EQ(config.value("vOffset").toDouble(), c.vOffset);
    }
}

// Builds the same page twice, with the facts and without them, so that the difference comes from
// the missing facts alone.
TEST(ViewerPage, WhatThePicturesDidNotTellIsSaidAndNotMadeUp)
{
    ViewerPage page = samplePage(QStringLiteral("100_0009"));
    const QByteArray known = viewerPageHtml(page);
    // The colons of the Exif date become dashes; those of the time stay.
    EXPECT_EQ(str(elementText(known, "date")), "2024-05-01 10:05:00");
    // The sign turns into a letter: latitude -33.9 reads as 33.900000° S.
    EXPECT_EQ(str(elementText(known, "position")), "33.900000° S, 151.200000° E");
    EXPECT_EQ(str(elementText(known, "heading")), "Opens facing north (the centre faces 30.0°)");
    // The JPEG comes back from its base64 form byte for byte.
    EXPECT_EQ(pageJpeg(known), page.jpeg);

    // No value stands for "unknown" here: heading and position become empty optionals and the date
    // an empty string. A heading of 0 would mean north.
    page.facts.heading.reset();
    page.facts.position.reset();
    page.facts.dateTime.clear();
    const QByteArray unknown = viewerPageHtml(page);
    EXPECT_EQ(str(elementText(unknown, "date")), "No date in the pictures");
    EXPECT_EQ(str(elementText(unknown, "position")), "No GPS position in the pictures");
    EXPECT_EQ(str(elementText(unknown, "heading")),
        "No heading in the pictures: the view does not open facing north");
    const QJsonObject config = pageConfig(unknown);
    // The default is true, so the setting must be there and say false; a page that merely left it
    // out would fail.
    EXPECT_FALSE(config.value("compass").toBool(true));
    EXPECT_FALSE(config.contains("northOffset"));
    // Same idea: the default of -1 makes a missing yaw differ from one written as 0.
    EXPECT_DOUBLE_EQ(config.value("yaw").toDouble(-1.0), 0.0);
}

// Writes a tagged panorama larger than the viewer's limit, makes its page and compares the inline
// copy with the file, then takes the case that needs no scaling.
TEST(ViewerPage, APanoramaWiderThanTheViewerTakesIsCarriedScaledAndTheFullOneStaysBeside)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/wide.jpg");
    // Both sides are over the limit of 8192 x 4096 by the same factor: 9000 * 8192 / 9000 = 8192
    // and 4500 * 8192 / 9000 = 4096.
    QImage wide(9000, 4500, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the picture is saved.
    QPainter(&wide).fillRect(0, 0, 4500, 4500, Qt::yellow);
    ASSERT_TRUE(wide.save(path, "JPG", 80));
    PanoramaTags tags;
    tags.size = wide.size();
    tags.heading = 12.5;
    // An empty string means success here and in writeViewerPage(); otherwise the text of the error
    // shows in the failure.
    ASSERT_EQ(str(writePanoramaTags(path, tags)), "");
    // Read after the tags were written, so the comparison below covers the tags as well as the
    // picture.
    const QByteArray full = readAll(path);

    // Gets just the path and the title: size and heading have to come from the file and its tags.
    ASSERT_EQ(str(writeViewerPage(path, QStringLiteral("wide"))), "");
    const QByteArray html = readAll(dir.path() + QStringLiteral("/wide.html"));
    const QImage copy = QImage::fromData(pageJpeg(html), "JPG");
    EXPECT_EQ(copy.size(), QSize(8192, 4096));
    EXPECT_GT(qRed(copy.pixel(1000, 2000)), 200);  // the yellow half is still on the left
    // The halves meet at column 4096 of the copy. Column 7000 is dark green, with a red of 0
    // before the JPEG's losses; yellow has 255.
    EXPECT_LT(qRed(copy.pixel(7000, 2000)), 60);
    EXPECT_EQ(readAll(path), full);
    // The heading is an angle, so scaling the copy must not change it.
    EXPECT_DOUBLE_EQ(pageConfig(html).value("northOffset").toDouble(), 12.5);

    // One that fits is carried as it is, tags and all.
    const QString small = dir.path() + QStringLiteral("/small.jpg");
    ASSERT_TRUE(QImage(800, 400, QImage::Format_RGB32).save(small, "JPG"));
    const ScaledPicture same = scaledJpeg(small, QSize(kViewerMaxWidth, kViewerMaxHeight));
    // Equal bytes, so the file was not decoded and compressed again.
    EXPECT_EQ(same.jpeg, readAll(small));
    // The width decides: halving 16384 halves 3000 to 1500.
    EXPECT_EQ(fittedSize(QSize(16384, 3000), QSize(8192, 4096)), QSize(8192, 1500));
    // Here the height decides: 4096 / 8000 = 0.512, and 1000 * 0.512 = 512.
    EXPECT_EQ(fittedSize(QSize(1000, 8000), QSize(8192, 4096)), QSize(512, 4096));
}

// Feeds coveredRows() small projects whose reach can be worked out by hand, and expects the first
// row kept and the row after the last.
TEST(PanoramaCrop, TheRowsKeptAreThoseThePicturesReach)
{
    // A 90-degree picture 400 x 300: tan(half height) = 150 / 200, 36.87 degrees.
    const auto project = [](const QStringList& pictures) {
        // The project's own canvas is 1024 x 512, but the rows are expected on the 1800 x 900 one
        // handed to coveredRows().
        QByteArray pto = "p f2 w1024 h512 v360 n\"TIFF_m c:LZW\"\nm i0\n";
        for (const QString& p : pictures)
            pto += p.toUtf8() + " n\"x.jpg\"\n";
        return pto;
    };
    const QSize canvas(1800, 900);  // five rows a degree
    // For the level picture 5 * (90 - 36.87) = 265.6, down to 265 and one more to 264; 5 * (90 +
    // 36.87) = 634.4, up to 635 and one more to 636. A "v=0" takes the field of view from picture
    // 0. The picture pitched up by 80 passes the zenith, 80 + 36.87 being over 90, so its top is
    // row 0.
    const struct {
        const char* name;
        QStringList pictures;
        int top, bottom;
    } cases[] = {
        // 36.87 degrees up and down: rows 265.6 to 634.4, one more either side.
        {"one level picture", {"i w400 h300 f0 v90 r0 p0 y0"}, 264, 636},
        {"the same turned on its side", {"i w300 h400 f0 v73.7398 r90 p0 y10"}, 264, 636},
        // A square picture's corner turned straight up: 54.74 degrees, rows 176.3 to 723.7.
        {"rolled by 45 degrees", {"i w400 h400 f0 v90 r45 p0 y0"}, 175, 725},
        {"rolled the other way", {"i w400 h400 f0 v90 r-45 p0 y0"}, 175, 725},
        {"a picture of the zenith", {"i w400 h300 f0 v90 r0 p0 y0", "i w400 h300 f0 v=0 r0 p80 y=0"}, 0, 636},
        {"a nadir and a level row",
            {"i w400 h300 f0 v90 r0 p0 y0", "i w400 h300 f0 v=0 r0 p0 y90", "i w400 h300 f0 v=0 r0 p-90 y0"}, 264,
            900},
        // 6.87 degrees up to 66.87 down, the edges' middles the farthest.
        {"a level row looking down", {"i w400 h300 f0 v90 r0 p-30 y0"}, 414, 786},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RowSpan rows = coveredRows(project(c.pictures), canvas);
        EXPECT_EQ(rows.top, c.top);
        // The bottom is one past the last row kept: 900 stands for a canvas used down to its end.
        EXPECT_EQ(rows.bottom, c.bottom);
    }
    // Nothing to go by: the whole canvas.
    EXPECT_EQ(coveredRows(QByteArray("p f2 w10 h5\n"), canvas).bottom, 900);
    // A picture with a field of view of 0 has no usable reach, so it must not crop anything, just
    // like a project without pictures.
    EXPECT_EQ(coveredRows(project({"i w400 h300 f0 v0 r0 p0 y0"}), canvas).top, 0);
}

// Compares two projects of the same pictures, one with the compass yaws from the metadata and one
// with the yaws after placing; the turn between them is the heading of the centre.
TEST(PanoramaCrop, TheHeadingIsWhereThePicturesYawsPointTheCentre)
{
    // Each pair is yaw first, then pitch, though the picture's line has the pitch before the yaw.
    const auto project = [](const QList<std::pair<double, double>>& yawPitch) {
        QByteArray pto;
        for (const auto& yp : yawPitch)
            pto += "i w400 h300 f0 v90 r0 p" + QByteArray::number(yp.second) + " y" + QByteArray::number(yp.first)
                + " n\"x.jpg\"\n";
        return pto;
    };
    // Heading is metadata yaw less placed yaw, around the circle. In "turned by 30 degrees" each
    // picture gives it: 30 - 0, 120 - 90, -150 + 180. Yaws of 1 and -1 must give 0, where a plain
    // average of 1 and 359 would give 180. -10 and -12 give -11, which is 349. Near the poles a
    // yaw means little, so pitches of 85 and -90 are left out.
    const struct {
        const char* name;
        QList<std::pair<double, double>> metadata, placed;
        std::optional<double> heading;
    } cases[] = {
        {"the centre faces north", {{0, 0}, {90, 0}}, {{0, 0}, {90, 0}}, 0.0},
        {"turned by 30 degrees", {{30, 0}, {120, 0}, {-150, -30}}, {{0, 0}, {90, 0}, {-180, -30}}, 30.0},
        {"across north", {{1, 0}, {-1, 0}}, {{0, 0}, {0, 0}}, 0.0},
        {"across north, west of it", {{-10, 0}, {-12, 0}}, {{0, 0}, {0, 0}}, 349.0},
        {"the nadir says nothing", {{30, 0}, {170, -90}}, {{0, 0}, {0, -90}}, 30.0},
        {"only the poles", {{30, 85}, {170, -90}}, {{0, 85}, {0, -90}}, std::nullopt},
        {"projects of different pictures", {{30, 0}}, {{0, 0}, {90, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> heading = panoramaHeading(project(c.metadata), project(c.placed));
        // Stops when just one side has a heading, as both are dereferenced below.
        ASSERT_EQ(heading.has_value(), c.heading.has_value());
        if (heading) {
            // Not compared around the circle: a result just under 360 would fail where 0 is
            // expected.
            EXPECT_NEAR(*heading, *c.heading, 1e-9);
        }
    }
}

// Builds one stitched and one failed entry by hand and looks for the exact pieces of HTML each
// should give.
TEST(CardOverview, EveryFolderWithItsThumbnailFiguresAndWarnings)
{
    OverviewEntry stitched;
    stitched.report.name = QStringLiteral("100_0001");
    stitched.report.output = QStringLiteral("/out/100_0001.jpg");
    stitched.report.outcome = FolderOutcome::Stitched;
    stitched.report.images = 21;
    stitched.report.controlPoints = 412;
    stitched.report.meanControlPointError = 0.26;
    stitched.report.medianMetadataError = 0.41;
    stitched.report.largestMetadataError = 1.2;
    stitched.report.coveredPercent = 71.3;
    // Holds angle brackets and an ampersand, as text from a tool may, to show that warnings are
    // escaped like names.
    stitched.report.warnings = QStringList{QStringLiteral("enblend refused <the overlap> & more")};
    stitched.thumbnail = jpegOf(QImage(480, 180, QImage::Format_RGB32));
    // The three sizes place the thumbnail: top 256 / 512 = 50 %, height 192 / 512 = 37.5 %. The
    // thumbnail's own size plays no part in these figures.
    stitched.fullSize = QSize(1024, 512);
    stitched.imageSize = QSize(1024, 192);
    stitched.croppedTop = 256;
    // Asks for the link to the page; the failed entry leaves it at its default.
    stitched.viewerPage = true;
    OverviewEntry failed;
    failed.report.name = QStringLiteral("Fog & \"mist\"");
    failed.report.output = QStringLiteral("/out/Fog & \"mist\".jpg");
    failed.report.outcome = FolderOutcome::Failed;
    failed.report.error = QStringLiteral("cpfind found no control points between the pictures");
    const QString html = QString::fromUtf8(cardOverviewHtml({stitched, failed}));

    // The first number leaves out failed folders, the second counts all entries.
    EXPECT_TRUE(html.contains(QStringLiteral("<h1>Panoramas: 1 of 2 folders</h1>"))) << str(html);
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"100_0001.html\">100_0001</a>")));
    // The median stands for "off by" and the largest error follows. Errors are shown with two
    // decimals, so 1.2 becomes 1.20, and the coverage with one.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "21 pictures, 412 control points (mean 0.26 px)<br>metadata off by 0.41° (largest 1.20°)<br>covered 71.3 %")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("<p class=\"warning\">enblend refused &lt;the overlap&gt; &amp; more</p>")));
    // The thumbnail where it lies on the sphere: from half way down, three eighths of it.
    EXPECT_TRUE(html.contains(QStringLiteral("style=\"top: 50.000%; height: 37.500%\" src=\"data:image/jpeg;base64,")
        + QString::fromLatin1(stitched.thumbnail.toBase64().left(40))));
    // A failed folder: its name escaped, its reason in red, no link, no picture.
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>Fog &amp; &quot;mist&quot; <span class=\"outcome failed\">")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("<p class=\"error\">cpfind found no control points between the pictures</p>")));
    EXPECT_FALSE(html.contains(QStringLiteral("mist&quot;.html")));
    // One picture for two entries: the failed folder must not get an empty image either.
    EXPECT_EQ(html.count(QStringLiteral("<img")), 1);
}

// Writes three reports as JSON and reads them back, so that a field one side renames or drops
// shows up here. The overview relies on this to list folders of earlier runs.
TEST(CardOverview, TheFoldersAreReadBackFromTheStitchReport)
{
    std::vector<FolderReport> reports(3);
    // One folder for each of these outcomes, as each has to survive the way through its JSON form.
    const FolderOutcome outcomes[] = {FolderOutcome::Stitched, FolderOutcome::Skipped, FolderOutcome::Failed};
    for (int i = 0; i < 3; ++i) {
        reports[i].folder = QStringLiteral("/card/DCIM/PANORAMA/100_000%1").arg(i + 1);
        reports[i].name = QStringLiteral("100_000%1").arg(i + 1);
        reports[i].output = QStringLiteral("/out/100_000%1.jpg").arg(i + 1);
        reports[i].outcome = outcomes[i];
    }
    // Figures are set for the stitched folder alone; the other two keep their defaults.
    reports[0].images = 21;
    reports[0].controlPoints = 412;
    reports[0].meanControlPointError = 0.26;
    reports[0].medianMetadataError = 0.41;
    reports[0].largestMetadataError = 1.2;
    reports[0].coveredPercent = 71.3;
    reports[0].seconds = 38.2;
    reports[0].warnings = QStringList{QStringLiteral("a warning")};
    reports[2].error = QStringLiteral("cpfind found no control points between the pictures");
    const std::vector<FolderReport> read = reportedFolders(stitchReportJson(reports));
    // Asserted, since the loop below indexes read[0] to read[2].
    ASSERT_EQ(read.size(), 3u);
    // Covers the empty values too: the folders without a warning or an error must come back
    // without one.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].folder, reports[i].folder);
        EXPECT_EQ(read[i].name, reports[i].name);
        EXPECT_EQ(read[i].output, reports[i].output);
        EXPECT_EQ(read[i].outcome, reports[i].outcome);
        EXPECT_EQ(read[i].error, reports[i].error);
        EXPECT_EQ(read[i].warnings, reports[i].warnings);
        EXPECT_EQ(read[i].images, reports[i].images);
    }
    EXPECT_EQ(read[0].controlPoints, 412);
    EXPECT_DOUBLE_EQ(read[0].meanControlPointError, 0.26);
    EXPECT_DOUBLE_EQ(read[0].largestMetadataError, 1.2);
    EXPECT_DOUBLE_EQ(read[0].coveredPercent, 71.3);
    // Text that is no JSON gives an empty list, not an error the caller has to handle.
    EXPECT_TRUE(reportedFolders("not a report").empty());
}

namespace {

// The GPano fields and the image's size as exiftool reads them, numbers as numbers.
QJsonObject exiftoolTags(const QString& file)
{
    // With -n the values come as plain numbers, such as a signed latitude instead of degrees and a
    // letter, so the tests can calculate with them.
    QProcess p;
    p.start(QStringLiteral("exiftool"), {QStringLiteral("-json"), QStringLiteral("-n"), QStringLiteral("-XMP-GPano:all"),
                                            QStringLiteral("-ImageWidth"), QStringLiteral("-ImageHeight"),
                                            QStringLiteral("-GPSLatitude"), QStringLiteral("-GPSLongitude"), file});
    // Also false when exiftool could not be started; the empty object then stands for "no tags".
    if (!p.waitForFinished(60000))
        return QJsonObject();
    // exiftool prints an array with one object per file. With no output there is no first element,
    // and the result is again an empty object.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array().at(0).toObject();
}

// Reads one XMP value through the library instead of exiftool, so that two independent readers can
// be compared. A missing key gives an empty string.
QString exiv2Value(const QString& file, const char* key)
{
    exiv2compat::ImagePtr image
        = exiv2compat::open(std::make_unique<Exiv2::FileIo>(QFile::encodeName(file).toStdString()));
    // Needed before xmpData(), which has nothing to find until the metadata has been read.
    image->readMetadata();
    const auto it = image->xmpData().findKey(Exiv2::XmpKey(key));
    return it == image->xmpData().end() ? QString() : QString::fromStdString(it->toString());
}

// What a browser made of a page: its document after the scripts ran, and what it
// logged on the way.
struct BrowserView {
    // Set last, after both of the browser's runs have finished; the other members can be filled in
    // part while this is still false.
    bool ran = false;
    QString dom;
    // What both runs logged, one after the other.
    QString log;
    QImage screenshot;
};

// Empty when it is not installed, which the caller checks before opening a page.
QString chromium() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

// Debian's chromium without a screen, a profile of its own, software WebGL; the
// virtual time lets the page load and draw before the document is taken.
BrowserView openInBrowser(const QString& page, const QString& work)
{
    BrowserView view;
    // Shared by both runs. The profile lies in the work folder, so a caller that passes a fresh
    // folder gets a browser without a cache or settings from before.
    const QStringList common{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
        QStringLiteral("--no-first-run"), QStringLiteral("--user-data-dir=") + work + QStringLiteral("/profile"),
        QStringLiteral("--use-angle=swiftshader"), QStringLiteral("--enable-unsafe-swiftshader"),
        QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0"), QStringLiteral("--window-size=1280,720"),
        QStringLiteral("--virtual-time-budget=20000")};
    // Fully encoded, since a page's name may hold characters such as "ü", "<" and "&".
    const QString url = QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
    QProcess dump;
    // The browser runs twice, first for the document and then for the screenshot, so the page is
    // loaded from scratch each time.
    dump.start(chromium(), common + QStringList{QStringLiteral("--dump-dom"), url});
    if (!dump.waitForFinished(120000))
        return view;
    view.dom = QString::fromUtf8(dump.readAllStandardOutput());
    view.log = QString::fromUtf8(dump.readAllStandardError());
    const QString png = work + QStringLiteral("/shot.png");
    QProcess shot;
    shot.start(chromium(), common + QStringList{QStringLiteral("--screenshot=") + png, url});
    if (!shot.waitForFinished(120000))
        return view;
    view.log += QString::fromUtf8(shot.readAllStandardError());
    // A null image if the browser wrote no file; a test that needs the picture checks for that
    // itself.
    view.screenshot = QImage(png);
    view.ran = true;
    return view;
}

// The console's messages of the page: chromium logs them as CONSOLE lines.
QStringList consoleLines(const QString& log)
{
    QStringList lines;
    for (const QString& line : log.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String(":CONSOLE")))
            lines << line;
    return lines;
}

// Distinct colours in the middle of a picture: a drawn panorama has thousands, an
// empty page or a message box a handful.
int coloursInMiddle(const QImage& image)
{
    // Takes every second pixel of the middle half each way: in a 1280 x 720 window 320 * 180 =
    // 57600 samples. The mask drops the low three bits of each channel, so slight noise in a flat
    // area does not count as many colours.
    std::set<QRgb> colours;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; y += 2)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; x += 2)
            colours.insert(image.pixel(x, y) & 0xF8F8F8);
    return static_cast<int>(colours.size());
}

// Hugin's tools take no double quote in a folder's name (the page's own escaping of
// them is checked above).
const QString kOddName = QStringLiteral("Süd<1>&'Nord'");

// One stitch of two folders serves all the tests here, as it is the slow part. The tests compare
// its files and run further stitches against them.
class StitchViewer : public ::testing::Test {
protected:
    // Without the tools it returns with dir_ still null, which is the sign SetUp() goes by to skip
    // each test.
    static void SetUpTestSuite()
    {
        if (!huginfix::toolsInstalled() || QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("jpegtran")).isEmpty())
            return;
        // Comes first: folder() and out() build their paths from it.
        dir_ = new QTemporaryDir;
        source_ = new QImage(cardfix::texturedPanorama());
        // A sphere run: two rows at and below the horizon, a steep one and the nadir,
        // nothing above; the second folder's pictures know no position.
        cardfix::FolderSpec spec;
        spec.path = folder(0);
        cardfix::writeFolder(*source_, spec);
        // The same spec goes on to the second folder with just these changes: its own path, no
        // position, and a start at 10:07 instead of 10:00.
        spec.path = folder(1);
        spec.gps = false;
        spec.firstMinute = 7;
        cardfix::writeFolder(*source_, spec);
        // A width of 1024 makes the whole sphere 1024 x 512, the size the rows in the tests refer
        // to.
        result_ = new Result(stitch(
            {folder(0), folder(1), QStringLiteral("--output-dir"), out(), QStringLiteral("--width"), QStringLiteral("1024")}));
    }
    static void TearDownTestSuite()
    {
        // After a skipped setup these are null, which delete accepts.
        delete result_;
        delete source_;
        delete dir_;
    }
    void SetUp() override
    {
        // Has to come before the next check, as result_ is set only when dir_ is.
        if (!dir_)
            GTEST_SKIP() << "hugin-tools, enblend or jpegtran (libjpeg-turbo-progs) are not installed";
        ASSERT_EQ(result_->status, 0) << str(result_->err);
    }
    // Number 0 is a plain name, number 1 the odd one, so a test that runs over both also covers
    // the escaping.
    static QString name(int i) { return i == 0 ? QStringLiteral("100_0001") : kOddName; }
    static QString folder(int i) { return dir_->path() + QStringLiteral("/card/") + name(i); }
    static QString out() { return dir_->path() + QStringLiteral("/out"); }
    // Follows the program's naming: the folder's own name in the output folder, with the page
    // beside the panorama.
    static QString panorama(int i) { return out() + QLatin1Char('/') + name(i) + QStringLiteral(".jpg"); }
    static QString page(int i) { return out() + QLatin1Char('/') + name(i) + QStringLiteral(".html"); }

    // Shared and not rebuilt between tests. Output under a new name belongs beside out(), not in
    // it, because one test compares the whole list of its entries.
    static QTemporaryDir* dir_;
    static QImage* source_;
    static Result* result_;
};

QTemporaryDir* StitchViewer::dir_ = nullptr;
QImage* StitchViewer::source_ = nullptr;
Result* StitchViewer::result_ = nullptr;

}  // namespace

TEST_F(StitchViewer, ThePanoramaIsCroppedToTheRowsItsPicturesReachAndTaggedSo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
        GTEST_SKIP() << "exiftool (Debian package libimage-exiftool-perl) is not installed";
    for (int i : {0, 1}) {
        SCOPED_TRACE(str(name(i)));
        const QJsonObject tags = exiftoolTags(panorama(i));
        ASSERT_FALSE(tags.isEmpty());
        const int height = tags.value("ImageHeight").toInt();
        // The default of -1 keeps a missing tag from passing as a crop that starts at row 0.
        const int top = tags.value("CroppedAreaTopPixels").toInt(-1);
        EXPECT_EQ(tags.value("ImageWidth").toInt(), 1024);
        EXPECT_EQ(tags.value("FullPanoWidthPixels").toInt(), 1024);
        EXPECT_EQ(tags.value("FullPanoHeightPixels").toInt(), 512);
        EXPECT_EQ(tags.value("CroppedAreaImageWidthPixels").toInt(), 1024);
        EXPECT_EQ(tags.value("CroppedAreaImageHeightPixels").toInt(), height);
        EXPECT_EQ(tags.value("CroppedAreaLeftPixels").toInt(-1), 0);
        // The level row reaches about 30 degrees up (row 171 of 512); the nadir is there.
        EXPECT_GT(top, 130);
        EXPECT_LT(top, 175);
        // Rows are cut at the top alone: the nadir picture reaches the last row of the sphere.
        EXPECT_EQ(top + height, 512);
        // The pictures' yaws are compass headings, the first picture's own error aside.
        const double heading = tags.value("PoseHeadingDegrees").toDouble(-1000.0);
        // The distance to north either way round: a heading of 358 gives min(358, 2) = 2.
        EXPECT_LT(std::min(heading, 360.0 - heading), 5.0) << heading;
        // Also catches a missing heading, whose default of -1000 would pass the line above.
        EXPECT_GE(heading, 0.0);
        // exiv2 reads the same.
        EXPECT_EQ(str(exiv2Value(panorama(i), "Xmp.GPano.CroppedAreaTopPixels")), std::to_string(top));
        // Compared without a tolerance, as both tools read the same stored value.
        EXPECT_EQ(exiv2Value(panorama(i), "Xmp.GPano.PoseHeadingDegrees").toDouble(), heading);
        // The second folder was written without GPS, so its panorama must not claim a position.
        EXPECT_EQ(tags.contains("GPSLatitude"), i == 0);
    }

    // The rows kept lie where they belong on the sphere: laid back on the whole canvas
    // at their offset, the panorama matches the one its pictures were rendered from.
    const QImage cropped(panorama(0));
    const int top = exiftoolTags(panorama(0)).value("CroppedAreaTopPixels").toInt();
    // Transparent to begin with, so rows the panorama does not hold stay at alpha 0 and the filter
    // below leaves them out.
    QImage sphere(1024, 512, QImage::Format_ARGB32);
    sphere.fill(Qt::transparent);
    QPainter(&sphere).drawImage(0, top, cropped);
    // Compares just the band between 20 degrees up and 75 down. The pitch is that of a pixel's
    // middle: of 512 rows, row 199 is at 90 - 199.5 / 512 * 180 = 19.9 and is the first taken, row
    // 468 at -74.7 the last.
    const Fit fit = bestFit(*source_, sphere, [](const QImage& image, int x, int y) {
        const double pitch = 90.0 - (y + 0.5) / image.height() * 180.0;
        return pitch <= 20.0 && pitch >= -75.0 && qAlpha(image.pixel(x, y)) == 255;
    });
    // A crop laid at the wrong offset would shift the texture against the source and raise this
    // difference.
    EXPECT_LT(fit.meanDifference, 9.0);
    // Rows above the reach were cut, not the photographed ones: the first kept rows
    // below the block jpegtran rounds to already hold pictures.
    int darkRows = 0;
    // Counts rows from the top that are dark in both columns, half a turn apart, and stops at the
    // first with a picture in either. The limit of 8 instead of 0 allows for the JPEG's noise in
    // black.
    for (int y = 0; y < cropped.height() && qGray(cropped.pixel(512, y)) < 8 && qGray(cropped.pixel(0, y)) < 8; ++y)
        ++darkRows;
    EXPECT_LT(darkRows, 40);
}

TEST_F(StitchViewer, EachPanoramaHasItsViewerPageAndTheCardItsOverview)
{
    // The complete list, in order, so a work folder left behind fails here as well.
    EXPECT_EQ(entries(out()), QStringList({"100_0001.html", "100_0001.jpg", kOddName + QStringLiteral(".html"),
                                  kOddName + QStringLiteral(".jpg"), "index.html", "stitch-report.json"}));
    for (int i : {0, 1}) {
        SCOPED_TRACE(str(name(i)));
        const QByteArray html = readAll(page(i));
        const QJsonObject tags = exiftoolTags(panorama(i));
        const QJsonObject config = pageConfig(html);
        // The rows kept as a share of the sphere's 512: 384 rows, for example, would be 135
        // degrees.
        EXPECT_NEAR(config.value("vaov").toDouble(), 180.0 * tags.value("ImageHeight").toInt() / 512, 1e-9);
        EXPECT_NEAR(config.value("northOffset").toDouble(), tags.value("PoseHeadingDegrees").toDouble(), 1e-9);
        // The panorama fits the viewer as it is: the page carries the file itself.
        EXPECT_EQ(pageJpeg(html), readAll(panorama(i)));
        // The date is that of the folder's first picture, and the 7 minutes tell the two folders
        // apart.
        EXPECT_EQ(str(elementText(html, "date")), i == 0 ? "2024-05-01 10:00:00" : "2024-05-01 10:07:00");
        EXPECT_EQ(str(elementText(html, "position")),
            i == 0 ? "47.500011° N, 8.250000° E" : "No GPS position in the pictures");
    }
    EXPECT_EQ(str(elementText(readAll(page(1)), "name")), "Süd&lt;1&gt;&amp;&#39;Nord&#39;");

    const QString index = QString::fromUtf8(readAll(out() + QStringLiteral("/index.html")));
    EXPECT_TRUE(index.contains(QStringLiteral("<h1>Panoramas: 2 of 2 folders</h1>")));
    EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"100_0001.html\">100_0001</a>")));
    // The same name in two forms: percent-encoded UTF-8 in the link, where "ü" is C3 BC, and HTML
    // entities in the text.
    EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"S%C3%BCd%3C1%3E%26%27Nord%27.html\">"
                                              "Süd&lt;1&gt;&amp;&#39;Nord&#39;</a>")))
        << str(index.left(3000));
    // Once for each folder, so both entries carry their figures.
    EXPECT_EQ(index.count(QStringLiteral("21 pictures, ")), 2);
    EXPECT_EQ(index.count(QStringLiteral("<img")), 2);
}

// Opens the finished pages in chromium and judges them by the document after the scripts, by the
// console and by the colours drawn. A page can hold the right text and still fail in its script.
TEST_F(StitchViewer, ABrowserShowsEveryPageFromTheDiskWithoutANetwork)
{
    if (chromium().isEmpty())
        GTEST_SKIP() << "chromium is not installed (Debian package chromium): the pages were not opened in a browser";
    for (int i : {0, 1}) {
        SCOPED_TRACE(str(name(i)));
        // A new work folder for each page, so neither a profile nor a screenshot of the page
        // before can stand in for this one.
        QTemporaryDir work;
        const BrowserView view = openInBrowser(page(i), work.path());
        ASSERT_TRUE(view.ran);
        // The page marks the viewer's load event, or the error, on its root element.
        EXPECT_TRUE(view.dom.contains(QStringLiteral("<html lang=\"en\" data-viewer=\"loaded\">")))
            << str(view.dom.left(400)) << str(view.log);
        // Pannellum's message box was never shown (showing it sets its display), and
        // nothing went to the console.
        EXPECT_TRUE(view.dom.contains(QStringLiteral("<div class=\"pnlm-error-msg pnlm-info-box\">")))
            << str(view.dom.mid(view.dom.indexOf(QStringLiteral("<div class=\"pnlm-error-msg")), 200));
        // The log covers both runs, so a message that comes up in just one of them fails too.
        EXPECT_EQ(consoleLines(view.log), QStringList());
        ASSERT_FALSE(view.screenshot.isNull());
        EXPECT_GT(coloursInMiddle(view.screenshot), 1000);
    }
    QTemporaryDir work;
    const BrowserView overview = openInBrowser(out() + QStringLiteral("/index.html"), work.path());
    ASSERT_TRUE(overview.ran);
    EXPECT_EQ(consoleLines(overview.log), QStringList());
    // The overview has no viewer; here the colours come from the thumbnails.
    EXPECT_GT(coloursInMiddle(overview.screenshot), 1000);
}

TEST_F(StitchViewer, APageThatCannotBeWrittenIsNamedAndTheStatusSaysSo)
{
    // The same panoramas, kept from the stitch above, in an output folder where a
    // folder holds the names of a page and of the overview.
    const QString other = dir_->path() + QStringLiteral("/other");
    // A folder in the file's place makes the writing fail for any user, where missing write
    // permission would not stop root.
    QDir().mkpath(other + QStringLiteral("/100_0001.html"));
    QDir().mkpath(other + QStringLiteral("/index.html"));
    // With its panorama in place the folder is skipped, which leaves the page and the overview as
    // the things to write.
    ASSERT_TRUE(QFile::copy(panorama(0), other + QStringLiteral("/100_0001.jpg")));
    const Result r = stitch({folder(0), QStringLiteral("--output-dir"), other});
    // The panorama is fine, but a page that was asked for is missing, so the run must not report
    // success.
    EXPECT_EQ(r.status, 1) << str(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: up to date, skipped"))) << str(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: warning: no viewer page: cannot write ") + other
                               + QStringLiteral("/100_0001.html")))
        << str(r.err);
    EXPECT_TRUE(r.err.contains(QStringLiteral("zorvane stitch: cannot write ") + other + QStringLiteral("/index.html")))
        << str(r.err);
    // The failure to write a page leaves the panorama itself untouched.
    EXPECT_EQ(readAll(other + QStringLiteral("/100_0001.jpg")), readAll(panorama(0)));

    // With --no-html nothing is asked for that could fail, and a page kept beside a
    // panorama that is up to date is left as it is.
    const Result without = stitch({folder(0), QStringLiteral("--output-dir"), other, QStringLiteral("--no-html")});
    // The folders still block both names, so a status of 0 shows that neither file was attempted.
    EXPECT_EQ(without.status, 0) << str(without.err);
    // Taken before the next run, which is given the original output folder where this page exists.
    const QDateTime written = QFileInfo(page(0)).lastModified();
    const Result again = stitch({folder(0), QStringLiteral("--output-dir"), out()});
    EXPECT_EQ(again.status, 0) << str(again.err);
    EXPECT_EQ(QFileInfo(page(0)).lastModified(), written);
    // The overview still shows the whole card as the report lists it: the folder not
    // given this time, and the figures of the one kept.
    const QString index = QString::fromUtf8(readAll(out() + QStringLiteral("/index.html")));
    EXPECT_TRUE(index.contains(QStringLiteral("<h1>Panoramas: 2 of 2 folders</h1>"))) << str(index.left(2000));
    // The second folder was not given to this run, so its figures can come only from the earlier
    // report.
    EXPECT_EQ(index.count(QStringLiteral("21 pictures, ")), 2);
    // Once, for the folder skipped in this run; the other keeps the outcome the report had for it.
    // Both still count in the "2 of 2" above.
    EXPECT_EQ(index.count(QStringLiteral("Up to date: kept from an earlier stitch")), 1);
}

// Two files want the same name here. The viewer page wins, the overview is refused with a message,
// and the status tells of it.
TEST_F(StitchViewer, APanoFolderNamedIndexKeepsItsPageAndTheOverviewIsNamedAsNotWritten)
{
    // The folder above as "index", its panorama kept from the stitch above and newer
    // than its pictures: its viewer page is OUT/index.html, the overview's name.
    const QString card = dir_->path() + QStringLiteral("/indexcard/index");
    const QString other = dir_->path() + QStringLiteral("/indexout");
    QDir().mkpath(card);
    QDir().mkpath(other);
    // The folder is skipped only if its panorama is newer than these copies, which are made now,
    // after the stitch.
    for (const QString& name : QDir(folder(0)).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(folder(0) + QLatin1Char('/') + name, card + QLatin1Char('/') + name));
    ASSERT_TRUE(QFile::copy(panorama(0), other + QStringLiteral("/index.jpg")));
    // A minute ahead puts the panorama clearly after the pictures, however coarse the file
    // system's times are.
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    QFile jpeg(other + QStringLiteral("/index.jpg"));
    // The time can be set only on an open file, hence the opening without any write.
    ASSERT_TRUE(jpeg.open(QIODevice::ReadWrite) && jpeg.setFileTime(later, QFileDevice::FileModificationTime));
    jpeg.close();
    // In the first run index.html does not exist yet, in the second it does. Both have to keep the
    // name for the viewer page.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Result r = stitch({card, QStringLiteral("--output-dir"), other});
        EXPECT_EQ(r.status, 1) << str(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("index: up to date, skipped"))) << str(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("zorvane stitch: cannot write %1/index.html: it is the viewer page "
                                                  "of index\n")
                                       .arg(other)))
            << str(r.err);
        const QString page = QString::fromUtf8(readAll(other + QStringLiteral("/index.html")));
        // The script's name marks the viewer page and the heading below marks the overview, so
        // together they tell which of the two the file holds.
        EXPECT_TRUE(page.contains(QStringLiteral("pannellum"))) << str(page.left(2000));
        EXPECT_FALSE(page.contains(QStringLiteral("<h1>Panoramas"))) << str(page.left(2000));
    }
}

// The same way through the program for TIFF, which is cropped with another tool and which a page
// cannot carry as it is. A folder of its own, as the shared stitch makes JPEGs.
TEST(StitchViewerTiff, ASixteenBitPanoramaIsCroppedLosslesslyAndItsPageCarriesAJpegCopy)
{
    if (!huginfix::toolsInstalled() || QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("tiffcrop")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
        GTEST_SKIP() << "hugin-tools, enblend, tiffcrop (libtiff-tools) or exiftool are not installed";
    QTemporaryDir dir;
    cardfix::FolderSpec spec;
    spec.path = dir.path() + QStringLiteral("/100_0001");
    cardfix::writeFolder(cardfix::texturedPanorama(), spec);
    const QString out = dir.path() + QStringLiteral("/out");
    // A width of 512 makes the sphere 512 x 256, so the rows below are half those of the JPEG
    // tests.
    const Result r = stitch({spec.path, QStringLiteral("--format"), QStringLiteral("tif"), QStringLiteral("--width"),
        QStringLiteral("512"), QStringLiteral("--output-dir"), out});
    ASSERT_EQ(r.status, 0) << str(r.err);
    const QString tif = out + QStringLiteral("/100_0001.tif");
    const QJsonObject tags = exiftoolTags(tif);
    const int height = tags.value("ImageHeight").toInt();
    EXPECT_EQ(tags.value("ImageWidth").toInt(), 512);
    EXPECT_EQ(tags.value("CroppedAreaImageHeightPixels").toInt(), height);
    // The crop again ends at the sphere's last row, here 256.
    EXPECT_EQ(tags.value("CroppedAreaTopPixels").toInt() + height, 256);
    // A reach of about 30 degrees up starts at row 85 of 256, which leaves some 171 rows.
    EXPECT_LT(height, 200);
    EXPECT_GT(height, 150);
    QProcess info;
    // With -s3 exiftool prints the bare value, here one number per channel.
    info.start(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-BitsPerSample"), tif});
    ASSERT_TRUE(info.waitForFinished(60000));
    // Just the start is compared, which leaves room for a further channel and the newline.
    EXPECT_TRUE(info.readAllStandardOutput().startsWith("16 16 16"));

    const QByteArray html = readAll(out + QStringLiteral("/100_0001.html"));
    const QImage copy = QImage::fromData(pageJpeg(html), "JPG");
    // The copy has the size of the cropped TIFF: it was converted but, being within the viewer's
    // limit, not scaled.
    EXPECT_EQ(copy.size(), QSize(512, height));
    EXPECT_NEAR(pageConfig(html).value("vaov").toDouble(), 180.0 * height / 256, 1e-9);
}
