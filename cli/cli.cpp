#include "cli.h"

#include "cli_options.h"
#include "clock.h"
#include "estimate.h"
#include "exifimport.h"
#include "file_names.h"
#include "folderscan.h"
#include "import_findings.h"
#include "metadata.h"
#include "metadata_process.h"
#include "pano_folders.h"
#include "positions.h"
#include "planner.h"
#include "prefetch_reader.h"
#include "save_file.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <iostream>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

const char* const kMetadataHelperArgument = "--metadata-helper";

// Only the preview background: decoding the window's icons would take longer than a
// plan. The program's full collection registers itself on loading.
static void registerCommandLineImages()
{
    Q_CLEANUP_RESOURCE(image_rc);
    Q_INIT_RESOURCE(preview_rc);
}

namespace {

// Standard error carries one line per plan or folder: the toolkit's remarks about the
// desktop that is not there (no runtime folder, no fonts configured) stay out of it.
void onlyToolkitErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context)
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "zorvane: " << message.toLocal8Bit().constData() << std::endl;
}

const char* const kStandardOutput = "-";

const char* commandName(unsigned command) { return command == kPlanCommand ? "plan" : "import"; }

void print(std::ostream& stream, const QString& text)
{
    const QByteArray bytes = shownName(text).toUtf8();
    stream.write(bytes.constData(), bytes.size());
    stream.flush();
}

int usageError(const CliServices& sv, unsigned command, const QString& message)
{
    const QString name = QLatin1String(commandName(command));
    print(*sv.err, QStringLiteral("zorvane %1: %2\nTry 'zorvane %1 --help'.\n").arg(name, message));
    return 2;
}

// The settings of the line, made in the table's order; the first refusal, or empty.
QString applySettings(Planner& planner, const CommandLine& line)
{
    const std::vector<SettingRow>& rows = settingRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!line.settings[i])
            continue;
        const QString refusal = rows[i].apply(planner, *line.settings[i]);
        if (!refusal.isEmpty())
            return QLatin1String(rows[i].name) + QStringLiteral(": ") + refusal;
    }
    return QString();
}

// Writes a whole document to its file, or to standard output for "-". Gives where it
// went, or nothing with the reason in `error`.
bool writeOutput(const QString& file, const QByteArray& bytes, const CliServices& sv, QString& error)
{
    if (file == QLatin1String(kStandardOutput)) {
        sv.out->write(bytes.constData(), bytes.size());
        sv.out->flush();
        if (!*sv.out) {
            error = QStringLiteral("standard output cannot be written");
            return false;
        }
        return true;
    }
    const bool written = hasUndecodableBytes(file) ? writeFileAtomicallyAt(fileSystemName(file), bytes, &error)
                                                   : writeFileAtomically(file, bytes, &error);
    if (!written) {
        error = QStringLiteral("cannot write %1: %2").arg(file, error);
        return false;
    }
    return true;
}

QString shownAs(const QString& file)
{
    return file == QLatin1String(kStandardOutput) ? QStringLiteral("standard output") : file;
}

// The outputs of one plan or folder: what was written and what failed.
struct Delivery {
    QStringList written;
    QStringList failures;
};

using Targets = std::vector<std::pair<const OutputRow*, QString>>;

QImage previewBackgroundFor(const Targets& targets)
{
    for (const auto& target : targets)
        if (target.first->drawsPreview)
            return QImage(QStringLiteral(":/pano.jpg"));
    return QImage();
}

bool reportsCoverage(const Targets& targets)
{
    for (const auto& target : targets)
        if (target.first->reportsCoverage)
            return true;
    return false;
}

// Where the extra shots are asked for, the command line says what they cannot close.
bool writesExtraShots(const Targets& targets)
{
    for (const auto& target : targets)
        if (QByteArray(target.first->name).startsWith("--fill-"))
            return true;
    return false;
}

// The coverage as a stitch counts it, with the extra shots, only where an output
// reports it; the comparison with the planned shots where there are some.
CoverageFacts coverageFactsOf(const Plan& plan, const Targets& targets, const PlannedShots* against)
{
    CoverageFacts facts;
    facts.plan = coveragePlanOf(plan);
    if (reportsCoverage(targets)) {
        facts.coverage = computeCoverage(facts.plan);
        facts.fill = fillShots(facts.plan, facts.coverage, highestTilt(facts.plan));
    }
    if (against)
        facts.comparison = comparePlanned(against->shots, facts.plan);
    return facts;
}

std::vector<Document> documentsFor(const OutputSource& source, const Targets& targets)
{
    std::vector<Document> documents;
    for (const auto& target : targets)
        documents.push_back(target.first->document(source, target.second));
    return documents;
}

