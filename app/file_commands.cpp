// The window's file commands: saving the texts of a plan and loading a panorama.
#include "dialogs.h"
#include "hugin.h"
#include "mainwindow.h"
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
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Could not save the file ") + path + QStringLiteral(": ") + reason);
        return false;
    }
    status(QStringLiteral("File ") + path + QStringLiteral("saved"));
    return true;
}

void MainWindow::save()
{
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
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save CSV File"), state.CSVFILE);
    if (path.isEmpty())
        return;
    writeTextFile(path, savedBytes(SavedText::Csv));
}

void MainWindow::saveJavaScript()
{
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
    const QImage picture(path);
    if (picture.isNull()) {
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Picture could not be read! <p> ") + path.toHtmlEscaped()
                                       + QStringLiteral(" is not an image this program can decode </p>"));
        return;
    }
    if (picture.width() > 7500) {
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Picture is to big! <p> maximum size is 7500x3750 </p>"));
        return;
    }
    if (picture.width() != 2 * picture.height()) {
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Picture ratio is not 2:1 <p> this is not a panorama </p>"));
        return;
    }
    grafik = picture;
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
    QString reason;
    if (!writeFileAtomically(path, project.text, &reason)) {
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("Could not save the file ") + path + QStringLiteral(": ") + reason);
        return;
    }
    status(QStringLiteral("File ") + path + QStringLiteral("saved"));
}
