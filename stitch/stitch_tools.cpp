/*
 * Knows the external programs a stitch needs, tells which are missing, and runs one at a time to
 * its end in a child process. The table of tools is filtered by toolUsed, and missingTools looks
 * up what remains in the given search path. runTool starts a ToolProcess and polls it, collecting
 * output and watching the cancel flag and the time limit, and returns a ToolRun. The run's flags
 * and cleaned output are what failureText later words into a message, so each way out of runTool
 * sets only the fields that apply to it.
 */
#include "stitch_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>

#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

const std::vector<StitchTool>& stitchTools()
{
    static const std::vector<StitchTool> tools{
        {"cpfind", "hugin-tools", ToolNeed::Always},     {"cpclean", "hugin-tools", ToolNeed::Always},
        {"geocpset", "hugin-tools", ToolNeed::Always},   {"pto_var", "hugin-tools", ToolNeed::Always},
        {"autooptimiser", "hugin-tools", ToolNeed::Always}, {"checkpto", "hugin-tools", ToolNeed::Always},
        {"pano_modify", "hugin-tools", ToolNeed::Always}, {"nona", "hugin-tools", ToolNeed::Always},
        {"verdandi", "hugin-tools", ToolNeed::Always},   {"enblend", "enblend", ToolNeed::Always},
        {"enfuse", "enfuse", ToolNeed::Fusing},
        // The lossless crops of a panorama to the rows its pictures reach.
        {"jpegtran", "libjpeg-turbo-progs", ToolNeed::JpegCrop}, {"tiffcrop", "libtiff-tools", ToolNeed::TiffCrop},
    };
    return tools;
}

bool toolUsed(const StitchTool& tool, const ToolUse& use)
{
    switch (tool.need) {
    case ToolNeed::Always:
        return true;
    case ToolNeed::Fusing:
        return use.fusing;
    case ToolNeed::JpegCrop:
        // With crop set and tiff not, jpegtran is needed and tiffcrop is not; without crop neither
        // is.
        return use.crop && !use.tiff;
    case ToolNeed::TiffCrop:
        return use.crop && use.tiff;
    }
    // Reached only by a value outside the enum, which then counts as needed.
    return true;
}

std::vector<StitchTool> missingTools(const QString& path, const ToolUse& use)
{
    const QStringList folders = path.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    std::vector<StitchTool> missing;
    for (const StitchTool& tool : stitchTools()) {
        if (!toolUsed(tool, use))
            continue;
        // An empty folder list is tested first because findExecutable would take it as a request
        // to search the process's own PATH.
        if (folders.isEmpty() || QStandardPaths::findExecutable(QLatin1String(tool.program), folders).isEmpty())
            missing.push_back(tool);
    }
    return missing;
}

QString missingToolsText(const std::vector<StitchTool>& missing)
{
    QString text;
    for (const StitchTool& tool : missing)
        text += QStringLiteral("%1 is not installed (Debian package %2)\n")
                    .arg(QLatin1String(tool.program), QLatin1String(tool.package));
    return text;
}

