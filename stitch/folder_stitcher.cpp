#include "folder_stitcher.h"

#include "metadata_process.h"
#include "stitch_card.h"
#include "stitch_tools.h"

HuginStitcher::HuginStitcher(QString path, QString metadataHelper)
    : path_(std::move(path)), metadataHelper_(std::move(metadataHelper))
{
}

namespace {

// The window stitches a JPEG cut to the rows its pictures reach, as the command
// line does by default.
StitchOptions windowOptions(const QString& outputDir, bool aeb)
{
    StitchOptions options;
    options.outputDir = outputDir;
    options.aeb = aeb;
    return options;
}

}  // namespace

QString HuginStitcher::missingTools(bool aeb) const
{
    return missingToolsText(::missingTools(path_, toolUse(windowOptions(QString(), aeb)))).trimmed();
}

FolderReport HuginStitcher::stitch(const StitchRequest& request, const std::atomic<bool>& cancel,
                                   const std::function<void(StitchStage)>& onStage) const
{
    const StitchOptions options = windowOptions(request.outputDir, request.aeb);
    CardEvents events;
    events.stage = [&onStage](const QString&, StitchStage stage, double) { onStage(stage); };
    // A helper of this stitch's own thread, ended with it; a picture that crashes
    // the reader costs the stitch, not the window.
    std::unique_ptr<HelperMetadataReader> helper;
    if (!metadataHelper_.isEmpty())
        helper = std::make_unique<HelperMetadataReader>(metadataHelper_,
            QStringList{QLatin1String(kMetadataHelperArgument)}, reader_, kHelperAnswerSeconds, &cancel);
    const MetadataReader& reader = helper ? static_cast<const MetadataReader&>(*helper) : reader_;
    std::vector<FolderReport> reports =
        stitchFolders({request.folder}, options, 1, reader, facts_, clock_, cancel, events);
    if (reports.empty()) {
        FolderReport failed;
        failed.folder = request.folder;
        failed.name = panoFolderName(request.folder);
        failed.error = QStringLiteral("the folder was not stitched");
        return failed;
    }
    // The window's stitch lands in the same report as the command line's.
    QString error;
    if (reports.front().outcome != FolderOutcome::Cancelled) {
        if (writeStitchReport(request.outputDir, reports, &error))
            reports.front().reportFile = stitchReportPath(request.outputDir);
        else
            reports.front().warnings << QStringLiteral("cannot write %1: %2").arg(stitchReportPath(request.outputDir), error);
    }
    return reports.front();
}
