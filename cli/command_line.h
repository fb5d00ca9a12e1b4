#pragma once
// What the program does when started with arguments of its own instead of for the window.
#include <QStringList>

#include <iostream>
#include <optional>
#include <ostream>

// Handles the arguments meant for the program itself (arguments[0] is the program).
// Gives the exit status when one of them was handled and the process should end; gives
// nullopt when the window should start (no arguments, or a first argument that is one
// of Qt's own options), leaving every argument to Qt as before. Any other first
// argument is a usage error (status 2) told on `err`.
std::optional<int> runCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err = std::cerr);