Delivery deliver(const Targets& targets, const std::vector<Document>& documents, const CliServices& sv)
{
    Delivery d;
    for (size_t i = 0; i < targets.size(); ++i) {
        const auto& target = targets[i];
        const Document& doc = documents[i];
        QString error = doc.missing;
        if (error.isEmpty() && writeOutput(target.second, doc.bytes, sv, error))
            d.written << shownAs(target.second);
        else
            d.failures << (doc.missing.isEmpty() ? error
                                                 : QLatin1String(target.first->name) + QStringLiteral(": ") + error);
    }
    return d;
}

QString arrowTo(const Delivery& d)
{
    QString text;
    if (!d.written.isEmpty())
        text += QStringLiteral(" \u2192 ") + d.written.join(QStringLiteral(", "));
    if (!d.failures.isEmpty())
        text += QStringLiteral("; ") + d.failures.join(QStringLiteral("; "));
    return text;
}

// ---- zorvane plan -------------------------------------------------------------

// The choice of zenith shots that adds to the plan's, as the option that makes it
// (" (--zenith 2)"); empty when the plan has the most there are.
QString zenithOptionAfter(int zenithIndex)
{
    const int next = zenithShots(zenithIndex + 1);
    return next > zenithShots(zenithIndex) ? QStringLiteral(" (--zenith %1)").arg(next) : QString();
}

int runPlan(const CommandLine& line, const CliServices& sv)
{
    Planner planner(sv.program);
    planner.start();

    const QString refusal = applySettings(planner, line);
    if (!refusal.isEmpty())
        return usageError(sv, kPlanCommand, refusal);
    const QString tiltNote = tiltUndoneNote(planner, line);
    if (!tiltNote.isEmpty())
        print(*sv.err, QStringLiteral("plan: note: ") + tiltNote + QLatin1Char('\n'));
    planner.createXml();

    Targets targets;
    for (const CommandLine::Output& o : line.outputs)
        targets.emplace_back(o.row, o.file);
    const QImage background = previewBackgroundFor(targets);
    const CoverageFacts coverage = coverageFactsOf(planner.state().plan, targets, nullptr);
    const std::vector<Document> documents = documentsFor(
        OutputSource{planner, commandLinePreviewFrame(sv.program.facts), background, sv.program, &coverage}, targets);
    // An output the plan cannot have is the user's mistake: nothing is written then.
    for (size_t i = 0; i < documents.size(); ++i)
        if (documents[i].usageError)
            return usageError(
                sv, kPlanCommand, QLatin1String(targets[i].first->name) + QStringLiteral(": ") + documents[i].missing);

    const Delivery d = deliver(targets, documents, sv);
    const PlanState& s = planner.state();
    print(*sv.err,
        QStringLiteral("plan: %1 %2, %3 columns, %4 rows, %5 shots%6\n")
            .arg(s.KAMERA, planner.currentText(Control::App))
            .arg(s.AHO)
            .arg(s.AVE)
            .arg(s.plan.shots.size())
            .arg(arrowTo(d)));
    const QString sky =
        writesExtraShots(targets) ? openSkyLine(coverage.fill, zenithOptionAfter(s.ZENITH_INDEX)) : QString();
    if (!sky.isEmpty())
        print(*sv.err, QStringLiteral("plan: ") + sky + QLatin1Char('\n'));
    return d.failures.isEmpty() ? 0 : 1;
}

// ---- zorvane import -----------------------------------------------------------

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

