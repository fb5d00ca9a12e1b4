// The stitch's own reckoning: how far the metadata was off once the overall rotation
// is taken out, and reading back the projects Hugin's tools write.
#include "blending.h"
#include "image_check.h"
#include "orientation_error.h"
#include "stitch_card.h"
#include "pto_text.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string str(const QByteArray& s) { return s.toStdString(); }

// A sphere run's positions, the zenith and nadir included, where yaw and roll trade places.
QVector<PtoOrientation> sphereRun()
{
    // Four rows of six yaws, -180 to 120, come first, so a picture's index is row * 6 + column:
    // index 7 is pitch -30, yaw -120. The test below picks its displaced picture by that index, so
    // reordering these loops moves the error to another place on the sphere.
    QVector<PtoOrientation> run;
    for (int pitch : {-60, -30, 0, 30})
        for (int yaw = -180; yaw < 180; yaw += 60)
            run.append({double(yaw), double(pitch), 0.0});
    // The nadir and zenith are indices 24 and 25, making 26 pictures in all. The tolerances of the
    // test that uses this run rest on that count.
    run.append({0.0, -90.0, 0.0});
    run.append({40.0, 90.0, 0.0});
    return run;
}

}  // namespace

// The metadata is made from the truth by adding known errors, so each expected figure follows from
// the table. The heading error is common to the run and must vanish from the median and largest;
// the pitch error belongs to one picture and must stay in the largest.
TEST(OrientationError, TheOverallRotationIsTakenOutAndWhatIsLeftIsMeasured)
{
    const QVector<PtoOrientation> truth = sphereRun();
    const struct {
        const char* name;
        // With -45 the first yaw of a row becomes -180 - 45 = -225. Yaws outside -180 to 180
        // therefore reach the comparison and must count as the same direction as 135.
        double heading;    // added to every yaw
        int moved;         // the one picture off by `offBy` degrees of pitch (-1: none)
        double offBy;
        // `overall` is the size of the rotation taken out and has no sign, while `turn` is signed
        // and runs against `heading`: 30 gives 30 and -30, -45 gives 45 and 45.
        double median, largest, overall, turn;
    } cases[] = {
        {"the same orientations", 0.0, -1, 0.0, 0.0, 0.0, 0.0, 0.0},
        {"a heading error alone", 30.0, -1, 0.0, 0.0, 0.0, 30.0, -30.0},
        {"one picture off", 0.0, 7, 2.0, 0.0, 2.0, 0.0, 0.0},
        {"one picture off under a heading error", -45.0, 7, 2.0, 0.0, 2.0, 45.0, 45.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<PtoOrientation> metadata = truth;
        for (int i = 0; i < metadata.size(); ++i) {
            // Near the poles the heading turns the roll as much as the yaw: compared
            // as rotations, both forms are the same.
            if (std::abs(metadata[i].pitch) == 90.0)
                metadata[i].roll += metadata[i].pitch > 0 ? -c.heading : c.heading;
            else
                metadata[i].yaw += c.heading;
        }
        // The pitch error goes on after the heading error, so it is the same 2 degrees in both
        // cases that use it, and both must report the same largest error.
        if (c.moved >= 0)
            metadata[c.moved].pitch += c.offBy;
        // The order of the arguments decides the sign of the heading: metadata first, truth second
        // gives the turn from the metadata to the truth.
        const OrientationError e = orientationError(metadata, truth);
        // One picture of 26 pulls the overall rotation by a 26th of its error.
        EXPECT_NEAR(e.medianDegrees, c.median, 0.2);
        // With one picture off by 2 degrees, the overall rotation takes up about 2 / 26 = 0.08.
        // The others then look about 0.08 off and the displaced one about 1.92, all of which fits
        // the 0.2 allowed around 0 and 2.
        EXPECT_NEAR(e.largestDegrees, c.largest, 0.2);
        EXPECT_NEAR(e.overallDegrees, c.overall, 0.2);
        // The optimiser turned the metadata's heading by minus its error.
        EXPECT_NEAR(e.headingDegrees, c.turn, 0.2);
        // A turn about the vertical, or one picture's error, tilts no horizon.
        EXPECT_NEAR(e.tiltDegrees, 0.0, 0.2);
    }

    // An empty run has no middle or largest value to pick, and still must give zero.
    const OrientationError none = orientationError({}, {});
    EXPECT_EQ(none.largestDegrees, 0.0);
}

TEST(PtoText, OrientationsControlPointsAndSizeAsHuginWritesThem)
{
    // The lines hold the awkward forms together: a size on the `i` lines that is not the
    // panorama's, a quoted name with " y9" in it that must not be read as a yaw, values linked
    // with `=0`, and a roll with an exponent. The letters also come in a different order from the
    // struct's yaw, pitch, roll.
    const QByteArray pto = "p f2 w3000 h1500 v360 n\"TIFF_m c:LZW\"\n"
                           "i w320 h240 f0 v71.6 r-0.9 p-0.2 y-176.5 TrX0 n\"a y9.jpg\"\n"
                           "i w320 h240 f0 v=0 r=0 p=0 y=0 TrX0 n\"b.jpg\"\n"
                           "i w320 h240 f0 v=0 r1.5e-3 p-35 y12 n\"c.jpg\"\n"
                           "c n0 N1 x1 y2 X3 Y4 t0\nc n1 N2 x1 y2 X3 Y4 t0\n";
    const QVector<PtoOrientation> o = ptoOrientations(pto);
    ASSERT_EQ(o.size(), 3);
    EXPECT_DOUBLE_EQ(o[0].yaw, -176.5);
    EXPECT_DOUBLE_EQ(o[1].yaw, -176.5);  // linked to image 0
    EXPECT_DOUBLE_EQ(o[1].pitch, -0.2);
    EXPECT_DOUBLE_EQ(o[2].roll, 1.5e-3);
    EXPECT_DOUBLE_EQ(o[2].pitch, -35.0);
    // The two `c` lines stand in one literal and are counted by line, whichever images they join.
    EXPECT_EQ(ptoControlPoints(pto), 2);
    EXPECT_EQ(ptoPanoramaSize(pto), QSize(3000, 1500));
}

// Names in a project are relative to the project's folder, so moving it from the work folder up to
// /out must rewrite each one, while lines that name no image come through byte for byte.
TEST(PtoText, AProjectMovedToAnotherFolderStillFindsItsImages)
{
    const QByteArray pto = "p f2 w3000 h1500 v360\n"
                           "i w320 h240 f0 y0 n\"../../card/100_0001/DJI 0001.JPG\"\n"
                           "i w320 h240 f0 y0 n../../card/100_0001/it\"s.JPG\n"
                           "i w320 h240 f0 y0 n\"fused_0003.tif\"\n"
                           "c n0 N1 x1 y2 X3 Y4 t0\n";
    // Two moves are given: the project's own, and that of files made in the work folder.
    // "../../card" seen from /out/.stitch-100_0001-abc is /card, which from /out is "../card".
    // fused_0003.tif lies in the work folder itself, so it follows the second move and becomes
    // "100_0001-fused/fused_0003.tif".
    const QByteArray moved = ptoRebased(pto, QStringLiteral("/out/.stitch-100_0001-abc"), QStringLiteral("/out"),
        QStringLiteral("/out/.stitch-100_0001-abc"), QStringLiteral("/out/100_0001-fused"));
    // Each name keeps the quoting it had. The one holding a quote mark is written bare in the
    // source project and must stay bare, with the mark still in it.
    EXPECT_EQ(str(moved), "p f2 w3000 h1500 v360\n"
                          "i w320 h240 f0 y0 n\"../card/100_0001/DJI 0001.JPG\"\n"
                          "i w320 h240 f0 y0 n../card/100_0001/it\"s.JPG\n"
                          "i w320 h240 f0 y0 n\"100_0001-fused/fused_0003.tif\"\n"
                          "c n0 N1 x1 y2 X3 Y4 t0\n");
}

TEST(PtoText, ControlPointsTieImagesIntoGroupsLargestFirst)
{
    // Points 0-1, 1-2, 2-0 and 4-3, 3-5, 5-4 both close a ring, so the last point of each joins
    // images already tied and must not add or split a group. The second ring also names image 4
    // before image 3.
    const QByteArray pto = "p f2 w3000 h1500 v360\n"
                           "c n0 N1 x1 y2 X3 Y4 t0\nc n1 N2 x1 y2 X3 Y4 t0\n"
                           "c n4 N3 x1 y2 X3 Y4 t0\nc n3 N5 x1 y2 X3 Y4 t0\nc n5 N4 x1 y2 X3 Y4 t0\n"
                           "c n2 N0 x1 y2 X3 Y4 t0\nc n6 N9 x1 y2 X3 Y4 t0\n";
    // The count of 8 makes 0 to 7 the valid images, which is why the point from 6 to 9 leaves 6 on
    // its own. It also brings in image 7, which no line mentions.
    const QVector<QVector<int>> groups = ptoConnectedGroups(pto, 8);
    ASSERT_EQ(groups.size(), 4);
    // Members come in ascending order whatever order the points gave them, and groups of equal
    // size are ordered by their lowest image: 0 before 3, and 6 before 7.
    EXPECT_EQ(groups[0], (QVector<int>{0, 1, 2}));
    EXPECT_EQ(groups[1], (QVector<int>{3, 4, 5}));
    // Image 7 has no points; a point to an image that does not exist ties nothing.
    EXPECT_EQ(groups[2], (QVector<int>{6}));
    EXPECT_EQ(groups[3], (QVector<int>{7}));
}

namespace {

// A panorama of 64 x 32 with texture, and layers that cover it: the left and right
// halves, overlapping in the middle.
QImage scene()
{
    // Each channel lies between 40 and 239, so no pixel of the scene is black, the colour the
    // blend test uses for "nothing here". Red jumps by 37 from one column to the next, which gives
    // the texture a flat patch lacks.
    QImage img(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb((x * 37) % 200 + 40, (y * 53) % 200 + 40, ((x + y) * 29) % 200 + 40));
    return img;
}

// `right` and `bottom` are exclusive: layer(source, 0, 40, 4) holds columns 0 to 39 and rows 4 to
// 31. The layer keeps the full size of the scene, so a pixel has the same position in both.
QImage layer(const QImage& from, int left, int right, int top = 0, int bottom = 32)
{
    QImage l(from.size(), QImage::Format_ARGB32);
    // Zero is transparent black. The alpha of 0 is what marks a pixel as uncovered, since the
    // copied ones carry the scene's alpha of 255.
    l.fill(0);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            l.setPixel(x, y, from.pixel(x, y));
    return l;
}

// QRect's right() and bottom() are the last column and row inside it, hence the `<=`: QRect(0, 0,
// 64, 4) paints columns 0 to 63 and rows 0 to 3. Nothing is clipped, so the area must lie within
// the image.
void paint(QImage& image, QRect area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            image.setPixel(x, y, colour);
}

}  // namespace

namespace {

// A TIFF of `width` x `height` with its pixels in `strips` strips, laid out as libtiff
// lays it out (the strips first, the directory after them) or the other way round.
QByteArray tiff(bool little, int width, int height, int strips, bool directoryFirst)
{
    QByteArray out;
    // Writes the low `bytes` bytes of a number in the file's byte order. 42 in two bytes is 2A 00
    // when little-endian and 00 2A when big-endian.
    const auto put = [&out, little](quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(static_cast<char>(little ? v >> (8 * i) : v >> (8 * (bytes - 1 - i))));
    };
    // Rounded up so that the strips cover the height: 32 rows in 4 strips are 8 each, or 64 * 8 *
    // 3 = 1536 bytes. Each strip is written at full length, the last one too.
    const int rows = (height + strips - 1) / strips;
    const int stripBytes = width * rows * 3;
    // Must equal the number of entry() calls below; the directory's size and the offsets after it
    // are worked out from it.
    const int entries = 8;
    const int directoryBytes = 2 + entries * 12 + 4;
    const int arrays = strips > 1 ? 2 * 4 * strips : 0;  // offsets and counts beyond the entries
    // All positions are fixed before a byte is written, as the header points ahead. With 4 strips
    // first the directory starts at 8 + 4 * 1536 = 6152; with the directory first and one strip
    // the pixels start at 8 + 102 = 110.
    const quint64 directory = directoryFirst ? 8 : 8 + quint64(strips) * stripBytes;
    const quint64 data = directoryFirst ? 8 + directoryBytes + arrays : 8;
    const quint64 arraysAt = directory + directoryBytes;
    out.append(little ? "II" : "MM");
    put(42, 2);
    put(directory, 4);
    const auto entry = [&](int tag, int type, quint64 count, quint64 value) {
        put(tag, 2);
        put(type, 2);
        put(count, 4);
        // A single two-byte value takes the first half of the four-byte field, padded after it.
        // Written as one four-byte number, it would land in the wrong half of a big-endian file.
        if (type == 3 && count == 1) {
            put(value, 2);
            put(0, 2);
        } else {
            put(value, 4);
        }
    };
    const auto directoryBlock = [&] {
        put(entries, 2);
        entry(256, 3, 1, width);
        entry(257, 3, 1, height);
        entry(258, 3, 1, 8);
        entry(262, 3, 1, 2);
        // One offset fits in the entry itself; several do not, and the entry then points to the
        // array behind the directory. The lengths further down work the same way, their array
        // starting 4 * strips bytes after this one.
        entry(273, 4, strips, strips > 1 ? arraysAt : data);
        entry(277, 3, 1, 3);
        entry(278, 3, 1, rows);
        entry(279, 4, strips, strips > 1 ? arraysAt + 4 * strips : stripBytes);
        // A next-directory offset of zero ends the chain, so the file holds one image.
        put(0, 4);
        if (strips > 1) {
            // Offsets first, then lengths, in the order the two entries above point to them.
            for (int i = 0; i < strips; ++i)
                put(data + quint64(i) * stripBytes, 4);
            for (int i = 0; i < strips; ++i)
                put(stripBytes, 4);
        }
    };
    if (directoryFirst)
        directoryBlock();
    out.append(QByteArray(strips * stripBytes, '\x7f'));
    if (!directoryFirst)
        directoryBlock();
    return out;
}

}  // namespace

TEST(BlendCheck, APanoramaThatDepartsFromItsLayersOrInventsColourFails)
{
    const QImage source = scene();
    // The pictures leave the top eighth uncovered, as a drone's do the sky.
    const QVector<QImage> layers{layer(source, 0, 40, 4), layer(source, 24, 64, 4)};
    // The reference result: the scene itself with its top four rows black, just where neither
    // layer has a picture. Each case damages a fresh copy of it.
    QImage blended = source;
    paint(blended, QRect(0, 0, 64, 4), qRgb(0, 0, 0));
    const struct {
        const char* name;
        QRect area;
        QRgb colour;
        // Compared as a prefix, because the verdict goes on with a measure after "on ".
        const char* problem;  // the start of the verdict; "" for none
    } cases[] = {
        {"the layers' own colours", QRect(), 0, ""},
        {"a smooth smear over a fifth of the covered sphere", QRect(8, 8, 16, 16), qRgb(128, 128, 128),
            "a smear unlike the pictures on "},
        {"a blank hole where the layers have colour", QRect(40, 12, 12, 12), qRgb(0, 0, 0),
            "a smear unlike the pictures on "},
        {"colour above the pictures", QRect(0, 0, 64, 4), qRgb(90, 140, 220), "colour where no picture was on "},
        {"a pixel's JPEG noise", QRect(30, 20, 1, 1), qRgb(255, 255, 255), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage result = blended;
        if (!c.area.isNull())
            paint(result, c.area, c.colour);
        const QString problem = blendProblem(checkBlend(result, layers));
        if (*c.problem)
            EXPECT_TRUE(problem.startsWith(QLatin1String(c.problem))) << problem.toStdString();
        else
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
    // Where the layers differ (exposure), a blend between them is theirs.
    QImage darker = source;
    // Three quarters of the brightness stands for another exposure: a channel of 200 becomes 150.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const QRgb px = source.pixel(x, y);
            darker.setPixel(x, y, qRgb(qRed(px) * 3 / 4, qGreen(px) * 3 / 4, qBlue(px) * 3 / 4));
        }
    QImage mixed = blended;
    // Columns 24 to 39 are where the two layers overlap. The average there, 175 for 200 and 150,
    // equals neither layer and must still pass, as it lies between them. Left of it the brighter
    // layer stands alone, right of it the darker one.
    for (int y = 4; y < 32; ++y)
        for (int x = 24; x < 40; ++x) {
            const QRgb a = source.pixel(x, y), b = darker.pixel(x, y);
            mixed.setPixel(x, y, qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2, (qBlue(a) + qBlue(b)) / 2));
        }
    for (int y = 4; y < 32; ++y)
        for (int x = 40; x < 64; ++x)
            mixed.setPixel(x, y, darker.pixel(x, y));
    EXPECT_TRUE(blendProblem(checkBlend(mixed, {layer(source, 0, 40, 4), layer(darker, 24, 64, 4)})).isEmpty());
}

TEST(Blenders, VerdandiFirstThenEnblendEachWithItsOwnArguments)
{
    EXPECT_EQ(blenderOrder(), QStringList({"verdandi", "enblend"}));
    const QStringList layers{"layer_0000.tif", "layer_0001.tif"};
    // The same BlendFormat becomes different arguments: enblend is told the canvas size and takes
    // the output after `-o`, verdandi gets no size and takes `--output=`. The flag chooses LZW
    // when true and a JPEG quality when false. Layers come last, in the order given.
    EXPECT_EQ(blenderArguments("enblend", "pano.jpg", BlendFormat{false, QSize(2048, 1024)}, layers),
        QStringList({"-w", "-f2048x1024", "-o", "pano.jpg", "--compression=92", "layer_0000.tif", "layer_0001.tif"}));
    EXPECT_EQ(blenderArguments("verdandi", "pano.tif", BlendFormat{true, QSize(2048, 1024)}, layers),
        QStringList({"-w", "--output=pano.tif", "--compression=LZW", "layer_0000.tif", "layer_0001.tif"}));
}

TEST(ImageDamage, APanoramaCutShortOrOfAnotherSizeIsTold)
{
    QTemporaryDir dir;
    QImage picture(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 8, (x ^ y) * 4));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG", 90));
    // The buffer writes into `jpeg`, so the cases cut a copy of it.
    const QByteArray baseline = jpeg;
    // Several scans, each with a header of its own.
    QByteArray progressive;
    QBuffer progressiveBuffer(&progressive);
    progressiveBuffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&progressiveBuffer, "JPG");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(picture));
    // Confirms that the writer really made several scans; with one, the case that cuts before the
    // second would test nothing. The search for that second marker starts two bytes past the
    // first, so the piece kept ends between scans, not inside one.
    ASSERT_GT(progressive.count("\xFF\xDA"), 1);
    // This file is 6152 + 102 + 32 = 6286 bytes. Cutting 50 leaves 6236, short of the directory's
    // end at 6254. The other file is 110 + 6144 = 6254 bytes, and the same cut leaves its
    // directory whole but its strip 50 bytes short.
    const QByteArray tiffAfter = tiff(true, 64, 32, 4, false);
    const QByteArray tiffBefore = tiff(false, 64, 32, 1, true);
    const struct {
        const char* name;
        QByteArray bytes;
        // A default QSize means the size is not compared.
        QSize expected;
        const char* damage;  // empty: whole
    } cases[] = {
        {"a whole JPEG", baseline, QSize(64, 32), ""},
        {"a JPEG whose size is not compared", baseline, QSize(), ""},
        {"a JPEG cut inside its image data", baseline.left(baseline.size() - 40), QSize(64, 32),
            "it ends inside its image data"},
        {"a JPEG without its last byte", baseline.left(baseline.size() - 1), QSize(64, 32),
            "it ends inside its image data"},
        {"a JPEG cut in its headers", baseline.left(100), QSize(64, 32), "it ends before its end-of-image marker"},
        {"a JPEG of another size", baseline, QSize(128, 64), "it is 64 x 32 pixels, not 128 x 64"},
        {"a whole progressive JPEG", progressive, QSize(64, 32), ""},
        {"a progressive JPEG cut after its first scan", progressive.left(progressive.indexOf("\xFF\xDA", progressive.indexOf("\xFF\xDA") + 2)),
            QSize(64, 32), "it ends before its end-of-image marker"},
        {"a whole TIFF, strips first", tiffAfter, QSize(64, 32), ""},
        {"a whole big-endian TIFF, directory first", tiffBefore, QSize(64, 32), ""},
        {"a TIFF cut before its directory", tiffAfter.left(tiffAfter.size() - 50), QSize(64, 32),
            "its directory lies past its end"},
        {"a TIFF cut inside its strip", tiffBefore.left(tiffBefore.size() - 50), QSize(64, 32),
            "its image data runs past its end"},
        {"a TIFF of another size", tiffAfter, QSize(64, 64), "it is 64 x 32 pixels, not 64 x 64"},
        {"an empty file", QByteArray(), QSize(64, 32), "it is empty"},
        {"no image at all", QByteArray("P6 64 32 255\n"), QSize(64, 32), "it is neither JPEG nor TIFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.path() + QStringLiteral("/pano");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closed before the check, so that the bytes are in the file when it is read by its path.
        f.close();
        EXPECT_EQ(imageDamage(path, c.expected).toStdString(), c.damage);
    }
    // The 19 characters are the fixed part of the message, up to the blank after the colon. What
    // follows is left out of the comparison.
    EXPECT_EQ(imageDamage(dir.path() + QStringLiteral("/none"), QSize()).left(19).toStdString(), "it cannot be read: ");
}

