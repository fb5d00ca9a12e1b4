// The SVG export, read back as XML.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <vector>

#include "example_plan.h"
#include "preview.h"

namespace {

// Position is parsed to numbers, while the font size stays the attribute's own text, so a test
// compares it with "8" and not with 8.
struct SvgText {
    QString text;
    double x, y;
    QString fontSize;
};

// What readSvg collects, in document order within each list. Coordinates are the raw attribute
// values: a transform on an enclosing group is not applied, so the tests expect the drawing to
// write final positions.
struct SvgContent {
    QString width, height, viewBox;
    QVector<QPointF> circles;
    QVector<SvgText> texts;
    int footprints = 0;  // filled outlines
    int images = 0;
    QSizeF imageSize;
    QVector<QVector<QPointF>> polylines;
};

// Turns a points attribute into coordinates: "0,135 540,135 " gives (0, 135) and (540, 135).
// Skipping empty parts keeps a trailing blank from adding a false (0, 0).
QVector<QPointF> parsePoints(const QString& attr)
{
    QVector<QPointF> out;
    for (const QString& pair : attr.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        out.append(QPointF(xy.value(0).toDouble(), xy.value(1).toDouble()));
    }
    return out;
}

// Walks the file once and sorts start tags by name; other elements are passed over, but their
// children are still visited. The checks are EXPECT because ASSERT needs a function returning
// void, so a file that cannot be opened still yields a result, with empty lists.
SvgContent readSvg(const QString& path)
{
    SvgContent c;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        const auto name = xml.name();
        if (name == QLatin1String("svg")) {
            c.width = a.value("width").toString();
            c.height = a.value("height").toString();
            c.viewBox = a.value("viewBox").toString();
        } else if (name == QLatin1String("circle") || name == QLatin1String("ellipse")) {
            c.circles.append(QPointF(a.value("cx").toDouble(), a.value("cy").toDouble()));
        } else if (name == QLatin1String("text")) {
            SvgText t{QString(), a.value("x").toDouble(), a.value("y").toDouble(), a.value("font-size").toString()};
            // This moves the reader on to the closing tag, which is why position and size are
            // taken first. A child element inside the text would raise a reader error, reported
            // after the loop.
            t.text = xml.readElementText();
            c.texts.append(t);
        } else if (name == QLatin1String("path") || name == QLatin1String("polygon")) {
            ++c.footprints;
        } else if (name == QLatin1String("image")) {
            ++c.images;
            c.imageSize = QSizeF(a.value("width").toDouble(), a.value("height").toDouble());
        } else if (name == QLatin1String("polyline")) {
            c.polylines.append(parsePoints(a.value("points").toString()));
        }
    }
    // The loop also ends on malformed or cut-off XML, so this tells a complete document from a
    // partial one.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return c;
}

// Grid lines, equator and central meridian: every drawing has them.
constexpr int kFixedLines = 36 + 18 + 2;

class SvgExport : public ::testing::Test {
protected:
    SvgExport() : background(540, 270, QImage::Format_RGB32)
    {
        background.fill(QColor(40, 80, 40));
        s = x3ExamplePlan();
    }

    // The path is the same on each call, so a test that exports in a loop replaces its previous
    // file.
    SvgContent exportAndRead()
    {
        const QString path = dir.filePath(QStringLiteral("preview.svg"));
        EXPECT_TRUE(exportSvgPreview(path, s, frame, background));
        return readSvg(path);
    }

    static constexpr int kX = 20;
    static constexpr int kY = 125;
    PlanState s;
    QImage background;
    // The font increment is deliberately not 0: otherwise the font size check could not show that
    // the export ignores it.
    PreviewFrame frame{kX, kY, 4};
    QTemporaryDir dir;
};

