#include "stitch_folder.h"

#include "blending.h"
#include "camera.h"
#include "coverage.h"
#include "coverage_fill.h"
#include "coverage_report.h"
#include "exifimport.h"
#include "hugin.h"
#include "image_check.h"
#include "orientation_error.h"
#include "output_check.h"
#include "panorama_crop.h"
#include "panorama_tags.h"
#include "planstate.h"
#include "positions.h"
#include "pto_text.h"
#include "shot.h"
#include "save_file.h"
#include "stitch_tools.h"
#include "tool_names.h"
#include "viewer_page.h"
#include "work_folders.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

#include <sys/statvfs.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The import's reads, kept for what the stitch takes from the pictures besides
// their angles (position, date, exposure).
class RecordingReader : public MetadataReader {
public:
    // Keeps a reference, so the inner reader must outlive this one.
    explicit RecordingReader(const MetadataReader& inner) : inner_(inner) {}
    ImageMetadata read(const QString& path) const override
    {
        ImageMetadata image = inner_.read(path);
        reads_.insert(path, image);
        return image;
    }
    const QHash<QString, ImageMetadata>& reads() const { return reads_; }

private:
    const MetadataReader& inner_;
    // Mutable because the interface's read() is const. Nothing locks it, so a recorder belongs to
    // one stitching thread; FolderStitch holds one of its own.
    mutable QHash<QString, ImageMetadata> reads_;
};

// The window's part of the import: nothing is shown; the lens is derived as the
// window derives it for a camera just recognised.
class SilentHost : public ImportHost {
public:
    explicit SilentHost(PlanState& s) : s_(s) {}
    void status(const QString& message) override
    {
        if (message.startsWith(QLatin1String("Error with image ")))
            imageErrors << message.mid(17);
    }
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void selectCameraRow(int) override {}
    void recomputeLens() override
    {
        // The lens combo's first lens and the zoom slider at its lowest, as in a window just opened.
        deriveLens(s_, LENS_FOCAL_LENGTHS[0], 24);
        deriveFieldOfView(s_);
    }
    QStringList imageErrors;

private:
    PlanState& s_;
};

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// "a/b" or a decimal, as exiv2 gives a rational tag.
std::optional<double> rationalValue(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() == 2) {
        const std::optional<double> a = parseDecimal(parts[0]);
        const std::optional<double> b = parseDecimal(parts[1]);
        if (a && b && *b != 0.0)
            return *a / *b;
        return std::nullopt;
    }
    return parseDecimal(text);
}

// The exposure bias of a picture, if it has one.
std::optional<double> exposureBias(const TagMap& tags)
{
    return rationalValue(check_key(tags, QLatin1String(tagkey::EXPOSURE_BIAS)).trimmed());
}

// The tags hold magnitudes and the hemisphere apart: 33.5 with reference "S" becomes -33.5. A
// missing reference counts as north or east; a missing latitude or longitude means no position at
// all.
std::optional<GeoPosition> positionOf(const TagMap& tags)
{
    const std::optional<double> lat = gps2value(check_key(tags, QLatin1String(tagkey::LATITUDE)));
    const std::optional<double> lon = gps2value(check_key(tags, QLatin1String(tagkey::LONGITUDE)));
    if (!lat || !lon)
        return std::nullopt;
    const bool south = check_key(tags, QLatin1String(tagkey::LATITUDE_REF)).startsWith(QLatin1Char('S'));
    const bool west = check_key(tags, QLatin1String(tagkey::LONGITUDE_REF)).startsWith(QLatin1Char('W'));
    return GeoPosition{south ? -*lat : *lat, west ? -*lon : *lon};
}

// "1234/10" or a decimal: metres, below sea level negative.
std::optional<double> altitudeOf(const TagMap& tags)
{
    const std::optional<double> metres = rationalValue(check_key(tags, QLatin1String(tagkey::ALTITUDE)).trimmed());
    if (!metres || !std::isfinite(*metres))
        return std::nullopt;
    const bool below = check_key(tags, QLatin1String(tagkey::ALTITUDE_REF)).trimmed() == QLatin1String("1");
    return below ? -std::abs(*metres) : *metres;
}

// The mean altitude of the pictures that have one.
std::optional<double> meanAltitude(const QVector<Shot>& shots, const QHash<QString, ImageMetadata>& reads)
{
    double sum = 0.0;
    int n = 0;
    for (const Shot& shot : shots)
        if (const std::optional<double> a = altitudeOf(reads.value(shot.file).tags)) {
            sum += *a;
            ++n;
        }
    return n == 0 ? std::nullopt : std::optional<double>(sum / n);
}

// The mean position of the pictures that have one (they are metres apart, so the
// mean of the angles is the mean of the places).
std::optional<GeoPosition> meanPosition(const QVector<Shot>& shots, const QHash<QString, ImageMetadata>& reads)
{
    double lat = 0.0, lon = 0.0;
    int n = 0;
    for (const Shot& shot : shots) {
        // Looked up by the path the import read, so the shots must still name the camera's files,
        // not fused ones.
        if (const std::optional<GeoPosition> p = positionOf(reads.value(shot.file).tags)) {
            lat += p->latitude;
            lon += p->longitude;
            ++n;
        }
    }
    if (n == 0)
        return std::nullopt;
    return GeoPosition{lat / n, lon / n};
}

// Invalid when the folder lists no pictures; the caller has to test for that.
QDateTime newestPicture(const QString& folder, const FileFacts& facts)
{
    QDateTime newest;
    for (const QString& name : sortFiles(folder, facts)) {
        const QDateTime t = QFileInfo(joinPath(folder, name, facts.platformName())).lastModified();
        if (!newest.isValid() || t > newest)
            newest = t;
    }
    return newest;
}

bool upToDate(const QString& output, const QString& folder, const FileFacts& facts)
{
    const QFileInfo out(output);
    if (!out.exists())
        return false;
    const QDateTime newest = newestPicture(folder, facts);
    // Strictly newer: a panorama with the same time stamp as its newest picture is stitched again.
    // A folder without pictures is never up to date, so it goes on to the import, which reports
    // what is wrong.
    return newest.isValid() && out.lastModified() > newest;
}

