/*
 * Runs the stitch subcommand from its words to an exit status. runStitchCommand sets up Qt, the
 * signal handlers and the process's streams, PATH and core count, then hands them as
 * StitchServices to runStitch, which parses the line and answers help or bad usage itself. runLine
 * then checks the tools, turns the arguments into pano folders and gives them to stitchFolders,
 * whose events reach the terminal through one ProgressPrinter. The signal handler and the
 * stitching threads share a single flag, stopRequested, by which a running stitch is ended.
 */
#include "stitch_command.h"

#include "clock.h"
#include "folderscan.h"
#include "metadata.h"
#include "pano_folders.h"
#include "save_file.h"
#include "stitch_card.h"
#include "stitch_tools.h"

#include <QCommandLineParser>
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

// Writes UTF-8 whatever the locale, and flushes each time: a progress bar has no line break at its
// end, so it might otherwise stay in the stream's buffer.
void print(std::ostream& stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    stream.write(bytes.constData(), bytes.size());
    stream.flush();
}

// Gives back the exit status for wrong usage, 2, so that callers can return the call itself.
// Nothing has been written to disk at the points where it is used.
int usageError(const StitchServices& sv, const QString& message)
{
    print(*sv.err, QStringLiteral("zorvane stitch: %1\nTry 'zorvane stitch --help'.\n").arg(message));
    return 2;
}

// What the command line asks for. With `help` set the other fields keep their defaults and must
// not be used.
struct StitchLine {
    StitchOptions options;
    // 0 means --jobs was not given; runLine then takes defaultStitchJobs.
    int jobs = 0;
    QStringList folders;
    bool help = false;
};

// The whole text must be a number from 1 to the largest int: "0", "-3", "12x" and a number too
// large for an int all give nothing.
std::optional<int> positiveNumber(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n > 0 ? std::optional<int>(n) : std::nullopt;
}

