// Tag texts to numbers, and the exiv2 reader on real (made-up) DJI files and on
// files that are anything but.
#include "dji_fixture.h"
#include "metadata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks how tag texts become numbers and how image files become tags. Tables of text and expected
// result drive safe_float and gps2value, one test per row, and check_key is tried on a small map.
// The remaining tests share a fixture: each puts files into a temporary folder, mostly JPEGs
// written with known tags, and compares what Exiv2MetadataReader returns with what was written, or
// expects a described failure. The XMP namespace registry of exiv2 belongs to the whole process,
// so the threaded test, which empties it, registers the DJI namespaces again at its end.
struct FloatCase {
    const char* text;
    double expected;
};

class SafeFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(SafeFloat, DecimalNumbersOnly)
{
    const FloatCase& c = GetParam();
    const double v = safe_float(QString::fromUtf8(c.text));
    EXPECT_TRUE(std::isfinite(v)) << c.text;
    // The comparison is exact, not within a tolerance: "+12.30" has to give the same double as the
    // literal 12.3. A refused text gives 0.0, so in this table it looks the same as a real "0";
    // SafeFloatDefault tells the two apart.
    EXPECT_EQ(v, c.expected) << c.text;
}

// Blanks around a number are dropped (" 4.5\n" is 4.5), but anything else left over refuses the
// whole text, so "12 m" is 0 and not 12. Texts beyond the double range, such as "1e309", also give
// 0 instead of infinity, while "1e308" still counts. The tests are named by index because gtest
// allows only letters, digits and underscores in a name; a row put in the middle therefore
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, SafeFloat,
    ::testing::Values(FloatCase{"+12.30", 12.3}, FloatCase{"-30.00", -30.0}, FloatCase{"0", 0.0},
                      FloatCase{"7", 7.0}, FloatCase{".5", 0.5}, FloatCase{"5.", 5.0}, FloatCase{"1e3", 1000.0},
                      FloatCase{"-2.5E-1", -0.25}, FloatCase{" 4.5\n", 4.5}, FloatCase{"1e308", 1e308},
                      FloatCase{"-1.7976931348623157e308", -1.7976931348623157e308}, FloatCase{"", 0.0},
                      FloatCase{"nan", 0.0}, FloatCase{"NaN", 0.0}, FloatCase{"inf", 0.0}, FloatCase{"-inf", 0.0},
                      FloatCase{"infinity", 0.0}, FloatCase{"1e309", 0.0}, FloatCase{"-1e999", 0.0},
                      FloatCase{"12,5", 0.0}, FloatCase{"+-1", 0.0}, FloatCase{"++1", 0.0}, FloatCase{".", 0.0},
                      FloatCase{"+", 0.0}, FloatCase{"1e", 0.0}, FloatCase{"1e+", 0.0}, FloatCase{"0x1A", 0.0},
                      FloatCase{"1.2.3", 0.0}, FloatCase{"12 m", 0.0}, FloatCase{"1_000", 0.0},
                      FloatCase{"\xd9\xa3", 0.0} /* Arabic-Indic digit three */, FloatCase{"12.3\x01", 0.0}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(SafeFloatDefault, IsReturnedForNonNumbers)
{
    // The second argument takes the place of 0.0 for a text that is no number. A valid number
    // ignores it, so "2" stays 2.0.
    EXPECT_EQ(safe_float(QStringLiteral("abc"), 7.5), 7.5);
    EXPECT_EQ(safe_float(QStringLiteral("2"), 7.5), 2.0);
}

// The expected value is optional because 0.0 is a valid coordinate: "0/1 0/1 0/1" must give 0.0,
// whereas a text that cannot be used must give no value at all.
struct GpsCase {
    const char* text;
    std::optional<double> expected;
};

class Gps2Value : public ::testing::TestWithParam<GpsCase> {};

TEST_P(Gps2Value, DegreesMinutesSeconds)
{
    const GpsCase& c = GetParam();
    EXPECT_EQ(gps2value(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The result is degrees + minutes / 60 + seconds / 3600: 47 + 22/60 + 30/3600 = 47.375. Each of
// the three parts must be a fraction with exactly one slash and a denominator other than zero, and
// a single space separates them. Finite inputs can still overflow: 1.7e308 / 0.01 exceeds the
// double range and is refused, while 1e308 in all three parts adds up to about 1.017e308 and is
// kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, Gps2Value,
    ::testing::Values(GpsCase{"47/1 22/1 30/1", 47.375}, GpsCase{"8/1 30/1 0/1", 8.5},
                      GpsCase{"4737/100 0/1 0/1", 47.37}, GpsCase{"0/1 0/1 0/1", 0.0},
                      GpsCase{"47/1 22/1 30/1 9/1", 47.375} /* parts after the third are ignored */,
                      GpsCase{"1/2 3/4 5/6", 0.5 + 0.75 / 60 + (5.0 / 6) / 3600}, GpsCase{"47/1 22/1", std::nullopt},
                      GpsCase{"", std::nullopt}, GpsCase{"47 22 30", std::nullopt},
                      GpsCase{"47/0 22/1 30/1", std::nullopt}, GpsCase{"47/1 22/1 30/0", std::nullopt},
                      GpsCase{"47/1 22/1 30/0.0", std::nullopt}, GpsCase{"47/1  22/1 30/1", std::nullopt},
                      GpsCase{"47/1/2 22/1 30/1", std::nullopt}, GpsCase{"a/1 22/1 30/1", std::nullopt},
                      GpsCase{"nan/1 22/1 30/1", std::nullopt}, GpsCase{"inf/1 0/1 0/1", std::nullopt},
                      GpsCase{"1e308/1e-308 0/1 0/1", std::nullopt} /* overflows to infinity */,
                      GpsCase{"1e308/1 1e308/1 1e308/1", 1e308 + 1e308 / 60 + 1e308 / 3600},
                      GpsCase{"1.7e308/1 1.7e308/0.01 0/1", std::nullopt}, GpsCase{"/ / /", std::nullopt}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(CheckKey, AbsentKeyGivesTheDefault)
{
    TagMap tags{{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC3411")},
                {QStringLiteral("Exif.Image.DateTime"), QString()}};
    EXPECT_EQ(check_key(tags, QStringLiteral("Exif.Image.Model")), QStringLiteral("FC3411"));
    EXPECT_EQ(check_key(tags, QStringLiteral("Exif.Image.Make")), QString());
    EXPECT_EQ(check_key(tags, QStringLiteral("Exif.Image.Make"), QStringLiteral("x")), QStringLiteral("x"));
    // The key is present with an empty text, and that text is returned. The default stands in for
    // a missing key only, not for an empty value.
    EXPECT_EQ(check_key(tags, QStringLiteral("Exif.Image.DateTime"), QStringLiteral("x")), QString());
}

// gtest builds a new fixture object for each test, so every test starts with an empty folder of
// its own and a new reader, and the folder is removed with the object. path() only composes a
// name; it creates nothing.
class Exiv2Reading : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Exiv2MetadataReader reader;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(Exiv2Reading, OneReadGivesEveryListedTagAndTheSizeButNothingElse)
{
    // A value for every key the import uses, each one different, in the form its
    // tag type takes; and tags the import has no use for.
    fixture::Tags tags;
    TagMap expected;
    // These tags cannot take the generic "+1.50" form used for the others: they need a fraction,
    // an integer or a reference letter, so their values are given by hand.
    const QHash<QString, QString> typed{
        {QLatin1String(tagkey::FOCAL_35MM), QStringLiteral("24")},
        {QLatin1String(tagkey::LATITUDE), QStringLiteral("47/1 22/1 30/1")},
        {QLatin1String(tagkey::LONGITUDE), QStringLiteral("8/1 30/1 0/1")},
        {QLatin1String(tagkey::LATITUDE_REF), QStringLiteral("S")},
        {QLatin1String(tagkey::LONGITUDE_REF), QStringLiteral("W")},
        {QLatin1String(tagkey::EXPOSURE_BIAS), QStringLiteral("-2/3")},
        {QLatin1String(tagkey::ALTITUDE), QStringLiteral("4321/10")},
        {QLatin1String(tagkey::ALTITUDE_REF), QStringLiteral("1")},
    };
    int n = 0;
    for (const char* key : tagkey::ALL) {
        const QString k = QLatin1String(key);
        // The fallback is built even when the key has a typed value, so n grows for every key.
        // Numbers may be skipped, but no two generated values are equal, and a value stored under
        // the wrong key shows.
        const QString value = typed.value(k, QStringLiteral("+%1.50").arg(++n));
        tags.append({k, value});
        expected.insert(k, value);
    }
    // These three go into the file but not into expected. Since the whole maps are compared below,
    // a reader that passed them on would fail the test, as would one that lost a listed tag.
    tags.append({QStringLiteral("Exif.Image.Make"), QStringLiteral("DJI")});
    tags.append({QStringLiteral("Xmp.drone-dji.FlightRollDegree"), QStringLiteral("+0.10")});
    tags.append({QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=\"x-default\" DJI")});
    const QString file = path(QStringLiteral("DJI_0001.JPG"));
    ASSERT_TRUE(fixture::writeDjiJpeg(file, tags, 40, 30));

    const ImageMetadata image = reader.read(file);
    ASSERT_TRUE(image.readable) << qPrintable(image.error);
    EXPECT_EQ(image.tags, expected);
    EXPECT_EQ(image.pixelWidth, 40);
    EXPECT_EQ(image.pixelHeight, 30);
}

TEST_F(Exiv2Reading, EveryReadLooksAtTheFileAsItIsNow)
{
    // Only model and yaw vary between the shots, so these are the two values that tell which file,
    // or which state of it, a read has seen.
    auto shot = [](const char* model, const char* yaw) {
        return fixture::djiShot(QString::fromLatin1(model), QStringLiteral("2024:05:01 10:00:00"),
                                QString::fromLatin1(yaw), QStringLiteral("-30.00"), QStringLiteral("+1.00"),
                                QStringLiteral("+0.00"), QStringLiteral("+50.20"));
    };
    const QString a = path(QStringLiteral("DJI_0001.JPG"));
    const QString b = path(QStringLiteral("DJI_0002.JPG"));
    ASSERT_TRUE(fixture::writeDjiJpeg(a, shot("FC3411", "+12.30")));
    ASSERT_TRUE(fixture::writeDjiJpeg(b, shot("FC220", "+45.00")));

    // One image, then another: the other's own tags.
    ASSERT_TRUE(reader.read(a).readable);
    ImageMetadata image = reader.read(b);
    EXPECT_EQ(image.tags.value(QLatin1String(tagkey::MODEL)), QStringLiteral("FC220"));
    EXPECT_EQ(image.tags.value(QLatin1String(tagkey::DJI_FIRST.gimbalYaw)), QStringLiteral("+45.00"));

    // An image rewritten between two reads is read anew.
    ASSERT_TRUE(fixture::writeDjiJpeg(a, shot("L1D-20c", "-100.50"), 64, 48));
    image = reader.read(a);
    EXPECT_EQ(image.tags.value(QLatin1String(tagkey::MODEL)), QStringLiteral("L1D-20c"));
    EXPECT_EQ(image.tags.value(QLatin1String(tagkey::DJI_FIRST.gimbalYaw)), QStringLiteral("-100.50"));
    EXPECT_EQ(image.pixelWidth, 64);

    // A file that vanished after a good read is a failure, not the earlier tags.
    ASSERT_TRUE(QFile::remove(b));
    image = reader.read(b);
    EXPECT_FALSE(image.readable);
    EXPECT_TRUE(image.tags.isEmpty());
    EXPECT_FALSE(image.error.isEmpty());
}

TEST_F(Exiv2Reading, OneReaderServesSeveralThreadsAtOnce)
{
    // Each file has its own model and yaw, so a read that saw another thread's
    // image, or a half of it, shows in the values.
    constexpr int kFiles = 8;
    QStringList files;
    // All files are finished before the threads start, so the threads only read. Every property
    // follows from the index: file 3 has model M3, yaw +3.25 and 19 x 11 pixels.
    for (int i = 0; i < kFiles; ++i) {
        files.append(path(QStringLiteral("DJI_%1.JPG").arg(i)));
        ASSERT_TRUE(fixture::writeDjiJpeg(
            files.last(),
            fixture::djiShot(QStringLiteral("M%1").arg(i), QStringLiteral("d%1").arg(i), QStringLiteral("+%1.25").arg(i),
                             QStringLiteral("-%1.00").arg(i), QStringLiteral("+1"), QStringLiteral("0"),
                             QStringLiteral("0")),
            16 + i, 8 + i));
    }
    // The DJI namespaces unknown again, as in a fresh program: the first reads
    // register them while the others parse.
    Exiv2::XmpProperties::unregisterNs();
    // Shared by all threads, hence atomic. The threads only count mismatches; the one check of the
    // total comes after they have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kFiles; ++t) {
        // t is captured by value because the loop changes it while the thread runs. The rest is
        // captured by reference, which holds because the threads are joined before those objects
        // go out of scope.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                // Each thread starts at another file and moves on by one per round: thread 3 reads
                // files 3, 4, 5 and so on, wrapping after 7. With 25 rounds every thread reads
                // every file at least three times.
                const int i = (t + round) % kFiles;
                const ImageMetadata image = reader.read(files[i]);
                const bool right = image.readable && image.pixelWidth == 16 + i && image.pixelHeight == 8 + i &&
                                   image.tags.value(QLatin1String(tagkey::MODEL)) == QStringLiteral("M%1").arg(i) &&
                                   image.tags.value(QLatin1String(tagkey::DJI_FIRST.gimbalYaw)) ==
                                       QStringLiteral("+%1.25").arg(i);
                if (!right)
                    ++wrong;
            }
        });
    }
    // The join must come before the count is read, and before the vector is destroyed: destroying
    // a std::thread that is still joinable ends the program.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Puts back what unregisterNs() removed for the whole process, so that tests running later
    // find the prefixes known. This waits until the threads are joined, when no read is using the
    // registry.
    Exiv2::XmpProperties::registerNs(fixture::DJI_NS, "drone-dji");
    Exiv2::XmpProperties::registerNs(fixture::DJI_NS_SECOND, "drone-dji_1_");
}

TEST_F(Exiv2Reading, AnyExistingFileNameCanBeRead)
{
    // Names that ISO-8859-1 cannot carry: they reach the file system as it encodes them.
    for (const QString& name : {QStringLiteral("DJI_\u65e5\u672c_0001.JPG"), QStringLiteral("DJI_\u00fc\u00df.JPG"),
                                QStringLiteral("DJI_\u20ac \U0001F600.jpg")}) {
        // The last name holds a space and a character outside the Basic Multilingual Plane, which
        // takes two UTF-16 units in a QString.
        const QString file = path(name);
        ASSERT_TRUE(fixture::writeDjiJpeg(file, {{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC220")}}));
        const ImageMetadata image = reader.read(file);
        EXPECT_TRUE(image.readable) << qPrintable(name) << ": " << qPrintable(image.error);
        EXPECT_EQ(image.tags.value(QStringLiteral("Exif.Image.Model")), QStringLiteral("FC220"));
    }
}

TEST_F(Exiv2Reading, BrokenInputFailsWithADescription)
{
    // Kept in memory as a complete image, so that the truncation cases at the end can cut prefixes
    // of different lengths from it.
    const QByteArray good =
        fixture::tagged(fixture::jpegBytes(32, 24), fixture::djiShot(QStringLiteral("FC3411"), QStringLiteral("d"),
                                                                      QStringLiteral("1"), QStringLiteral("2"),
                                                                      QStringLiteral("3"), QStringLiteral("4"),
                                                                      QStringLiteral("5")));
    // A failed read has one full shape: not readable, a reason, no tags and a size of 0 x 0.
    // Nothing half read may remain in the result. The label tells which case failed.
    const auto expectFailure = [&](const QString& file, const char* label) {
        const ImageMetadata image = reader.read(file);
        EXPECT_FALSE(image.readable) << label;
        EXPECT_FALSE(image.error.isEmpty()) << label;
        EXPECT_TRUE(image.tags.isEmpty()) << label;
        EXPECT_EQ(image.pixelWidth, 0) << label;
        EXPECT_EQ(image.pixelHeight, 0) << label;
    };
    struct Bad {
        const char* name;
        QByteArray bytes;
    };
    // The lengths are passed explicitly where bytes are written as escapes; without one,
    // QByteArray would stop at the first NUL and the TIFF case would shrink to three bytes.
    const QList<Bad> cases{
        {"DJI_empty.jpg", QByteArray()},
        {"DJI_text.jpg", QByteArray("not an image at all\n")},
        {"DJI_soi_only.jpg", QByteArray("\xff\xd8", 2)},
        {"DJI_random.jpg", QByteArray(4096, '\x5a')},
        {"DJI_tiff_header.dng", QByteArray("II*\0\x08\0\0\0\xff\xff", 10)},
    };
    for (const Bad& b : cases) {
        const QString file = path(QString::fromLatin1(b.name));
        ASSERT_TRUE(fixture::writeFile(file, b.bytes));
        expectFailure(file, b.name);
    }

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DJI_SET.jpg")));
    expectFailure(path(QStringLiteral("DJI_SET.jpg")), "a folder");
    expectFailure(path(QStringLiteral("missing.jpg")), "no such file");
    // Names exiv2 would otherwise take for standard input or a download.
    expectFailure(QStringLiteral("-"), "standard input");
    expectFailure(QStringLiteral("http://127.0.0.1:9/DJI_0001.jpg"), "a download");

    // A truncated good file: either what survived is read or the read fails, but
    // the reader always returns.
    for (int cut : {4, 20, 200, int(good.size() / 2), int(good.size() - 3)}) {
        const QString file = path(QStringLiteral("DJI_cut_%1.jpg").arg(cut));
        ASSERT_TRUE(fixture::writeFile(file, good.left(cut)));
        const ImageMetadata image = reader.read(file);
        // Holds for both outcomes: a readable image carries no error, and an unreadable one always
        // carries a reason.
        EXPECT_EQ(image.readable, image.error.isEmpty()) << cut;
    }
}

TEST_F(Exiv2Reading, OddXmpValuesArriveUnchanged)
{
    const QString file = path(QStringLiteral("DJI_odd.JPG"));
    ASSERT_TRUE(fixture::writeDjiJpeg(
        file, {{QStringLiteral("Xmp.drone-dji.GimbalYawDegree"), QStringLiteral("nan")},
               {QStringLiteral("Xmp.drone-dji.GimbalPitchDegree"), QStringLiteral("1e308")},
               {QStringLiteral("Xmp.drone-dji.RelativeAltitude"), QStringLiteral("<&\"'>")},
               {QStringLiteral("Xmp.drone-dji.GimbalRollDegree"), QStringLiteral("")}}));
    const ImageMetadata image = reader.read(file);
    ASSERT_TRUE(image.readable) << qPrintable(image.error);
    // The reader hands over the text as it stands and does not judge it. Turning "nan" into 0 is
    // the work of safe_float.
    EXPECT_EQ(image.tags.value(QStringLiteral("Xmp.drone-dji.GimbalYawDegree")), QStringLiteral("nan"));
    EXPECT_EQ(image.tags.value(QStringLiteral("Xmp.drone-dji.GimbalPitchDegree")), QStringLiteral("1e308"));
    EXPECT_EQ(image.tags.value(QStringLiteral("Xmp.drone-dji.RelativeAltitude")), QStringLiteral("<&\"'>"));
    // value() gives an empty string for a missing key too, so only contains() shows that the empty
    // tag really arrived.
    EXPECT_TRUE(image.tags.contains(QStringLiteral("Xmp.drone-dji.GimbalRollDegree")));
    EXPECT_EQ(image.tags.value(QStringLiteral("Xmp.drone-dji.GimbalRollDegree")), QString());
}

// A named pipe named like an image: opening it would wait for a writer for ever.
TEST_F(Exiv2Reading, ANamedPipeIsRefusedUnopened)
{
    const QString fifo = path(QStringLiteral("DJI_0500.JPG"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The read runs on a thread of its own, so that a reader blocked on the pipe fails the test
    // after five seconds instead of hanging the whole run.
    auto read = std::async(std::launch::async, [&] { return reader.read(fifo); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A writer that comes and goes releases the blocked open.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK, opening a pipe for writing fails at once if nobody has it open or is
        // opening it for reading, so there may be no descriptor to close.
        if (fd >= 0)
            ::close(fd);
        // The task uses fifo and reader by reference, so it has to end before FAIL() leaves the
        // test.
        read.wait();
        FAIL() << "the read waited on the named pipe";
    }
    const ImageMetadata image = read.get();
    EXPECT_FALSE(image.readable);
    EXPECT_EQ(image.error, fifo + QStringLiteral(": not a regular file"));
}

}  // namespace