// "Mean error : 1.25" gives 1.25. Output without such a line gives NaN rather than 0, which would
// read as a perfect fit.
double parsedMeanError(const QString& checkptoOutput)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Mean error\\s*:\\s*([0-9.]+)")).match(checkptoOutput);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

// Half the horizontal angle in radians is hfov * pi / 360; its tangent scales with the sides of
// the picture, the angle itself does not. 90 degrees across a 4:3 picture gives 2 * atan(0.75),
// about 73.7 degrees. The width must not be 0.
double verticalAngle(double hfov, QSize size)
{
    return 2.0 * std::atan(std::tan(hfov * kPi / 360.0) * size.height() / size.width()) * 180.0 / kPi;
}

// The optimised pictures as a plan of shots, for the coverage.
Plan placedPlan(const QVector<Shot>& shots, const QVector<PtoOrientation>& placed, const Lens& lens)
{
    Plan plan;
    if (shots.isEmpty())
        return plan;
    const Shot& first = shots.front();
    const QSize size(first.width, first.height);
    plan.lens.hfov = first.focal35 > 0.0 ? angleOfViewFrom35mm(first.focal35, size) : lens.hfov;
    plan.lens.vfov = size.isEmpty() ? lens.vfov : verticalAngle(plan.lens.hfov, size);
    for (int i = 0; i < shots.size() && i < placed.size(); ++i) {
        Shot s = shots[i];
        s.yaw = placed[i].yaw;
        s.pitch = placed[i].pitch;
        s.pictures = {Picture{i + 1, 1}};
        plan.shots.append(s);
    }
    return plan;
}

// Whether the file system of `folder` has room left: a tool that wrote nothing usable
// on a full disk is named with that reason.
bool diskFull(const QString& folder)
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < 1024ull * 1024ull;
}

// The lines of Hugin's project `text` that start with `kind` ('i' images, 'c' points).
int ptoLines(const QByteArray& text, char kind)
{
    int n = 0;
    for (const QByteArray& line : text.split('\n'))
        if (line.size() > 1 && line[0] == kind && line[1] == ' ')
            ++n;
    return n;
}

// Where the figures contradict the panorama. The limits lie far outside what good
// folders gave and far inside what bad ones gave (rendered 21-, 26- and 32-picture
// folders of three scenes, several runs each):
//   - the optimiser's mean control-point distance: 0.22 to 1.32 px on good folders;
//     0.00 px where the pictures are identical (every point matches itself), 24 to
//     108 px where repeating or noise-like pictures gave false matches;
//   - the largest metadata error left once the overall rotation is out: at most
//     4.3° on good folders (gimbals are off by a few degrees); 24.6 to 28.6° with
//     three pictures 30° off, 63 to 175° on false matches;
//   - the tilt of the whole once levelled, against the metadata's horizon: the gimbal
//     levels every picture to a degree or two, so a good folder's tilt is a fraction
//     of the pictures' own errors; pictures tagged as turned on their side (EXIF
//     orientation 6 or 8) were levelled by Hugin's tools on their side, the whole
//     panorama tilted by 90°;
//   - the share of the sphere covered, stitched against by the metadata: the same on
//     good folders; 10.9 % against 76 to 100 % for identical pictures;
//   - pictures that cpfind's points do not tie to the largest group: on good folders
//     only lone ones (a plain sky: up to 13 of 32 outdoors, which geocpset places),
//     never a group of their own.
constexpr double kLeastMeanControlPointError = 0.05;  // px
constexpr double kLargestMeanControlPointError = 5.0;  // px
constexpr double kLargestMetadataError = 10.0;  // degrees
constexpr double kLargestTilt = 10.0;  // degrees
constexpr double kLeastCoveredShare = 0.8;  // of the metadata's coverage
constexpr int kLeastSecondGroup = 3;  // pictures matched among themselves but not to the rest

struct Figures {
    int images = 0;
    int controlPoints = 0;
    double meanControlPointError = 0.0;
    double largestMetadataError = 0.0;
    double tilt = 0.0;  // degrees
    double coveredPercent = 0.0;
    double metadataCoveredPercent = 0.0;
    QVector<QVector<int>> matchedGroups;  // by cpfind's points alone
};

QStringList doubtsAbout(const Figures& f)
{
    QStringList doubts;
    if (f.controlPoints > 0 && f.meanControlPointError < kLeastMeanControlPointError)
        doubts << QStringLiteral("the control points fit to %1 px: the pictures look identical")
                      .arg(f.meanControlPointError, 0, 'f', 2);
    if (f.meanControlPointError > kLargestMeanControlPointError)
        doubts << QStringLiteral("the control points fit only to %1 px: false matches")
                      .arg(f.meanControlPointError, 0, 'f', 2);
    if (f.largestMetadataError > kLargestMetadataError)
        doubts << QStringLiteral("a picture moved %1° from its metadata, more than a gimbal errs")
                      .arg(f.largestMetadataError, 0, 'f', 1);
    if (f.tilt > kLargestTilt)
        doubts << QStringLiteral("the horizon tilted %1° from the metadata's, more than a gimbal errs")
                      .arg(f.tilt, 0, 'f', 1);
    if (f.coveredPercent < f.metadataCoveredPercent * kLeastCoveredShare)
        doubts << QStringLiteral("covered %1 % of the sphere where the metadata covers %2 %")
                      .arg(f.coveredPercent, 0, 'f', 1)
                      .arg(f.metadataCoveredPercent, 0, 'f', 1);
    int unconnected = 0;
    for (int g = 1; g < f.matchedGroups.size(); ++g)
        unconnected += f.matchedGroups[g].size();
    if (f.matchedGroups.size() > 1 && f.matchedGroups[1].size() >= kLeastSecondGroup)
        doubts << QStringLiteral("%1 of %2 pictures have no control points to the rest")
                      .arg(unconnected)
                      .arg(f.images);
    return doubts;
}

// The reduced size the blend is checked at: never above the panorama's own, so that
// the blended result is only ever made smaller (a panorama enlarged to compare looks
// smeared against sharp layers).
constexpr int kCheckWidth = 512;

