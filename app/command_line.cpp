/*
 * Answers help and version requests with plain text, before any window or application object is
 * needed. runCommandLine compares the first argument with the rows of a table and runs the
 * matching function, whose result becomes the exit status. An empty result means that nothing
 * matched, and main then goes on to the window program with the arguments untouched.
 */
#include "command_line.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace {

const char* const kUsage =
    "Usage: zorvane [option]\n"
    "Plans the shooting grid of a spherical panorama; without an option the window opens.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text and exit\n"
    "  -v, --version  print the version and exit\n"
    "\n"
    "Any other argument is handed to Qt (for example -platform, -style).\n";

int printVersion(const QStringList&, std::ostream& out)
{
    out << "zorvane " << ZORVANE_VERSION << '\n';
    return 0;
}

int printUsage(const QStringList&, std::ostream& out)
{
    out << kUsage;
    return 0;
}

struct Command {
    const char* shortName;
    const char* longName;
    // Gets the arguments after the command's own name.
    int (*run)(const QStringList& rest, std::ostream& out);
};

// New commands are rows here.
const std::array<Command, 2> kCommands{{
    {"-h", "--help", printUsage},
    {"-v", "--version", printVersion},
}};

}  // namespace

// Only the argument right after the program name counts: "-style x --help" gives no match.
std::optional<int> runCommandLine(const QStringList& arguments, std::ostream& out)
{
    if (arguments.size() < 2)
        return std::nullopt;
    const QString& first = arguments.at(1);
    for (const Command& command : kCommands) {
        // mid(2) drops the program name and the option itself.
        if (first == QLatin1String(command.shortName) || first == QLatin1String(command.longName))
            return command.run(arguments.mid(2), out);
    }
    return std::nullopt;
}
