#pragma once
// The programs a stitch starts: Hugin's command-line tools, enblend and enfuse, each
// found on PATH and run as a process of its own that a cancelled stitch stops.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

struct StitchTool {
    const char* program;
    const char* package;  // the Debian package that brings it
    bool fusingOnly;      // needed only to fuse bracketed exposures
};

// Every tool a stitch may start.
const std::vector<StitchTool>& stitchTools();

// The tools not found on the search path `path` (PATH's form: folders joined by ':'),
// for a stitch that fuses brackets or not.
std::vector<StitchTool> missingTools(const QString& path, bool fusing);

// "cpfind (Debian package hugin-tools)" and the like, one per line.
QString missingToolsText(const std::vector<StitchTool>& missing);

struct ToolRun {
    bool ok = false;
    bool cancelled = false;
    int exitCode = -1;
    int signal = 0;  // the signal that ended the tool, 0 when it ended by itself
    QString output;  // standard output and error together, as the tool wrote them
    // What went wrong in the tool's own words: its last lines, or why it did not start.
    QString failure() const;
};

// Runs `program` (looked up on PATH) with `arguments` in `folder` and waits for it.
// When `cancel` is set while it runs, the tool is asked to stop, killed if it does
// not within a few seconds, and waited for, so that no tool outlives the stitch.
// `threads` above 0 caps the OpenMP threads of the tool; OpenMP tools always wait
// passively, so that several of them on a busy machine do not spin against each other.
ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder,
                const std::atomic<bool>& cancel, int threads = 0);
