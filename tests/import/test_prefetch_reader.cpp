// Reading ahead on several threads: the import gets what the reader underneath gives,
// each image is read once, and no more images wait in memory than the look-ahead.
#include "fakes.h"
#include "prefetch_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Images shared by the readers of all threads; counts every read.
struct Library {
    QHash<QString, TagMap> images;  // no entry: the file cannot be read
    mutable std::mutex mutex;
    mutable QHash<QString, int> reads;

    int readsOf(const QString& path) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reads.value(path);
    }
    int allReads() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        int n = 0;
        for (int r : reads)
            n += r;
        return n;
    }
};

class LibraryReader : public MetadataReader {
public:
    explicit LibraryReader(const Library& library) : library_(library) {}
    bool readExif(const QString& path, TagMap& tags, QString& error) override
    {
        if (!readXmpAndExif(path, tags, error))
            return false;
        for (const QString& key : tags.keys())
            if (!key.startsWith(QLatin1String("Exif.")))
                tags.remove(key);
        return true;
    }
    bool readXmpAndExif(const QString& path, TagMap& tags, QString& error) override
    {
        std::lock_guard<std::mutex> lock(library_.mutex);
        ++library_.reads[path];
        tags.clear();
        const auto it = library_.images.constFind(path);
        if (it == library_.images.constEnd()) {
            error = QStringLiteral("cannot parse");
            return false;
        }
        tags = *it;
        return true;
    }

private:
    const Library& library_;
};

PrefetchingMetadataReader::ReaderFactory readersOf(const Library& library)
{
    return [&library] { return std::make_unique<LibraryReader>(library); };
}