class FolderStitch {
public:
    FolderStitch(const QString& folder, const StitchOptions& options, const StitchShared& shared,
                 const StageCallback& onStage)
        : options_(options), shared_(shared), onStage_(onStage)
    {
        // Set before anything can fail, so that a skipped or failed folder still reports its name
        // and output path.
        report_.folder = folder;
        report_.name = panoFolderName(folder);
        report_.output = panoramaPath(folder, options);
    }

    FolderReport run()
    {
        QElapsedTimer timer;
        timer.start();
        clock_.start();
        removeAbandonedWorkFolders(options_.outputDir, report_.name);
        if (!options_.force && upToDate(report_.output, report_.folder, *shared_.facts)) {
            report_.outcome = FolderOutcome::Skipped;
            if (options_.html)
                keepViewerPage();
            return report_;
        }
        const bool done = stitch();
        report_.seconds = timer.elapsed() / 1000.0;
        if (cancelled())
            report_.outcome = FolderOutcome::Cancelled;
        else
            report_.outcome = done ? FolderOutcome::Stitched : FolderOutcome::Failed;
        if (report_.outcome == FolderOutcome::Failed && options_.keepProject)
            keepFailed();
        if (report_.outcome == FolderOutcome::Stitched)
            removeKeptFailure();
        return report_;
    }

private:
    bool cancelled() const { return shared_.cancel->load(); }

    // Returns false so that a step can record its error and stop in one statement.
    bool fail(const QString& error)
    {
        report_.error = error;
        return false;
    }

    void stage(StitchStage s)
    {
        stage_ = s;
        if (onStage_)
            onStage_(report_.name, s);
    }

    // What the folder is at, for a failure: "blending 100_0001".
    QString doing() const { return QLatin1String(stageName(stage_)) + QLatin1Char(' ') + report_.name; }

    // One tool in the work folder, within what is left of the folder's time; a failure
    // names the tool and gives its words, or the signal that ended it. Its output goes
    // to the folder's log.
    bool tool(const char* program, const QStringList& arguments, ToolRun* result = nullptr)
    {
        if (cancelled())
            return fail(QStringLiteral("cancelled"));
        ToolLimits limits;
        limits.cancel = shared_.cancel;
        limits.threads = threadsOf(program);
        limits.milliseconds = std::max<qint64>(0, options_.timeLimitSeconds * 1000ll - clock_.elapsed());
        limits.namedMilliseconds = options_.timeLimitSeconds * 1000ll;
        const ToolRun r = runTool(QLatin1String(program), arguments, work_->path(), limits);
        lastTool_ = QLatin1String(program);
        log(QLatin1String(program), arguments, r);
        if (result)
            *result = r;
        if (r.ok)
            return true;
        if (r.cancelled)
            return fail(QStringLiteral("cancelled"));
        return fail(r.failureText(QLatin1String(program), doing()) + diskFullNote());
    }

