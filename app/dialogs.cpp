/*
 * Puts the window's questions and messages to the user through Qt's ready-made modal dialogs, and
 * hands links to the desktop's browser. The file and folder calls pass Qt's result on unchanged,
 * so a cancelled dialog reaches the caller as an empty string. The two prompts that can be
 * declined share one helper, because their accepting button carries the caller's own words, which
 * the static QMessageBox calls do not offer. Nothing is kept between calls.
 */
#include "dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

QString QtDialogs::saveFileName(QWidget* parent, const QString& title, const QString& proposal)
{
    return QFileDialog::getSaveFileName(parent, title, proposal);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& title, const QString& proposal, const QString& filters,
                               QString* chosen)
{
    // Qt writes the picked filter to `chosen`, and also reads it on entry: a string that names one
    // of the filters preselects it, an empty one leaves the first selected.
    return QFileDialog::getSaveFileName(parent, title, proposal, filters, chosen);
}

QString QtDialogs::openFileName(QWidget* parent, const QString& title, const QString& proposal)
{
    return QFileDialog::getOpenFileName(parent, title, proposal);
}

QString QtDialogs::openFileName(QWidget* parent, const QString& title, const QString& proposal,
                                const QString& filters)
{
    return QFileDialog::getOpenFileName(parent, title, proposal, filters);
}

QString QtDialogs::existingDirectory(QWidget* parent, const QString& title, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok);
}

void QtDialogs::about(QWidget* parent, const QString& title, const QString& text) { QMessageBox::about(parent, title, text); }

namespace {

// A box with one button that accepts and one standard button that declines, the
// declining one being the default: true when the user accepted.
bool acceptedInBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                   const QString& acceptText, QMessageBox::StandardButton decline)
{
    // Created with no buttons, since both are added below and their pointers are needed for the
    // comparison at the end.
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    const QAbstractButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* declineButton = box.addButton(decline);
    box.setDefaultButton(declineButton);
    // Escape and the title bar's close button then count as declining, so leaving the box in a
    // hurry never accepts.
    box.setEscapeButton(declineButton);
    box.exec();
    // Compared by pointer, as the accepting button has no standard code that exec() could return.
    return box.clickedButton() == accept;
}

}  // namespace

bool QtDialogs::question(QWidget* parent, const QString& title, const QString& text, const QString& acceptText)
{
    return acceptedInBox(parent, QMessageBox::Question, title, text, acceptText, QMessageBox::Cancel);
}

bool QtDialogs::offer(QWidget* parent, const QString& title, const QString& text, const QString& acceptText)
{
    return acceptedInBox(parent, QMessageBox::Information, title, text, acceptText, QMessageBox::Close);
}

std::optional<QString> QtDialogs::text(QWidget* parent, const QString& title, const QString& label,
                                       const QString& proposal)
{
    // Tells an empty answer from a cancelled one: OK on an emptied line gives an empty string,
    // Cancel gives nothing, though getText returns an empty string for both.
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, proposal, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

void QtDialogs::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }
