#pragma once
// What the planner asks and tells the user, as data: the caller shows it in its own
// dialogs (the window) or lines (the command line).
#include <QString>

// A message box's title and text.
struct MessageText {
    QString title;
    QString text;
};

// A question the caller puts to the user; true answers accept.
struct Question {
    QString title;
    QString text;
    QString acceptText;
};
