// The import's helper processes under hostile conditions: a helper never outlives the
// program that started it, and none is left behind, running or unreaped.
#include "fakes.h"
#include "metadata_process.h"
#include "processes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <future>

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
