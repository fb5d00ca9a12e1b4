/*
 * Runs the stitch command from its argument list to its exit status. runStitchCommand sets up the
 * real process (Qt application, signal handlers, terminal, cores) as a StitchServices, and
 * runStitch takes that and can be called with other services. The arguments pass through the
 * commands' shared parser, then stitchLineOf turns them into stitching values, then runLine
 * checks, stitches and reports. Everything that can be refused is checked before the output folder
 * is made. The stitching threads report through one ProgressPrinter, and a signal reaches them
 * only through the stop flag handed on as the services' cancel pointer.
 */
#include "stitch_command.h"

#include "card_overview.h"
#include "cli_output.h"
#include "clock.h"
#include "folderscan.h"
#include "metadata.h"
#include "metadata_process.h"
#include "output_check.h"
#include "pano_folders.h"
#include "save_file.h"
#include "stitch_card.h"
#include "stitch_tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace {

// The stitch's progress and reports, as they are.
void printAsIs(std::ostream& stream, const QString& text)
{
    // The text goes out as UTF-8 whatever the locale, since the progress bar and the usage text
    // hold characters beyond ASCII.
    const QByteArray bytes = text.toUtf8();
    stream.write(bytes.constData(), bytes.size());
    // Without the flush a buffered stream could hold back a stage's line, or the bar that ends
    // without a line break, until much later.
    stream.flush();
}

int usageError(const StitchServices& sv, const QString& message) { return usageError(*sv.err, kStitchCommand, message); }

// The command line after checking. stitchLineOf fills it only as far as the help flag when help is
// asked for, so read the other fields only when help is false.
struct StitchLine {
    StitchOptions options;
    // 0 means that --jobs was not given; runLine then takes the default for the number of cores.
    int jobs = 0;
    QStringList folders;
    bool help = false;
};

// Gives a number only for text that is wholly an int above 0: "12" gives 12, while "12x", an empty
// value, "0", "-3" and "99999999999" (toInt fails on overflow) give nothing. Callers word their
// own message.
std::optional<int> positiveNumber(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 ? std::optional<int>(n) : std::nullopt;
}

// The stitch's values, once the line is read by the commands' grammar.
std::optional<StitchLine> stitchLineOf(const CommandLine& parsed, QString& error)
{
    // Help returns before the checks for folders and --output-dir, so asking for help alone is not
    // refused.
    StitchLine line;
    line.help = parsed.help;
    if (line.help)
        return line;
    // An absent option and one with an empty value both read as an empty string through valueOf,
    // so ask given first wherever the difference matters.
    const auto given = [&parsed](const char* name) { return parsed.options.contains(QLatin1String(name)); };
    const auto valueOf = [&parsed](const char* name) { return parsed.options.value(QLatin1String(name)); };
    line.folders = parsed.folders;
    if (line.folders.isEmpty()) {
        error = QStringLiteral("no CARD or FOLDER given");
        return std::nullopt;
    }
    if (parsed.outputDir.isEmpty()) {
        error = QStringLiteral("--output-dir DIR is needed");
        return std::nullopt;
    }
    line.options.outputDir = parsed.outputDir;
    if (given("--format")) {
        // The value is compared in lower case, so TIF works, but the message quotes it as it was
        // typed. For jpg and jpeg nothing is assigned: the format stays as StitchOptions starts
        // it.
        const QString f = valueOf("--format").toLower();
        if (f == QLatin1String("tif") || f == QLatin1String("tiff"))
            line.options.format = StitchOptions::Format::Tiff16;
        else if (f != QLatin1String("jpg") && f != QLatin1String("jpeg")) {
            error = QStringLiteral("--format takes jpg or tif, not '%1'").arg(valueOf("--format"));
            return std::nullopt;
        }
    }
    if (given("--width")) {
        const std::optional<int> w = positiveNumber(valueOf("--width"));
        // The order matters: the first test keeps the next two from reading an empty optional. "1"
        // parses as a positive number and is refused here, while 2 and 65536 are both accepted.
        if (!w || *w < 2 || *w > 65536) {
            error = QStringLiteral("--width takes a number of pixels from 2 to 65536, not '%1'").arg(valueOf("--width"));
            return std::nullopt;
        }
        line.options.width = *w;
    }
    if (given("--jobs")) {
        const std::optional<int> n = positiveNumber(valueOf("--jobs"));
        if (!n) {
            error = QStringLiteral("--jobs takes a number above 0, not '%1'").arg(valueOf("--jobs"));
            return std::nullopt;
        }
        line.jobs = *n;
    }
    if (given("--time-limit")) {
        const std::optional<int> n = positiveNumber(valueOf("--time-limit"));
        if (!n) {
            error = QStringLiteral("--time-limit takes a number of seconds above 0, not '%1'").arg(valueOf("--time-limit"));
            return std::nullopt;
        }
        line.options.timeLimitSeconds = *n;
    }
    line.options.keepProject = given("--keep-project");
    line.options.force = given("--force");
    line.options.aeb = given("--aeb");
    // Pages are the default, so --html changes nothing by itself; it is looked at only to refuse
    // the contradiction. After this check --no-html alone decides.
    if (given("--html") && given("--no-html")) {
        error = QStringLiteral("--html and --no-html cannot be given together");
        return std::nullopt;
    }
    line.options.html = !given("--no-html");
    line.options.fullSphere = given("--full-sphere");
    return line;
}

