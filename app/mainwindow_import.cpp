// The window's side of the image folder import: the folder dialog, and the images read
// ahead while the planner runs the import and reports what the window shows.
#include "dialogs.h"
#include "folderscan.h"
#include "mainwindow.h"
#include "prefetch_reader.h"

#include <QFileInfo>

#include <thread>

void MainWindow::importFolder()
{
    const QString folder =
        services_.dialogs->existingDirectory(this, QStringLiteral("Choose Directory"), planner_.files().startFolder());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The images are read ahead on threads, each through a helper of its own when the
    // reader is the helpers': the import's reads, one after the other, then wait for
    // none of the round trips.
    const QStringList images = sortedImagePaths(folder, *services_.fileFacts);
    const int threads =
        readAheadThreads(static_cast<int>(images.size()), static_cast<int>(std::thread::hardware_concurrency()));
    PrefetchingMetadataReader reader(*services_.metadata, threads, 0, nullptr, services_.fileFacts);
    reader.prefetch(images);
    planner_.importFolder(folder, reader);
}
