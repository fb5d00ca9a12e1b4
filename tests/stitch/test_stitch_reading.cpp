// The stitch reads its pictures through helper processes: a picture that crashes
// exiv2 fails its folder, named, and leaves no work folder; Ctrl-C and SIGTERM end a
// read that would take hours; no helper outlives the run.
#include "import/dji_fixture.h"
#include "import/hostile_images.h"
#include "import/processes.h"
#include "stitch_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

#ifdef ZORVANE_EXECUTABLE
// Two ordinary pictures and `bad`, which the test makes hostile.
QString folderWith(const QString& card, const QString& bad)
{
    // The one folder given to the program; its name is also the prefix of the messages the tests
    // look for.
    const QString folder = card + QStringLiteral("/100_0001");
    QDir().mkpath(folder);
    // i = 0 and 1 give DJI_0001.JPG and DJI_0002.JPG, taken one second apart at yaws 0.00 and
    // 90.00.
    for (int i = 0; i < 2; ++i)
        fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i + 1),
            fixture::djiShot(QStringLiteral("FC3411"), QStringLiteral("2026:05:01 10:00:0%1").arg(i),
                QStringLiteral("%1.00").arg(i * 90), QStringLiteral("-10.00"), QStringLiteral("+0.00"),
                QStringLiteral("+0.00"), QStringLiteral("+50.20")));
    // Just the path: the file does not exist yet, and the caller has to write it before the stitch
    // starts.
    return folder + QLatin1Char('/') + bad;
}

// Hidden entries count too, so a work folder with a leading dot would show up in the comparison.
QStringList leftInOutput(const QString& out)
{
    return QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class StitchReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test's body from running.
        if (!missingTools(qEnvironmentVariable("PATH"), ToolUse{}).empty())
            GTEST_SKIP() << "Hugin's tools are not installed";
        // Has to come before a test starts the program, since each test ends by asking
        // leftRunning().
        ASSERT_TRUE(processes::adoptOrphans());
    }
};

TEST_F(StitchReading, APictureThatCrashesTheReaderFailsItsFolderNamed)
{
    QTemporaryDir card, out;
    const QString bad = folderWith(card.path(), QStringLiteral("DJI_0003.JPG"));
    ASSERT_TRUE(hostile::writeCrwHeap(bad));
    QProcess p;
    p.start(QStringLiteral(ZORVANE_EXECUTABLE),
        {QStringLiteral("stitch"), QStringLiteral("--output-dir"), out.path(), card.path() + QStringLiteral("/100_0001")});
    // Two minutes is a ceiling against a hang, not an expected time.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The exit code means something only after a normal exit, so this is asserted first: the
    // helper may crash, the program may not.
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(p.exitCode(), 1);
    // The message names the picture twice, by file name and by the full path filled in for %1.
    EXPECT_TRUE(err.contains(QStringLiteral("100_0001: unreadable image DJI_0003.JPG: %1: the metadata reader crashed "
                                            "on this image (SIGSEGV), nothing written\n")
                                 .arg(bad)))
        << err.toStdString();
    // The report and the card's overview, which names the failure; no work folder.
    EXPECT_EQ(leftInOutput(out.path()), QStringList({QStringLiteral("index.html"), QStringLiteral("stitch-report.json")}));
    EXPECT_TRUE(processes::leftRunning().empty());
}

TEST_F(StitchReading, ASignalEndsAReadOfAHugeSparsePicture)
{
    // Each signal gets a fresh card and output folder, so the second round cannot find the first
    // one's report.
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QTemporaryDir card, out;
        ASSERT_TRUE(hostile::writeSparseJpeg(folderWith(card.path(), QStringLiteral("DJI_0003.JPG"))));
        QProcess p;
        p.start(QStringLiteral(ZORVANE_EXECUTABLE), {QStringLiteral("stitch"), QStringLiteral("--output-dir"),
                                                        out.path(), card.path() + QStringLiteral("/100_0001")});
        ASSERT_TRUE(p.waitForStarted());
        // Long enough for the reader to be deep in the zeros.
        ASSERT_FALSE(p.waitForFinished(1500));
        // Started right before the signal, so the 1.5 seconds of reading above are not counted.
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(p.processId()), signal);
        // Waits longer than the 5 seconds allowed below: a slow end fails on its time, no end at
        // all fails here. The kill comes before the assertion, which would leave the test with the
        // program still running.
        const bool ended = p.waitForFinished(10000);
        if (!ended)
            p.kill();
        ASSERT_TRUE(ended);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // 130 is 128 + 2, the shell's number for SIGINT. SIGTERM is expected to give the same, not
        // 143.
        EXPECT_EQ(p.exitCode(), 130);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("100_0001: cancelled, nothing written\n")));
        // Unlike a failed folder, a cancelled run leaves no index.html, just the report.
        EXPECT_EQ(leftInOutput(out.path()), QStringList{QStringLiteral("stitch-report.json")});
        EXPECT_TRUE(processes::leftRunning().empty());
    }
}
#endif

}  // namespace