TagMap shotTags(int i)
{
    return TagMap{{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC3411")},
                  {QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2024:05:01 10:00:%1").arg(i % 60)},
                  {QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("24")},
                  {QStringLiteral("Exif.Image.Make"), QStringLiteral("DJI")},
                  {QStringLiteral("Xmp.drone-dji.GimbalYawDegree"), QStringLiteral("+%1.50").arg(i * 7 % 180)},
                  {QStringLiteral("Xmp.drone-dji.GimbalPitchDegree"), QStringLiteral("-%1.00").arg(i % 90)},
                  {QStringLiteral("Xmp.drone-dji.FlightYawDegree"), QStringLiteral("+%1.20").arg(i * 11 % 180)},
                  {QStringLiteral("Xmp.drone-dji.FlightPitchDegree"), QStringLiteral("+1.20")},
                  {QStringLiteral("Xmp.drone-dji.RelativeAltitude"), QStringLiteral("+50.%1").arg(i)},
                  {QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 %1/100").arg(i)},
                  {QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1")}};
}

bool waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(PrefetchingReader, TheImportComesOutAsWithTheReaderUnderneath)
{
    Library library;
    FakeFolder direct;
    QStringList paths;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("DJI_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        FakeImage image;
        image.tags = shotTags(i);
        const bool readable = i % 9 != 4;
        image.exifReadable = image.xmpReadable = readable;
        const QString path = direct.add(name, image);
        if (readable)
            library.images.insert(path, image.tags);
        paths << path;
    }
    PlanState expected;
    ASSERT_EQ(direct.run(expected), ImportOutcome::Succeeded);

    for (int jobs : {1, 3, 8}) {
        SCOPED_TRACE(jobs);
        library.reads.clear();
        PrefetchingMetadataReader reader(jobs, readersOf(library), 5);
        reader.prefetch(paths);
        PlanState s;
        RecordingHost host;
        ASSERT_EQ(runImport(s, direct.facts.folder(), host, reader, direct.facts, direct.clock), ImportOutcome::Succeeded);
        EXPECT_EQ(s.XMLTEXT, expected.XMLTEXT);
        EXPECT_EQ(host.statuses.join(QLatin1Char('\n')).toStdString(), direct.host.statuses.join(QLatin1Char('\n')).toStdString());
        ASSERT_EQ(s.plan.shots.size(), expected.plan.shots.size());
        for (const QString& path : paths)
            EXPECT_EQ(library.readsOf(path), 1) << path.toStdString();

        const PrefetchingMetadataReader::Tally tally = reader.takeTally();
        EXPECT_EQ(tally.images, 40);
        EXPECT_EQ(tally.lastModel, QStringLiteral("FC3411"));
        ASSERT_EQ(tally.unreadable.size(), 4u);
        EXPECT_EQ(tally.unreadable[0].first, paths[4]);
        EXPECT_EQ(tally.unreadable[0].second, QStringLiteral("cannot parse"));
        EXPECT_EQ(reader.takeTally().images, 0);
    }
}

TEST(PrefetchingReader, KeepsOnlyTheTagsTheImportUsesAndServesExifReadsTheirPart)
{
    Library library;
    library.images.insert(QStringLiteral("/a.jpg"), shotTags(1));
    PrefetchingMetadataReader reader(2, readersOf(library));
    reader.prefetch({QStringLiteral("/a.jpg")});
    TagMap exif, all;
    QString error;
    ASSERT_TRUE(reader.readExif(QStringLiteral("/a.jpg"), exif, error));
    ASSERT_TRUE(reader.readXmpAndExif(QStringLiteral("/a.jpg"), all, error));
    TagMap used = shotTags(1);
    used.remove(QStringLiteral("Exif.Image.Make"));
    EXPECT_EQ(all, used);
    for (const QString& key : used.keys())
        if (key.startsWith(QLatin1String("Xmp.")))
            used.remove(key);
    EXPECT_EQ(exif, used);
    EXPECT_EQ(library.readsOf(QStringLiteral("/a.jpg")), 1);
}

TEST(PrefetchingReader, ReadsNoFurtherAheadThanItsLimitAndForgetsWhatIsDropped)
{
    Library library;
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << QStringLiteral("/f/DJI_%1.JPG").arg(i);
        library.images.insert(paths.back(), shotTags(i));
    }
    PrefetchingMetadataReader reader(4, readersOf(library), 3);
    reader.prefetch(paths);
    ASSERT_TRUE(waitUntil([&] { return library.allReads() >= 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(library.allReads(), 3);

    TagMap tags;
    QString error;
    ASSERT_TRUE(reader.readExif(paths[0], tags, error));
    ASSERT_TRUE(reader.readXmpAndExif(paths[0], tags, error));
    EXPECT_TRUE(waitUntil([&] { return library.allReads() == 4; }));

    // Dropped before they were asked for: the look-ahead moves on past them.
    reader.drop(paths.mid(1, 3));
    EXPECT_TRUE(waitUntil([&] { return library.allReads() == 7; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(library.allReads(), 7);
    for (const QString& path : paths)
        EXPECT_LE(library.readsOf(path), 1);
}

TEST(PrefetchingReader, AnImageAskedForBeforeItsTurnOrNeverQueuedIsReadOnce)
{
    Library library;
    for (const char* p : {"/a.jpg", "/b.jpg", "/c.jpg", "/d.jpg"})
        library.images.insert(QLatin1String(p), shotTags(2));
    PrefetchingMetadataReader reader(1, readersOf(library), 1);
    reader.prefetch({QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")});
    TagMap tags;
    QString error;
    for (const char* p : {"/c.jpg", "/d.jpg", "/a.jpg", "/b.jpg", "/missing.jpg"}) {
        SCOPED_TRACE(p);
        const bool readable = QLatin1String(p) != QLatin1String("/missing.jpg");
        EXPECT_EQ(reader.readExif(QLatin1String(p), tags, error), readable);
        EXPECT_EQ(reader.readXmpAndExif(QLatin1String(p), tags, error), readable);
        EXPECT_EQ(library.readsOf(QLatin1String(p)), 1);
    }
    EXPECT_EQ(library.allReads(), 5);
}

}  // namespace
