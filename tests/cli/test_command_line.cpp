// The program's own options answer on the console before any window exists; every
// other command line still goes to Qt.
#include "command_line.h"
#include "planstate.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

QStringList commandLine(std::initializer_list<const char*> arguments)
{
    QStringList list{QStringLiteral("zorvane")};
    for (const char* a : arguments)
        list << QString::fromUtf8(a);
    return list;
}

TEST(CommandLine, VersionIsTheOneTheWindowTitleShows)
{
    const std::string expected = "zorvane " + PlanState().VERSION.toStdString() + "\n";
    for (const char* option : {"--version", "-v"}) {
        SCOPED_TRACE(option);
        std::ostringstream out;
        EXPECT_EQ(runCommandLine(commandLine({option}), out), 0);
        EXPECT_EQ(out.str(), expected);
    }
}

TEST(CommandLine, HelpNamesTheOptions)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        std::ostringstream out;
        EXPECT_EQ(runCommandLine(commandLine({option}), out), 0);
        const std::string text = out.str();
        EXPECT_EQ(text.rfind("Usage: zorvane", 0), 0u) << text;
        EXPECT_NE(text.find("--version"), std::string::npos);
        EXPECT_NE(text.find("--help"), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
    }
}

TEST(CommandLine, AnythingElseStartsTheWindowAndPrintsNothing)
{
    const QStringList cases[] = {
        {QStringLiteral("zorvane")},
        commandLine({"-platform", "offscreen"}),
        commandLine({"-style", "Fusion", "--version"}),  // only the first argument is ours
        commandLine({"--versions"}),
        commandLine({"version"}),
        commandLine({""}),
        {},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        std::ostringstream out;
        EXPECT_EQ(runCommandLine(arguments, out), std::nullopt);
        EXPECT_TRUE(out.str().empty());
    }
}

}  // namespace
