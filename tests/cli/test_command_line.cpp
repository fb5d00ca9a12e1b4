// The program's own options answer on the console before any window exists; every
// other command line still goes to Qt.
#include "cli_options.h"
#include "command_line.h"
#include "planstate.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Hands argument lists to runCommandLine and checks the optional status it returns together with
// the text left in two string streams; no process is started. Three outcomes are told apart: 0
// with text on the output stream, 2 with text on the error stream, and std::nullopt with both
// streams empty, which leaves the line to Qt. One test goes to commandUsage directly and holds its
// text against the setting and output tables. commandLine puts the program name in front, so the
// first argument a user types stands at index 1.
QStringList commandLine(std::initializer_list<const char*> arguments)
{
    QStringList list{QStringLiteral("zorvane")};
    for (const char* a : arguments)
        list << QString::fromUtf8(a);
    return list;
}

TEST(CommandLine, VersionIsTheOneTheWindowTitleShows)
{
    // The expected line is built from a fresh PlanState, so a new version number needs no edit
    // here.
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
        // rfind with position 0 can match only at index 0, so this is a starts-with test; the same
        // words further on give npos.
        EXPECT_EQ(text.rfind("Usage: zorvane", 0), 0u) << text;
        EXPECT_NE(text.find("--version"), std::string::npos);
        EXPECT_NE(text.find("--help"), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
    }
}

// The commands' help fits a terminal of 80 columns, and the wrapping loses no word of
// any option's help; each command describes --pto as what it writes.
TEST(CommandLine, CommandHelpFitsEightyColumnsAndKeepsEveryWord)
{
    for (const unsigned command : {unsigned(kPlanCommand), unsigned(kImportCommand)}) {
        SCOPED_TRACE(command);
        const QString usage = commandUsage(command);
        for (const QString& line : usage.split(QLatin1Char('\n')))
            EXPECT_LE(line.size(), 80) << line.toStdString();
        // simplified() turns each run of whitespace into one blank, wrapped line breaks and
        // indents included, so a help text split over two lines is found again as one string.
        const QString flowing = usage.simplified();
        for (const SettingRow& row : settingRows()) {
            // commands is a bit mask: a row is looked for only in the usage of a command whose bit
            // it carries.
            if (row.commands & command) {
                EXPECT_TRUE(flowing.contains(QString::fromUtf8(row.help).simplified())) << row.help;
            }
        }
        for (const OutputRow& row : outputRows()) {
            if (row.commands & command) {
                // A null importHelp means that import shares the general help text.
                const char* help = command == kImportCommand && row.importHelp ? row.importHelp : row.help;
                EXPECT_TRUE(flowing.contains(QString::fromUtf8(help))) << row.name;
            }
        }
    }
    // The newline inside the literal pins the wrap as well: the line has to end right after
    // "Hugin", in the middle of the quoted name.
    EXPECT_TRUE(commandUsage(kImportCommand).contains(QStringLiteral("  --pto FILE          Hugin project of the imported images, as \"Save Hugin\n")));
    EXPECT_FALSE(commandUsage(kImportCommand).contains(QStringLiteral("template")));
    EXPECT_TRUE(commandUsage(kPlanCommand).contains(QStringLiteral("  --pto FILE          Hugin project template of the plan\n")));
    EXPECT_TRUE(commandUsage(kPlanCommand).contains(
        QStringLiteral("  --linear            linear grid; taken only by the up-down modes 0 and 2, the\n"
                       "                      others lay their shots out row by row\n")));
}

TEST(CommandLine, NoArgumentsOrQtsOwnOptionsStartTheWindowAndPrintNothing)
{
    // The last row is a list without even a program name; it too must give std::nullopt.
    const QStringList cases[] = {
        {QStringLiteral("zorvane")},
        commandLine({"-platform", "offscreen"}),
        commandLine({"--platform", "offscreen"}),
        commandLine({"-style", "Fusion", "--version"}),  // only the first argument is ours
        commandLine({"-style=Fusion"}),
        commandLine({"-qwindowgeometry", "800x600+0+0"}),
        commandLine({"-display", ":1"}),
        commandLine({"-reverse"}),
        {},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        std::ostringstream out, err;
        EXPECT_EQ(runCommandLine(arguments, out, err), std::nullopt);
        EXPECT_TRUE(out.str().empty());
        EXPECT_TRUE(err.str().empty());
    }
}

TEST(CommandLine, AnyOtherFirstArgumentIsAUsageErrorThatListsTheCommands)
{
    // An empty first argument still counts as one and is reported as ''. "-stylee" shows that
    // "-style" is not matched as a mere prefix.
    for (const char* first : {"--verison", "--versions", "version", "", "-x", "plans", "-stylee", "DJI_0001.JPG"}) {
        SCOPED_TRACE(first);
        std::ostringstream out, err;
        EXPECT_EQ(runCommandLine(commandLine({first, "--xml", "x.xml"}), out, err), 2);
        EXPECT_TRUE(out.str().empty());
        const std::string text = err.str();
        EXPECT_EQ(text.rfind(std::string("zorvane: unknown command or option '") + first + "'\n", 0), 0u) << text;
        for (const char* command : {"zorvane plan", "zorvane import", "zorvane stitch"})
            EXPECT_NE(text.find(command), std::string::npos) << command;
    }
}

}  // namespace
