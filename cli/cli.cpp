// The commands that make documents: their dispatch, and the application they run in.
#include "cli.h"

#include "cli_output.h"
#include "clock.h"
#include "file_names.h"
#include "folderscan.h"
#include "planner.h"
#include "save_file.h"

#include <QGuiApplication>

#include <iostream>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif


// Only the preview background: decoding the window's icons would take longer than a
// plan. The program's full collection registers itself on loading.
static void registerCommandLineImages()
{
    Q_CLEANUP_RESOURCE(image_rc);
    Q_INIT_RESOURCE(preview_rc);
}

namespace {

// Standard error carries one line per plan or folder: the toolkit's remarks about the
// desktop that is not there (no runtime folder, no fonts configured) stay out of it.
void onlyToolkitErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context)
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "zorvane: " << message.toLocal8Bit().constData() << std::endl;
}

unsigned commandOf(const QString& arg)
{
    if (arg == QLatin1String("plan"))
        return kPlanCommand;
    if (arg == QLatin1String("import"))
        return kImportCommand;
    return 0;
}

}  // namespace

PreviewFrame commandLinePreviewFrame(const Planner& planner)
{
    const QPoint origin = unshownPreviewOrigin();
    return PreviewFrame{origin.x(), origin.y(), planner.fontIncrement()};
}

int runCli(const QStringList& arguments, const CliServices& sv)
{
    const QString first = arguments.value(1);
    const unsigned command = commandOf(first);
    if (command == 0) {
        print(*sv.err, QStringLiteral("zorvane: unknown command '%1'\nTry 'zorvane --help'.\n").arg(first));
        return 2;
    }
    QString error;
    const std::optional<CommandLine> line = parseCommandLine(command, arguments.mid(2), error);
    if (!line)
        return usageError(sv, command, error);
    if (line->help) {
        print(*sv.out, commandUsage(command));
        return 0;
    }
    return command == kPlanCommand ? runPlan(*line, sv) : runImport(*line, sv);
}

namespace {

// The preview's SVG lays out its texts in the system's fonts, which only a GUI
// application can reach; everything else needs no more than the core.
bool drawsPreview(const QStringList& arguments)
{
    const unsigned command = commandOf(arguments.value(1));
    QString error;
    const std::optional<CommandLine> line =
        command ? parseCommandLine(command, arguments.mid(2), error) : std::nullopt;
    if (!line)
        return false;
    for (const CommandLine::Output& o : line->outputs)
        if (o.row->drawsPreview)
            return true;
    return false;
}

}  // namespace

int runCliInOwnApplication(const QStringList& arguments, std::ostream& out)
{
#ifdef _WIN32
    // Documents on standard output keep their own line ends.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    qInstallMessageHandler(onlyToolkitErrors);
    // The toolkit sees none of the command's arguments.
    QByteArray program = arguments.value(0).toLocal8Bit();
    int qtArgc = 1;
    char* qtArgv[] = {program.data(), nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (drawsPreview(arguments)) {
        // Fonts without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    registerCommandLineImages();

    const SystemClock clock;
    const PlatformFacts facts = systemPlatformFacts();
    const SystemFileFacts fileFacts(facts.platformName);

    CliServices sv;
    sv.program.clock = &clock;
    sv.program.facts = facts;
    sv.program.documentsFolder = documentsFolderFor(facts.homeDir);
    sv.program.fileFacts = &fileFacts;
    sv.out = &out;
    sv.err = &std::cerr;
    sv.cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    sv.metadataHelper = QCoreApplication::applicationFilePath();
    return runCli(arguments, sv);
}

