/*
 * Walks a fixed table of window actions and gives each one either the platform's standard keys or
 * a single key from the table.
 */
#include "shortcuts.h"

#include "ui_mainwindow.h"

#include <QAction>
#include <QKeySequence>

namespace {

struct Shortcut {
    // A pointer to member, so the table needs no window; setupUi must have created the actions
    // before `ui.*s.action` is used.
    QAction* Ui_MainWindow::*action;
    QKeySequence::StandardKey standard;  // UnknownKey: the command has none
    QKeySequence own;                    // used only without a standard key
};

const Shortcut kShortcuts[] = {
    {&Ui_MainWindow::actionCreate_XML, QKeySequence::New, {}},
    {&Ui_MainWindow::actionCreate_XML_from_Exif, QKeySequence::Open, {}},
    {&Ui_MainWindow::actionSave_XML, QKeySequence::Save, {}},
    {&Ui_MainWindow::actionSave_CSV, QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
    {&Ui_MainWindow::actionReadme, QKeySequence::HelpContents, {}},
    {&Ui_MainWindow::actionQuit, QKeySequence::Quit, {}},
    {&Ui_MainWindow::actionShow_coverage, QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
};

}  // namespace

void assignShortcuts(Ui_MainWindow& ui)
{
    for (const Shortcut& s : kShortcuts) {
        QAction* action = ui.*s.action;
        // setShortcuts takes every binding the platform has for the standard key; actionSave_CSV,
        // marked UnknownKey, gets just its own Ctrl+Shift+C.
        if (s.standard != QKeySequence::UnknownKey)
            action->setShortcuts(s.standard);
        else
            action->setShortcut(s.own);
    }
}
