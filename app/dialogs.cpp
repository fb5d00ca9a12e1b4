#include "dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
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
    return QFileDialog::getSaveFileName(parent, title, proposal, filters, chosen);
}

QString QtDialogs::openFileName(QWidget* parent, const QString& title, const QString& proposal)
{
    return QFileDialog::getOpenFileName(parent, title, proposal);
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

bool QtDialogs::question(QWidget* parent, const QString& title, const QString& text, const QString& acceptText)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    const QAbstractButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
}

bool QtDialogs::offer(QWidget* parent, const QString& title, const QString& text, const QString& acceptText)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    const QAbstractButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* close = box.addButton(QMessageBox::Close);
    box.setDefaultButton(close);
    box.setEscapeButton(close);
    box.exec();
    return box.clickedButton() == accept;
}

void QtDialogs::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }
