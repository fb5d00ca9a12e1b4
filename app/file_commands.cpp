// The window's file commands: saving the texts of a plan and loading a panorama.
#include "dialogs.h"
#include "hugin.h"
#include "mainwindow.h"
#include "papywizard.h"
#include "save_file.h"
#include "text_file.h"

#include <QFileInfo>
#include <QImageReader>

QString MainWindow::startFolder() const
{
    if (!state.LASTFILE.isEmpty() && QFileInfo::exists(state.LASTFILE))
        return state.LASTFILE;
    return services_.facts.homeDir;
}

void MainWindow::reportSaveFailure(const QString& path, const QString& reason)
{
    services_.dialogs->warning(this, QStringLiteral("Warning"),
                               QStringLiteral("Could not save the file ") + path + QStringLiteral(": ") + reason);
}

QByteArray MainWindow::savedBytes(SavedText which) const
{
    const bool crlf = services_.facts.platformName == QLatin1String("Windows");
    switch (which) {
    case SavedText::Xml:
        return textFileBytes(textEdit->toPlainText(), crlf, true);
    case SavedText::Csv:
        return textFileBytes(state.CSVTEXT, crlf, false);
    case SavedText::JavaScript:
        return textFileBytes(state.JAVTEXT, crlf, false);
    }
    return QByteArray();
}

bool MainWindow::writeTextFile(const QString& path, const QByteArray& bytes)
{
    QString reason;
    if (!writeFileAtomically(path, bytes, &reason)) {
        reportSaveFailure(path, reason);
        return false;
    }
    status(QStringLiteral("File ") + path + QStringLiteral("saved"));
    return true;
}

bool MainWindow::confirmSavingNoPlan()
{
    return services_.dialogs->question(
        this, QStringLiteral("No plan in the text area"),
        QStringLiteral("The text area holds no Papywizard plan, only other text such as the help text. "
                       "Saved as XML, this text replaces the content of the file you choose."),
        QStringLiteral("Save anyway"));
}

bool MainWindow::confirmSavingOutdatedPlan()
{
    const QString question = outdatedPlanQuestionText();
    return question.isEmpty()
        || services_.dialogs->question(this, QStringLiteral("Settings changed"), question, QStringLiteral("Save anyway"));
}

void MainWindow::save()
{
    // A text that is no plan is not the plan shown either: one question is enough.
    const bool plan = isPapywizardDocument(textEdit->toPlainText());
    if (!(plan ? confirmSavingOutdatedPlan() : confirmSavingNoPlan()))
        return;
    const QString start = startFolder();
    const QString proposal = state.XMLFILE.isEmpty() ? start : state.XMLFILE;
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save XML File"), proposal);
    if (path.isEmpty())
        return;
    if (writeTextFile(path, savedBytes(SavedText::Xml)))
        state.LASTFILE = start;
}

void MainWindow::saveCSV()
{
    if (!confirmSavingOutdatedPlan())
        return;
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save CSV File"), state.CSVFILE);
    if (path.isEmpty())
        return;
    writeTextFile(path, savedBytes(SavedText::Csv));
}

void MainWindow::saveJavaScript()
{
    if (!confirmSavingOutdatedPlan())
        return;
    const QString path =
        services_.dialogs->saveFileName(this, QStringLiteral("Save Korvelo JavaScript File"), state.JAVFILE);
    if (path.isEmpty())
        return;
    writeTextFile(path, savedBytes(SavedText::JavaScript));
}

void MainWindow::openPano()
{
    const QString path =
        services_.dialogs->openFileName(this, QStringLiteral("Open Pano picture 2:1"), QStringLiteral("*.jpg"));
    if (path.isEmpty())
        return;
    const auto refuseRatio = [this] {
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Picture ratio is not 2:1 <p> this is not a panorama </p>"));
    };
    // Read at the preview's size, so that a panorama of any width costs the memory of
    // the preview only (formats that cannot scale while reading are scaled after).
    const QSize previewSize = widget->size();
    QImageReader reader(path);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Formats that cannot scale while reading are decoded whole first; Qt 6 would
    // refuse the larger panoramas at its default limit of 128 MB, Qt 5 has none.
    reader.setAllocationLimit(2048);
#endif
    const QSize size = reader.size();
    QImage picture;
    if (size.isValid()) {
        if (size.width() != 2 * size.height()) {
            refuseRatio();
            return;
        }
        reader.setScaledSize(previewSize);
        picture = reader.read();
    } else {
        picture = reader.read();
        if (!picture.isNull() && picture.width() != 2 * picture.height()) {
            refuseRatio();
            return;
        }
        if (!picture.isNull())
            picture = picture.scaled(previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (picture.isNull()) {
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Picture could not be read! <p> ") + path.toHtmlEscaped()
                                       + QStringLiteral(" is not an image this program can decode </p>"));
        return;
    }
    grafik = picture;
    widget->update();
}

void MainWindow::saveHugin()
{
    if (state.plan.shots.isEmpty())
        return;
    // Imported shots name their images; planned ones become a template for the flight's pictures.
    const bool imported = !state.plan.shots.front().file.isEmpty();
    const QString document = state.XMLFILE.isEmpty() ? startFolder() + QStringLiteral("/") : state.XMLFILE;
    const QString proposal = QFileInfo(document).path() + QLatin1Char('/') + QFileInfo(document).completeBaseName()
        + QStringLiteral(".pto");
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save Hugin project"), proposal);
    if (path.isEmpty())
        return;
    const PtoProject project = imported
        ? ptoProject(state.plan, path, [](const QString& image) { return QImageReader(image).size(); })
        : ptoTemplate(state.plan);
    if (!project.ok()) {
        services_.dialogs->warning(this, QStringLiteral("Warning"), project.error);
        return;
    }
    writeTextFile(path, project.text);
}
