// Start-up: a command of the command line, or the window.
#include "command_line.h"
#include "file_names.h"
#include "startup.h"

#include <QStringList>
#include <QtPlugin>

#include <iostream>

// The form's icons decode their images when first painted, not all while it is set up.
Q_IMPORT_PLUGIN(LazyImageIconPlugin)

// The command line as the system handed it over, before Qt takes its own arguments out;
// names the locale cannot decode keep their bytes.
static QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << decodeArgument(QByteArray(argv[i]));
    return arguments;
}

int main(int argc, char** argv)
{
    if (const std::optional<int> status = runCommandLine(argumentsOf(argc, argv), std::cout))
        return *status;
    return runWindowProgram(argc, argv);
}
