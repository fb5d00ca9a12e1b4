#include "stitch_folder.h"

#include "camera.h"
#include "coverage.h"
#include "exifimport.h"
#include "hugin.h"
#include "orientation_error.h"
#include "panorama_crop.h"
#include "panorama_tags.h"
#include "planstate.h"
#include "positions.h"
#include "pto_text.h"
#include "shot.h"
#include "save_file.h"
#include "stitch_tools.h"
#include "viewer_page.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The import's reads, kept for what the stitch takes from the pictures besides
// their angles (position, date, exposure).
class RecordingReader : public MetadataReader {
public:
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
    void calc() override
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

// "a/b" or a decimal: the exposure bias of a picture, if it has one.
std::optional<double> exposureBias(const TagMap& tags)
{
    const QString text = check_key(tags, QLatin1String(tagkey::EXPOSURE_BIAS)).trimmed();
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

// The mean position of the pictures that have one (they are metres apart, so the
// mean of the angles is the mean of the places).
std::optional<GeoPosition> meanPosition(const QVector<Shot>& shots, const QHash<QString, ImageMetadata>& reads)
{
    double lat = 0.0, lon = 0.0;
    int n = 0;
    for (const Shot& shot : shots) {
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
    return newest.isValid() && out.lastModified() > newest;
}

double parsedMeanError(const QString& checkptoOutput)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Mean error\\s*:\\s*([0-9.]+)")).match(checkptoOutput);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

// Pictures near a pole lie inside the others' area on the map; enblend refuses to
// blend a picture into an area that already holds all of it, so they come first.
QStringList blendOrder(const QStringList& layers, const QVector<PtoOrientation>& placed)
{
    QStringList poles, others;
    for (int i = 0; i < layers.size(); ++i)
        (i < placed.size() && std::abs(placed[i].pitch) >= 75.0 ? poles : others).append(layers[i]);
    return poles + others;
}

double verticalAngle(double hfov, QSize size)
{
    return 2.0 * std::atan(std::tan(hfov * kPi / 360.0) * size.height() / size.width()) * 180.0 / kPi;
}

// The share of the sphere the optimised pictures cover.
double coveredPercent(const QVector<Shot>& shots, const QVector<PtoOrientation>& placed, const Lens& lens)
{
    if (shots.isEmpty())
        return 0.0;
    Plan plan;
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
    return computeCoverage(plan).coveredPercent;
}

class FolderStitch {
public:
    FolderStitch(const QString& folder, const StitchOptions& options, const StitchShared& shared,
                 const StageCallback& onStage)
        : options_(options), shared_(shared), onStage_(onStage)
    {
        report_.folder = folder;
        report_.name = panoFolderName(folder);
        report_.output = panoramaPath(folder, options);
    }

    FolderReport run()
    {
        QElapsedTimer timer;
        timer.start();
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
        return report_;
    }

private:
    bool cancelled() const { return shared_.cancel->load(); }

    bool fail(const QString& error)
    {
        report_.error = error;
        return false;
    }

    void stage(StitchStage s)
    {
        if (onStage_)
            onStage_(report_.name, s);
    }

    // One tool in the work folder; a failure names the tool and gives its words.
    bool tool(const char* program, const QStringList& arguments, ToolRun* result = nullptr)
    {
        if (cancelled())
            return fail(QStringLiteral("cancelled"));
        const ToolRun r = runTool(QLatin1String(program), arguments, work_->path(), *shared_.cancel,
                                  threadsOf(program));
        if (result)
            *result = r;
        if (r.ok)
            return true;
        if (r.cancelled)
            return fail(QStringLiteral("cancelled"));
        return fail(QLatin1String(program) + QStringLiteral(": ") + r.failure());
    }

    // The blenders run on one thread: their OpenMP threads took longer than one
    // (enblend of 21 layers, 1024 x 512: 1.4 s on 1 thread, 6 s on 4, 19 s on 15;
    // 4096 x 2048: 15 s, 17 s, 27 s), and so folders blend side by side on cores of
    // their own.
    int threadsOf(const char* program) const
    {
        if (options_.toolThreads > 0)
            return options_.toolThreads;
        for (const char* blender : {"enblend", "enfuse", "verdandi"})
            if (qstrcmp(program, blender) == 0)
                return 1;
        return 0;
    }

    QString inWork(const QString& name) const { return work_->filePath(name); }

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
        for (auto it = reader_.reads().constBegin(); it != reader_.reads().constEnd(); ++it)
            if (!it->readable)
                unreadable << fileName(it.key()) + QStringLiteral(": ") + it->error;
        if (!unreadable.isEmpty()) {
            unreadable.sort();
            return fail(QStringLiteral("unreadable image ") + unreadable.join(QStringLiteral("; ")));
        }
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
            if (!b)
                return true;  // nothing to tell otherwise
            biases.append(*b);
        }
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
        for (int p = 0; p < positions.size(); ++p) {
            Shot shot = shots[positions[p].front()];
            shot.pictures = {Picture{p + 1, 1}};
            sources_.append(shot);
            if (positions[p].size() > 1) {
                const QString fused = QStringLiteral("fused_%1.tif").arg(p + 1, 4, 10, QLatin1Char('0'));
                QStringList arguments{QStringLiteral("-o"), fused};
                for (int i : positions[p])
                    arguments << shots[i].file;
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
        const PtoProject project = ptoProject(plan, inWork(QStringLiteral("meta.pto")));
        if (!project.ok())
            return fail(project.error);
        QString error;
        if (!writeFileAtomically(inWork(QStringLiteral("meta.pto")), project.text, &error))
            return fail(error);
        metaProject_ = project.text;
        return true;
    }

    QSize canvas() const
    {
        int width = options_.width > 0 ? options_.width
                                       : std::min(kMaxPanoramaWidth, ptoPanoramaSize(metaProject_).width());
        width = std::max(2, width / 2 * 2);
        return QSize(width, width / 2);
    }

    bool alignByControlPoints()
    {
        stage(StitchStage::Matching);
        if (!tool("cpfind", {QStringLiteral("--prealigned"), QStringLiteral("-o"), QStringLiteral("cp.pto"),
                             QStringLiteral("meta.pto")}))
            return false;
        stage(StitchStage::Cleaning);
        if (!tool("cpclean", {QStringLiteral("-o"), QStringLiteral("clean.pto"), QStringLiteral("cp.pto")}))
            return false;
        if (ptoControlPoints(readWork(QStringLiteral("clean.pto"))) == 0)
            return fail(QStringLiteral("cpfind found no control points between the pictures"));
        if (!tool("geocpset", {QStringLiteral("-o"), QStringLiteral("geo.pto"), QStringLiteral("clean.pto")}))
            return false;
        stage(StitchStage::Optimising);
        if (!tool("pto_var", {QStringLiteral("--opt"), QStringLiteral("y,p,r"), QStringLiteral("-o"),
                              QStringLiteral("var.pto"), QStringLiteral("geo.pto")}))
            return false;
        // Levelled: otherwise the anchor picture keeps its metadata tilt and the
        // whole panorama leans by it.
        if (!tool("autooptimiser", {QStringLiteral("-n"), QStringLiteral("-l"), QStringLiteral("-o"),
                                    QStringLiteral("opt.pto"), QStringLiteral("var.pto")}))
            return false;
        ToolRun check;
        const bool connected = tool("checkpto", {QStringLiteral("opt.pto")}, &check);
        if (!connected && !check.cancelled)
            return fail(QStringLiteral("the control points do not connect all pictures (checkpto: ")
                        + check.failure() + QStringLiteral(")"));
        report_.meanControlPointError = parsedMeanError(check.output);
        const QByteArray optimised = readWork(QStringLiteral("opt.pto"));
        report_.controlPoints = ptoControlPoints(optimised);
        placed_ = ptoOrientations(optimised);
        const OrientationError e = orientationError(ptoOrientations(metaProject_), placed_);
        report_.medianMetadataError = e.medianDegrees;
        report_.largestMetadataError = e.largestDegrees;
        report_.coveredPercent = coveredPercent(pictures_, placed_, state_.plan.lens);
        return connected;
    }

    bool remap()
    {
        stage(StitchStage::Remapping);
        const QSize size = canvas();
        report_.size = size;
        if (!tool("pano_modify", {QStringLiteral("--projection=2"), QStringLiteral("--fov=360x180"),
                                  QStringLiteral("--canvas=%1x%2").arg(size.width()).arg(size.height()),
                                  QStringLiteral("--output-type=NORMAL"), QStringLiteral("-o"),
                                  QStringLiteral("final.pto"), QStringLiteral("opt.pto")}))
            return false;
        return tool("nona", {QStringLiteral("-m"), QStringLiteral("TIFF_m"), QStringLiteral("-o"),
                             QStringLiteral("layer_"), QStringLiteral("final.pto")});
    }

    QString blendedName() const
    {
        return options_.format == StitchOptions::Format::Tiff16 ? QStringLiteral("pano.tif")
                                                                : QStringLiteral("pano.jpg");
    }

    bool blend()
    {
        QStringList layers;
        for (const QString& name : QDir(work_->path()).entryList({QStringLiteral("layer_*.tif")}, QDir::Files,
                                                                  QDir::Name))
            layers << name;
        if (layers.size() != pictures_.size())
            return fail(QStringLiteral("nona remapped %1 of %2 pictures").arg(layers.size()).arg(pictures_.size()));
        stage(StitchStage::Blending);
        const QSize size = canvas();
        QStringList arguments{QStringLiteral("-w"), QStringLiteral("-f%1x%2").arg(size.width()).arg(size.height()),
                              QStringLiteral("-o"), blendedName()};
        if (options_.format == StitchOptions::Format::Tiff16)
            arguments << QStringLiteral("--depth=16") << QStringLiteral("--compression=LZW");
        else
            arguments << QStringLiteral("--compression=92");
        ToolRun r;
        if (tool("enblend", arguments + blendOrder(layers, placed_), &r))
            return true;
        if (r.cancelled || !r.output.contains(QLatin1String("excessive image overlap")))
            return false;
        // Pictures that lie wholly inside the others' area stop enblend; Hugin's own
        // blender takes them.
        report_.warnings << QStringLiteral("enblend refused the overlap of the pictures; blended with verdandi");
        report_.error.clear();
        QStringList fallback{QStringLiteral("-w"), QStringLiteral("--output=") + blendedName()};
        fallback << (options_.format == StitchOptions::Format::Tiff16 ? QStringLiteral("--compression=LZW")
                                                                      : QStringLiteral("--compression=92"));
        return tool("verdandi", fallback + layers);
    }

    // The metadata's yaw is a compass heading only where the pictures carry the tag the
    // import took it from, and not where a firmware fault wrote 0 into every picture.
    bool picturesHaveHeading() const
    {
        const bool gimbal = isGimbalCamera(state_.KAMERA);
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

    bool tagAndPlace()
    {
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
        tags.position = meanPosition(sources_, reader_.reads());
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
    // there with it, since the work folder goes.
    bool keepProject()
    {
        const QString outDir = QFileInfo(report_.output).absolutePath();
        const QString fusedDir = QDir(outDir).filePath(report_.name + QStringLiteral("-fused"));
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
        const QByteArray text = ptoRebased(readWork(QStringLiteral("final.pto")), work_->path(), outDir,
                                           work_->path(), fusedDir);
        QString error;
        const QString path = QDir(outDir).filePath(report_.name + QStringLiteral(".pto"));
        if (!writeFileAtomically(path, text, &error))
            return fail(QStringLiteral("cannot write %1: %2").arg(path, error));
        return true;
    }

    bool stitch()
    {
        if (!QDir().mkpath(options_.outputDir))
            return fail(QStringLiteral("cannot create the output folder ") + options_.outputDir);
        work_.emplace(QDir(options_.outputDir).filePath(QStringLiteral(".stitch-") + report_.name
                                                        + QStringLiteral("-XXXXXX")));
        if (!work_->isValid())
            return fail(QStringLiteral("cannot create a work folder in ") + options_.outputDir);
        return importFolder() && choosePictures() && writeMetadataProject() && alignByControlPoints() && remap()
            && blend() && tagAndPlace();
    }

    const StitchOptions& options_;
    const StitchShared& shared_;
    const StageCallback& onStage_;
    FolderReport report_;
    RecordingReader reader_{*shared_.reader};
    PlanState state_;
    std::optional<QTemporaryDir> work_;
    QVector<Shot> sources_;   // one picture per position, as on the card
    QVector<Shot> pictures_;  // what is stitched: the same, brackets fused
    QByteArray metaProject_;
    QVector<PtoOrientation> placed_;
};

}  // namespace

const char* stageName(StitchStage stage)
{
    static const char* const names[kStitchStages]
        = {"reading", "fusing", "matching", "cleaning", "optimising", "remapping", "blending", "tagging"};
    return names[static_cast<int>(stage)];
}

QString panoFolderName(const QString& folder)
{
    const QString name = QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).fileName();
    return name.isEmpty() ? QStringLiteral("panorama") : name;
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
    return FolderStitch(folder, options, shared, onStage).run();
}
