// The window's side of the image folder import: the folder dialog. The planner runs
// the import and reports what the window shows.
#include "dialogs.h"
#include "mainwindow.h"

#include <QFileInfo>

void MainWindow::importFolder()
{
    const QString folder =
        services_.dialogs->existingDirectory(this, QStringLiteral("Choose Directory"), planner_.startFolder());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    planner_.importFolder(folder, *services_.metadata);
}