    void log(const QString& program, const QStringList& arguments, const ToolRun& r) const
    {
        QFile f(inWork(QStringLiteral("tools.log")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        QString ending = r.ok ? QStringLiteral("exit status 0") : r.failureText(program, doing());
        f.write((QStringLiteral("$ ") + program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QLatin1Char('\n')
                 + r.output + (r.output.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"))
                 + QStringLiteral("[") + ending + QStringLiteral("]\n\n"))
                    .toUtf8());
    }

    // A project a tool wrote: it must hold every picture. When it does not, the tool
    // is named with what is wrong, and a full disk as the reason where it is one.
    bool projectWritten(const char* program, const QString& name)
    {
        const QByteArray text = readWork(name);
        QString problem;
        if (!QFileInfo::exists(inWork(name)))
            problem = QStringLiteral("wrote no %1").arg(name);
        else if (text.isEmpty())
            problem = QStringLiteral("wrote an empty %1").arg(name);
        else if (ptoLines(text, 'i') != pictures_.size())
            problem = QStringLiteral("wrote an incomplete %1 (%2 of %3 pictures)")
                          .arg(name)
                          .arg(ptoLines(text, 'i'))
                          .arg(pictures_.size());
        else if (!text.endsWith('\n'))
            problem = QStringLiteral("wrote a %1 that is cut short").arg(name);
        if (problem.isEmpty())
            return true;
        return fail(QStringLiteral("%1 %2 while %3").arg(QLatin1String(program), problem, doing()) + diskFullNote());
    }

    // ": the disk is full" where the work folder's file system has no room left.
    QString diskFullNote() const
    {
        return work_ && diskFull(work_->path()) ? QStringLiteral(": the disk is full") : QString();
    }

    // The blenders run on one thread: their OpenMP threads took longer than one
    // (enblend of 21 layers, 1024 x 512: 1.4 s on 1 thread, 6 s on 4, 19 s on 15;
    // 4096 x 2048: 15 s, 17 s, 27 s), and so folders blend side by side on cores of
    // their own.
    int threadsOf(const char* program) const
    {
        // A number given by the user holds for the blenders too.
        if (options_.toolThreads > 0)
            return options_.toolThreads;
        for (const char* blender : {"enblend", "enfuse", "verdandi"})
            if (qstrcmp(program, blender) == 0)
                return 1;
        // 0 makes runTool() leave OMP_NUM_THREADS as the environment has it.
        return 0;
    }

    QString inWork(const QString& name) const { return work_->filePath(name); }

    // A file of the work folder as the tools are given it.
    QString at(const QString& name) const { return toolPath(toolFolder_, name); }

    // A picture as the tools are given it: its link where it has one, else its whole
    // path (the tools run in the work folder, where a name relative to where the
    // stitch started would not be found).
    QString toolPicture(const QString& file) const
    {
        return links_.contains(file) ? at(linkPath(file)) : QFileInfo(file).absoluteFilePath();
    }

    // Every picture stitched, in shooting order.
    QStringList everyPictureFile() const
    {
        QStringList files;
        for (const Shot& shot : everyPicture_)
            files << shot.file;
        return files;
    }

    QString linkPath(const QString& file) const
    {
        return QLatin1String(kPictureLinksFolder) + QLatin1Char('/') + links_.value(file);
    }

    // The pictures go to the tools by links where a name of theirs, as the tools would
    // see it from the work folder, is not plain, and wherever the tools reach the work
    // folder by another name than its own.
    bool linkPicturesWhereNeeded()
    {
        bool needed = !toolFolder_.isEmpty();
        const QDir work(work_->path());
        for (const Shot& shot : everyPicture_)
            needed = needed || !plainForHugin(work.relativeFilePath(QFileInfo(shot.file).absoluteFilePath()));
        if (!needed)
            return true;
        QString error;
        links_ = linkPictures(inWork(QLatin1String(kPictureLinksFolder)), everyPictureFile(), &error);
        if (links_.isEmpty())
            return fail(error + QStringLiteral(": Hugin's tools cannot be given a name with a double quote or a "
                                               "line break"));
        return true;
    }

    // A file that cannot be opened reads as empty.
    QByteArray readWork(const QString& name) const
    {
        QFile f(inWork(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool importFolder()
    {
        stage(StitchStage::Reading);
        state_.AEB = options_.aeb;
        state_.PLATFORM = shared_.facts->platformName();
        SilentHost host(state_);
        const ImportOutcome outcome = runImport(state_, report_.folder, host, reader_, *shared_.facts, *shared_.clock);
        if (outcome == ImportOutcome::FolderUnreadable)
            return fail(QStringLiteral("the folder cannot be read"));
        if (outcome == ImportOutcome::Refused)
            return fail(QStringLiteral("images only stored in the cloud, synchronise the folder first"));
        QStringList unreadable = host.imageErrors;
        // One unreadable picture fails the whole folder, since the panorama would otherwise have a
        // hole where it belongs.
        for (auto it = reader_.reads().constBegin(); it != reader_.reads().constEnd(); ++it)
            if (!it->readable)
                unreadable << fileName(it.key()) + QStringLiteral(": ") + it->error;
        if (!unreadable.isEmpty()) {
            // The hash yields its entries in no fixed order; sorted, the same folder gives the
            // same message.
            unreadable.sort();
            return fail(QStringLiteral("unreadable image ") + unreadable.join(QStringLiteral("; ")));
        }
        // Tested after the unreadable pictures, so that a folder left short by them names the
        // files instead of this general reason.
        if (outcome != ImportOutcome::Succeeded)
            return fail(QStringLiteral("fewer than two images with DJI angles"));
        return true;
    }

    // The brackets of one position, if they bracket: three pictures of different exposures.
    bool brackets(const QVector<int>& position) const
    {
        if (position.size() != 3)
            return false;
        QVector<double> biases;
        for (int i : position) {
            const std::optional<double> b = exposureBias(reader_.reads().value(state_.plan.shots[i].file).tags);
            // One picture without a bias settles it for the position: the user asked for fusing
            // and nothing contradicts it.
            if (!b)
                return true;  // nothing to tell otherwise
            biases.append(*b);
        }
        // All three pairs have to differ: 0, -0.7, 0.7 is a bracket, while 0, 0.7, 0 is not.
        return biases[0] != biases[1] && biases[1] != biases[2] && biases[0] != biases[2];
    }

    // The positions to stitch, one picture each: brackets fused into one.
    bool choosePictures()
    {
        const QVector<Shot>& shots = state_.plan.shots;
        QVector<QVector<int>> positions = shotPositions(shots);
        bool fuse = options_.aeb;
        if (fuse) {
            const int pictures = static_cast<int>(oneImagePerShot(shots).size());
            bool fits = pictures % 3 == 0;
            if (!fits)
                report_.warnings << QStringLiteral("--aeb: %1 pictures are not sets of three; stitched one by one")
                                        .arg(pictures);
            for (const QVector<int>& p : positions)
                fits = fits && brackets(p);
            if (pictures % 3 == 0 && !fits)
                report_.warnings << QStringLiteral("--aeb: the exposures do not bracket; stitched one by one");
            fuse = fits;
        }
        if (!fuse) {
            positions.clear();
            for (int i : oneImagePerShot(shots))
                positions.append(QVector<int>{i});
        }
        if (fuse)
            stage(StitchStage::Fusing);
        for (const QVector<int>& p : positions)
            for (int i : p)
                everyPicture_.append(shots[i]);
        if (!linkPicturesWhereNeeded())
            return false;
        for (int p = 0; p < positions.size(); ++p) {
            Shot shot = shots[positions[p].front()];
            shot.pictures = {Picture{p + 1, 1}};
            sources_.append(shot);
            if (positions[p].size() > 1) {
                const QString fused = QStringLiteral("fused_%1.tif").arg(p + 1, 4, 10, QLatin1Char('0'));
                QStringList arguments{QStringLiteral("-o"), at(fused)};
                for (int i : positions[p])
                    arguments << toolPicture(shots[i].file);
                if (!tool("enfuse", arguments))
                    return false;
                shot.file = inWork(fused);
            }
            pictures_.append(shot);
        }
        report_.images = pictures_.size();
        return true;
    }

    bool writeMetadataProject()
    {
        Plan plan;
        plan.lens = state_.plan.lens;
        plan.shots = pictures_;
        for (Shot& shot : plan.shots)
            if (links_.contains(shot.file))
                shot.file = inWork(linkPath(shot.file));
        const PtoProject project = ptoProject(plan, inWork(QStringLiteral("meta.pto")));
        if (!project.ok())
            return fail(project.error);
        QString error;
        if (!writeFileAtomically(inWork(QStringLiteral("meta.pto")), project.text, &error))
            return fail(QStringLiteral("cannot write the project meta.pto while %1: %2").arg(doing(), error));
        metaProject_ = project.text;
        return true;
    }

    QSize canvas() const
    {
        // kMaxPanoramaWidth limits only the width derived from the pictures; a width the user
        // gives is taken as it is.
        int width = options_.width > 0 ? options_.width
                                       : std::min(kMaxPanoramaWidth, ptoPanoramaSize(metaProject_).width());
        // Rounded down to an even number so that the height is exactly half: 8001 gives 8000 x
        // 4000. The floor of 2 keeps the height at 1 or more.
        width = std::max(2, width / 2 * 2);
        return QSize(width, width / 2);
    }

    bool alignByControlPoints()
    {
        stage(StitchStage::Matching);
        if (!tool("cpfind", {QStringLiteral("--prealigned"), QStringLiteral("-o"), at(QStringLiteral("cp.pto")),
                             at(QStringLiteral("meta.pto"))})
            || !projectWritten("cpfind", QStringLiteral("cp.pto")))
            return false;
        const int found = ptoControlPoints(readWork(QStringLiteral("cp.pto")));
        if (found == 0)
            return fail(QStringLiteral("cpfind found no control points between the pictures"));
        stage(StitchStage::Cleaning);
        if (!tool("cpclean", {QStringLiteral("-o"), at(QStringLiteral("clean.pto")), at(QStringLiteral("cp.pto"))})
            || !projectWritten("cpclean", QStringLiteral("clean.pto")))
            return false;
        if (ptoControlPoints(readWork(QStringLiteral("clean.pto"))) == 0)
            return fail(QStringLiteral("cpclean removed all %1 control points cpfind found").arg(found));
        if (!tool("geocpset", {QStringLiteral("-o"), at(QStringLiteral("geo.pto")), at(QStringLiteral("clean.pto"))})
            || !projectWritten("geocpset", QStringLiteral("geo.pto")))
            return false;
        stage(StitchStage::Optimising);
        if (!tool("pto_var", {QStringLiteral("--opt"), QStringLiteral("y,p,r"), QStringLiteral("-o"),
                              at(QStringLiteral("var.pto")), at(QStringLiteral("geo.pto"))})
            || !projectWritten("pto_var", QStringLiteral("var.pto")))
            return false;
        // Levelled: otherwise the anchor picture keeps its metadata tilt and the
        // whole panorama leans by it.
        if (!tool("autooptimiser", {QStringLiteral("-n"), QStringLiteral("-l"), QStringLiteral("-o"),
                                    at(QStringLiteral("opt.pto")), at(QStringLiteral("var.pto"))})
            || !projectWritten("autooptimiser", QStringLiteral("opt.pto")))
            return false;
        ToolRun check;
        const bool connected = tool("checkpto", {at(QStringLiteral("opt.pto"))}, &check);
        if (check.crashed || check.timedOut)
            return false;  // named by tool() as it is
        if (!connected && !check.cancelled)
            return fail(QStringLiteral("the control points do not connect all pictures (checkpto: ")
                        + check.failure() + QStringLiteral(")"));
        report_.meanControlPointError = parsedMeanError(check.output);
        const QByteArray optimised = readWork(QStringLiteral("opt.pto"));
        report_.controlPoints = ptoControlPoints(optimised);
        placed_ = ptoOrientations(optimised);
        const QVector<PtoOrientation> metadata = ptoOrientations(metaProject_);
        const OrientationError e = orientationError(metadata, placed_);
        report_.medianMetadataError = e.medianDegrees;
        report_.largestMetadataError = e.largestDegrees;
        const Plan covered = placedPlan(pictures_, placed_, state_.plan.lens);
        const Coverage coverage = computeCoverage(covered);
        const FillShots fill = fillShots(covered, coverage, highestTilt(covered));
        report_.coveredPercent = covered.shots.isEmpty() ? 0.0 : coverage.coveredPercent;
        report_.coverage = coverageJson(coverage, &fill, nullptr, covered);
        headingTurn_ = e.headingDegrees;
        Figures figures;
        figures.images = pictures_.size();
        figures.controlPoints = report_.controlPoints;
        figures.meanControlPointError = report_.meanControlPointError;
        figures.largestMetadataError = report_.largestMetadataError;
        figures.tilt = e.tiltDegrees;
        figures.coveredPercent = report_.coveredPercent;
        const Plan atMetadata = placedPlan(pictures_, metadata, state_.plan.lens);
        figures.metadataCoveredPercent = atMetadata.shots.isEmpty() ? 0.0 : computeCoverage(atMetadata).coveredPercent;
        figures.matchedGroups = ptoConnectedGroups(readWork(QStringLiteral("clean.pto")), pictures_.size());
        report_.doubts = doubtsAbout(figures);
        return connected;
    }

    // 16-bit layers, so that every blender writes a 16-bit panorama (verdandi keeps
    // the layers' depth; enblend converts, but blends the finer values too).
    bool layersOf16Bits()
    {
        QByteArray text = readWork(QStringLiteral("final.pto"));
        const int line = text.indexOf("\np ");
        const int at = text.startsWith("p ") ? 0 : line < 0 ? -1 : line + 1;
        if (at < 0)
            return fail(QStringLiteral("pano_modify wrote no panorama line"));
        text.insert(at + 2, "TUINT16 ");
        QString error;
        if (!writeFileAtomically(inWork(QStringLiteral("final.pto")), text, &error))
            return fail(error);
        return true;
    }

    bool remap()
    {
        stage(StitchStage::Remapping);
        const QSize size = canvas();
        report_.size = size;
        // Turned back by the heading the optimiser gave the whole, so that the panorama
        // looks where the folder's metadata looks on the mean, not where the anchor
        // picture's own error turned it.
        if (!tool("pano_modify", {QStringLiteral("--projection=2"), QStringLiteral("--fov=360x180"),
                                  QStringLiteral("--canvas=%1x%2").arg(size.width()).arg(size.height()),
                                  QStringLiteral("--output-type=NORMAL"),
                                  QStringLiteral("--rotate=%1,0,0").arg(-headingTurn_, 0, 'f', 6),
                                  QStringLiteral("-o"), at(QStringLiteral("final.pto")), at(QStringLiteral("opt.pto"))})
            || !projectWritten("pano_modify", QStringLiteral("final.pto")))
            return false;
        if (options_.format == StitchOptions::Format::Tiff16 && !layersOf16Bits())
            return false;
        return tool("nona", {QStringLiteral("-m"), QStringLiteral("TIFF_m"), QStringLiteral("-o"),
                             at(QStringLiteral("layer_")), at(QStringLiteral("final.pto"))});
    }

    // The same layers small, to check the blenders' result against; empty with the
    // failing tool's words. Runs beside the first blender, which takes one core.
    QString remapForCheck() const
    {
        ToolLimits limits;
        limits.cancel = shared_.cancel;
        limits.milliseconds = std::max<qint64>(0, options_.timeLimitSeconds * 1000ll - clock_.elapsed());
        limits.namedMilliseconds = options_.timeLimitSeconds * 1000ll;
        const auto run = [&](const char* program, const QStringList& arguments) {
            const ToolRun r = runTool(QLatin1String(program), arguments, work_->path(), limits);
            return r.ok ? QString() : r.failureText(QLatin1String(program), doing());
        };
        QString error = run("pano_modify",
                            {QStringLiteral("--canvas=%1x%2").arg(checkSize().width()).arg(checkSize().height()),
                             QStringLiteral("-o"), at(QStringLiteral("check.pto")), at(QStringLiteral("final.pto"))});
        if (error.isEmpty())
            error = run("nona", {QStringLiteral("-m"), QStringLiteral("PNG_m"), QStringLiteral("-o"),
                                 at(QStringLiteral("check_")), at(QStringLiteral("check.pto"))});
        return error;
    }

    // The blenders choose the file format by this extension. Blending, tagging and placing all
    // take the name from here.
    QString blendedName() const
    {
        return options_.format == StitchOptions::Format::Tiff16 ? QStringLiteral("pano.tif")
                                                                : QStringLiteral("pano.jpg");
    }

    // The small layers and the blended panorama reduced to their size.
    QVector<QImage> checkLayers() const
    {
        QVector<QImage> layers;
        for (const QString& name :
             QDir(work_->path()).entryList({QStringLiteral("check_*.png")}, QDir::Files, QDir::Name))
            layers.append(QImage(inWork(name)));
        return layers;
    }

    QSize checkSize() const
    {
        const int width = std::max(2, std::min(kCheckWidth, canvas().width()) / 2 * 2);
        return QSize(width, width / 2);
    }

    QImage reducedBlend() const
    {
        QImageReader reader(inWork(blendedName()));
        reader.setScaledSize(checkSize());
        return reader.read();
    }

    // One blender after the other until one makes a panorama that agrees with the
    // layers; each failure is kept for the report.
    bool blend()
    {
        QStringList layers;
        for (const QString& name : QDir(work_->path()).entryList({QStringLiteral("layer_*.tif")}, QDir::Files,
                                                                  QDir::Name))
            layers << at(name);
        if (layers.size() != pictures_.size())
            return fail(QStringLiteral("nona remapped %1 of %2 pictures").arg(layers.size()).arg(pictures_.size()));
        stage(StitchStage::Blending);
        BlendFormat format;
        format.tiff16 = options_.format == StitchOptions::Format::Tiff16;
        format.canvas = canvas();
        std::future<QString> remapped = std::async(std::launch::async, [this] { return remapForCheck(); });
        QVector<QImage> small;
        bool checkReady = false;
        const auto smallLayers = [&]() -> QString {
            if (!checkReady) {
                checkReady = true;
                const QString error = remapped.get();
                if (!error.isEmpty())
                    return error;
                small = checkLayers();
            }
            return QString();
        };
        for (const QString& blender : blenderOrder()) {
            QFile::remove(inWork(blendedName()));
            ToolRun r;
            const bool ran = tool(blender.toLatin1().constData(),
                                  blenderArguments(blender, at(blendedName()), format, layers), &r);
            const QString checkError = smallLayers();
            if (r.cancelled || cancelled())
                return fail(QStringLiteral("cancelled"));
            if (r.timedOut)
                return false;  // the folder's time is up: named by tool()
            if (!checkError.isEmpty())
                return fail(checkError + diskFullNote());
            QString failure = ran ? QString() : report_.error;
            if (ran) {
                const QString damage = imageDamage(inWork(blendedName()), report_.size);
                const bool readable = QImageReader::supportedImageFormats().contains(
                    format.tiff16 ? QByteArrayLiteral("tiff") : QByteArrayLiteral("jpeg"));
                if (!readable && damage.isEmpty())
                    report_.warnings << QStringLiteral("the blend is not checked: Qt reads no TIFF without the "
                                                       "Debian package qt%1-image-formats-plugins")
                                            .arg(QT_VERSION_MAJOR);
                const QImage result = damage.isEmpty() && readable ? reducedBlend() : QImage();
                const QString problem = !readable || !damage.isEmpty() ? QString()
                    : result.isNull() ? QStringLiteral("no readable panorama")
                                      : blendProblem(checkBlend(result, small));
                if (!damage.isEmpty())
                    failure = QStringLiteral("%1 wrote an unusable panorama: %2").arg(blender, damage) + diskFullNote();
                else if (!problem.isEmpty())
                    failure = QStringLiteral("%1's panorama: %2").arg(blender, problem);
            }
            if (failure.isEmpty()) {
                report_.blender = blender;
                for (const QString& f : report_.blenderFailures)
                    report_.warnings << f + QStringLiteral("; blended with ") + blender;
                return true;
            }
            report_.error.clear();
            report_.blenderFailures << failure;
        }
        QFile::remove(inWork(blendedName()));
        const QString failures = report_.blenderFailures.join(QStringLiteral("; "));
        const QString note = diskFullNote();
        return fail(QStringLiteral("no blender made the panorama: ") + failures
                    + (note.isEmpty() || failures.endsWith(note) ? QString() : note));
    }

    // The metadata's yaw is a compass heading only where the pictures carry the tag the
    // import took it from, and not where a firmware fault wrote 0 into every picture.
    bool picturesHaveHeading() const
    {
        const bool gimbal = isGimbalCamera(state_.CAMERA);
        bool tagged = false, turned = false;
        for (const Shot& shot : sources_) {
            const TagMap& tags = reader_.reads().value(shot.file).tags;
            for (const tagkey::DjiBlock& block : {tagkey::DJI_FIRST, tagkey::DJI_SECOND})
                tagged = tagged
                    || !check_key(tags, QLatin1String(gimbal ? block.gimbalYaw : block.flightYaw)).isEmpty();
            turned = turned || shot.yaw != 0.0;
        }
        return tagged && turned;
    }

    // The panorama cut to the rows its pictures reach, unless the whole sphere is asked for.
    bool cropToCoverage(PanoramaTags& tags)
    {
        if (options_.fullSphere)
            return true;
        const RowSpan rows = coveredRows(readWork(QStringLiteral("final.pto")), report_.size);
        if (rows.top == 0 && rows.bottom == report_.size.height())
            return true;
        const CropResult crop = cropPanorama(work_->path(), blendedName(), report_.size, rows, *shared_.cancel);
        if (!crop.error.isEmpty())
            return fail(crop.cancelled ? QStringLiteral("cancelled") : crop.error);
        if (crop.rows.top == 0 && crop.rows.bottom == report_.size.height())
            return true;
        tags.croppedTop = crop.rows.top;
        tags.croppedHeight = crop.rows.height();
        return true;
    }

    // The blender's panorama, whole and of the size asked for, before it is tagged.
    bool blendedWhole()
    {
        const QString damage = imageDamage(inWork(blendedName()), report_.size);
        if (damage.isEmpty())
            return true;
        return fail(QStringLiteral("%1 wrote an unusable panorama: %2").arg(lastTool_, damage) + diskFullNote());
    }

    bool tagAndPlace()
    {
        if (!blendedWhole())
            return false;
        stage(StitchStage::Tagging);
        PanoramaTags tags;
        tags.size = report_.size;
        {
            // The crop reads the cropped file's size through exiv2.
            std::lock_guard<std::mutex> one(*shared_.tagging);
            if (!cropToCoverage(tags))
                return false;
        }
        if (picturesHaveHeading())
            tags.heading = panoramaHeading(metaProject_, readWork(QStringLiteral("final.pto")));
        // Every bracket of a position was taken there: all count.
        tags.position = meanPosition(everyPicture_, reader_.reads());
        tags.altitude = meanAltitude(everyPicture_, reader_.reads());
        tags.dateTime = check_key(reader_.reads().value(sources_.front().file).tags, QLatin1String(tagkey::DATE_TIME));
        {
            std::lock_guard<std::mutex> one(*shared_.tagging);
            const QString error = writePanoramaTags(inWork(blendedName()), tags);
            if (!error.isEmpty())
                return fail(error);
        }
        if (cancelled())
            return fail(QStringLiteral("cancelled"));
        if (options_.keepProject && !keepProject())
            return false;
        if (std::rename(QFile::encodeName(inWork(blendedName())).constData(),
                        QFile::encodeName(report_.output).constData())
            != 0)
            return fail(QStringLiteral("cannot write ") + report_.output);
        if (tags.croppedHeight > 0)
            report_.size.setHeight(tags.croppedHeight);
        if (options_.html)
            writePage();
        return true;
    }

    // The panorama is there whatever happens to its page: a page that cannot be
    // written is a warning of the folder, and the command's status says it.
    void writePage()
    {
        const QString error = writeViewerPage(report_.output, report_.name, shared_.tagging);
        if (error.isEmpty())
            report_.viewerPage = viewerPagePath(report_.output);
        else
            report_.warnings << QStringLiteral("no viewer page: ") + error;
    }

    // A kept panorama gets its page where it has none or an older one.
    void keepViewerPage()
    {
        const QFileInfo page(viewerPagePath(report_.output));
        if (page.isFile() && page.lastModified() >= QFileInfo(report_.output).lastModified())
            report_.viewerPage = page.filePath();
        else
            writePage();
    }

    // The optimised project as it reads from the output folder; fused brackets move
    // there with it, since the work folder goes. Pictures the tools reached by links
    // are named themselves where Hugin's tools can read their names from there, else
    // by links kept beside the project.
    bool keepProject()
    {
        const QString outDir = QFileInfo(report_.output).absolutePath();
        const QString fusedDir = QDir(outDir).filePath(plainFolderName(report_.name) + QStringLiteral("-fused"));
        bool fused = false;
        for (const Shot& s : pictures_)
            fused = fused || s.file.startsWith(work_->path());
        if (fused) {
            QDir().mkpath(fusedDir);
            for (const Shot& s : pictures_) {
                if (!s.file.startsWith(work_->path()))
                    continue;
                const QString target = QDir(fusedDir).filePath(fileName(s.file));
                QFile::remove(target);
                if (!QFile::copy(s.file, target))
                    return fail(QStringLiteral("cannot write ") + target);
            }
        }
        QHash<QString, QString> linked;
        if (!links_.isEmpty() && !keptPictures(outDir, &linked))
            return false;
        const QString work = QDir::cleanPath(QDir(work_->path()).absolutePath());
        const QString fusedNow = QDir::cleanPath(fusedDir);
        const QByteArray text
            = ptoRebased(readWork(QStringLiteral("final.pto")), work, outDir, [&](const QString& file) {
                  if (linked.contains(file))
                      return linked.value(file);
                  return file.startsWith(work + QLatin1Char('/')) ? fusedNow + file.mid(work.size()) : file;
              });
        QString error;
        const QString path = QDir(outDir).filePath(report_.name + QStringLiteral(".pto"));
        if (!writeFileAtomically(path, text, &error))
            return fail(QStringLiteral("cannot write %1: %2").arg(path, error));
        return true;
    }

    // The whole path of the link to `picture` in the links' folder of `folder` (the
    // work folder, or what it became).
    QString linkIn(const QString& folder, const QString& picture) const
    {
        return QDir::cleanPath(QDir(QDir(folder).absolutePath())
                                   .filePath(QLatin1String(kPictureLinksFolder) + QLatin1Char('/')
                                             + links_.value(picture)));
    }

    // Whether every picture the tools reached by a link has a name Hugin's tools read
    // from `folder`.
    bool picturesPlainFrom(const QString& folder) const
    {
        for (auto it = links_.cbegin(); it != links_.cend(); ++it)
            if (!plainForHugin(QDir(folder).relativeFilePath(QFileInfo(it.key()).absoluteFilePath())))
                return false;
        return true;
    }

    // What the project kept in `outDir` names for each link of the work folder: the
    // picture, or a link to it in OUT/<name>-pictures where Hugin's tools cannot read
    // the picture's name from there.
    bool keptPictures(const QString& outDir, QHash<QString, QString>* linked)
    {
        if (picturesPlainFrom(outDir)) {
            for (auto it = links_.cbegin(); it != links_.cend(); ++it)
                linked->insert(linkIn(work_->path(), it.key()), QFileInfo(it.key()).absoluteFilePath());
            return true;
        }
        const QString folder = QDir(outDir).filePath(plainFolderName(report_.name) + QStringLiteral("-pictures"));
        QString error;
        const PictureLinks kept = linkPictures(folder, everyPictureFile(), &error);
        if (kept.isEmpty())
            return fail(error);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            linked->insert(linkIn(work_->path(), it.key()), QDir::cleanPath(QDir(folder).absoluteFilePath(it.value())));
        return true;
    }

    // The projects kept of a failed folder name the pictures themselves where Hugin's
    // tools read their names from there, and the links go; else the links stay.
    void namePicturesIn(const QString& kept)
    {
        if (links_.isEmpty() || !picturesPlainFrom(kept))
            return;
        QHash<QString, QString> pictures;
        for (auto it = links_.cbegin(); it != links_.cend(); ++it)
            pictures.insert(linkIn(kept, it.key()), QFileInfo(it.key()).absoluteFilePath());
        const QDir folder(kept);
        for (const QString& name : folder.entryList({QStringLiteral("*.pto")}, QDir::Files)) {
            QFile f(folder.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                return;
            const QByteArray text = ptoRebased(f.readAll(), kept, kept, [&pictures](const QString& file) {
                return pictures.value(file, file);
            });
            f.close();
            QString error;
            if (!writeFileAtomically(folder.filePath(name), text, &error))
                return;
        }
        QDir(folder.filePath(QLatin1String(kPictureLinksFolder))).removeRecursively();
    }

    // The work an earlier stitch kept of this folder when it failed is stale beside
    // the panorama now made; a folder of that name that holds anything else is not
    // the stitch's to remove.
    void removeKeptFailure()
    {
        const QString kept = keptFailurePath(options_.outputDir, report_.name);
        if (isKeptFailure(kept))
            QDir(kept).removeRecursively();
    }

    // A failed folder's work as it stood, projects and the tools' log, moved to a
    // folder of its own beside the panoramas; nothing when no tool had started.
    void keepFailed()
    {
        if (!work_ || !QFileInfo::exists(inWork(QStringLiteral("meta.pto"))))
            return;
        const QString kept = keptFailurePath(options_.outputDir, report_.name);
        // Only an earlier failure's work gives way; a folder of the user's stays, and the
        // rename below then fails and says so.
        if (isKeptFailure(kept))
            QDir(kept).removeRecursively();
        QFile::remove(inWork(QLatin1String(kWorkOwnerFile)));
        // The same depth below the output folder: the projects' relative names still lead
        // to the pictures.
        if (!QDir().rename(work_->path(), kept)) {
            report_.warnings << QStringLiteral("cannot keep the failed work in ") + kept;
            return;
        }
        work_->setAutoRemove(false);
        report_.kept = kept;
        namePicturesIn(kept);
    }

    bool stitch()
    {
        if (!QDir().mkpath(options_.outputDir))
            return fail(QStringLiteral("cannot create the output folder ") + options_.outputDir);
        const QString over = outputOverPicture(
            folderOutputs(report_.folder, options_),
            {PictureFolder{report_.folder, sortFiles(report_.folder, *shared_.facts)}});
        if (!over.isEmpty())
            return fail(over);
        QString error;
        work_ = makeWorkFolder(options_.outputDir, report_.name, &error);
        if (!work_)
            return fail(error);
        toolFolder_ = toolFolder(work_->path());
        return importFolder() && choosePictures() && writeMetadataProject() && alignByControlPoints() && remap()
            && blend() && tagAndPlace();
    }

    const StitchOptions& options_;
    const StitchShared& shared_;
    const StageCallback& onStage_;
    FolderReport report_;
    RecordingReader reader_{*shared_.reader};
    PlanState state_;
    std::unique_ptr<QTemporaryDir> work_;
    QString toolFolder_;  // the work folder as the tools reach it; empty: they run there on relative names
    PictureLinks links_;  // the pictures the tools reach by links, where any needs one
    QElapsedTimer clock_;  // since the folder began: its tools' time limit
    StitchStage stage_ = StitchStage::Reading;
    QString lastTool_;  // the last tool started
    QVector<Shot> everyPicture_;  // every picture stitched, each bracket of a position too
    QVector<Shot> sources_;   // one picture per position, as on the card
    QVector<Shot> pictures_;  // what is stitched: the same, brackets fused
    QByteArray metaProject_;
    QVector<PtoOrientation> placed_;
    double headingTurn_ = 0.0;
};

}  // namespace

const char* stageName(StitchStage stage)
{
    // Indexed by the value of StitchStage, so the names must keep the order of the enumerators.
    static const char* const names[kStitchStages]
        = {"reading", "fusing", "matching", "cleaning", "optimising", "remapping", "blending", "tagging"};
    return names[static_cast<int>(stage)];
}

ToolUse toolUse(const StitchOptions& options)
{
    ToolUse use;
    use.fusing = options.aeb;
    use.tiff = options.format == StitchOptions::Format::Tiff16;
    use.crop = !options.fullSphere;
    return use;
}

// The path is made absolute and cleaned first, because fileName() of a path ending in "/" is
// empty: "/card/100_0001/" gives "100_0001". The root folder has no name and becomes "panorama".
QString panoFolderName(const QString& folder)
{
    const QString name = QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).fileName();
    return name.isEmpty() ? QStringLiteral("panorama") : name;
}

QStringList folderOutputs(const QString& folder, const StitchOptions& options)
{
    return folderOutputs(panoramaPath(folder, options), options.outputDir, panoFolderName(folder));
}

QString panoramaPath(const QString& folder, const StitchOptions& options)
{
    const QString suffix
        = options.format == StitchOptions::Format::Tiff16 ? QStringLiteral(".tif") : QStringLiteral(".jpg");
    return QDir(options.outputDir).filePath(panoFolderName(folder) + suffix);
}

FolderReport stitchFolder(const QString& folder, const StitchOptions& options, const StitchShared& shared,
                          const StageCallback& onStage)
{
    // The temporary dies with this statement, so the work folder is removed before the caller gets
    // the report.
    return FolderStitch(folder, options, shared, onStage).run();
}