TEST(StitchReport, ARerunKeepsWhatTheEarlierOneLearnt)
{
    FolderReport stitched;
    stitched.folder = QStringLiteral("card/100_0001");
    stitched.output = QStringLiteral("/out/100_0001.jpg");
    stitched.outcome = FolderOutcome::Stitched;
    stitched.images = 21;
    stitched.warnings = QStringList{QStringLiteral("a warning")};
    FolderReport other = stitched;
    other.folder = QStringLiteral("card/100_0002");
    other.output = QStringLiteral("/out/100_0002.jpg");
    // The earlier run named the output folder relative to where it started.
    const QByteArray earlier = stitchReportJson({stitched, other}).replace("/out/", "out/");
    // A skipped folder carries no picture count and no warnings of its own; the 21 and the one
    // warning expected below can come from the earlier report alone.
    FolderReport skipped;
    skipped.folder = QStringLiteral("/card/100_0001");
    skipped.output = QStringLiteral("/out/100_0001.jpg");
    skipped.outcome = FolderOutcome::Skipped;
    FolderReport failed = skipped;
    failed.folder = QStringLiteral("/card/100_0003");
    failed.output = QStringLiteral("/out/100_0003.jpg");
    failed.outcome = FolderOutcome::Failed;
    failed.error = QStringLiteral("cpfind found no control points between the pictures");
    const auto entries = [](const QByteArray& json) {
        return QJsonDocument::fromJson(json).object().value(QStringLiteral("panoramas")).toArray();
    };
    const struct {
        const char* name;
        QByteArray previous;
        // The new run's panoramas lead in the order they were passed, then those of the earlier
        // report that were not run again, with their old spelling.
        QStringList panoramas;  // in the order listed
        int firstImages;        // of the skipped panorama
    } cases[] = {
        {"merged by panorama", earlier, {"/out/100_0001.jpg", "/out/100_0003.jpg", "out/100_0002.jpg"}, 21},
        {"no earlier report", QByteArray(), {"/out/100_0001.jpg", "/out/100_0003.jpg"}, 0},
        {"an earlier report that is no JSON", QByteArray("{\"panoramas\": [ cut"), {"/out/100_0001.jpg", "/out/100_0003.jpg"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty or broken earlier report must act as none: the new entries are still written,
        // with zero images for the skipped one.
        const QJsonArray list = entries(stitchReportJson({skipped, failed}, c.previous));
        QStringList panoramas;
        for (const QJsonValue& v : list)
            panoramas << v.toObject().value(QStringLiteral("panorama")).toString();
        EXPECT_EQ(panoramas, c.panoramas);
        const QJsonObject first = list[0].toObject();
        // The outcome comes from the new run though the picture count comes from the old one: the
        // two are merged field by field, not by taking one entry whole.
        EXPECT_EQ(first.value(QStringLiteral("outcome")).toString(), QStringLiteral("skipped"));
        EXPECT_EQ(first.value(QStringLiteral("images")).toInt(), c.firstImages);
        EXPECT_EQ(first.value(QStringLiteral("warnings")).toArray().size(), c.firstImages > 0 ? 1 : 0);
        EXPECT_EQ(list[1].toObject().value(QStringLiteral("error")).toString(), failed.error);
    }
}
