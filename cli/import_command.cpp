// `zorvane import`: each pano folder as "Create XML from Exif..." reads it, into the
// documents the window's save commands write.
#include "cli_output.h"

#include "coverage_compare.h"
#include "exifimport.h"
#include "file_names.h"
#include "folderscan.h"
#include "import_findings.h"
#include "metadata.h"
#include "metadata_process.h"
#include "pano_folders.h"
#include "planner.h"
#include "prefetch_reader.h"
#include "save_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

struct FolderJob {
    QString folder;   // as the folder dialog would give it
    QString name;     // the pano folder's own name
    QString problem;  // why the argument gives nothing to import
    // For a folder reached through a held descriptor: that path, and the folder as
    // the argument named it.
    QString heldPath;
    QString named;
};

// The last part of a path, as a string: Qt's file functions would lose the bytes
// a name that does not decode keeps.
QString lastPart(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

QString inFolder(const QString& folder, const QString& name)
{
    if (!hasUndecodableBytes(folder) && !hasUndecodableBytes(name))
        return QDir(folder).filePath(name);
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString folderName(const QString& folder)
{
    const QString name = QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).fileName();
    return name.isEmpty() ? QDir::cleanPath(folder) : name;
}

using HeldFolders = std::vector<std::unique_ptr<HeldFolder>>;

// A folder named by bytes that do not decode is read through a held descriptor; its
// own name stays the argument's, in messages and in --output-dir.
std::vector<FolderJob> folderJobs(const QStringList& arguments, HeldFolders& held)
{
    std::vector<FolderJob> jobs;
    for (const QString& argument : arguments) {
        QString reached = argument;
        if (hasUndecodableBytes(argument)) {
            held.push_back(std::make_unique<HeldFolder>(fileSystemName(argument)));
            if (!held.back()->isOpen()) {
                jobs.push_back({argument, argument, held.back()->problem(), {}, {}});
                continue;
            }
            reached = held.back()->path();
        }
        const PanoFolders found = expandPanoFolders(reached);
        if (!found.problem.isEmpty())
            jobs.push_back({argument, argument, QString(found.problem).replace(reached, argument), {}, {}});
        for (const QString& folder : found.folders) {
            if (reached == argument) {
                jobs.push_back({folder, folderName(folder), QString(), {}, {}});
                continue;
            }
            const QString named = argument + folder.mid(reached.size());
            jobs.push_back({folder, lastPart(named), QString(), reached, named});
        }
    }
    return jobs;
}

QString imagesText(int n) { return n == 1 ? QStringLiteral("1 image") : QStringLiteral("%1 images").arg(n); }

class ImportRun {
public:
    ImportRun(const CommandLine& line, const CliServices& sv)
        : line_(line)
        , sv_(sv)
        , jobs_(line.jobs > 0 ? line.jobs : std::max(1, sv.cores))
    {
    }

    int run()
    {
        if (!line_.nothingToWrite.isEmpty())
            return usageError(sv_, kImportCommand, line_.nothingToWrite);
        const std::vector<FolderJob> jobs = folderJobs(line_.folders, held_);
        QString refusal = checkJobs(jobs);
        if (refusal.isEmpty())
            refusal = readPlanned();
        if (refusal.isEmpty())
            refusal = outputsOntoOneFile(line_);
        if (!refusal.isEmpty())
            return usageError(sv_, kImportCommand, refusal);
        QStringList images;
        for (const FolderJob& job : jobs)
            if (job.problem.isEmpty())
                images += sortedImagePaths(job.folder, *sv_.program.fileFacts);
        refusal = outputOverAnInput(jobs, images);
        if (!refusal.isEmpty())
            return usageError(sv_, kImportCommand, refusal);
        if (!line_.outputDir.isEmpty() &&
            !(hasUndecodableBytes(line_.outputDir) ? makeFoldersAt(fileSystemName(line_.outputDir))
                                                   : QDir().mkpath(line_.outputDir))) {
            print(
                *sv_.err, QStringLiteral("zorvane import: cannot create the output folder %1\n").arg(line_.outputDir));
            return 1;
        }
        startReading(images);
        bool failed = false;
        for (const FolderJob& job : jobs)
            failed = !importFolder(job) || failed;
        return failed ? 1 : 0;
    }

private:
    // Threads in one process wait for each other in exiv2's XMP toolkit; each thread
    // with a helper process of its own does not. A helper costs about as much as the
    // import's own work on kImagesPerHelper images, so there are no more of them than
    // one per that many (more only take cores from the import).
    static constexpr int kImagesPerHelper = 128;

    void startReading(const QStringList& images)
    {
        int threads = jobs_;
        PrefetchingMetadataReader::ThreadReaderFactory helper;
        const MetadataReader* outOfTurn = &exiv2_;
        if (!sv_.metadataHelper.isEmpty()) {
            threads = std::min(jobs_, 1 + static_cast<int>(images.size()) / kImagesPerHelper);
            // Copies of this process made before any reading thread starts; the program
            // is started anew only where none can be made, or to replace a stuck one.
            forked_ = std::make_unique<ForkedHelpers>(exiv2_, threads);
            const QString program = sv_.metadataHelper;
            const MetadataReader& fallback = exiv2_;
            helper = [program, &fallback, forked = forked_.get()] {
                return std::make_unique<ProcessMetadataReader>(
                    forked->take(), program, QStringList{QLatin1String(kMetadataHelperArgument)}, fallback);
            };
            // An image the import asks for before the threads reach it is read by a
            // helper of the import's own thread: with the same limit, and never here.
            ownHelper_ = std::make_unique<HelperMetadataReader>(
                program, QStringList{QLatin1String(kMetadataHelperArgument)}, fallback);
            outOfTurn = ownHelper_.get();
        }
        reader_ = std::make_unique<PrefetchingMetadataReader>(*outOfTurn, threads, 0, helper);
        reader_->prefetch(images);
    }

    QString checkJobs(const std::vector<FolderJob>& jobs) const
    {
        int folders = 0;
        QHash<QString, QString> names;
        for (const FolderJob& job : jobs) {
            if (!job.problem.isEmpty())
                continue;
            ++folders;
            if (line_.outputDir.isEmpty())
                continue;
            const auto earlier = names.constFind(job.name);
            if (earlier != names.constEnd())
                return QStringLiteral("%1 and %2 would both be written as %3 in %4")
                    .arg(*earlier, job.folder, job.name, line_.outputDir);
            names.insert(job.name, job.folder);
        }
        // Only documents need a folder of their own each; the comparison's lines do not.
        if (folders > 1 && line_.outputDir.isEmpty() && !line_.outputs.empty())
            return QStringLiteral("%1 pano folders to import: give --output-dir DIR for their documents").arg(folders);
        return QString();
    }

    // An output written over a file the command reads would destroy it: an image
    // (through a link, too) or the plan it is compared with.
    QString outputOverAnInput(const std::vector<FolderJob>& jobs, const QStringList& images) const
    {
        // Only outputs that exist already can be one of the inputs: those are few.
        QHash<FileIdentity, QString> outputs;
        for (const FolderJob& job : jobs) {
            if (!job.problem.isEmpty())
                continue;
            for (const auto& target : targetsOf(job))
                if (target.second != QLatin1String(kStandardOutput))
                    if (const std::optional<FileIdentity> id = fileIdentity(target.second))
                        if (!outputs.contains(*id))
                            outputs.insert(*id, QLatin1String(target.first->name) + QLatin1Char(' ') + target.second);
        }
        if (outputs.isEmpty())
            return QString();
        QStringList read = images;
        if (!line_.against.isEmpty())
            read << line_.against;
        for (const QString& file : read) {
            const std::optional<FileIdentity> id = fileIdentity(file);
            const auto output = id ? outputs.constFind(*id) : outputs.constEnd();
            if (output != outputs.constEnd())
                return QStringLiteral("%1 would replace %2, which this import reads").arg(*output, file);
        }
        return QString();
    }

    // The plan of --against, read before any image; a plan that cannot be read is the
    // user's mistake.
    QString readPlanned()
    {
        if (line_.against.isEmpty())
            return QString();
        QByteArray text;
        QString error;
        if (!readFileAt(fileSystemName(line_.against), text, &error, kLargestPlanBytes))
            return QStringLiteral("--against %1: %2").arg(line_.against, error);
        if (text.size() > kLargestPlanBytes)
            return QStringLiteral("--against %1: %2").arg(line_.against, planTooLargeText());
        planned_ = readPlannedShots(QString::fromUtf8(text));
        if (!planned_.error.isEmpty())
            return QStringLiteral("--against %1: %2").arg(line_.against, planned_.error);
        return QString();
    }

    Targets targetsOf(const FolderJob& job) const
    {
        Targets targets;
        for (const CommandLine::Output& o : line_.outputs) {
            const QString file = line_.outputDir.isEmpty()
                ? o.file
                : inFolder(line_.outputDir, job.name + QLatin1String(o.row->suffix));
            targets.emplace_back(o.row, file);
        }
        return targets;
    }

    // Where the documents are made as if written: a Hugin project names its images
    // relative to itself, so inside a folder reached through a held descriptor it is
    // made there too; elsewhere it would have to name them through bytes its text
    // cannot hold (the reason then stands in `unreachable`).
    static Targets documentTargetsOf(const FolderJob& job, const Targets& targets, std::vector<QString>& unreachable)
    {
        Targets made = targets;
        unreachable.assign(targets.size(), QString());
        if (job.heldPath.isEmpty())
            return made;
        const QString folder = absoluteByText(job.named) + QLatin1Char('/');
        for (size_t i = 0; i < made.size(); ++i) {
            if (QLatin1String(made[i].first->name) != QLatin1String("--pto"))
                continue;
            const QString file = absoluteByText(made[i].second);
            if (made[i].second != QLatin1String(kStandardOutput) && file.startsWith(folder))
                made[i].second = job.folder + QLatin1Char('/') + file.mid(folder.size());
            else
                unreachable[i] = QStringLiteral("the folder's name is not valid in the system's encoding, so a Hugin "
                                                "project can only name its images from inside it; write it there");
        }
        return made;
    }

    void say(const FolderJob& job, const QString& text)
    {
        print(*sv_.err, shownLine(job.name + QStringLiteral(": ") + text) + QLatin1Char('\n'));
    }

    // One folder as "Create XML from Exif..." reads it, in a planner just started.
    bool importFolder(const FolderJob& job)
    {
        if (!job.problem.isEmpty()) {
            say(job, job.problem + QStringLiteral(", nothing written"));
            return false;
        }
        Services services = sv_.program;
        services.metadata = reader_.get();
        Planner planner(services);
        planner.start();
        applySettings(planner, line_);
        const ImportReport report = planner.importFolder(job.folder, *reader_);
        reader_->drop(sortedImagePaths(job.folder, *sv_.program.fileFacts));
        const PrefetchingMetadataReader::Tally tally = reader_->takeTally();

        for (const importtext::UnreadImage& image : report.unread)
            say(job, image.name + QStringLiteral(": ") + image.reason);
        switch (report.outcome) {
        case ImportOutcome::Refused:
            say(job,
                QStringLiteral("images only stored in the cloud (%1), synchronise the folder first; nothing written")
                    .arg(findingtext::namedFiles(planner.state().importFindings.cloudImages)));
            return false;
        case ImportOutcome::FolderUnreadable:
            say(job, QStringLiteral("the folder cannot be read, nothing written"));
            return false;
        case ImportOutcome::Succeeded:
        case ImportOutcome::Failed:
            break;
        }
        const ImportFindings& findings = planner.state().importFindings;
        if (report.placeholdersLeftOut && findings.leftOut.isEmpty())
            say(job, QStringLiteral("images only stored in the cloud were left out"));
        for (const QString& finding : findingtext::lines(findings))
            say(job, finding);
        if (report.outcome == ImportOutcome::Failed) {
            say(job,
                (tally.images == 0 ? QStringLiteral("no images")
                                   : QStringLiteral("only 1 image, a panorama needs two")) +
                    QStringLiteral(", nothing written"));
            return false;
        }
        const Targets targets = targetsOf(job);
        if (background_.isNull())
            background_ = previewBackgroundFor(targets);
        const CoverageFacts coverage =
            coverageFactsOf(planner, targets, line_.against.isEmpty() ? nullptr : &planned_);
        std::vector<QString> unreachable;
        const Targets made = documentTargetsOf(job, targets, unreachable);
        std::vector<Document> documents = documentsFor(
            OutputSource{planner, commandLinePreviewFrame(planner), background_, services, &coverage, &line_.mission},
            made);
        for (size_t i = 0; i < documents.size(); ++i)
            if (!unreachable[i].isEmpty())
                documents[i] = Document{QByteArray(), unreachable[i], false};
        const Delivery d = deliver(targets, documents, sv_);
        QString line = imagesText(tally.images);
        if (!tally.unreadable.empty())
            line += QStringLiteral(" (%1 unreadable)").arg(tally.unreadable.size());
        line +=
            QStringLiteral(", ") + (tally.lastModel.isEmpty() ? QStringLiteral("no camera model") : tally.lastModel);
        say(job, line + arrowTo(d));
        const QString sky = openSkyLineFor(targets, coverage.counted.fill, QString());
        if (!sky.isEmpty())
            say(job, sky);
        if (coverage.comparison) {
            print(*sv_.err, shownLine(comparisonSummary(*coverage.comparison, job.name)) + QLatin1Char('\n'));
            for (const PlannedShot& shot : coverage.comparison->missing)
                say(job, missingShotText(shot));
        }
        // An image placed at yaw 0, pitch 0 only because its angles could not be read
        // spoils the stitch as an unreadable one would.
        return d.failures.isEmpty() && report.unread.isEmpty() && !report.placeholdersLeftOut &&
            findings.withoutAngles.isEmpty();
    }

    const CommandLine& line_;
    const CliServices& sv_;
    const int jobs_;
    const Exiv2MetadataReader exiv2_;
    std::unique_ptr<ForkedHelpers> forked_;  // outlives the threads that take its helpers
    std::unique_ptr<HelperMetadataReader> ownHelper_;
    std::unique_ptr<PrefetchingMetadataReader> reader_;
    PlannedShots planned_;
    HeldFolders held_;
    QImage background_;
};

}  // namespace

int runImport(const CommandLine& line, const CliServices& sv) { return ImportRun(line, sv).run(); }
