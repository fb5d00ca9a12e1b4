#pragma once
// One pano folder into one equirectangular panorama: the folder imported as the
// window imports it, its project written as "Save Hugin project" writes it, and
// Hugin's tools started from there to correct the metadata's angles by the pictures'
// control points, remap and blend. Runs in any thread; everything it reports goes
// through the callbacks, and a set cancel flag stops it, with its tools, leaving no
// file of its own behind.
#include "clock.h"
#include "folderscan.h"
#include "metadata.h"
#include "stitch_tools.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>

// A folder of 21 pictures stitched to 4096 pixels took 23 s here (bench_stitch); an
// hour leaves room for large pictures and wide panoramas and still stops a tool
// that hangs.
constexpr int kDefaultTimeLimitSeconds = 3600;

struct StitchOptions {
    QString outputDir;
    enum class Format { Jpeg, Tiff16 } format = Format::Jpeg;
    int width = 0;             // of the panorama; 0: the full resolution the pictures give
    bool keepProject = false;  // the optimised project beside the panorama
    bool force = false;        // stitch again what is newer than its pictures
    bool aeb = false;          // the pictures are brackets of three, fused per position
    int toolThreads = 0;       // threads of each tool; 0: the blenders one, the others as many as they take
    // How long the tools of one folder may take together; one still running then is
    // stopped and the folder fails, naming it.
    int timeLimitSeconds = kDefaultTimeLimitSeconds;
    bool html = true;          // a viewer page beside each panorama
    bool fullSphere = false;   // the whole 2:1 canvas, also where the pictures do not reach
};

// The widest panorama the lens's resolution may ask for.
constexpr int kMaxPanoramaWidth = 16384;

// The stages of one folder, in order.
enum class StitchStage { Reading, Fusing, Matching, Cleaning, Optimising, Remapping, Blending, Tagging };
constexpr int kStitchStages = 8;
const char* stageName(StitchStage stage);

enum class FolderOutcome { Stitched, Skipped, Failed, Cancelled };

struct FolderReport {
    QString folder;  // as given
    QString name;    // the pano folder's own name, which names the panorama
    QString output;  // the panorama's path
    FolderOutcome outcome = FolderOutcome::Failed;
    QString error;   // why it failed, in the failing tool's words where one failed
    QString kept;    // a failed folder's project and tools' logs, kept with keepProject; or empty
    QStringList warnings;
    // Figures that contradict the panorama: it is written, but it is no success.
    QStringList doubts;
    QString blender;                // the one that made the panorama
    QStringList blenderFailures;    // why the ones tried before it did not
    int images = 0;          // pictures stitched (one per position)
    int controlPoints = 0;   // in the optimised project
    double meanControlPointError = 0.0;  // pixels, as the optimiser leaves them
    double medianMetadataError = 0.0;    // degrees, the overall rotation taken out
    double largestMetadataError = 0.0;
    double coveredPercent = 0.0;
    QSize size;
    double seconds = 0.0;
    // The optimised pictures' coverage as the import's coverage document gives it, the
    // holes and the extra shots that close them included (empty when not stitched).
    QByteArray coverage;
    QString reportFile;  // the report the figures were written to, when one was
    QString viewerPage;  // the panorama's viewer page, when one was written or is up to date
};

// What the folders stitched at the same time share.
struct StitchShared {
    const MetadataReader* reader = nullptr;  // built before the threads start
    const FileFacts* facts = nullptr;
    const Clock* clock = nullptr;
    std::mutex* tagging = nullptr;  // exiv2 writes one file at a time
    const std::atomic<bool>* cancel = nullptr;
};

// Called from the thread that stitches, as each stage begins.
using StageCallback = std::function<void(const QString& name, StitchStage stage)>;

// The files a stitch of `folder` writes in the output folder, besides the report.
QStringList folderOutputs(const QString& folder, const StitchOptions& options);

// What a stitch with `options` starts its tools for.
ToolUse toolUse(const StitchOptions& options);

// The pano folder's own name ("100_0001").
QString panoFolderName(const QString& folder);

// The panorama's path for a folder.
QString panoramaPath(const QString& folder, const StitchOptions& options);

FolderReport stitchFolder(const QString& folder, const StitchOptions& options, const StitchShared& shared,
                          const StageCallback& onStage);
