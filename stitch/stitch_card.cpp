/*
 * Stitches a list of folders on several threads and turns the outcomes into a JSON report and
 * lines of text. stitchFolders hands out folder indices through an atomic counter; each worker
 * fills the report slot of its index, while progress and events go through one lock.
 * writeStitchReport reads the report already in the output folder, merges this run's entries with
 * it and writes the result back. Entries are matched by the panorama's file name alone, so names
 * have to be unique within an output folder.
 */
#include "stitch_card.h"

#include "save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

const char* outcomeName(FolderOutcome outcome)
{
    switch (outcome) {
    case FolderOutcome::Stitched:
        return "stitched";
    case FolderOutcome::Skipped:
        return "skipped";
    case FolderOutcome::Failed:
        return "failed";
    case FolderOutcome::Cancelled:
        return "cancelled";
    }
    return "failed";
}

// Rounded for reading; a value that is not a number is left out as null.
QJsonValue rounded(double value, int places)
{
    if (!std::isfinite(value))
        return QJsonValue();
    // With 3 places, 0.12345 scales to 123.45, rounds to 123 and comes back as 0.123.
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

QString figure(double value, int places)
{
    return std::isfinite(value) ? QString::number(value, 'f', places) : QStringLiteral("?");
}

// The share of the card done: whole folders, and the stages begun of those under way.
class CardTally {
public:
    // folders_ is the divisor in share, so it is held at 1 or more even for an empty list.
    explicit CardTally(int folders) : folders_(std::max(1, folders)), stages_(static_cast<size_t>(folders), 0) {}
    double stageBegun(int folder, StitchStage stage)
    {
        stages_[static_cast<size_t>(folder)] = static_cast<int>(stage);
        return share();
    }
    double finished(int folder)
    {
        // The full count is set however the folder ended, so a failed one weighs as much as a
        // stitched one.
        stages_[static_cast<size_t>(folder)] = kStitchStages;
        return share();
    }

private:
    // Each folder has the same weight: of four, two finished, one halfway through its stages and
    // one not begun give (1 + 1 + 0.5 + 0) / 4 = 0.625. The class has no lock of its own;
    // stitchFolders calls it under eventLock.
    double share() const
    {
        double sum = 0.0;
        for (int s : stages_)
            sum += static_cast<double>(s) / kStitchStages;
        return sum / folders_;
    }
    int folders_;
    std::vector<int> stages_;
};

}  // namespace

// A quarter of the cores, held to 1..4: 2 cores give 1, 8 give 2, 64 give 4. A count of 0 also
// gives 1.
int defaultStitchJobs(int cores) { return std::clamp(cores / 4, 1, 4); }

std::vector<FolderReport> stitchFolders(const QStringList& folders, const StitchOptions& options, int jobs,
                                        const MetadataReader& reader, const FileFacts& facts, const Clock& clock,
                                        const std::atomic<bool>& cancel, const CardEvents& events)
{
    // Sized before the threads start and never resized, so each worker can write its own slot
    // without a lock, and the reports keep the order of the folders however the work is spread.
    std::vector<FolderReport> reports(static_cast<size_t>(folders.size()));
    std::mutex tagging, eventLock;
    // Holds pointers to locals and to the caller's arguments. They stay valid because the threads
    // are joined before this function returns.
    const StitchShared shared{&reader, &facts, &clock, &tagging, &cancel};
    CardTally tally(folders.size());
    std::atomic<int> next{0};
    const auto work = [&] {
        // The atomic increment gives each index to one worker only. Each worker runs past the end
        // once, which is harmless since the counter is only compared.
        for (int i = next++; i < folders.size(); i = next++) {
            // After a cancel the loop still walks the remaining folders, so each gets a named
            // entry in the result. These raise no event and do not move the tally.
            if (cancel.load()) {
                reports[static_cast<size_t>(i)].folder = folders[i];
                reports[static_cast<size_t>(i)].name = panoFolderName(folders[i]);
                reports[static_cast<size_t>(i)].outcome = FolderOutcome::Cancelled;
                continue;
            }
            const StageCallback onStage = [&, i](const QString& name, StitchStage stage) {
                // The tally and the callback share one lock, so events arrive one at a time with a
                // matching share. They may come from a pool thread, and a slow callback holds up
                // the other workers' events.
                std::lock_guard<std::mutex> one(eventLock);
                const double done = tally.stageBegun(i, stage);
                if (events.stage)
                    events.stage(name, stage, done);
            };
            // Runs outside eventLock; otherwise the folders would be stitched one after another,
            // and onStage would lock a mutex its own thread already holds.
            reports[static_cast<size_t>(i)] = stitchFolder(folders[i], options, shared, onStage);
            std::lock_guard<std::mutex> one(eventLock);
            const double done = tally.finished(i);
            if (events.finished)
                events.finished(reports[static_cast<size_t>(i)], done);
        }
    };
    // No more threads than folders, and at least one even when jobs is 0 or negative. The calling
    // thread is one of them, so the pool starts at 1: three threads mean two in the pool.
    const int threads = std::max(1, std::min(jobs, static_cast<int>(folders.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return reports;
}

namespace {

// The figures of a stitched panorama, the keys a skipped one takes over from the
// report that has them.
const char* const kFigureKeys[] = {"images", "control_points", "mean_control_point_error_px", "metadata_error_deg",
                                   "covered_percent", "holes", "fill_shots", "unreachable_percent",
                                   "open_sky_percent", "open_sky_pitch_min", "width", "height", "seconds",
                                   "doubts", "blender", "blender_failures"};

// A panorama's entry by its name: the report lies beside the panoramas it lists, and an
// earlier run may have named the output folder from another working folder.
QString samePlace(const QString& path) { return QFileInfo(path).fileName(); }

// Which keys an entry has depends on the outcome: doubts and blender details come with stitched
// and failed folders, figures with stitched ones only. Empty error, kept and blender texts are
// left out, while warnings are listed even when empty.
QJsonObject reportEntry(const FolderReport& r)
{
    QJsonObject o;
    o.insert(QStringLiteral("folder"), r.folder);
    o.insert(QStringLiteral("panorama"), r.output);
    o.insert(QStringLiteral("outcome"), QLatin1String(outcomeName(r.outcome)));
    if (!r.error.isEmpty())
        o.insert(QStringLiteral("error"), r.error);
    if (!r.kept.isEmpty())
        o.insert(QStringLiteral("kept"), r.kept);
    o.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(r.warnings));
    if (r.outcome == FolderOutcome::Stitched || r.outcome == FolderOutcome::Failed) {
        o.insert(QStringLiteral("doubts"), QJsonArray::fromStringList(r.doubts));
        if (!r.blender.isEmpty())
            o.insert(QStringLiteral("blender"), r.blender);
        o.insert(QStringLiteral("blender_failures"), QJsonArray::fromStringList(r.blenderFailures));
    }
    if (r.outcome == FolderOutcome::Stitched) {
        o.insert(QStringLiteral("images"), r.images);
        o.insert(QStringLiteral("control_points"), r.controlPoints);
        o.insert(QStringLiteral("mean_control_point_error_px"), rounded(r.meanControlPointError, 3));
        QJsonObject metadata;
        metadata.insert(QStringLiteral("median"), rounded(r.medianMetadataError, 3));
        metadata.insert(QStringLiteral("largest"), rounded(r.largestMetadataError, 3));
        o.insert(QStringLiteral("metadata_error_deg"), metadata);
        o.insert(QStringLiteral("covered_percent"), rounded(r.coveredPercent, 2));
        // The holes and the extra shots as the import's coverage document lists them.
        const QJsonObject coverage = QJsonDocument::fromJson(r.coverage).object();
        // A key the coverage document lacks yields an undefined value, and inserting that into a
        // QJsonObject adds no key. An empty or unreadable document therefore just leaves these
        // keys out.
        for (const char* key : {"holes", "fill_shots", "unreachable_percent", "open_sky_percent", "open_sky_pitch_min"})
            o.insert(QLatin1String(key), coverage.value(QLatin1String(key)));
        o.insert(QStringLiteral("width"), r.size.width());
        o.insert(QStringLiteral("height"), r.size.height());
        o.insert(QStringLiteral("seconds"), rounded(r.seconds, 1));
    }
    return o;
}

}  // namespace

QByteArray stitchReportJson(const std::vector<FolderReport>& reports) { return stitchReportJson(reports, {}); }

QByteArray stitchReportJson(const std::vector<FolderReport>& reports, const QByteArray& previous)
{
    // The earlier entries by panorama: the figures of a panorama that is kept stay
    // with it, and the panoramas this run did not touch stay listed.
    const QJsonArray earlier = QJsonDocument::fromJson(previous).object().value(QStringLiteral("panoramas")).toArray();
    QHash<QString, QJsonObject> byPanorama;
    for (const QJsonValue& v : earlier) {
        const QString panorama = v.toObject().value(QStringLiteral("panorama")).toString();
        if (!panorama.isEmpty())
            byPanorama.insert(samePlace(panorama), v.toObject());
    }
    QJsonArray list;
    QSet<QString> listed;
    for (const FolderReport& r : reports) {
        QJsonObject o = reportEntry(r);
        const QString place = samePlace(r.output);
        const QJsonObject before = byPanorama.value(place);
        if (r.outcome == FolderOutcome::Skipped
            && before.value(QStringLiteral("outcome")).toString() == QLatin1String("stitched")) {
            for (const char* key : kFigureKeys)
                if (before.contains(QLatin1String(key)))
                    o.insert(QLatin1String(key), before.value(QLatin1String(key)));
            o.insert(QStringLiteral("warnings"), before.value(QStringLiteral("warnings")));
        }
        listed.insert(place);
        list.append(o);
    }
    // Carries over earlier panoramas this run has no entry for, after this run's own. Adding each
    // to listed drops repeats of a file name, and entries without a panorama path are not carried
    // over.
    for (const QJsonValue& v : earlier) {
        const QString panorama = v.toObject().value(QStringLiteral("panorama")).toString();
        if (!panorama.isEmpty() && !listed.contains(samePlace(panorama))) {
            listed.insert(samePlace(panorama));
            list.append(v);
        }
    }
    QJsonObject root;
    root.insert(QStringLiteral("panoramas"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString stitchReportPath(const QString& outputDir)
{
    return QDir(outputDir).filePath(QStringLiteral("stitch-report.json"));
}

bool writeStitchReport(const QString& outputDir, const std::vector<FolderReport>& reports, QString* error)
{
    const QString path = stitchReportPath(outputDir);
    QByteArray previous;
    QFile file(path);
    // A missing or unreadable report leaves previous empty, and text that does not parse gives no
    // earlier entries; either way the new report lists this run alone. The read is capped at 64 <<
    // 20 = 67108864 bytes.
    if (file.open(QIODevice::ReadOnly))
        previous = file.read(64 << 20);
    // Closed before the same path is written, since on Windows an open handle can block replacing
    // a file.
    file.close();
    return writeFileAtomically(path, stitchReportJson(reports, previous), error);
}

QString stitchFiguresText(const FolderReport& r)
{
    const QString blender = r.blender.isEmpty() ? QString() : QStringLiteral(", blended by ") + r.blender;
    // QString::arg has no escape for a percent sign, so %%7 is a plain percent sign followed by
    // place 7. That place takes the blender text with its own leading comma, or nothing: "covered
    // 98.5 %, 12.0 s". The last arg fills places 3 to 8 in one pass, so a % in the blender's name
    // is not taken for a place.
    return QStringLiteral("%1 images, %2 control points (mean %3 px), metadata off by %4° (largest %5°), "
                          "covered %6 %%7, %8 s")
        .arg(r.images)
        .arg(r.controlPoints)
        .arg(figure(r.meanControlPointError, 2), figure(r.medianMetadataError, 2), figure(r.largestMetadataError, 2),
             figure(r.coveredPercent, 1), blender, figure(r.seconds, 1));
}

QString stitchReportLine(const FolderReport& r)
{
    const QString head = r.name + QStringLiteral(": ");
    // Each outcome but Stitched returns its own sentence here; Stitched leaves the switch for the
    // line with figures and doubts below. A failed folder names the kept path only when there is
    // one.
    switch (r.outcome) {
    case FolderOutcome::Skipped:
        return head + QStringLiteral("up to date, skipped (--force stitches it again) → ") + r.output;
    case FolderOutcome::Cancelled:
        return head + QStringLiteral("cancelled, nothing written");
    case FolderOutcome::Failed:
        if (!r.kept.isEmpty())
            return head + r.error + QStringLiteral(", no panorama; its project and the tools' log kept in ") + r.kept;
        return head + r.error + QStringLiteral(", nothing written");
    case FolderOutcome::Stitched:
        break;
    }
    QString line = head + stitchFiguresText(r) + QStringLiteral(" → ") + r.output;
    if (!r.doubts.isEmpty())
        line += QStringLiteral(", doubtful: ") + r.doubts.join(QStringLiteral("; "));
    return line;
}
