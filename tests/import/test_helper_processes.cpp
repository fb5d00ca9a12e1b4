// The import's helper processes under hostile conditions: a helper never outlives the
// program that started it, and none is left behind, running or unreaped.
#include "metadata_process.h"
#include "processes.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

#ifdef ZORVANE_HELPER_PARENT
// A helper stuck where it cannot see its standard input end (here asleep, in the
// field blocked in open() on a named pipe) still ends with its killed parent.
TEST(HelperProcess, EndsWhenTheProgramThatStartedItIsKilled)
{
    QProcess parent;
    parent.start(QStringLiteral(ZORVANE_HELPER_PARENT),
        {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("echo $$ >&2; exec sleep 600")});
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
#endif

}  // namespace
