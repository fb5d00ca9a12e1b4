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

// The options QGuiApplication, QApplication and the X11 platform take out of the
// line for themselves; Qt reads each with one dash or two, a value after '=' or in
// the next argument.
const std::array<const char*, 32> kToolkitOptions{{
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "qmljsdebugger", "reverse", "session", "testability", "style", "stylesheet",
    "widgetcount", "display", "geometry", "title", "icon", "name", "visual", "ncols", "cmap", "nograb",
    "dograb", "sync", "fn", "font", "bg", "fg", "btn", "im", "s",
}};

bool isToolkitOption(const QString& argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return false;
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.left(name.indexOf(QLatin1Char('=')));
    for (const char* option : kToolkitOptions)
        if (name == QLatin1String(option))
            return true;
    return false;
}

}  // namespace

std::optional<int> runCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.size() < 2)
        return std::nullopt;
    const QString& first = arguments.at(1);
    for (const Command& command : kCommands) {
        if (first == QLatin1String(command.shortName) || first == QLatin1String(command.longName))
            return command.run(arguments, out);
    }
    if (isToolkitOption(first))
        return std::nullopt;
    // A mistyped command must not open the window, nor abort where there is no display.
    const QByteArray message =
        QStringLiteral("zorvane: unknown command or option '%1'\n").arg(first).toUtf8() + programUsage().toUtf8();
    err.write(message.constData(), message.size());
    err.flush();
    return 2;
}
