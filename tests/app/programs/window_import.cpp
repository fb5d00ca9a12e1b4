// The window program as the user starts it, driven from inside for the window tests:
//   window_import FOLDER
//     runs the window, chooses "Create XML from Exif..." with FOLDER in the folder
//     dialog, prints each message box as "box TITLE" and its text, then
//     "imported" and the document, and closes the window;
//   window_import --metadata-helper
//     the metadata helper the window starts (this program stands in for zorvane).
#include "metadata_process.h"
#include "startup.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void say(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

QAction* actionNamed(const QString& text)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAction* action : top->findChildren<QAction*>())
            if (action->text() == text)
                return action;
    return nullptr;
}

// Answers the dialogs the import opens: the folder, then its messages.
void answerDialogs(const QString& folder)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        // The folder itself, open and with nothing selected in it, is the choice: selecting
        // it by its path would open its parent, and Qt 6 keeps the parent when that has not
        // been listed yet.
        files->setDirectory(folder);
        QMetaObject::invokeMethod(files, "accept");
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        say(QStringLiteral("box ") + box->windowTitle());
        say(box->text());
        box->accept();
    }
}

QString documentShown()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QTextEdit* edit : top->findChildren<QTextEdit*>())
            if (!edit->toPlainText().isEmpty())
                return edit->toPlainText();
        for (QPlainTextEdit* edit : top->findChildren<QPlainTextEdit*>())
            if (!edit->toPlainText().isEmpty())
                return edit->toPlainText();
    }
    return QString();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kMetadataHelperArgument) == 0)
        return serveMetadataReads(Exiv2MetadataReader());
    if (argc != 2) {
        std::fputs("usage: window_import FOLDER | --metadata-helper\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    int args = 1;
    return runWindowProgram(args, argv, [folder](QApplication& app) {
        auto* dialogs = new QTimer(&app);
        QObject::connect(dialogs, &QTimer::timeout, [folder] { answerDialogs(folder); });
        dialogs->start(50);
        QTimer::singleShot(0, &app, [] {
            QAction* import = actionNamed(QStringLiteral("Create XML from Exif..."));
            if (!import) {
                say(QStringLiteral("no such menu entry"));
                QApplication::exit(1);
                return;
            }
            import->trigger();
            say(QStringLiteral("imported"));
            say(documentShown());
            for (QWidget* top : QApplication::topLevelWidgets())
                top->close();
            QApplication::quit();
        });
    });
}
