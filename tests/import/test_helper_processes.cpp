// The import's helper processes under hostile conditions: a helper never outlives the
// program that started it, and none is left behind, running or unreaped.
#include "fakes.h"
#include "hostile_images.h"
#include "metadata_process.h"
#include "processes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>
#include <thread>

namespace {

#ifdef ZORVANE_TEST_HELPERS
// A helper stuck where it cannot see its standard input end (here asleep, in the
// field blocked in open() on a named pipe) still ends with its killed parent.
TEST(HelperProcess, EndsWhenTheProgramThatStartedItIsKilled)
{
    QProcess parent;
    parent.start(QStringLiteral(ZORVANE_TEST_HELPERS),
        {QStringLiteral("parent"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo $$ >&2; exec sleep 600")});
    ASSERT_TRUE(parent.waitForStarted(10000));
    QByteArray out, err;
    for (int i = 0; i < 100 && (!out.contains('\n') || !err.contains('\n')); ++i) {
        parent.waitForReadyRead(100);
        out += parent.readAllStandardOutput();
        err += parent.readAllStandardError();
    }
    ASSERT_EQ(out, "started\n");
    const pid_t helper = static_cast<pid_t>(err.trimmed().toLong());
    ASSERT_GT(helper, 0) << err.constData();
    ASSERT_FALSE(processes::ended(helper));

    ::kill(static_cast<pid_t>(parent.processId()), SIGKILL);
    ASSERT_TRUE(parent.waitForFinished(10000));
    const bool ended = processes::waitForEnd(helper, 5);
    if (!ended)
        ::kill(helper, SIGKILL);
    EXPECT_TRUE(ended) << "the helper " << helper << " outlived its parent";
    EXPECT_TRUE(processes::children().empty());
}

// A helper that stops answering (SIGSTOP stands in for a hang in exiv2) costs one
// image, reported as not read; the images after it are read by a new helper.
TEST(HelperProcess, OneThatStopsAnsweringIsKilledAndTheImportGoesOn)
{
    struct Seen {
        ImageMetadata before, stalled, after;
        qint64 stalledMs = 0;
        std::vector<pid_t> helpersBefore, helpersAfter;
        char stoppedStateAfter = '?';
    };
    MapReader inProcess;
    // A reader serves the thread that made it: the whole import runs on one thread,
    // which the test abandons when a read never returns.
    auto import = std::async(std::launch::async, [&] {
        Seen seen;
        const ProcessMetadataReader reader(
            QStringLiteral(ZORVANE_TEST_HELPERS), {QStringLiteral("serve")}, inProcess, 1);
        seen.before = reader.read(QStringLiteral("/f/DJI_0001.JPG"));
        seen.helpersBefore = processes::children();
        QElapsedTimer clock;
        clock.start();
        seen.stalled = reader.read(QStringLiteral("/f/DJI_STOP.JPG"));
        seen.stalledMs = clock.elapsed();
        if (!seen.helpersBefore.empty())
            seen.stoppedStateAfter = processes::stateOf(seen.helpersBefore.front());
        seen.after = reader.read(QStringLiteral("/f/DJI_0003.JPG"));
        seen.helpersAfter = processes::children();
        return seen;
    });
    if (import.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        for (pid_t helper : processes::children())
            ::kill(helper, SIGKILL);
        import.wait();
        FAIL() << "the read waited for the stopped helper";
    }
    const Seen seen = import.get();
    EXPECT_EQ(seen.before.tags.value(QLatin1String(tagkey::MODEL)), QStringLiteral("DJI_0001.JPG"));
    ASSERT_EQ(seen.helpersBefore.size(), 1u);

    EXPECT_FALSE(seen.stalled.readable);
    EXPECT_EQ(seen.stalled.error, QStringLiteral("/f/DJI_STOP.JPG: no answer from the metadata reader within 1 s"));
    EXPECT_GE(seen.stalledMs, 1000);
    // Killed and reaped at once, not only when the reader ends.
    EXPECT_EQ(seen.stoppedStateAfter, 0);

    EXPECT_EQ(seen.after.tags.value(QLatin1String(tagkey::MODEL)), QStringLiteral("DJI_0003.JPG"));
    ASSERT_EQ(seen.helpersAfter.size(), 1u);
    EXPECT_NE(seen.helpersAfter.front(), seen.helpersBefore.front());
    EXPECT_TRUE(inProcess.calls.isEmpty());
    EXPECT_TRUE(processes::children().empty());
    EXPECT_EQ(processes::stateOf(seen.helpersAfter.front()), 0);
}

// Reads the paths through one reader on a thread of their own, as an import does,
// giving up (and killing what the test started) when the reads do not end in time.
std::vector<ImageMetadata> readAll(const MetadataReader& reader, const QStringList& paths, int patienceSeconds = 60)
{
    auto reads = std::async(std::launch::async, [&] {
        std::vector<ImageMetadata> images;
        for (const QString& path : paths)
            images.push_back(reader.read(path));
        return images;
    });
    if (reads.wait_for(std::chrono::seconds(patienceSeconds)) != std::future_status::ready) {
        for (pid_t helper : processes::children())
            ::kill(helper, SIGKILL);
        reads.wait();
        ADD_FAILURE() << "the reads did not end";
        return {};
    }
    return reads.get();
}

// Which helper (by process id) was sent each path, from TEST_HELPERS_LOG.
QList<QPair<QString, QString>> requestsLogged(const QString& log)
{
    QFile file(log);
    QList<QPair<QString, QString>> requests;
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int blank = line.indexOf(' ');
        if (blank > 0)
            requests.append({QString::fromLocal8Bit(line.left(blank)), QString::fromLocal8Bit(line.mid(blank + 1))});
    }
    return requests;
}

// An image its helper crashed on (a stack overflow, a file cut short under the
// reader's mapping) or hung on is read once more by a fresh helper and then reported
// with the reason; it is never read in this process, and the images around it are
// read by helpers as usual.
TEST(HelperProcess, AnImageTheHelperDiesOrHangsOnGetsOneFreshHelperAndIsThenReported)
{
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"DJI_SEGV.JPG", "the metadata reader crashed on this image (SIGSEGV)"},
        {"DJI_MAP.DNG", "the metadata reader crashed on this image (SIGBUS)"},
        {"DJI_STOP.JPG", "no answer from the metadata reader within 1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString bad = dir.filePath(QLatin1String(c.name));
        {
            QFile file(bad);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(64 * 1024, 'x'));
        }
        // Cuts the file when a helper has mapped it, as a card copied again over the folder does.
        std::atomic<bool> done{false};
        std::thread cutter([&] {
            while (!done && !QFile::exists(bad + QStringLiteral(".mapped")))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QFile(bad).resize(0);
        });
        const QString log = dir.filePath(QStringLiteral("requests.log"));
        qputenv("TEST_HELPERS_LOG", QFile::encodeName(log));
        MapReader inProcess;
        std::vector<ImageMetadata> images;
        {
            const ProcessMetadataReader reader(
                QStringLiteral(ZORVANE_TEST_HELPERS), {QStringLiteral("serve")}, inProcess, 1);
            images = readAll(reader, {dir.filePath(QStringLiteral("DJI_0001.JPG")), bad,
                                         dir.filePath(QStringLiteral("DJI_0003.JPG"))});
        }
        qunsetenv("TEST_HELPERS_LOG");
        done = true;
        cutter.join();
        ASSERT_EQ(images.size(), 3u);
        EXPECT_EQ(images[0].tags.value(QLatin1String(tagkey::MODEL)), QStringLiteral("DJI_0001.JPG"));
        EXPECT_FALSE(images[1].readable);
        EXPECT_EQ(images[1].error, bad + QStringLiteral(": ") + QLatin1String(c.reason));
        EXPECT_EQ(images[2].tags.value(QLatin1String(tagkey::MODEL)), QStringLiteral("DJI_0003.JPG"));
        EXPECT_TRUE(inProcess.calls.isEmpty()) << inProcess.calls.join(QLatin1Char(' ')).toStdString();

        // The image went to two helpers, and the one after it to a third.
        const QList<QPair<QString, QString>> requests = requestsLogged(log);
        QStringList helpersOfBad, helpersOfNext;
        for (const auto& r : requests) {
            if (r.second == bad)
                helpersOfBad << r.first;
            if (r.second.endsWith(QLatin1String("DJI_0003.JPG")))
                helpersOfNext << r.first;
        }
        ASSERT_EQ(helpersOfBad.size(), 2);
        EXPECT_NE(helpersOfBad.at(0), helpersOfBad.at(1));
        ASSERT_EQ(helpersOfNext.size(), 1);
        EXPECT_FALSE(helpersOfBad.contains(helpersOfNext.front()));
        EXPECT_TRUE(processes::children().empty());
    }
}

// exiv2 itself in the helper: a CRW heap that overflows its stack, a sparse 1 TB
// "JPEG" whose zeros it scans and a DNG cut short right after exiv2 mapped it cost
// their image each, with the reason, and nothing else; none of them is read in this
// process.
TEST(HelperProcess, ImagesThatCrashOrHangExiv2CostThemselvesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString crw = dir.filePath(QStringLiteral("DJI_0004.JPG"));
    const QString sparse = dir.filePath(QStringLiteral("DJI_0005.JPG"));
    const QString dng = dir.filePath(QStringLiteral("DJI_0006.DNG"));
    ASSERT_TRUE(hostile::writeCrwHeap(crw));
    ASSERT_TRUE(hostile::writeSparseJpeg(sparse));
    {
        QFile file(dng);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(hostile::tinyTiff());
    }
    const QString missing = dir.filePath(QStringLiteral("DJI_0007.JPG"));
    qputenv("LD_PRELOAD", ZORVANE_CUT_UNDER_MAPPING);
    qputenv("CUT_UNDER_MAPPING", QFile::encodeName(QFileInfo(dng).canonicalFilePath()));
    MapReader inProcess;
    std::vector<ImageMetadata> images;
    {
        const ProcessMetadataReader reader(QStringLiteral(ZORVANE_TEST_HELPERS), {QStringLiteral("exiv2")}, inProcess, 1);
        images = readAll(reader, {crw, sparse, dng, missing});
    }
    qunsetenv("LD_PRELOAD");
    qunsetenv("CUT_UNDER_MAPPING");
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0].error, crw + QStringLiteral(": the metadata reader crashed on this image (SIGSEGV)"));
    EXPECT_EQ(images[1].error, sparse + QStringLiteral(": no answer from the metadata reader within 1 s"));
    EXPECT_EQ(images[2].error, dng + QStringLiteral(": the metadata reader crashed on this image (SIGBUS)"));
    QFile put(dng);
    EXPECT_TRUE(put.open(QIODevice::ReadOnly));
    EXPECT_EQ(put.readAll(), hostile::tinyTiff());
    // The helper after them reads as exiv2 reads.
    EXPECT_FALSE(images[3].readable);
    EXPECT_TRUE(images[3].error.startsWith(missing)) << images[3].error.toStdString();
    EXPECT_FALSE(images[3].error.contains(QLatin1String("metadata reader"))) << images[3].error.toStdString();
    EXPECT_TRUE(inProcess.calls.isEmpty()) << inProcess.calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(processes::children().empty());
}

// A stop asked for while a helper is at an image ends that read at once, however long
// its limit, and the reads after it are not made.
TEST(HelperProcess, AStopEndsAReadThatHangsAtOnce)
{
    MapReader inProcess;
    std::atomic<bool> stop{false};
    std::vector<ImageMetadata> images;
    qint64 ms = 0;
    {
        const ProcessMetadataReader reader(
            QStringLiteral(ZORVANE_TEST_HELPERS), {QStringLiteral("serve")}, inProcess, 60, &stop);
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = true;
        });
        QElapsedTimer clock;
        clock.start();
        images = readAll(reader, {QStringLiteral("/f/DJI_STOP.JPG"), QStringLiteral("/f/DJI_0002.JPG")}, 30);
        ms = clock.elapsed();
        stopper.join();
    }
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].error, QStringLiteral("/f/DJI_STOP.JPG: not read, the reading was stopped"));
    EXPECT_EQ(images[1].error, QStringLiteral("/f/DJI_0002.JPG: not read, the reading was stopped"));
    EXPECT_LT(ms, 10000);
    EXPECT_TRUE(inProcess.calls.isEmpty());
    EXPECT_TRUE(processes::children().empty());
}

// Threads that read through one reader at once each talk to a helper of their own,
// the same one for all of a thread's reads. A helper ends with its thread, and a
// thread that reads later finds the ended ones reaped: short-lived threads (the
// window reads ahead on threads of each import) leave nothing behind.
TEST(HelperReader, EachThreadReadsThroughAHelperOfItsOwn)
{
    MapReader inProcess;
    QStringList helpersOf[2];
    std::vector<pid_t> afterwards;
    QString later;
    {
        const HelperMetadataReader reader(QStringLiteral(ZORVANE_TEST_HELPERS), {QStringLiteral("serve")}, inProcess);
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 3; ++i)
                    helpersOf[t] << reader.read(QStringLiteral("/f/DJI_000%1.JPG").arg(i)).tags.value(QStringLiteral("pid"));
            });
        for (std::thread& t : threads)
            t.join();
        for (const QStringList& pids : helpersOf)
            EXPECT_TRUE(processes::waitForEnd(static_cast<pid_t>(pids.value(0).toLong()), 5));
        std::thread([&] {
            later = reader.read(QStringLiteral("/f/DJI_0009.JPG")).tags.value(QStringLiteral("pid"));
            afterwards = processes::children();
        }).join();
    }
    for (const QStringList& pids : helpersOf) {
        ASSERT_EQ(pids.size(), 3);
        EXPECT_FALSE(pids.front().isEmpty());
        EXPECT_EQ(pids.count(pids.front()), 3);
    }
    EXPECT_NE(helpersOf[0].front(), helpersOf[1].front());
    EXPECT_EQ(afterwards, std::vector<pid_t>{static_cast<pid_t>(later.toLong())});
    EXPECT_TRUE(inProcess.calls.isEmpty());
    EXPECT_TRUE(processes::children().empty());
}

