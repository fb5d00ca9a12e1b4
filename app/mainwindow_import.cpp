// The window's side of the image folder import: the folder dialog, and showing what
// the import produced.
#include "dialogs.h"
#include "exifimport.h"
#include "mainwindow.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The import reports and selects the camera through the window.
class WindowImportHost : public ImportHost {
public:
    WindowImportHost(MainWindow& window, Dialogs& dialogs) : window_(window), dialogs_(dialogs) {}
    void status(const QString& message) override { window_.statusbar->showMessage(message); }
    void information(const QString& title, const QString& text) override { dialogs_.information(&window_, title, text); }
    void warning(const QString& title, const QString& text) override { dialogs_.warning(&window_, title, text); }
    void selectCameraRow(int row) override { window_.comboBox_D->setCurrentIndex(row); }
    void calc() override { window_.calc(); }

private:
    MainWindow& window_;
    Dialogs& dialogs_;
};

}  // namespace

void MainWindow::exif()
{
    const QString folder =
        services_.dialogs->existingDirectory(this, QStringLiteral("Choose Directory"), startFolder());
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;

    WindowImportHost host(*this, *services_.dialogs);
    const ImportOutcome outcome = runImport(state, folder, host, *services_.metadata, *services_.fileFacts,
                                            *services_.clock);
    switch (outcome) {
    case ImportOutcome::Succeeded:
        textEdit->setFont(QFont(QStringLiteral("Courier New"), 10 + fs));
        verticalSlider_MG->setValue(state.MAXGIMB);
        break;
    case ImportOutcome::Failed:
        textEdit->setFont(QFont(QStringLiteral("Arial"), 9 + fs));
        break;
    case ImportOutcome::Refused:
    case ImportOutcome::FolderUnreadable:
        state.GRID_DIRECTION.clear();
        return;
    }
    planChanged();
    textEdit->setPlainText(state.XMLTEXT);
    update();
    state.GRID_DIRECTION.clear();
}
