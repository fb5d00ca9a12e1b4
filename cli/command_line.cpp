#include "command_line.h"

#include "cli.h"
#include "cli_options.h"
#include "metadata.h"
#include "metadata_process.h"
#include "stitch_command.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <iostream>

namespace {

int printVersion(const QStringList&, std::ostream& out)
{
    out << "zorvane " << ZORVANE_VERSION << '\n';
    return 0;
}

int printUsage(const QStringList&, std::ostream& out)
{
    out << programUsage().toUtf8().constData();
    return 0;
}

// The import's helper processes: the program started by itself, never by a user.
int serveMetadata(const QStringList&, std::ostream&)
{
    const Exiv2MetadataReader reader;
    return serveMetadataReads(reader);
}

int stitch(const QStringList& arguments, std::ostream& out) { return runStitchCommand(arguments, out, std::cerr); }

struct Command {
    const char* shortName;
    const char* longName;
    // Gets all the arguments, the program's name first.
    int (*run)(const QStringList& arguments, std::ostream& out);
};

// New commands are rows here.
const std::array<Command, 6> kCommands{{
    {"-h", "--help", printUsage},
    {"-v", "--version", printVersion},
    {"plan", "plan", runCliInOwnApplication},
    {"import", "import", runCliInOwnApplication},
    {"stitch", "stitch", stitch},
    {kMetadataHelperArgument, kMetadataHelperArgument, serveMetadata},
}};

}  // namespace

std::optional<int> runCommandLine(const QStringList& arguments, std::ostream& out)
{
    if (arguments.size() < 2)
        return std::nullopt;
    const QString& first = arguments.at(1);
    for (const Command& command : kCommands) {
        if (first == QLatin1String(command.shortName) || first == QLatin1String(command.longName))
            return command.run(arguments, out);
    }
    return std::nullopt;
}
