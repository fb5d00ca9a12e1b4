#pragma once
// The window program's start.
#include <functional>

class QApplication;

// The program without a command: the documents folder, the application object, the
// one main window, until it closes. `started` runs right after the application
// object exists (the start-up benchmark hooks in there).
int runWindowProgram(int argc, char** argv, const std::function<void(QApplication&)>& started = {});