struct CopiesRun {
    QStringList lines;
    bool finished = false;
};

CopiesRun readThroughCopies(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(ZORVANE_TEST_HELPERS), QStringList{QStringLiteral("forked")} + arguments);
    CopiesRun run;
    run.finished = p.waitForStarted(10000) && p.waitForFinished(30000);
    if (!run.finished)
        p.kill();
    run.lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Helpers copied from the program (no program start) read what they are sent; one
// that stops answering is killed at the limit like a started one, the rest of its
// requests go to the program started anew, and no copy outlives the reading.
TEST(ForkedHelpers, CopiesOfTheProgramReadAndAStuckOneIsReplacedByTheProgramStartedAnew)
{
    const CopiesRun run = readThroughCopies({QStringLiteral("/f/DJI_0001.JPG"), QStringLiteral("/f/DJI_0002.JPG"),
        QStringLiteral("/f/DJI_STOP.JPG"), QStringLiteral("/f/DJI_0004.JPG"), QStringLiteral("/f/DJI_0005.JPG")});
    ASSERT_TRUE(run.finished) << run.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(run.lines.size(), 7) << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.lines.at(0), QStringLiteral("copies 2"));
    const QStringList first = run.lines.at(1).split(QLatin1Char(' '));
    const QStringList second = run.lines.at(2).split(QLatin1Char(' '));
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first.at(1), QStringLiteral("DJI_0001.JPG"));
    // A copy runs what its parent runs.
    EXPECT_EQ(first.at(3), QStringLiteral("forked"));
    EXPECT_EQ(second.mid(1), QStringList{QStringLiteral("DJI_0002.JPG")} + first.mid(2));
    EXPECT_EQ(run.lines.at(3), QStringLiteral("2 /f/DJI_STOP.JPG: no answer from the metadata reader within 1 s - -"));
    const QStringList fourth = run.lines.at(4).split(QLatin1Char(' '));
    const QStringList fifth = run.lines.at(5).split(QLatin1Char(' '));
    ASSERT_EQ(fourth.size(), 4);
    EXPECT_EQ(fourth.at(1), QStringLiteral("DJI_0004.JPG"));
    EXPECT_NE(fourth.at(2), first.at(2));
    EXPECT_EQ(fourth.at(3), QStringLiteral("serve"));
    EXPECT_EQ(fifth.mid(1), QStringList{QStringLiteral("DJI_0005.JPG")} + fourth.mid(2));
    EXPECT_EQ(run.lines.at(6), QStringLiteral("children 0"));
}

// A process that already runs another thread is not copied (the copy would hold that
// thread's locks as they were): its reads go to the program started anew.
TEST(ForkedHelpers, NoCopiesOfAProgramThatRunsAnotherThread)
{
    const CopiesRun run = readThroughCopies({QStringLiteral("--thread"), QStringLiteral("/f/DJI_0001.JPG")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.lines.size(), 3) << run.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.lines.at(0), QStringLiteral("copies 0"));
    const QStringList read = run.lines.at(1).split(QLatin1Char(' '));
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(read.at(1), QStringLiteral("DJI_0001.JPG"));
    EXPECT_EQ(read.at(3), QStringLiteral("serve"));
    EXPECT_EQ(run.lines.at(2), QStringLiteral("children 0"));
}
#endif

}  // namespace
