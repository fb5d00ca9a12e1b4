// The program as a user runs it on a machine whose session bus takes connections and
// never answers: it must still do its work and end.
#include "silent_bus.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramOnASilentSessionBus, PlanWritesItsDocumentAndEnds)
{
    const SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString xml = home.filePath(QStringLiteral("plan.xml"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(silent.address()));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZORVANE_EXECUTABLE),
            {QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("MAV"), QStringLiteral("--xml"), xml});
    // Far longer than the program needs; a program that waits for the bus never ends.
    const bool ended = p.waitForFinished(30000);
    if (!ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "zorvane plan still waited for the session bus after 30 s";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_GT(QFileInfo(xml).size(), 0);
    EXPECT_EQ(p.state(), QProcess::NotRunning);
}

}  // namespace