// Standard error, shared by the stitching threads: whole lines, and on a terminal
// a progress bar kept below them.
class ProgressPrinter {
public:
    // With terminal false, no escape sequences and no bar are written, so a log file gets plain
    // lines.
    ProgressPrinter(std::ostream& err, bool terminal, int folders)
        : err_(err), terminal_(terminal), folders_(folders)
    {
    }
    void line(const QString& text, double done)
    {
        // Held over both the new progress value and the write, so that two threads cannot mix
        // their lines or draw a bar between another's text.
        std::lock_guard<std::mutex> one(lock_);
        done_ = done;
        // On a terminal the cursor sits at the end of the old bar. Carriage return and the erase
        // sequence clear it, the text takes its place, and the new bar follows without a line
        // break so that the next call can clear it in turn.
        printAsIs(err_, (terminal_ ? QStringLiteral("\r\033[K") : QString()) + text + QLatin1Char('\n') + bar());
    }
    void finish()
    {
        // Clears the last bar, so that messages printed after the stitching start on an empty
        // line. Call it once no more lines will come, as line would draw the bar again.
        std::lock_guard<std::mutex> one(lock_);
        if (terminal_)
            printAsIs(err_, QStringLiteral("\r\033[K"));
    }
    void folderDone() { ++finished_; }

private:
    // Called by line with the lock already held. It must not take the lock itself, because a
    // std::mutex cannot be locked twice by one thread.
    QString bar() const
    {
        if (!terminal_)
            return QString();
        constexpr int kWidth = 40;
        // The bar rounds and the percentage cuts off: done 0.5 gives 20 of 40 marks and 50 %, done
        // 0.995 gives a full bar but still 99 %. The value has to stay within 0 to 1 for the two
        // parts to add up to the width.
        const int filled = static_cast<int>(done_ * kWidth + 0.5);
        return QStringLiteral("[%1%2] %3 % · %4 of %5 folders")
            .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('.')))
            .arg(static_cast<int>(done_ * 100.0))
            .arg(finished_)
            .arg(folders_);
    }
    std::ostream& err_;
    const bool terminal_;
    const int folders_;
    int finished_ = 0;
    double done_ = 0.0;
    std::mutex lock_;
};

