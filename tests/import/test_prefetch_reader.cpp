// Reading ahead on several threads: the import gets what the reader underneath gives,
// each image is read once, and no more reads wait in memory than the look-ahead.
#include "fakes.h"
#include "metadata_process.h"
#include "prefetch_reader.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fake images, read from any number of threads; counts every read.
class LockedReader : public MetadataReader {
public:
    explicit LockedReader(const MapReader& images)
        : images_(images)
    {
    }

    // Counting and reading happen under one lock, so calls from several threads reach the map one
    // at a time. The count goes up before the read, so a path that is unreadable or missing from
    // the map is counted too.
    ImageMetadata read(const QString& path) const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++reads_[path];
        return images_.read(path);
    }
    int readsOf(const QString& path) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_.value(path);
    }
    int allReads() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (int r : reads_)
            n += r;
        return n;
    }
    // Lets one reader serve several rounds: without it the second round would find a count of 2
    // where it expects 1.
    void forgetReads()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reads_.clear();
    }

private:
    const MapReader& images_;
    mutable std::mutex mutex_;
    mutable QHash<QString, int> reads_;
};

// A thread's own reader that reads through the shared one.
struct LockedReaderView : MetadataReader {
    explicit LockedReaderView(const MetadataReader& r)
        : to(r)
    {
    }
    ImageMetadata read(const QString& path) const override { return to.read(path); }
    const MetadataReader& to;
};