// Gives nothing and fills `error` when the line cannot be used; the first problem found is the one
// told. Existence of the folders is not looked at here.
std::optional<StitchLine> parseLine(const QStringList& arguments, QString& error)
{
    QCommandLineParser parser;
    // A word after a single dash is one long option, so -width 4096 means --width 4096 and is not
    // split into letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption outputDir(QStringLiteral("output-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("jpg|tif"));
    const QCommandLineOption width(QStringLiteral("width"), QString(), QStringLiteral("N"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    const QCommandLineOption keep(QStringLiteral("keep-project"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption aeb(QStringLiteral("aeb"));
    parser.addOptions({help, outputDir, format, width, jobs, keep, force, aeb});
    // parse() takes its first entry for the program's name and skips it, hence the extra word in
    // front. Unlike process() it returns on an error and does not end the program, so the message
    // and the status stay with the caller.
    if (!parser.parse(QStringList{QStringLiteral("zorvane stitch")} + arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    StitchLine line;
    line.help = parser.isSet(help);
    // Before the checks for what is required, so that --help works without a folder or
    // --output-dir.
    if (line.help)
        return line;
    line.folders = parser.positionalArguments();
    if (line.folders.isEmpty()) {
        error = QStringLiteral("no CARD or FOLDER given");
        return std::nullopt;
    }
    // An empty value is refused like a missing one: QDir takes an empty path for the current
    // directory, and the panoramas would land there.
    if (!parser.isSet(outputDir) || parser.value(outputDir).isEmpty()) {
        error = QStringLiteral("--output-dir DIR is needed");
        return std::nullopt;
    }
    line.options.outputDir = parser.value(outputDir);
    if (parser.isSet(format)) {
        const QString f = parser.value(format).toLower();
        // Only TIFF is set here; jpg and jpeg leave the format that StitchOptions starts with.
        if (f == QLatin1String("tif") || f == QLatin1String("tiff"))
            line.options.format = StitchOptions::Format::Tiff16;
        else if (f != QLatin1String("jpg") && f != QLatin1String("jpeg")) {
            error = QStringLiteral("--format takes jpg or tif, not '%1'").arg(parser.value(format));
            return std::nullopt;
        }
    }
    if (parser.isSet(width)) {
        const std::optional<int> w = positiveNumber(parser.value(width));
        // An odd width passes here and is rounded down to an even one by FolderStitch::canvas,
        // 4097 to 4096, since the height is exactly half of it.
        if (!w || *w < 2 || *w > 65536) {
            error = QStringLiteral("--width takes a number of pixels from 2 to 65536, not '%1'")
                        .arg(parser.value(width));
            return std::nullopt;
        }
        line.options.width = *w;
    }
    if (parser.isSet(jobs)) {
        const std::optional<int> n = positiveNumber(parser.value(jobs));
        if (!n) {
            error = QStringLiteral("--jobs takes a number above 0, not '%1'").arg(parser.value(jobs));
            return std::nullopt;
        }
        line.jobs = *n;
    }
    line.options.keepProject = parser.isSet(keep);
    line.options.force = parser.isSet(force);
    line.options.aeb = parser.isSet(aeb);
    return line;
}

// Standard error, shared by the stitching threads: whole lines, and on a terminal
// a progress bar kept below them.
class ProgressPrinter {
public:
    ProgressPrinter(std::ostream& err, bool terminal, int folders)
        : err_(err), terminal_(terminal), folders_(folders)
    {
    }
    // Erases the bar, writes the text as a line in its place and draws the bar anew below, all in
    // one print under the lock, so that no other line falls between. `done` is the card's share,
    // from 0 to 1.
    void line(const QString& text, double done)
    {
        std::lock_guard<std::mutex> one(lock_);
        done_ = done;
        print(err_, (terminal_ ? QStringLiteral("\r\033[K") : QString()) + text + QLatin1Char('\n') + bar());
    }
    // Takes the last bar away, so that what follows starts on an empty line. Call it once the
    // stitching is over.
    void finish()
    {
        std::lock_guard<std::mutex> one(lock_);
        if (terminal_)
            print(err_, QStringLiteral("\r\033[K"));
    }
    // Takes no lock: it relies on stitchFolders giving its events one at a time. Call it before
    // the folder's own lines, so that the bar below them already counts it.
    void folderDone() { ++finished_; }

private:
    QString bar() const
    {
        if (!terminal_)
            return QString();
        constexpr int kWidth = 40;
        // Rounded to the nearest cell, while the percentage below is cut off: at 0.995 the bar is
        // full (39.8 + 0.5 gives 40) and the number says 99, so 100 % shows only at the end.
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

struct FolderArgument {
    QStringList folders;
    QString problem;
};

// Gives the exit status. Missing tools and clashing names end the run before the output folder is
// made; a folder that fails later does not keep the others from being stitched.
int runLine(const StitchLine& line, const StitchServices& sv)
{
    const std::vector<StitchTool> missing = missingTools(sv.path, line.options.aeb);
    if (!missing.empty()) {
        print(*sv.err, QStringLiteral("zorvane stitch: Hugin's tools are needed to stitch:\n") + missingToolsText(missing));
        return 1;
    }
    QStringList folders;
    bool failed = false;
    QHash<QString, QString> names;
    for (const QString& argument : line.folders) {
        const PanoFolders found = expandPanoFolders(argument);
        // A bad argument does not end the run: the remaining ones are still stitched, and the
        // status becomes 1 at the end.
        if (!found.problem.isEmpty()) {
            print(*sv.err, argument + QStringLiteral(": ") + found.problem + QStringLiteral(", nothing written\n"));
            failed = true;
        }
        for (const QString& folder : found.folders) {
            const QString name = panoFolderName(folder);
            // Panoramas are named by the folder's last part alone, so A/100_0001 and B/100_0001
            // would overwrite each other in the output folder. The same folder given twice,
            // directly and through its card, is caught here too.
            if (names.contains(name))
                return usageError(sv, QStringLiteral("%1 and %2 would both be stitched as %3 in %4")
                                          .arg(names.value(name), folder, name, line.options.outputDir));
            names.insert(name, folder);
            folders << folder;
        }
    }
    if (!QDir().mkpath(line.options.outputDir)) {
        print(*sv.err, QStringLiteral("zorvane stitch: cannot create the output folder %1\n").arg(line.options.outputDir));
        return 1;
    }
    const Exiv2MetadataReader reader;
    const SystemFileFacts facts;
    const SystemClock clock;
    ProgressPrinter printer(*sv.err, sv.terminal, folders.size());
    CardEvents events;
    // Called from the stitching threads. Holding `printer` by reference is enough because it
    // outlives the call of stitchFolders.
    events.stage = [&printer](const QString& name, StitchStage stage, double done) {
        printer.line(name + QStringLiteral(": ") + QLatin1String(stageName(stage)), done);
    };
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
        // A doubtful panorama is written all the same, but counts as a failure for the status, so
        // that a script notices it.
        failed = failed || r.outcome == FolderOutcome::Failed || !r.doubts.isEmpty();
        cancelled = cancelled || r.outcome == FolderOutcome::Cancelled;
    }
    QString error;
    const QString reportPath = QDir(line.options.outputDir).filePath(QStringLiteral("stitch-report.json"));
    if (!reports.empty() && !writeFileAtomically(reportPath, stitchReportJson(reports), &error)) {
        print(*sv.err, QStringLiteral("zorvane stitch: cannot write %1: %2\n").arg(reportPath, error));
        failed = true;
    }
    // Stopping outranks a failure. 130 is the shell's convention for a program ended by Ctrl-C,
    // 128 plus SIGINT's number 2; SIGTERM gives the same status here.
    if (cancelled)
        return 130;
    return failed ? 1 : 0;
}

// Set by SIGINT and SIGTERM. A signal handler can reach nothing but a static
// lock-free flag, so this one flag is the process's own.
std::atomic<bool> stopRequested{false};

// Only sets the flag; the stitch notices it by itself, as FolderStitch does before it starts a
// tool. A second Ctrl-C therefore does no more than the first.
extern "C" void requestStop(int) { stopRequested.store(true); }

// The handlers for the command's run; the previous ones come back afterwards.
class StopOnSignals {
public:
    StopOnSignals()
    {
        // The word struct is needed, since a function of the same name hides the type. The braces
        // zero the flags, so SA_RESTART is off and a blocking call that a signal interrupts may
        // return early with EINTR.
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
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace

// Keep the text in step with the code: the options are parseLine's, and the exit statuses are
// those that usageError and runLine return.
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
        "                      most 16384); the height is half of it\n"
        "  --aeb               three exposure brackets per position, fused with enfuse before stitching\n"
        "  --jobs N            stitch at most N folders at a time (default: one per four cores, at most 4);\n"
        "                      each blender runs on one core; the panoramas do not depend on it\n"
        "  --keep-project      keep the optimised Hugin project as DIR/<folder name>.pto\n"
        "  --force             stitch again a panorama that is newer than its folder's pictures\n"
        "                      (without it, such a folder is skipped)\n"
        "\n"
        "Each panorama is 2:1 and carries the photo sphere XMP that viewers need to show it as a\n"
        "360° photo, the pictures' mean GPS position and the first picture's date. A folder\n"
        "that fails leaves nothing behind. Needs the Debian packages hugin-tools and enblend\n"
        "(and enfuse for --aeb).\n"
        "\n"
        "Progress goes to standard error, one line per folder and stage, with a progress bar\n"
        "on a terminal; then one line per panorama: pictures, control points, how far the\n"
        "metadata was off once the panorama's overall rotation is taken out, coverage, time.\n"
        "Exit status: 0 every panorama stitched or up to date, 1 a folder failed (the others\n"
        "are still stitched), a panorama is doubtful (written, but its figures contradict it:\n"
        "identical pictures, false matches, metadata far off, too little covered, pictures\n"
        "without control points to the rest) or a tool is missing, 2 usage error, 130 stopped\n"
        "by Ctrl-C.\n");
}

// `arguments` holds only the words after the subcommand. Streams, PATH, core count and stop flag
// all come from `sv`, so a caller can supply its own; `sv.cancel` must point to a flag, as runLine
// dereferences it.
int runStitch(const QStringList& arguments, const StitchServices& sv)
{
    QString error;
    const std::optional<StitchLine> line = parseLine(arguments, error);
    if (!line)
        return usageError(sv, error);
    if (line->help) {
        print(*sv.out, stitchUsage());
        return 0;
    }
    return runLine(*line, sv);
}

int runStitchCommand(const QStringList& arguments, std::ostream& out, std::ostream& err)
{
    std::unique_ptr<QCoreApplication> app;
    // value(0) gives an empty string for an empty list, where indexing would be an error.
    QByteArray program = arguments.value(0).toLocal8Bit();
    int qtArgc = 1;
    char* qtArgv[] = {program.data(), nullptr};
    // Qt allows one application object per process, so one that already exists is used.
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    const StopOnSignals stopOnSignals;
    StitchServices sv;
    sv.out = &out;
    sv.err = &err;
    // The bar needs both: the caller's stream is the real standard error, and that is a terminal.
    // A string stream or a redirected file gets plain lines without escape codes.
    sv.terminal = &err == &std::cerr && isatty(STDERR_FILENO);
    // hardware_concurrency() may return 0 when the count is unknown; that becomes one core.
    sv.cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    sv.path = qEnvironmentVariable("PATH");
    sv.cancel = &stopRequested;
    // Drops the program's name and the subcommand.
    return runStitch(arguments.mid(2), sv);
}