// Every output of the run against every picture it stitches, before anything is
// written.
QString outputsOverPictures(const QStringList& folders, const StitchOptions& options, const FileFacts& facts)
{
    // The report belongs to the run and not to a folder, so it is added once here. All outputs are
    // set against all folders' pictures, since one folder's output could fall on another folder's
    // picture.
    QStringList outputs{stitchReportPath(options.outputDir)};
    std::vector<PictureFolder> pictures;
    for (const QString& folder : folders) {
        outputs += folderOutputs(folder, options);
        pictures.push_back({folder, sortFiles(folder, facts)});
    }
    return outputOverPicture(outputs, pictures);
}

struct FolderArgument {
    QStringList folders;
    QString problem;
};

// Does the run for a checked line and returns its exit status. Missing tools, clashing names and
// outputs over pictures end it before anything is created; later failures are remembered in a
// flag, so that the remaining steps still run.
int runLine(const StitchLine& line, const StitchServices& sv)
{
    // Which tools are needed depends on the options, so the options must be final by now.
    const std::vector<StitchTool> missing = missingTools(sv.path, toolUse(line.options));
    if (!missing.empty()) {
        printAsIs(*sv.err, QStringLiteral("zorvane stitch: Hugin's tools are needed to stitch:\n") + missingToolsText(missing));
        return 1;
    }
    QStringList folders;
    bool failed = false;
    QHash<QString, QString> names;
    for (const QString& argument : line.folders) {
        // A problem does not end the loop: the argument's usable folders, if it has some, and the
        // other arguments are still stitched, and the exit status becomes 1.
        const PanoFolders found = expandPanoFolders(argument);
        if (!found.problem.isEmpty()) {
            printAsIs(*sv.err, argument + QStringLiteral(": ") + found.problem + QStringLiteral(", nothing written\n"));
            failed = true;
        }
        for (const QString& folder : found.folders) {
            const QString name = panoFolderName(folder);
            // All panoramas go into one output folder under their folder's name, so two folders of
            // the same name would overwrite each other. The same folder given twice is refused
            // here as well.
            if (names.contains(name))
                return usageError(sv, QStringLiteral("%1 and %2 would both be stitched as %3 in %4")
                                          .arg(names.value(name), folder, name, line.options.outputDir));
            names.insert(name, folder);
            folders << folder;
        }
    }
    const SystemFileFacts facts;
    const QString over = outputsOverPictures(folders, line.options, facts);
    if (!over.isEmpty())
        return usageError(sv, over);
    if (!QDir().mkpath(line.options.outputDir)) {
        printAsIs(*sv.err, QStringLiteral("zorvane stitch: cannot create the output folder %1\n").arg(line.options.outputDir));
        return 1;
    }
    // Declared before the helpers that are given it as their fallback, so it is destroyed after
    // them.
    const Exiv2MetadataReader exiv2;
    // A picture that crashes or hangs the reader costs its folder, not the card, and
    // Ctrl-C ends a read that takes long.
    std::unique_ptr<HelperMetadataReader> helpers;
    if (!sv.metadataHelper.isEmpty())
        helpers = std::make_unique<HelperMetadataReader>(sv.metadataHelper,
            QStringList{QLatin1String(kMetadataHelperArgument)}, exiv2, kHelperAnswerSeconds, sv.cancel);
    // The cast gives both branches the base class as common type; the reference then binds to the
    // chosen reader without a copy.
    const MetadataReader& reader = helpers ? static_cast<const MetadataReader&>(*helpers) : exiv2;
    const SystemClock clock;
    ProgressPrinter printer(*sv.err, sv.terminal, folders.size());
    CardEvents events;
    events.stage = [&printer](const QString& name, StitchStage stage, double done) {
        printer.line(name + QStringLiteral(": ") + QLatin1String(stageName(stage)), done);
    };
    // The folder is counted first, so the bar drawn below its report already includes it. Warnings
    // come before the result line.
    events.finished = [&printer](const FolderReport& report, double done) {
        printer.folderDone();
        for (const QString& warning : report.warnings)
            printer.line(report.name + QStringLiteral(": warning: ") + warning, done);
        printer.line(stitchReportLine(report), done);
    };
    const int jobs = line.jobs > 0 ? line.jobs : defaultStitchJobs(sv.cores);
    const std::vector<FolderReport> reports
        = stitchFolders(folders, line.options, jobs, reader, facts, clock, *sv.cancel, events);
    printer.finish();
    bool cancelled = false;
    for (const FolderReport& r : reports) {
        // A doubtful panorama is written, yet it makes the exit status 1. Skipped folders without
        // doubts do not.
        failed = failed || r.outcome == FolderOutcome::Failed || !r.doubts.isEmpty();
        cancelled = cancelled || r.outcome == FolderOutcome::Cancelled;
    }
    QString error;
    const QString reportPath = stitchReportPath(line.options.outputDir);
    // Written after a cancelled run too, so the folders finished before the stop are on record.
    // With no folders there is nothing to report.
    if (!reports.empty() && !writeStitchReport(line.options.outputDir, reports, &error)) {
        printAsIs(*sv.err, QStringLiteral("zorvane stitch: cannot write %1: %2\n").arg(reportPath, error));
        failed = true;
    }
    // Stopped: the report says what happened, and nothing more is made.
    if (line.options.html && !reports.empty() && !cancelled) {
        const QString overviewError = writeCardOverview(line.options.outputDir, reports);
        if (!overviewError.isEmpty()) {
            printAsIs(*sv.err, QStringLiteral("zorvane stitch: ") + overviewError + QLatin1Char('\n'));
            failed = true;
        }
        // A panorama without the page that was asked for is not the whole result.
        for (const FolderReport& r : reports)
            failed = failed || ((r.outcome == FolderOutcome::Stitched || r.outcome == FolderOutcome::Skipped)
                                && r.viewerPage.isEmpty());
    }
    // Tested before the failures: a stopped run gives 130 even when a folder had failed as well.
    if (cancelled)
        return 130;
    return failed ? 1 : 0;
}

// Set by SIGINT and SIGTERM. A signal handler can reach nothing but a static
// lock-free flag, so this one flag is the process's own.
std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int) { stopRequested.store(true); }

// The handlers for the command's run; the previous ones come back afterwards.
class StopOnSignals {
public:
    StopOnSignals()
    {
        // Zeroed, so sa_flags lacks SA_RESTART: a blocking system call that the signal interrupts
        // can return early instead of being resumed.
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopOnSignals()
    {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }

private:
    // Filled by sigaction in the constructor and handed back in the destructor, so an object of
    // this class must live for the whole run.
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace

// The exit statuses 0, 1 and 130 described at the end are the ones runLine returns; change the two
// together.
QString stitchUsage()
{
    return QStringLiteral(
        "Usage: zorvane stitch --output-dir DIR [options] CARD|FOLDER...\n"
        "Stitches each pano folder into one equirectangular panorama with Hugin's tools and\n"
        "enblend: the folder is imported as the window's \"Create XML from Exif...\" does, its\n"
        "Hugin project written as \"Save Hugin project\" writes it, and Hugin corrects the\n"
        "metadata's angles by the control points it finds between the pictures. A FOLDER\n"
        "that holds DJI pano folders (PANORAMA/100_0001, ... directly or under DCIM) stands\n"
        "for them, one panorama each, in name order.\n"
        "\n"
        "Options:\n"
        "  --output-dir DIR    write DIR/<folder name>.jpg and DIR/stitch-report.json\n"
        "  --format jpg|tif    JPEG (default) or 16-bit TIFF\n"
        "  --width N           panorama width in pixels (default: the full resolution of the pictures, at\n"
        "                      most 16384); the whole sphere's height is half of it\n"
        "  --aeb               three exposure brackets per position, fused with enfuse before stitching\n"
        "  --jobs N            stitch at most N folders at a time (default: one per four cores, at most 4);\n"
        "                      each blender runs on one core; the panoramas do not depend on it\n"
        "  --keep-project      keep the optimised Hugin project as DIR/<folder name>.pto; of a folder\n"
        "                      that fails, its projects and the tools' log in DIR/<folder name>-failed\n"
        "  --force             stitch again a panorama that is newer than its folder's pictures\n"
        "                      (without it, such a folder is skipped)\n"
        "  --html              (the default) a viewer page DIR/<folder name>.html beside each panorama,\n"
        "                      which shows it as a 360° photo in a browser without a network, and\n"
        "                      DIR/index.html with a thumbnail and the figures of every folder\n"
        "  --no-html           no viewer pages and no index.html\n"
        "  --full-sphere       keep the whole 2:1 canvas also where the pictures do not reach (without\n"
        "                      it, rows that no picture reaches, an unreachable sky or a missing nadir,\n"
        "                      are cropped off and the photo sphere tags give the crop)\n"
        "  --time-limit S      stop a folder whose tools take more than S seconds in all (default: 3600)\n"
        "\n"
        "Each panorama carries the photo sphere XMP that viewers need to show it as a 360° photo\n"
        "(with the compass heading of its centre where the pictures give their yaw, so viewers\n"
        "open facing north), the pictures' mean GPS position and altitude and the first picture's\n"
        "date. A folder that fails leaves nothing behind. Needs the Debian packages hugin-tools,\n"
        "enblend, libjpeg-turbo-progs and libtiff-tools (and enfuse for --aeb).\n"
        "\n"
        "Progress goes to standard error, one line per folder and stage, with a progress bar\n"
        "on a terminal; then one line per panorama: pictures, control points, how far the\n"
        "metadata was off once the panorama's overall rotation is taken out, coverage, time.\n"
        "Exit status: 0 every panorama stitched or up to date, 1 a folder failed (the others\n"
        "are still stitched), a panorama is doubtful (written, but its figures contradict it:\n"
        "identical pictures, false matches, metadata far off, too little covered, pictures\n"
        "without control points to the rest), a page could not be written or a tool is\n"
        "missing, 2 usage error, 130 stopped by Ctrl-C.\n");
}

int runStitch(const QStringList& arguments, const StitchServices& sv)
{
    QString error;
    const std::optional<CommandLine> parsed = parseCommandLine(kStitchCommand, arguments, error);
    // The second step runs only when the first succeeded, so the error text comes from whichever
    // step failed.
    const std::optional<StitchLine> line = parsed ? stitchLineOf(*parsed, error) : std::nullopt;
    if (!line)
        return usageError(sv, error);
    if (line->help) {
        printAsIs(*sv.out, stitchUsage());
        return 0;
    }
    return runLine(*line, sv);
}

// Expects the full argument list: the program's name first, the command's second, and the
// command's own arguments from the third on.
int runStitchCommand(const QStringList& arguments, std::ostream& out, std::ostream& err)
{
    std::unique_ptr<QCoreApplication> app;
    QByteArray program = arguments.value(0).toLocal8Bit();
    // Qt is shown the program's name alone, so it cannot take one of the command's options for its
    // own.
    int qtArgc = 1;
    char* qtArgv[] = {program.data(), nullptr};
    // Qt allows one application object per process, so an existing one is used.
    // applicationFilePath below needs it.
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    const StopOnSignals stopOnSignals;
    StitchServices sv;
    sv.out = &out;
    sv.err = &err;
    // Both conditions count: a caller's own stream gets no bar even when the process's standard
    // error is a terminal.
    sv.terminal = &err == &std::cerr && isatty(STDERR_FILENO);
    // hardware_concurrency may return 0 when the number is not known; at least one core is then
    // assumed.
    sv.cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    sv.path = qEnvironmentVariable("PATH");
    sv.cancel = &stopRequested;
    // The metadata helper is this same program, started again with the helper argument that
    // runLine passes.
    sv.metadataHelper = QCoreApplication::applicationFilePath();
    return runStitch(arguments.mid(2), sv);
}