QString absoluteByText(const QString& path)
{
    return QDir::cleanPath(QDir::isRelativePath(path) ? QDir::currentPath() + QLatin1Char('/') + path : path);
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

QStringList imagePaths(const QString& folder, const FileFacts& facts)
{
    QStringList paths;
    for (const QString& name : sortFiles(folder, facts))
        paths << joinPath(folder, name, facts.platformName());
    return paths;
}

// One file however it is reached, through every link: its device and inode (on
// Windows, which has no inodes to ask, its canonical path).
using FileIdentity = QString;

std::optional<FileIdentity> fileIdentity(const QString& path)
{
#ifdef _WIN32
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical.toLower();
#else
    struct stat st {};
    if (::stat(fileSystemName(path).constData(), &st) != 0)
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(static_cast<quint64>(st.st_dev)).arg(static_cast<quint64>(st.st_ino));
#endif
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
        const std::vector<FolderJob> jobs = folderJobs(line_.folders, held_);
        QString refusal = checkJobs(jobs);
        if (refusal.isEmpty())
            refusal = readPlanned();
        if (!refusal.isEmpty())
            return usageError(sv_, kImportCommand, refusal);
        QStringList images;
        for (const FolderJob& job : jobs)
            if (job.problem.isEmpty())
                images += imagePaths(job.folder, *sv_.program.fileFacts);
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
        }
        reader_ = std::make_unique<PrefetchingMetadataReader>(exiv2_, threads, 0, helper);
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
        if (folders > 1 && line_.outputDir.isEmpty())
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
        if (!readFileAt(fileSystemName(line_.against), text, &error))
            return QStringLiteral("--against %1: %2").arg(line_.against, error);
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
        print(*sv_.err, job.name + QStringLiteral(": ") + text + QLatin1Char('\n'));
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
        reader_->drop(imagePaths(job.folder, *sv_.program.fileFacts));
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
            coverageFactsOf(planner.state().plan, targets, line_.against.isEmpty() ? nullptr : &planned_);
        std::vector<QString> unreachable;
        const Targets made = documentTargetsOf(job, targets, unreachable);
        std::vector<Document> documents = documentsFor(
            OutputSource{planner, commandLinePreviewFrame(sv_.program.facts), background_, services, &coverage}, made);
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
        const QString sky = writesExtraShots(targets) ? openSkyLine(coverage.fill, QString()) : QString();
        if (!sky.isEmpty())
            say(job, sky);
        if (coverage.comparison) {
            print(*sv_.err, comparisonSummary(*coverage.comparison, job.name) + QLatin1Char('\n'));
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
    std::unique_ptr<PrefetchingMetadataReader> reader_;
    PlannedShots planned_;
    HeldFolders held_;
    QImage background_;
};

int runImport(const CommandLine& line, const CliServices& sv) { return ImportRun(line, sv).run(); }

unsigned commandOf(const QString& arg)
{
    if (arg == QLatin1String("plan"))
        return kPlanCommand;
    if (arg == QLatin1String("import"))
        return kImportCommand;
    return 0;
}

}  // namespace

PreviewFrame commandLinePreviewFrame(const PlatformFacts& facts)
{
    // Where a window that is set up but never shown has its preview: the form puts it
    // at (20, 100), below the tool bar at the height of a widget not yet laid out, 30.
    // On Windows the menu bar lies above it too, at a height that depends on the
    // style; the SVG's shots lie on whole and half pixels, so it does not reach them.
    const bool windows = facts.platformName == QLatin1String("Windows");
    return PreviewFrame{20, 100 + 30, windows ? 0 : 4};
}

int runCli(const QStringList& arguments, const CliServices& sv)
{
    const QString first = arguments.value(1);
    const unsigned command = commandOf(first);
    if (command == 0) {
        print(*sv.err, QStringLiteral("zorvane: unknown command '%1'\nTry 'zorvane --help'.\n").arg(first));
        return 2;
    }
    QString error;
    const std::optional<CommandLine> line = parseCommandLine(command, arguments.mid(2), error);
    if (!line)
        return usageError(sv, command, error);
    if (line->help) {
        print(*sv.out, commandUsage(command));
        return 0;
    }
    return command == kPlanCommand ? runPlan(*line, sv) : runImport(*line, sv);
}

namespace {

// The preview's SVG lays out its texts in the system's fonts, which only a GUI
// application can reach; everything else needs no more than the core.
bool drawsPreview(const QStringList& arguments)
{
    const unsigned command = commandOf(arguments.value(1));
    QString error;
    const std::optional<CommandLine> line =
        command ? parseCommandLine(command, arguments.mid(2), error) : std::nullopt;
    if (!line)
        return false;
    for (const CommandLine::Output& o : line->outputs)
        if (o.row->drawsPreview)
            return true;
    return false;
}

}  // namespace

int runCliInOwnApplication(const QStringList& arguments, std::ostream& out)
{
#ifdef _WIN32
    // Documents on standard output keep their own line ends.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    qInstallMessageHandler(onlyToolkitErrors);
    // The toolkit sees none of the command's arguments.
    QByteArray program = arguments.value(0).toLocal8Bit();
    int qtArgc = 1;
    char* qtArgv[] = {program.data(), nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (drawsPreview(arguments)) {
        // Fonts without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    registerCommandLineImages();

    const SystemClock clock;
    const PlatformFacts facts = systemPlatformFacts();
    const SystemFileFacts fileFacts(facts.platformName);

    CliServices sv;
    sv.program.clock = &clock;
    sv.program.facts = facts;
    sv.program.mydocs = documentsFolderFor(facts.homeDir);
    sv.program.fileFacts = &fileFacts;
    sv.out = &out;
    sv.err = &std::cerr;
    sv.cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    sv.metadataHelper = QCoreApplication::applicationFilePath();
    return runCli(arguments, sv);
}
