#pragma once
// The pano folders of a card, stitched up to N at a time, and the report of them all.
// Each folder is a job of its own (stitchFolder); this only shares out the threads.
#include "stitch_folder.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

struct CardEvents {
    // A folder's stage begins; `done` is the share of the whole card finished so far
    // (0 to 1), counting the stages of the folders under way.
    std::function<void(const QString& name, StitchStage stage, double done)> stage;
    // A folder is finished (stitched, skipped, failed or cancelled).
    std::function<void(const FolderReport& report, double done)> finished;
};

// Folders at once when none are asked for: one per four cores, at most four. The
// matcher and the remapper take every core while they run; the blenders take one
// each, so several folders blend side by side without sharing cores.
int defaultStitchJobs(int cores);

// Stitches `folders` in order, up to `jobs` at once, and gives their reports in the
// folders' order. The events come one at a time, from the stitching threads. A set
// `cancel` stops the folders under way and starts no more (their reports say
// Cancelled).
std::vector<FolderReport> stitchFolders(const QStringList& folders, const StitchOptions& options, int jobs,
                                        const MetadataReader& reader, const FileFacts& facts, const Clock& clock,
                                        const std::atomic<bool>& cancel, const CardEvents& events);

// {"panoramas": [{"folder", "panorama", "outcome", "error", "warnings", "images",
// "control_points", "mean_control_point_error_px", "metadata_error_deg": {"median",
// "largest"}, "covered_percent", "width", "height", "seconds", "doubts", "blender",
// "blender_failures"}]}.
// A stitched entry also lists the coverage's "holes", "fill_shots",
// "unreachable_percent", "open_sky_percent" and "open_sky_pitch_min" as the import's
// coverage document does; a failed one that kept
// its work names it as "kept".
QByteArray stitchReportJson(const std::vector<FolderReport>& reports);

// The same merged into the `previous` report of the output folder, by panorama: a
// panorama skipped as up to date keeps the figures it was stitched with, and the
// panoramas not stitched this time keep their entries after this run's.
QByteArray stitchReportJson(const std::vector<FolderReport>& reports, const QByteArray& previous);

// OUT/stitch-report.json.
QString stitchReportPath(const QString& outputDir);

// Merges `reports` into the output folder's report and writes it whole.
bool writeStitchReport(const QString& outputDir, const std::vector<FolderReport>& reports, QString* error);

// "21 images, 412 control points (mean 0.26 px), metadata off by 0.41° (largest
// 1.20°), covered 71.3 %, 38.2 s".
QString stitchFiguresText(const FolderReport& report);

// The report's line for standard error: "100_0001: 21 images, 412 control points
// (mean 0.26 px), metadata off by 0.41° (largest 1.2°), covered 71.3 %, blended by verdandi, 38.2 s →
// OUT/100_0001.jpg", and ", doubtful: ..." with the doubts about it.
QString stitchReportLine(const FolderReport& report);
