/*
 * Runs real shell processes and a real widget through the system's theme platform, with no fake in
 * between. The exit status cases keep three outcomes apart: the program's own status, -1 for one
 * ended by a signal, and no value for one that could not start.
 */
#include "theme_platform.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ExitStatusOf, GivesTheStatusOrNothingWhenItCannotRun)
{
    EXPECT_EQ(exitStatusOf(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")}), 0);
    EXPECT_EQ(exitStatusOf(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo noise; echo more >&2; exit 3")}), 3);
    EXPECT_EQ(exitStatusOf(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}), -1);
    EXPECT_EQ(exitStatusOf(QStringLiteral("zorvane-no-such-program"), {}), std::nullopt);
}

TEST(ExitStatusOf, WaitsThroughMoreOutputThanAPipeHolds)
{
    // The output is larger than pipes usually hold, so a caller that waited without draining or
    // discarding it would leave head blocked on its write and never get the 4.
    EXPECT_EQ(exitStatusOf(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("head -c 1000000 /dev/zero; exit 4")}), 4);
}

#if defined(Q_OS_LINUX)
// What the desktop portal answers depends on the desktop the tests run under; the
// portal read itself is tested against a bus of the tests' own.
TEST(SystemThemePlatform, LinuxReadsNeitherRegistryNorDefaults)
{
    const SystemThemePlatform platform;
    EXPECT_EQ(platform.platformName(), QStringLiteral("Linux"));
    EXPECT_EQ(platform.appsUseLightTheme(), std::nullopt);
    EXPECT_EQ(platform.runDefaultsReadAppleInterfaceStyle(), std::nullopt);
}
#endif

TEST(SystemThemePlatform, NativeHandleOfAWindow)
{
    const SystemThemePlatform platform;
    QWidget window;
    quintptr handle = 0;
    EXPECT_TRUE(platform.nativeWindowHandle(&window, handle));
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(handle, static_cast<quintptr>(window.winId()));
    EXPECT_FALSE(platform.nativeWindowHandle(nullptr, handle));
}

}  // namespace