namespace {

// Lines a tool's output keeps at most in memory: the last ones tell what happened.
constexpr int kKeptOutputBytes = 1 << 20;

// The tool dies when the thread that started it does: with the stitch, however that
// ends, even by SIGKILL. Set in the child between fork and exec; a parent already
// gone by then is caught by the parent's pid having changed.
void dieWithParent(pid_t parent)
{
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // Checked after prctl: a parent that dies before the call sends no signal but shows here, and
    // one that dies after it triggers the signal.
    if (::getppid() != parent)
        ::_exit(127);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 5 offers a virtual function that runs in the child, Qt 6 a modifier set beforehand; both
// variants lead to dieWithParent.
class ToolProcess : public QProcess {
public:
    // The pid is taken here, in the parent; taken in the child it would be the child's own and the
    // comparison would always fail.
    ToolProcess() : parent_(::getpid()) {}

protected:
    void setupChildProcess() override { dieWithParent(parent_); }

private:
    const pid_t parent_;
};
#else
class ToolProcess : public QProcess {
public:
    ToolProcess()
    {
        const pid_t parent = ::getpid();
        setChildProcessModifier([parent] { dieWithParent(parent); });
    }
};
#endif

struct SignalName {
    int signal;
    const char* name;
};

const SignalName kSignalNames[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"},
    {SIGILL, "SIGILL"},   {SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},
    {SIGHUP, "SIGHUP"},   {SIGPIPE, "SIGPIPE"}, {SIGQUIT, "SIGQUIT"}, {SIGTRAP, "SIGTRAP"},
    {SIGSYS, "SIGSYS"},   {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}, {SIGALRM, "SIGALRM"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
};

bool controlCharacter(QChar c)
{
    // The tab passes; DEL and the C1 range are dropped along with the rest below the space.
    const ushort u = c.unicode();
    return (u < 0x20 && u != '\t') || (u >= 0x7F && u <= 0x9F);
}

// One line of a tool's output: without control characters (a terminal's escapes
// included), cut where it runs long.
QString cleanLine(const QString& line)
{
    QString clean;
    clean.reserve(std::min<int>(line.size(), kToolLineLength + 1));
    for (const QChar c : line) {
        if (controlCharacter(c))
            continue;
        // The cut comes only when a further printable character follows: a line of exactly 300
        // stays whole, one of 301 becomes 300 and the ellipsis.
        if (clean.size() >= kToolLineLength) {
            // A surrogate pair is never split.
            if (clean.at(clean.size() - 1).isHighSurrogate())
                clean.chop(1);
            clean += QChar(0x2026);
            break;
        }
        clean += c;
    }
    return clean;
}

void stop(QProcess& process)
{
    // SIGTERM first, then SIGKILL after three seconds. The last wait has no limit, so the child
    // has ended before the caller goes on.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(-1);
    }
}

QString secondsText(qint64 milliseconds)
{
    // Rounded to the nearest second but never below one: 1499 ms gives 1, 1500 ms gives 2, 200 ms
    // gives 1.
    return QString::number(std::max<qint64>(1, (milliseconds + 500) / 1000));
}

}  // namespace

QString toolText(const QByteArray& bytes)
{
    // Progress lines end in a carriage return: each is a line of its own.
    QString text = QString::fromUtf8(bytes);
    // Pairs go first; otherwise the next replacement would make two line ends of each and leave
    // empty lines between.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = cleanLine(line);
    return lines.join(QLatin1Char('\n'));
}

QString ToolRun::signalName() const
{
    if (signal <= 0)
        return QString();
    for (const SignalName& s : kSignalNames)
        if (s.signal == signal)
            return QLatin1String(s.name);
    return QStringLiteral("signal %1").arg(signal);
}

QString ToolRun::failure() const
{
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The last four non-empty lines are kept, joined into one line for a message.
    while (lines.size() > 4)
        lines.removeFirst();
    const QString said = lines.join(QStringLiteral(" / ")).simplified();
    // A silent tool is described by its exit code, which is still -1 when it did not exit by
    // itself.
    if (said.isEmpty())
        return exitCode >= 0 ? QStringLiteral("exit status %1").arg(exitCode) : QStringLiteral("it crashed");
    return said;
}

QString ToolRun::failureText(const QString& program, const QString& doing) const
{
    // The time limit is looked at first; a run stopped there never has crashed set, since runTool
    // returns before it reads the exit status.
    if (timedOut)
        return QStringLiteral("%1 was stopped at the time limit of %2 s per folder while %3")
            .arg(program, secondsText(limitMilliseconds), doing);
    if (crashed)
        return QStringLiteral("%1 crashed (%2) while %3").arg(program, signalName(), doing);
    return program + QStringLiteral(": ") + failure();
}

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder,
                const std::atomic<bool>& cancel, int threads)
{
    ToolLimits limits;
    limits.cancel = &cancel;
    limits.threads = threads;
    return runTool(program, arguments, folder, limits);
}

ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder,
                const ToolLimits& limits)
{
    ToolRun run;
    // The two differ when a tool gets what is left of a larger budget: with 20000 ms left of
    // 60000, it is stopped after 20 s and the message names 60 s.
    run.limitMilliseconds = limits.namedMilliseconds >= 0 ? limits.namedMilliseconds : limits.milliseconds;
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty()) {
        run.output = program + QStringLiteral(" is not installed");
        return run;
    }
    const auto cancelled = [&limits] { return limits.cancel && limits.cancel->load(); };
    // Nothing left of the budget counts as timed out without a start. A caller that passes on a
    // remainder must clamp it at 0, because a negative value means no limit.
    if (limits.milliseconds == 0) {
        run.timedOut = true;
        return run;
    }
    ToolProcess process;
    process.setWorkingDirectory(folder);
    // One channel lets a single readAll fetch errors and normal output together.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("PASSIVE"));
    // With 0, a thread count inherited from the environment stays in force.
    if (limits.threads > 0)
        environment.insert(QStringLiteral("OMP_NUM_THREADS"), QString::number(limits.threads));
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    // Started before the process, so the time it takes to start counts towards the limit.
    clock.start();
    process.start(executable, arguments);
    if (!process.waitForStarted(30000)) {
        run.output = program + QStringLiteral(" could not be started: ") + process.errorString();
        return run;
    }
    QByteArray output;
    const auto keep = [&output](const QByteArray& more) {
        output += more;
        // Trimmed only past 2 MiB, back to the last 1 MiB, so the bytes are not shifted on each
        // read. A cut may split a character, which toolText then decodes as U+FFFD.
        if (output.size() > 2 * kKeptOutputBytes)
            output.remove(0, output.size() - kKeptOutputBytes);
    };
    // Wakes every 100 ms to drain the output and look at the flag and the clock.
    while (!process.waitForFinished(100)) {
        keep(process.readAll());
        // waitForFinished also returns false for a process that has already ended, so without this
        // test the loop would not end.
        if (process.state() == QProcess::NotRunning)
            break;
        // Looked at before the limit, so a run that meets both is reported as cancelled. Returning
        // here leaves crashed unset: the stitch's own signal is no crash.
        if (cancelled()) {
            stop(process);
            run.cancelled = true;
            keep(process.readAll());
            run.output = toolText(output);
            return run;
        }
        if (limits.milliseconds > 0 && clock.elapsed() >= limits.milliseconds) {
            stop(process);
            run.timedOut = true;
            keep(process.readAll());
            run.output = toolText(output);
            return run;
        }
    }
    keep(process.readAll());
    run.output = toolText(output);
    if (process.exitStatus() == QProcess::CrashExit) {
        // QProcess gives the signal as the exit code of a process that died of one.
        run.crashed = true;
        // exitCode stays -1, which keeps ok false below.
        run.signal = process.exitCode();
    } else {
        run.exitCode = process.exitCode();
    }
    // The flag may be set during the last wait; a tool that ended with 0 is then still not ok.
    run.cancelled = cancelled();
    run.ok = run.exitCode == 0 && !run.cancelled;
    return run;
}
