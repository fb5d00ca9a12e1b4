/*
 * Runs the main window with dialogs that never block. A file dialog takes the answer stored
 * beforehand, and message boxes are collected for the caller to read. The window gets a pointer to
 * these dialogs, which are declared before it and so outlive it.
 */
#include "headless_window.h"

#include <QUrl>

// The swap empties the stored answer, so a second dialog without a new one sees a cancel.
QString HeadlessDialogs::takeAnswer()
{
    QString answer;
    answer.swap(answer_);
    return answer;
}

QString HeadlessDialogs::saveFileName(QWidget*, const QString&, const QString&) { return takeAnswer(); }
QString HeadlessDialogs::openFileName(QWidget*, const QString&, const QString&) { return takeAnswer(); }
QString HeadlessDialogs::existingDirectory(QWidget*, const QString&, const QString&) { return takeAnswer(); }
void HeadlessDialogs::information(QWidget*, const QString& title, const QString& text)
{
    boxes_.push_back({title, text});
}
void HeadlessDialogs::warning(QWidget*, const QString& title, const QString& text) { boxes_.push_back({title, text}); }
void HeadlessDialogs::about(QWidget*, const QString& title, const QString& text) { boxes_.push_back({title, text}); }
// Links are dropped and leave no record.
void HeadlessDialogs::openUrl(const QUrl&) { }

HeadlessWindow::HeadlessWindow(const HeadlessServices& services)
{
    WindowServices ws;
    ws.clock = services.clock;
    ws.dialogs = &dialogs_;
    ws.facts = services.facts;
    ws.themePlatform = services.themePlatform;
    ws.metadata = services.metadata;
    ws.fileFacts = services.fileFacts;
    ws.mydocs = services.mydocs;
    window_ = std::make_unique<MainWindow>(ws);
}

HeadlessWindow::~HeadlessWindow() = default;
