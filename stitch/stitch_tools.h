#pragma once
// The programs a stitch starts: Hugin's command-line tools, enblend and enfuse, each
// found on PATH and run as a process of its own that a cancelled stitch stops.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

// What a stitch is asked for, as far as it decides the tools it starts.
struct ToolUse {
    bool fusing = false;  // bracketed exposures fused per position
    bool tiff = false;    // the panorama a 16-bit TIFF, else a JPEG
    bool crop = true;     // the panorama cut to the rows its pictures reach
};

// When a stitch starts a tool.
enum class ToolNeed {
    Always,
    Fusing,    // to fuse brackets
    JpegCrop,  // to cut a JPEG panorama
    TiffCrop,  // to cut a TIFF panorama
};

struct StitchTool {
    const char* program;
    const char* package;  // the Debian package that brings it
    ToolNeed need;
};

// Every tool a stitch may start.
const std::vector<StitchTool>& stitchTools();

// Whether a stitch asked for `use` starts `tool`.
bool toolUsed(const StitchTool& tool, const ToolUse& use);

// The tools a stitch asked for `use` starts that are not found on the search path
// `path` (PATH's form: folders joined by ':').
std::vector<StitchTool> missingTools(const QString& path, const ToolUse& use);

// "cpfind (Debian package hugin-tools)" and the like, one per line.
QString missingToolsText(const std::vector<StitchTool>& missing);

struct ToolRun {
    bool ok = false;
    bool cancelled = false;
    bool timedOut = false;  // still running at its time limit, and stopped
    bool crashed = false;   // ended by a signal it did not ask for (not by the stitch's stop)
    int signal = 0;         // the signal that ended it, when one did
    int exitCode = -1;
    qint64 limitMilliseconds = -1;  // the limit it ran under
    // Standard output and error together, as valid UTF-8 text: bytes that do not decode
    // as U+FFFD, control characters dropped, each line cut to kToolLineLength.
    QString output;
    // "SIGSEGV" and the like; empty when no signal ended the tool.
    QString signalName() const;
    // What went wrong in the tool's own words: its last lines, or why it did not start.
    QString failure() const;
    // The failure as a folder's report gives it: "enblend crashed (SIGSEGV) while
    // blending 100_0001", "enblend was stopped at the time limit of 60 s per folder
    // while blending 100_0001", else "enblend: " and the tool's words.
    QString failureText(const QString& program, const QString& doing) const;
};

// The longest line of a tool's output that is kept; longer ones end in "…".
constexpr int kToolLineLength = 300;

// A tool's output bytes as ToolRun::output holds them.
QString toolText(const QByteArray& bytes);

// How long a tool may run, and what stops it.
struct ToolLimits {
    const std::atomic<bool>* cancel = nullptr;  // set: asked to stop, killed after a few seconds
    qint64 milliseconds = -1;                    // -1: no limit; else killed and named once past it
    qint64 namedMilliseconds = -1;               // the limit a failure names (-1: milliseconds)
    int threads = 0;                             // above 0: caps the tool's OpenMP threads
};

// Runs `program` (looked up on PATH) with `arguments` in `folder` and waits for it.
// When `cancel` is set while it runs, the tool is asked to stop, killed if it does
// not within a few seconds, and waited for, so that no tool outlives the stitch; one
// still running at its time limit is stopped the same way. The tool dies with the
// thread that started it (its parent-death signal), so not even a killed stitch
// leaves it running. OpenMP tools always wait passively, so that several of them on
// a busy machine do not spin against each other.
ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder,
                const ToolLimits& limits);
ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder,
                const std::atomic<bool>& cancel, int threads = 0);
