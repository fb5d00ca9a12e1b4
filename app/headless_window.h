#pragma once
// The main window as it comes up at start-up, never shown and never waiting for
// anyone: the command line drives its controls as a user would and keeps what the
// window would have shown in its status bar and message boxes.
#include "dialogs.h"
#include "mainwindow.h"

#include <QString>
#include <QStringList>

#include <memory>

class Clock;
class FileFacts;
class MetadataReader;
class ThemePlatform;

// Dialogs that show nothing: a file or folder dialog gives the answer set before the
// command runs (once; after that it is cancelled), a message box is only recorded.
class HeadlessDialogs : public Dialogs {
public:
    struct Box {
        QString title;
        QString text;
    };

    void answerNextDialogWith(const QString& path) { answer_ = path; }
    const std::vector<Box>& boxes() const { return boxes_; }

    QString saveFileName(QWidget* parent, const QString& title, const QString& proposal) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& proposal) override;
    QString existingDirectory(QWidget* parent, const QString& title, const QString& start) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void about(QWidget* parent, const QString& title, const QString& text) override;
    void openUrl(const QUrl& url) override;

private:
    QString takeAnswer();

    QString answer_;
    std::vector<Box> boxes_;
};

// What the window needs from outside, for a window nobody sees.
struct HeadlessServices {
    const Clock* clock = nullptr;
    PlatformFacts facts;
    QString mydocs;
    const ThemePlatform* themePlatform = nullptr;
    const FileFacts* fileFacts = nullptr;
    const MetadataReader* metadata = nullptr;
};

class HeadlessWindow {
public:
    explicit HeadlessWindow(const HeadlessServices& services);
    ~HeadlessWindow();

    MainWindow& window() { return *window_; }
    const MainWindow& window() const { return *window_; }
    HeadlessDialogs& dialogs() { return dialogs_; }

private:
    HeadlessDialogs dialogs_;
    std::unique_ptr<MainWindow> window_;
};
