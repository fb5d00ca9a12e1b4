/*
 * Stitches one folder through the routine that takes a list of folders, passing on its stages, and
 * adds the outcome to the report in the output folder. A failed report write becomes a warning and
 * leaves the stitch's outcome as it was.
 */
#include "stitcher.h"

#include "stitch_card.h"
#include "stitch_tools.h"

HuginStitcher::HuginStitcher(QString path) : path_(std::move(path)) {}

QString HuginStitcher::missingTools(bool aeb) const
{
    // The leading :: reaches the free function, which this method's name would otherwise hide.
    return missingToolsText(::missingTools(path_, aeb)).trimmed();
}

FolderReport HuginStitcher::stitch(const StitchRequest& request, const std::atomic<bool>& cancel,
                                   const std::function<void(StitchStage)>& onStage) const
{
    StitchOptions options;
    options.outputDir = request.outputDir;
    options.aeb = request.aeb;
    CardEvents events;
    events.stage = [&onStage](const QString&, StitchStage stage, double) { onStage(stage); };
    std::vector<FolderReport> reports =
        stitchFolders({request.folder}, options, 1, reader_, facts_, clock_, cancel, events);
    // Without this, front() below would read an empty list; the caller gets a named failure
    // instead.
    if (reports.empty()) {
        FolderReport failed;
        failed.folder = request.folder;
        failed.name = panoFolderName(request.folder);
        failed.error = QStringLiteral("the folder was not stitched");
        return failed;
    }
    // The window's stitch lands in the same report as the command line's.
    QString error;
    // A cancelled stitch writes no report.
    if (reports.front().outcome != FolderOutcome::Cancelled) {
        if (writeStitchReport(request.outputDir, reports, &error))
            reports.front().reportFile = stitchReportPath(request.outputDir);
        else
            reports.front().warnings << QStringLiteral("cannot write %1: %2").arg(stitchReportPath(request.outputDir), error);
    }
    return reports.front();
}
