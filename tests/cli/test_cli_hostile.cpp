// The program a user runs, fed a card that is hostile to the import: it finishes,
// and none of its metadata helpers is left behind.
#include "cli_fixture.h"
#include "import/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The processes this test started and every process they started: while it lives, a
// process of theirs whose parent ends is handed to the test instead of to init, so
// that a helper the program leaves behind is one of the test's children. Other
// processes of the same program (a window left open, another test's run) are not
// looked at.
class OwnDescendants {
public:
    OwnDescendants()
        : before_(processes::children())
    {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    }
    ~OwnDescendants()
    {
        for (pid_t pid : started())
            ::kill(pid, SIGKILL);
        for (pid_t pid : started())
            ::waitpid(pid, nullptr, 0);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // Those still running (ended ones wait to be reaped, which is the test's part).
    std::vector<pid_t> running() const
    {
        std::vector<pid_t> out;
        for (pid_t pid : started())
            if (!processes::ended(pid))
                out.push_back(pid);
        return out;
    }

private:
    std::vector<pid_t> started() const
    {
        std::vector<pid_t> out;
        for (pid_t pid : processes::children())
            if (std::find(before_.begin(), before_.end(), pid) == before_.end())
                out.push_back(pid);
        return out;
    }

    const std::vector<pid_t> before_;
};

// A named pipe named like an image: the read-ahead once blocked in open() on it, and
// the program waited for its helper for ever.
TEST(HostileCard, ANamedPipeAmongTheImagesNeitherHangsNorLeavesAHelperBehind)
{
    CliFixture f;
    const QString folder = writePanoFolder(f.path(QStringLiteral("card/100_0001")), 3);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/DJI_0500.JPG")).constData(), 0600), 0);

    const OwnDescendants own;
    QProcess p;
    p.start(QStringLiteral(ZORVANE_EXECUTABLE),
        {QStringLiteral("import"), QStringLiteral("--xml"), f.path(QStringLiteral("out.xml")), folder});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(60000);
    if (!finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    ASSERT_TRUE(finished) << "the import hung on the named pipe";
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("3 images, FC3411"))) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.path(QStringLiteral("out.xml"))));
    EXPECT_TRUE(own.running().empty()) << own.running().size() << " of its processes left running";
}

}  // namespace
