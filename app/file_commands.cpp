// The window's file commands: the dialogs and the writing. What is asked, proposed
// and written comes from the planner.
#include "dialogs.h"
#include "mainwindow.h"
#include "save_file.h"
#include "ui_mainwindow.h"

#include <QImageReader>

bool MainWindow::ask(const Question& question)
{
    return services_.dialogs->question(this, question.title, question.text, question.acceptText);
}

void MainWindow::warnSaveFailed(const QString& path, const QString& reason)
{
    planner_.files().saveFailed(path, reason);
}

bool MainWindow::refuseImportedImage(const QString& path) { return planner_.files().refusesSaveOverAnImage(path); }

// The way to disk shared by the save commands here and the extra shots: true only once the bytes
// are written. Callers report fileSaved only on true, so a refused or failed save is not recorded
// as done.
bool MainWindow::writeTextFile(const QString& path, const QByteArray& bytes)
{
    // Checked before anything is opened for writing, because the user may have picked one of the
    // imported photos as the target.
    if (refuseImportedImage(path))
        return false;
    QString reason;
    if (!writeFileAtomically(path, bytes, &reason)) {
        warnSaveFailed(path, reason);
        return false;
    }
    return true;
}

void MainWindow::saveXml()
{
    // Saves the text as it stands in the text area, the user's own edits included. One copy serves
    // both the question and the writing, so what was asked about is what gets written.
    const QString shown = ui_->textEdit->toPlainText();
    const std::optional<Question> question = planner_.files().questionBeforeSaving(SavedText::Xml, shown);
    if (question && !ask(*question))
        return;
    // Read before the dialog opens, so that fileSaved gets the folder as it was when the save
    // began.
    const QString start = planner_.files().startFolder();
    const QString path =
        services_.dialogs->saveFileName(this, QStringLiteral("Save XML File"), planner_.files().proposedPath(SavedText::Xml));
    if (path.isEmpty())
        return;
    if (writeTextFile(path, planner_.files().savedBytes(SavedText::Xml, shown)))
        planner_.files().fileSaved(SavedText::Xml, path, start);
}

// Saves the kinds of text that do not come from the text area: the shown text is passed as an
// empty string throughout, and the planner supplies the bytes for `which`.
void MainWindow::saveText(SavedText which, const QString& dialogTitle)
{
    const std::optional<Question> question = planner_.files().questionBeforeSaving(which, QString());
    if (question && !ask(*question))
        return;
    const QString path = services_.dialogs->saveFileName(this, dialogTitle, planner_.files().proposedPath(which));
    if (path.isEmpty())
        return;
    if (writeTextFile(path, planner_.files().savedBytes(which, QString())))
        planner_.files().fileSaved(which, path, QString());
}

void MainWindow::loadPanorama()
{
    const QString path =
        services_.dialogs->openFileName(this, QStringLiteral("Open Pano picture 2:1"), QStringLiteral("*.jpg"));
    if (path.isEmpty())
        return;
    // Shows the warning itself and gives true when the size is refused, so the callers below only
    // have to return.
    const auto refused = [this](const QSize& size) {
        const std::optional<MessageText> refusal = PlanFiles::backgroundRefusal(size);
        if (refusal)
            services_.dialogs->warning(this, refusal->title, refusal->text);
        return refusal.has_value();
    };
    // Read at the preview's size, so that a panorama of any width costs the memory of
    // the preview only (formats that cannot scale while reading are scaled after).
    const QSize previewSize = ui_->widget->size();
    QImageReader reader(path);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Formats that cannot scale while reading are decoded whole first; Qt 6 would
    // refuse the larger panoramas at its default limit of 128 MB, Qt 5 has none.
    reader.setAllocationLimit(2048);
#endif
    // For formats that keep the size in their header this needs no decoding, so an unsuitable
    // picture is refused before its pixels are read. An invalid size means the format cannot tell
    // beforehand.
    const QSize size = reader.size();
    QImage picture;
    if (size.isValid()) {
        if (refused(size))
            return;
        // Has to be set before read(). The picture is stretched to exactly the preview's size,
        // whatever its proportions: with a preview of 800 by 400, one of 8000 by 4000 arrives as
        // 800 by 400.
        reader.setScaledSize(previewSize);
        picture = reader.read();
    } else {
        // Without a known size the picture is decoded first and judged after. The null checks keep
        // a failed read away from the size refusal, so it gets the message for unreadable files
        // below.
        picture = reader.read();
        if (!picture.isNull() && refused(picture.size()))
            return;
        if (!picture.isNull())
            picture = picture.scaled(previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (picture.isNull()) {
        const MessageText unreadable = PlanFiles::unreadableBackground(path);
        services_.dialogs->warning(this, unreadable.title, unreadable.text);
        return;
    }
    // The old background is replaced only here, so cancelling, a refusal or a failed read leaves
    // the preview as it was.
    background_ = picture;
    ui_->widget->update();
}

void MainWindow::saveHugin()
{
    if (!planner_.files().offersHuginProject())
        return;
    QString chosen;
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save Hugin project"),
                                                         planner_.files().proposedHuginPath(),
                                                         QStringLiteral("Hugin project (*.pto)"), &chosen);
    if (path.isEmpty())
        return;
    // The planner gets a function for the image sizes instead of reading files itself;
    // QImageReader::size() asks for the size without decoding the picture.
    const PtoProject project =
        planner_.files().huginProject(path, [](const QString& image) { return QImageReader(image).size(); });
    // Tested before writing, so a project that could not be made leaves an existing file at `path`
    // untouched.
    if (!project.ok()) {
        services_.dialogs->warning(this, QStringLiteral("Warning"), project.error);
        return;
    }
    if (writeTextFile(path, project.text))
        planner_.files().fileSaved(path);
}
