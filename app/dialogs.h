#pragma once
// Modal dialogs, message boxes and the browser hand-over: the places where the
// window waits for the user or leaves the program. Tests put scripted answers here.
#include <QString>

#include <optional>

class QUrl;
class QWidget;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An empty result means the user cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& proposal) = 0;
    // The same offering `filters` ("Name (*.ext)" each, ";;" between them); `chosen`
    // gets the one the user picked.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& proposal,
                                 const QString& filters, QString* chosen) = 0;
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& proposal) = 0;
    // The same offering `filters`, the first one chosen at the start.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& proposal,
                                 const QString& filters) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& title, const QString& start) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void about(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with the buttons `acceptText` and Cancel, Cancel the default: true
    // only when the user chose `acceptText`.
    virtual bool question(QWidget* parent, const QString& title, const QString& text, const QString& acceptText) = 0;
    // A message with the buttons `acceptText` and Close, Close the default: true only
    // when the user chose `acceptText`.
    virtual bool offer(QWidget* parent, const QString& title, const QString& text, const QString& acceptText) = 0;
    // A line of text with OK and Cancel, `proposal` filled in: the text, or nothing when
    // the user cancelled.
    virtual std::optional<QString> text(QWidget* parent, const QString& title, const QString& label,
                                        const QString& proposal) = 0;
    virtual void openUrl(const QUrl& url) = 0;
};

// The toolkit's standard dialogs and the desktop's default browser.
class QtDialogs : public Dialogs {
public:
    QString saveFileName(QWidget* parent, const QString& title, const QString& proposal) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& proposal, const QString& filters,
                         QString* chosen) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& proposal) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& proposal,
                         const QString& filters) override;
    QString existingDirectory(QWidget* parent, const QString& title, const QString& start) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void about(QWidget* parent, const QString& title, const QString& text) override;
    bool question(QWidget* parent, const QString& title, const QString& text, const QString& acceptText) override;
    bool offer(QWidget* parent, const QString& title, const QString& text, const QString& acceptText) override;
    std::optional<QString> text(QWidget* parent, const QString& title, const QString& label,
                                const QString& proposal) override;
    void openUrl(const QUrl& url) override;
};
