// The window's side of the image folder import: the folder dialog, and the images read
// ahead while the planner runs the import and reports what the window shows.
#include "dialogs.h"
#include "folderscan.h"
#include "mainwindow.h"
#include "prefetch_reader.h"

#include <QFileInfo>

#include <algorithm>
#include <thread>

namespace {

// A reading thread, with the start of its helper process, costs about as much as the
// import's own work on this many images: fewer images are read by fewer threads, and
// more threads than a few only compete for the cores (1,000 images on a busy machine:
// 3 threads 0.09 to 0.11 s, 1 thread 0.17 s, 6 threads 0.19 to 0.22 s).
constexpr int kImagesPerThread = 384;
constexpr int kMostThreads = 4;

QStringList imagePaths(const QString& folder, const FileFacts& facts)
{
    QStringList paths;
    for (const QString& name : sortFiles(folder, facts))
        paths << joinPath(folder, name, facts.platformName());
    return paths;
}

}  // namespace

void MainWindow::importFolder()
{
    const QString folder =
        services_.dialogs->existingDirectory(this, QStringLiteral("Choose Directory"), planner_.files().startFolder());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The images are read ahead on threads, each through a helper of its own when the
    // reader is the helpers': the import's reads, one after the other, then wait for
    // none of the round trips.
    const QStringList images = imagePaths(folder, *services_.fileFacts);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::min({cores, kMostThreads, 1 + static_cast<int>(images.size()) / kImagesPerThread});
    PrefetchingMetadataReader reader(*services_.metadata, threads, 0, nullptr, services_.fileFacts);
    reader.prefetch(images);
    planner_.importFolder(folder, reader);
}
