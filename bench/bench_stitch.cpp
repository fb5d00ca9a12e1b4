// A card of four pano folders stitched one folder at a time and with the default
// number of folders at once, side by side: the wall time of the card and of each
// folder. The folders are rendered views of the test panorama, as in the stitch's
// tests; the figures depend on the machine's cores and on what else runs on them.
//
//   bench_stitch [width]          (panorama width in pixels; default 1024)
#include "stitch/card_fixture.h"

#include "clock.h"
#include "folderscan.h"
#include "metadata.h"
#include "stitch_card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <thread>

namespace {

struct CardTime {
    double seconds = 0.0;
    std::vector<FolderReport> reports;
};

CardTime stitchCard(const QStringList& folders, const QString& out, int width, int jobs)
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
    CardTime t;
    t.reports = stitchFolders(folders, options, jobs, reader, facts, clock, cancel, CardEvents{});
    t.seconds = timer.elapsed() / 1000.0;
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the fixture draws its panorama with fonts
    const int width = argc > 1 ? std::max(64, atoi(argv[1])) : 1024;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    QTemporaryDir dir;
    const QImage pano = cardfix::texturedPanorama();
    QStringList folders;
    for (int i = 1; i <= 4; ++i) {
        cardfix::FolderSpec spec;
        spec.path = dir.path() + QStringLiteral("/DCIM/PANORAMA/100_000%1").arg(i);
        spec.heading = 10.0 * i;
        cardfix::writeFolder(pano, spec);
        folders << spec.path;
    }
    const int parallel = defaultStitchJobs(cores);
    std::printf("card of 4 folders, 21 pictures of 320 x 240 each, panoramas %d x %d, %d cores\n", width, width / 2,
                cores);
    const CardTime serial = stitchCard(folders, dir.path() + QStringLiteral("/serial"), width, 1);
    const CardTime shared = stitchCard(folders, dir.path() + QStringLiteral("/parallel"), width, parallel);
    std::printf("%-12s %14s %14s\n", "", "--jobs 1", (QStringLiteral("--jobs %1").arg(parallel)).toLatin1().constData());
    std::printf("%-12s %13.1fs %13.1fs\n", "whole card", serial.seconds, shared.seconds);
    for (size_t i = 0; i < serial.reports.size(); ++i) {
        const auto cell = [](const FolderReport& r) {
            return r.outcome == FolderOutcome::Stitched ? QStringLiteral("%1s").arg(r.seconds, 0, 'f', 1)
                                                        : QStringLiteral("failed");
        };
        std::printf("%-12s %14s %14s\n", serial.reports[i].name.toLatin1().constData(),
                    cell(serial.reports[i]).toLatin1().constData(), cell(shared.reports[i]).toLatin1().constData());
    }
    return 0;
}
