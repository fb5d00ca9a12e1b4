// The keys of the repeated commands reach their command from wherever the focus is, do
// not take a key the text area or the boxes need, and Quit ends the whole program.
#include "app_fixture.h"
#include "mission.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct KeyRow {
    QAction* Form::*action;
    const char* name;
    QKeySequence::StandardKey standard;  // UnknownKey: a key of the program's own
    const char* own;                     // portable text
};

// Qt's keys for the standard ones differ by platform; a Linux desktop gives Ctrl+N,
// Ctrl+O, Ctrl+S, F1 and Ctrl+Q. The offscreen platform of the tests has Windows' set,
// in which Quit has no key (Alt+F4 is the window system's).
const KeyRow kKeys[] = {
    {&Form::actionCreate_XML, "Create XML", QKeySequence::New, nullptr},
    {&Form::actionCreate_XML_from_Exif, "Create XML from Exif", QKeySequence::Open, nullptr},
    {&Form::actionSave_XML, "Save XML", QKeySequence::Save, nullptr},
    {&Form::actionSave_CSV, "Save CSV", QKeySequence::UnknownKey, "Ctrl+Shift+C"},
    {&Form::actionReadme, "Readme", QKeySequence::HelpContents, nullptr},
    {&Form::actionQuit, "Quit", QKeySequence::Quit, nullptr},
    {&Form::actionShow_coverage, "Show coverage", QKeySequence::UnknownKey, "Ctrl+Shift+H"},
};

QKeySequence portable(const char* text) { return QKeySequence(QString::fromLatin1(text), QKeySequence::PortableText); }

QList<QKeySequence> keysOf(const KeyRow& row)
{
    if (row.standard != QKeySequence::UnknownKey)
        return QKeySequence::keyBindings(row.standard);
    return {portable(row.own)};
}

TEST(Keyboard, RepeatedCommandsHaveThePlatformsStandardKeys)
{
    AppFixture f;
    for (const KeyRow& row : kKeys) {
        SCOPED_TRACE(row.name);
        const QAction* action = form(f.w()).*row.action;
        EXPECT_EQ(action->shortcuts(), keysOf(row));
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
    }
    // The one key of the program's own: the standard Save As stays free.
    EXPECT_EQ(form(f.w()).actionSave_CSV->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    EXPECT_FALSE(QKeySequence::keyBindings(QKeySequence::SaveAs).contains(form(f.w()).actionSave_CSV->shortcut()));
}

TEST(Keyboard, NoKeyIsTakenTwiceOrNeededForEditing)
{
    AppFixture f;
    // The keys the text area, the overlap box and the combos handle themselves; a command
    // on one of them would either never fire there or take the key from the editing.
    QSet<QKeySequence> editing;
    for (QKeySequence::StandardKey key :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::SelectAll, QKeySequence::Delete, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::MoveToStartOfLine,
          QKeySequence::MoveToEndOfLine, QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
          QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine, QKeySequence::Find, QKeySequence::Back,
          QKeySequence::Forward, QKeySequence::Refresh, QKeySequence::ZoomIn, QKeySequence::ZoomOut}) {
        for (const QKeySequence& k : QKeySequence::keyBindings(key))
            editing.insert(k);
    }
    // Emacs-style line keys of the line editors on X11.
    for (const char* k : {"Ctrl+A", "Ctrl+E", "Ctrl+K", "Ctrl+U", "Ctrl+Y"})
        editing.insert(portable(k));

    QHash<QKeySequence, QString> owner;
    for (const QAction* action : f.w().findChildren<QAction*>()) {
        for (const QKeySequence& k : action->shortcuts()) {
            SCOPED_TRACE(k.toString().toStdString());
            EXPECT_FALSE(owner.contains(k)) << action->objectName().toStdString() << " and "
                                            << owner.value(k).toStdString();
            EXPECT_FALSE(editing.contains(k)) << action->objectName().toStdString();
            owner.insert(k, action->objectName());
        }
    }
    int expected = 0;
    for (const KeyRow& row : kKeys)
        expected += keysOf(row).size();
    EXPECT_EQ(owner.size(), expected);
}

// A shown, active window, so that its shortcuts are live.
struct ShownWindow : AppFixture {
    ShownWindow()
    {
        w().show();
        w().activateWindow();
        active = QTest::qWaitForWindowActive(&w());
    }
    bool active = false;
};

TEST(Keyboard, KeysTriggerTheirCommandWhileTheTextAreaHasTheFocus)
{
    ShownWindow f;
    ASSERT_TRUE(f.active);
    form(f.w()).textEdit->setFocus();
    for (const KeyRow& row : kKeys) {
        if (row.action == &Form::actionQuit)
            continue;
        SCOPED_TRACE(row.name);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const KeyRow& other : kKeys)
            spies.push_back(std::make_unique<QSignalSpy>(form(f.w()).*other.action, &QAction::triggered));

        const QKeySequence key = (form(f.w()).*row.action)->shortcut();
        ASSERT_FALSE(key.isEmpty());
        QTest::keySequence(form(f.w()).textEdit, key);

        for (size_t i = 0; i < std::size(kKeys); ++i)
            EXPECT_EQ(spies[i]->count(), &kKeys[i] == &row ? 1 : 0) << kKeys[i].name;
    }
    // The commands ran: each one's dialog was asked, and cancelled.
    EXPECT_EQ(f.dialogs.fileTitles,
              QStringList({QStringLiteral("Choose Directory"), QStringLiteral("Save XML File"),
                           QStringLiteral("Save CSV File")}));
}

TEST(Keyboard, QuitClosesTheWindowAndTheMissionDialog)
{
    ShownWindow f;
    ASSERT_TRUE(f.active);
    form(f.w()).actionMission->trigger();
    ASSERT_TRUE(f.w().missionDialog() && f.w().missionDialog()->isVisible());

    const QKeySequence quit = form(f.w()).actionQuit->shortcut();
    if (quit.isEmpty())
        form(f.w()).actionQuit->trigger();  // the platform has no quit key; the menu entry is all
    else
        QTest::keySequence(form(f.w()).textEdit, quit);

    EXPECT_FALSE(f.w().isVisible());
    EXPECT_FALSE(f.w().missionDialog()->isVisible());
    // With no window left open the event loop ends and so does the program.
    for (const QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->metaObject()->className();
}

}  // namespace
