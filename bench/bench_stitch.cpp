// The stitch beside Hugin's own tools run by hand, in the same run and on the same
// folders: per folder, `zorvane stitch` of one folder beside the chain a Hugin user
// runs on the project the import writes (cpfind --prealigned, cpclean, geocpset,
// pto_var, autooptimiser -n -l, checkpto, pano_modify, nona and the blender the
// stitch uses), at the pictures' full resolution and at 2048 pixels; then a card of
// eight folders with the default --jobs beside that chain folder after folder. The
// folders are rendered full spheres of 26 and 32 pictures, as in the stitch's tests;
// the figures depend on the machine's cores and on what else runs on them.
//
//   bench_stitch [folders]        (folders of the card; default 8)
//   ZORVANE_BENCH_DIR=folder      render into this folder and keep it there
#include "stitch/card_fixture.h"

#include "blending.h"
#include "camera.h"
#include "clock.h"
#include "exifimport.h"
#include "folderscan.h"
#include "hugin.h"
#include "metadata.h"
#include "planstate.h"
#include "stitch_card.h"
#include "pto_text.h"
#include "stitch_tools.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <thread>

namespace {

class QuietHost : public ImportHost {
public:
    explicit QuietHost(PlanState& s) : s_(s) {}
    void status(const QString&) override {}
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void selectCameraRow(int) override {}
    void recomputeLens() override
    {
        deriveLens(s_, LENS_FOCAL_LENGTHS[0], 24);
        deriveFieldOfView(s_);
    }

private:
    PlanState& s_;
};

struct Timed {
    double seconds = 0.0;
    bool ok = false;
    QString note;
};

double programStitch(const QStringList& folders, const QString& out, int width, int jobs, int* stitched = nullptr)
{
    StitchOptions options;
    options.outputDir = out;
    options.width = width;
    options.force = true;
    const Exiv2MetadataReader reader;
    const SystemFileFacts facts;
    const SystemClock clock;
    const std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();
    const std::vector<FolderReport> reports
        = stitchFolders(folders, options, jobs, reader, facts, clock, cancel, CardEvents{});
    const double seconds = timer.elapsed() / 1000.0;
    if (stitched) {
        *stitched = 0;
        for (const FolderReport& r : reports)
            *stitched += r.outcome == FolderOutcome::Stitched;
    }
    return seconds;
}

// The project the import writes, as a Hugin user saves it from the window.
bool writeMetaProject(const QString& folder, const QString& pto)
{
    PlanState s;
    s.PLATFORM = QStringLiteral("Linux");
    QuietHost host(s);
    const Exiv2MetadataReader reader;
    const SystemFileFacts facts;
    const SystemClock clock;
    if (runImport(s, folder, host, reader, facts, clock) != ImportOutcome::Succeeded)
        return false;
    const PtoProject project = ptoProject(s.plan, pto);
    QFile f(pto);
    return project.ok() && f.open(QIODevice::WriteOnly) && f.write(project.text) == project.text.size();
}

// Hugin's tools by hand: each with its own defaults, one after the other.
Timed huginChain(const QString& folder, const QString& work, int width)
{
    Timed t;
    QDir().mkpath(work);
    const QString meta = work + QStringLiteral("/meta.pto");
    if (!writeMetaProject(folder, meta)) {
        t.note = QStringLiteral("no project");
        return t;
    }
    const std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();
    const auto run = [&](const char* program, const QStringList& arguments) {
        const ToolRun r = runTool(QLatin1String(program), arguments, work, cancel);
        if (!r.ok)
            t.note = QLatin1String(program) + QStringLiteral(" failed");
        return r.ok;
    };
    const QString canvas = QStringLiteral("--canvas=%1x%2").arg(width).arg(width / 2);
    t.ok = run("cpfind", {"--prealigned", "-o", "cp.pto", "meta.pto"}) && run("cpclean", {"-o", "clean.pto", "cp.pto"})
        && run("geocpset", {"-o", "geo.pto", "clean.pto"}) && run("pto_var", {"--opt", "y,p,r", "-o", "var.pto", "geo.pto"})
        && run("autooptimiser", {"-n", "-l", "-o", "opt.pto", "var.pto"}) && run("checkpto", {"opt.pto"})
        && run("pano_modify", {"--projection=2", "--fov=360x180", canvas, "--output-type=NORMAL", "-o", "final.pto",
                                  "opt.pto"})
        && run("nona", {"-m", "TIFF_m", "-o", "layer_", "final.pto"});
    if (t.ok) {
        QStringList layers = QDir(work).entryList({QStringLiteral("layer_*.tif")}, QDir::Files, QDir::Name);
        t.ok = run("verdandi", QStringList{"-w", "--output=pano.jpg", "--compression=92"} + layers);
    }
    t.seconds = timer.elapsed() / 1000.0;
    return t;
}

// The width the stitch gives a folder at full resolution.
int fullWidth(const QString& folder, const QString& work)
{
    QDir().mkpath(work);
    const QString meta = work + QStringLiteral("/width.pto");
    if (!writeMetaProject(folder, meta))
        return 0;
    QFile f(meta);
    f.open(QIODevice::ReadOnly);
    return std::min(kMaxPanoramaWidth, ptoPanoramaSize(f.readAll()).width()) / 2 * 2;
}

QString ratio(double a, double b) { return b > 0.0 ? QString::number(a / b, 'f', 2) : QStringLiteral("-"); }

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the fixture draws its panorama with fonts
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 8;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::unique_ptr<QTemporaryDir> temporary;
    QString dir = qEnvironmentVariable("ZORVANE_BENCH_DIR");
    if (dir.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        dir = temporary->path();
    }
    const QImage pano = cardfix::texturedPanorama();
    QStringList folders;
    for (int i = 1; i <= count; ++i) {
        cardfix::FolderSpec spec;
        spec.path = dir + QStringLiteral("/DCIM/PANORAMA/100_%1").arg(i, 4, 10, QLatin1Char('0'));
        const bool wide = i % 2 == 1;
        spec.layout = wide ? cardfix::positions26() : cardfix::positions32();
        spec.focal35 = wide ? 21.0 : 24.0;
        spec.heading = 7.0 * i - 20.0;
        if (i % 4 == 0)
            spec.missing = {5, 18};
        if (!QDir(spec.path).exists())
            cardfix::writeFolder(pano, spec);
        folders << spec.path;
    }
    std::printf("%d rendered folders of 26 and 32 pictures of 320 x 240, %d cores, blender %s first\n", count, cores,
                blenderOrder().front().toLatin1().constData());
    std::printf("%-10s %6s %12s %12s %7s\n", "folder", "width", "zorvane", "Hugin's", "ratio");
    const QString work = dir + QStringLiteral("/work");
    double handSerial = 0.0;
    for (const QString& folder : folders) {
        const QString name = QFileInfo(folder).fileName();
        for (int width : {fullWidth(folder, work), 2048}) {
            const double program = programStitch({folder}, work + QStringLiteral("/program"), width, 1);
            QDir(work + QStringLiteral("/hand")).removeRecursively();
            const Timed hand = huginChain(folder, work + QStringLiteral("/hand"), width);
            if (width == 2048)
                handSerial += hand.seconds;
            std::printf("%-10s %6d %11.1fs %11.1fs %7s %s\n", name.toLatin1().constData(), width, program,
                        hand.seconds, ratio(program, hand.seconds).toLatin1().constData(),
                        hand.ok ? "" : hand.note.toLatin1().constData());
            std::fflush(stdout);
        }
    }
    const int jobs = defaultStitchJobs(cores);
    int stitched = 0;
    const double card = programStitch(folders, work + QStringLiteral("/card"), 2048, jobs, &stitched);
    std::printf("card of %d at 2048: zorvane --jobs %d %.1fs (%d stitched), Hugin's chain folder after folder %.1fs, "
                "%sx as fast\n",
                count, jobs, card, stitched, handSerial, ratio(handSerial, card).toLatin1().constData());
    QDir(work).removeRecursively();
    return 0;
}
