#pragma once
// What the program does when started with arguments of its own instead of for the window.
#include <QStringList>

#include <optional>
#include <ostream>

// Handles the arguments meant for the program itself (arguments[0] is the program).
// Gives the exit status when one of them was handled and the process should end; gives
// nullopt when the window should start, leaving every argument to Qt as before.
std::optional<int> runCommandLine(const QStringList& arguments, std::ostream& out);