// Makes images that differ by number, so a mix-up of paths or order shows in the results. For i =
// 30 the gimbal yaw is 210 % 180, which gives +30.50, and the width is 4030.
FakeImage shot(int i)
{
    FakeImage image;
    image.tags = TagMap{{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC3411")},
        {QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2024:05:01 10:00:%1").arg(i % 60)},
        {QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("24")},
        {QStringLiteral("Xmp.drone-dji.GimbalYawDegree"), QStringLiteral("+%1.50").arg(i * 7 % 180)},
        {QStringLiteral("Xmp.drone-dji.GimbalPitchDegree"), QStringLiteral("-%1.00").arg(i % 90)},
        {QStringLiteral("Xmp.drone-dji.FlightYawDegree"), QStringLiteral("+%1.20").arg(i * 11 % 180)},
        {QStringLiteral("Xmp.drone-dji.FlightPitchDegree"), QStringLiteral("+1.20")},
        {QStringLiteral("Xmp.drone-dji.RelativeAltitude"), QStringLiteral("+50.%1").arg(i)},
        {QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 %1/100").arg(i)},
        {QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1")}};
    // Every ninth image cannot be read, starting with number 4: among 40 images these are 4, 13,
    // 22 and 31.
    image.readable = i % 9 != 4;
    image.width = 4000 + i;
    image.height = 3000;
    return image;
}

// Polls every 10 ms for about 5 seconds at most and stops as soon as the condition holds. The
// condition is evaluated once more for the result, so it should be one that stays true once
// reached.
bool waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST(PrefetchingReader, TheImportComesOutAsWithTheReaderUnderneath)
{
    FakeFolder direct;
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << direct.add(QStringLiteral("DJI_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), shot(i));
    PlanState expected;
    ASSERT_EQ(direct.run(expected), ImportOutcome::Succeeded);

    LockedReader underneath(direct.reader);
    // Threads reading through the shared reader, or each through one of its own (the
    // shared one still reads what the import asks for before its turn).
    for (const auto& [jobs, ownReaders] :
        {std::pair{1, false}, std::pair{3, false}, std::pair{8, false}, std::pair{4, true}}) {
        SCOPED_TRACE(jobs);
        underneath.forgetReads();
        // Declared before the reader so that it is destroyed after it: the factory holds a
        // reference to this counter. It is atomic because several threads may make their readers
        // at once.
        std::atomic<int> made{0};
        PrefetchingMetadataReader::ThreadReaderFactory own;
        if (ownReaders)
            own = [&] {
                ++made;
                return std::make_unique<LockedReaderView>(underneath);
            };
        PrefetchingMetadataReader reader(underneath, jobs, 5, own, &direct.facts);
        reader.prefetch(paths);
        PlanState s;
        RecordingHost host;
        ASSERT_EQ(
            runImport(s, direct.facts.folder(), host, reader, direct.facts, direct.clock), ImportOutcome::Succeeded);
        EXPECT_EQ(s.XMLTEXT, expected.XMLTEXT);
        EXPECT_EQ(host.statuses.join(QLatin1Char('\n')).toStdString(),
            direct.host.statuses.join(QLatin1Char('\n')).toStdString());
        // Stops the test on a different count, because the loop below indexes both lists.
        ASSERT_EQ(s.plan.shots.size(), expected.plan.shots.size());
        for (int i = 0; i < s.plan.shots.size(); ++i)
            EXPECT_EQ(s.plan.shots[i].width, expected.plan.shots[i].width);
        // Holds whether a thread or the import itself did the read: a second one would mean that a
        // finished read was thrown away or done twice.
        for (const QString& path : paths)
            EXPECT_EQ(underneath.readsOf(path), 1) << path.toStdString();

        // The tally counts unreadable images among the 40 as well and lists them with their error.
        // Entry 0 is expected to be image 4, the first in path order, in whatever order the
        // threads finished.
        const PrefetchingMetadataReader::Tally tally = reader.takeTally();
        EXPECT_EQ(tally.images, 40);
        EXPECT_EQ(tally.lastModel, QStringLiteral("FC3411"));
        ASSERT_EQ(tally.unreadable.size(), 4u);
        EXPECT_EQ(tally.unreadable[0], std::make_pair(paths[4], QStringLiteral("cannot parse")));
        // Taking the tally empties it, so a second call starts from 0.
        EXPECT_EQ(reader.takeTally().images, 0);
        EXPECT_LE(made.load(), jobs);
    }
}

// Four threads share 20 paths and a look-ahead of 3. The reads go to 3, then to 4 after one result
// is taken, then to 7 after three are dropped, as each freed place allows just one more read.
TEST(PrefetchingReader, ReadsNoFurtherAheadThanItsLimitAndForgetsWhatIsDropped)
{
    MapReader images;
    FakeFacts facts(QStringLiteral("Linux"), QStringLiteral("/f"));
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << facts.add(QStringLiteral("DJI_%1.JPG").arg(i));
        images.images.insert(paths.back(), shot(i));
    }
    LockedReader underneath(images);
    std::atomic<int> made{0};
    PrefetchingMetadataReader reader(
        underneath, 4, 3,
        [&] {
            ++made;
            return std::make_unique<LockedReaderView>(underneath);
        },
        &facts);
    reader.prefetch(paths);
    ASSERT_TRUE(waitUntil([&] { return underneath.allReads() >= 3; }));
    // Read by the threads, each through a reader it made itself.
    EXPECT_GE(made.load(), 1);
    // With 3 places there is work for no more than three of the four threads, and a thread without
    // work has no need of a reader.
    EXPECT_LE(made.load(), 3);
    // Gives a thread that ignored the limit time to show itself; a count checked at once could
    // pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(underneath.allReads(), 3);

    EXPECT_EQ(reader.read(paths[0]).pixelWidth, 4000);
    EXPECT_TRUE(waitUntil([&] { return underneath.allReads() == 4; }));

    // Dropped before they were asked for: the look-ahead moves on past them.
    reader.drop(paths.mid(1, 3));
    EXPECT_TRUE(waitUntil([&] { return underneath.allReads() == 7; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(underneath.allReads(), 7);
    // At most 1 and not exactly 1, since 13 of the 20 images are never reached.
    for (const QString& path : paths)
        EXPECT_LE(underneath.readsOf(path), 1);
}

TEST(PrefetchingReader, AReadIsHandedOutOnceAndAPathOutOfTurnIsReadByTheCaller)
{
    MapReader images;
    FakeFacts facts(QStringLiteral("Linux"), QStringLiteral("/"));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        images.images.insert(facts.add(QLatin1String(name)), shot(2));
    LockedReader underneath(images);
    PrefetchingMetadataReader reader(underneath, 1, 1, nullptr, &facts);
    reader.prefetch({QStringLiteral("/a.jpg"), QStringLiteral("/b.jpg"), QStringLiteral("/c.jpg")});
    // Asks for the last announced path first, then for one never announced, then for the rest. Who
    // does the read may vary with timing, but the count has to be 1 each time, also for the
    // missing image.
    for (const char* p : {"/c.jpg", "/d.jpg", "/a.jpg", "/b.jpg", "/missing.jpg"}) {
        SCOPED_TRACE(p);
        const ImageMetadata image = reader.read(QLatin1String(p));
        EXPECT_EQ(image.readable, QLatin1String(p) != QLatin1String("/missing.jpg"));
        EXPECT_EQ(underneath.readsOf(QLatin1String(p)), 1);
    }
    // Nothing is kept once handed out: asked again, the image is read again.
    EXPECT_EQ(reader.read(QStringLiteral("/a.jpg")).tags, shot(2).tags);
    EXPECT_EQ(underneath.readsOf(QStringLiteral("/a.jpg")), 2);
}

// Entries named like images that the import leaves out unread are not read ahead
// either: a named pipe would block the reading thread in open() for ever.
TEST(PrefetchingReader, ReadsAheadOnlyWhatTheImportReads)
{
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
    MapReader images;
    const QStringList regular{at("DJI_0001.JPG"), at("DJI_0003.JPG")};
    for (const QString& file : regular) {
        // The file goes out of scope at the end of each pass, which flushes and closes it, so its
        // 5 bytes are written out before the reader is given the path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("image") == 5);
        images.images.insert(file, shot(1));
    }
    ASSERT_TRUE(QFile(at("DJI_0000.JPG")).open(QIODevice::WriteOnly));  // empty
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("DJI_0002.JPG")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("nowhere.jpg", QFile::encodeName(at("DJI_0004.JPG")).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DJI_0005.JPG")));

    LockedReader underneath(images);
    // The look-ahead of 10 exceeds the 6 names, so the limit cannot be the reason an entry stays
    // unread.
    PrefetchingMetadataReader reader(underneath, 2, 10);
    QStringList all;
    for (const char* name : {"DJI_0000.JPG", "DJI_0001.JPG", "DJI_0002.JPG", "DJI_0003.JPG", "DJI_0004.JPG",
             "DJI_0005.JPG"})
        all << at(name);
    reader.prefetch(all);
    ASSERT_TRUE(waitUntil([&] { return underneath.allReads() >= 2; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const QString& file : all)
        EXPECT_EQ(underneath.readsOf(file), regular.contains(file) ? 1 : 0) << file.toStdString();
}

// A helper that cannot be started leaves the reads to the reader in this process; one
// that ends without answering costs the image it had (after a second helper did the
// same): that image may end any process that reads it, so it is not read here.
TEST(ProcessReader, FallsBackOnlyWhenNoHelperCanBeStarted)
{
    MapReader images;
    images.images.insert(QStringLiteral("/a.jpg"), shot(3));
    {
        SCOPED_TRACE("no such program");
        const ProcessMetadataReader reader(QStringLiteral("/no/such/program"), {}, images);
        const ImageMetadata image = reader.read(QStringLiteral("/a.jpg"));
        EXPECT_TRUE(image.readable);
        EXPECT_EQ(image.pixelWidth, 4003);
        EXPECT_EQ(image.tags, shot(3).tags);
        EXPECT_FALSE(reader.read(QStringLiteral("/b.jpg")).readable);
        // The call list shows that the unreadable answer for /b.jpg came from the fallback reader
        // and not from a failed helper.
        EXPECT_EQ(images.calls, (QStringList{QStringLiteral("read /a.jpg"), QStringLiteral("read /b.jpg")}));
    }
    // The program true exits at once with status 0 and answers nothing, which makes it a helper
    // that starts but gives no result. Where it is not found, this half is left out.
    const QString quits = QStandardPaths::findExecutable(QStringLiteral("true"));
    if (!quits.isEmpty()) {
        SCOPED_TRACE(quits.toStdString());
        // Drops the two calls of the block above, so that the empty list at the end means no
        // fallback read took place.
        images.calls.clear();
        const ProcessMetadataReader reader(quits, {}, images);
        const ImageMetadata image = reader.read(QStringLiteral("/a.jpg"));
        EXPECT_FALSE(image.readable);
        EXPECT_EQ(image.error, QStringLiteral("/a.jpg: the metadata reader ended on this image (exit status 0)"));
        EXPECT_TRUE(images.calls.isEmpty());
    }
}

}  // namespace