TEST_F(SvgExport, PlanWithFootprintsExactCirclesAndSmallFonts)
{
    // Stored in window coordinates. Drawn x is x - kX + 270, wrapped at 540: 30.5 becomes 300.5,
    // 300 becomes 570 and so 30, 100 becomes 370. Drawn y is y - kY.
    const QVector<ShotPoint> pts{{kX + 30.5, kY + 60.25}, {kX + 300, kY}, {kX + 100, kY + 270}};
    showAt(s, pts, kX, kY);
    const SvgContent c = exportAndRead();

    // 540 / 72 inches of 25.4 mm are 190.5 mm; 270 pixels give half of that.
    EXPECT_EQ(c.width, QStringLiteral("190.5mm")) << "540 pixels at the default 72 dpi";
    EXPECT_EQ(c.height, QStringLiteral("95.25mm"));
    EXPECT_EQ(c.viewBox, QStringLiteral("0 0 540 270")) << "the page shows exactly the preview";
    EXPECT_EQ(c.images, 1);
    EXPECT_EQ(c.imageSize, QSizeF(540, 270));

    // Moved to the corner and shifted half a turn; circles keep their fractions.
    const QVector<QPointF> circles{{300.5, 60.25}, {30, 0}, {370, 270}};
    EXPECT_EQ(c.circles, circles);
    EXPECT_EQ(c.footprints, 3);

    struct Expected {
        QString text;
        double x, y;
    };
    // Number 1 sits 10 left of and 4 above its centre: (290.5, 56.25) is cut to (290, 56). At the
    // top edge the offset is 14 down, at the bottom edge 8 up.
    std::vector<Expected> texts = {
        {QStringLiteral("1"), 290, 56},   // above left, truncated
        {QStringLiteral("2"), 20, 14},    // top edge: below
        {QStringLiteral("3"), 360, 262},  // bottom edge: higher above
    };
    // Each line of figures after its outline, one pixel to each side.
    const Expected figures[] = {{QString::fromUtf8("6x3 X3 FOV 67.14\u00B0 x FOH 83.97\u00B0 3mm"), 275, 12},
                                {QStringLiteral("CUT 30% Pixel 17148x8042"), 275, 24}};
    // The order left, right, up, down, then the line itself must match the drawing order, since
    // texts are compared by index.
    for (const Expected& line : figures) {
        for (const QPointF& step : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
            texts.push_back({line.text, line.x + step.x(), line.y + step.y()});
        texts.push_back(line);
    }
    // Stops here on a mismatch, because the loop below indexes both lists.
    ASSERT_EQ(c.texts.size(), int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(c.texts[i].text, texts[i].text);
        EXPECT_EQ(c.texts[i].x, texts[i].x) << texts[i].text.toStdString();
        EXPECT_EQ(c.texts[i].y, texts[i].y) << texts[i].text.toStdString();
        EXPECT_EQ(c.texts[i].fontSize, QStringLiteral("8")) << "no font increment, no smaller caption";
    }

    // 36 meridians 15 pixels apart, 18 parallels and 2 axes make 56; the path is number 57.
    ASSERT_EQ(c.polylines.size(), kFixedLines + 1);
    const QVector<QPointF> path{{300.5, 60.25}, {30, 0}, {370, 270}};
    EXPECT_TRUE(c.polylines.contains(path)) << "path through the exact shifted points";
    EXPECT_TRUE(c.polylines.contains(QVector<QPointF>{{0, 135}, {540, 135}})) << "equator";
    EXPECT_TRUE(c.polylines.contains(QVector<QPointF>{{270, 0}, {270, 270}})) << "central meridian";
}

TEST_F(SvgExport, ShortListsAreDrawnAsTheyAre)
{
    struct Case {
        const char* what;
        QVector<ShotPoint> pts;
        QVector<QPointF> circles;
        int lines;
    };
    // The placeholder point (0, 0) lands at 0 - 20 + 270 = 250 and 0 - 125 = -125: x is shifted, y
    // is not wrapped.
    const Case cases[] = {
        {"empty: the placeholder, its circle outside the drawing", {}, {{250, -125}}, kFixedLines},
        {"placeholder: its circle lies outside the drawing", {{0, 0}}, {{250, -125}}, kFixedLines},
        {"two points: circles and path, no footprints", {{kX, kY + 135}, {kX + 45, kY + 135}}, {{270, 135}, {315, 135}},
         kFixedLines + 1},
    };
    for (const Case& c : cases) {
        showAt(s, c.pts, kX, kY);
        const SvgContent svg = exportAndRead();
        EXPECT_EQ(svg.circles, c.circles) << c.what;
        EXPECT_EQ(svg.footprints, 0) << c.what << ": no default footprint in the file";
        // Two lines of figures, each written four times as outline and once on top, make 10; one
        // point therefore gives 11 texts, two give 12.
        EXPECT_EQ(svg.texts.size(), c.circles.size() + 2 * 5) << c.what << ": numbers, and the figures with their outlines";
        EXPECT_EQ(svg.polylines.size(), c.lines) << c.what;
    }
}

TEST_F(SvgExport, UnwritablePathFailsWithoutAFile)
{
    const QString path = dir.filePath(QStringLiteral("missing-folder/preview.svg"));
    EXPECT_FALSE(exportSvgPreview(path, s, frame, background));
    EXPECT_FALSE(QFileInfo::exists(path));

    // A device that refuses the bytes is a failure too, and stays the device it was.
    const QFileInfo full(QStringLiteral("/dev/full"));
    // On Linux this device opens normally but fails writes with "no space left", so the error
    // appears only once bytes are written out. Systems without it skip the check.
    if (full.exists() && !full.isFile()) {
        EXPECT_FALSE(exportSvgPreview(full.filePath(), s, frame, background));
        EXPECT_FALSE(QFileInfo(full.filePath()).isFile());
    }
}

TEST_F(SvgExport, OverwritesAnEarlierFile)
{
    const QString path = dir.filePath(QStringLiteral("preview.svg"));
    {
        // The inner scope closes the file, flushing the old bytes before the export opens the same
        // path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200000, 'x'));
    }
    showAt(s, {{kX, kY + 135}, {kX + 45, kY + 135}}, kX, kY);
    ASSERT_TRUE(exportSvgPreview(path, s, frame, background));
    // Old bytes left behind the closing svg tag would also make readSvg report an XML error.
    EXPECT_EQ(readSvg(path).circles.size(), 2);
}

}  // namespace
