// The program a user runs, fed a card that is hostile to the import: it finishes,
// and none of its metadata helpers is left behind.
#include "cli_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Processes running this build's program, found by their executable.
std::vector<pid_t> programProcesses()
{
    std::vector<pid_t> out;
    const QString program = QFileInfo(QStringLiteral(ZORVANE_EXECUTABLE)).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toLong(&number));
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == program)
            out.push_back(pid);
    }
    return out;
}

// A named pipe named like an image: the read-ahead once blocked in open() on it, and
// the program waited for its helper for ever.
TEST(HostileCard, ANamedPipeAmongTheImagesNeitherHangsNorLeavesAHelperBehind)
{
    CliFixture f;
    const QString folder = writePanoFolder(f.path(QStringLiteral("card/100_0001")), 3);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/DJI_0500.JPG")).constData(), 0600), 0);
    ASSERT_TRUE(programProcesses().empty());

    QProcess p;
    p.start(QStringLiteral(ZORVANE_EXECUTABLE),
        {QStringLiteral("import"), QStringLiteral("--xml"), f.path(QStringLiteral("out.xml")), folder});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(60000);
    if (!finished) {
        for (pid_t pid : programProcesses())
            ::kill(pid, SIGKILL);
        p.waitForFinished(10000);
    }
    ASSERT_TRUE(finished) << "the import hung on the named pipe";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("3 images, FC3411"))) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("out.xml"))));
    EXPECT_TRUE(programProcesses().empty());
}

}  // namespace
