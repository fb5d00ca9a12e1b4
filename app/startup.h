#pragma once
// Preparing the documents folder that every proposed file name points into.
#include "platform_facts.h"

#include <QString>

#include <functional>
#include <ostream>

class QApplication;

// Creates the folder when nothing exists at the path and logs the outcome. A folder
// that cannot be created is reported on the log and the program goes on without it.
// Returns false only in that case.
bool prepareDocumentsFolder(const QString& documentsFolder, std::ostream& log);

// The program without a command: the documents folder, the application object, the
// one main window, until it closes. `started` runs right after the application
// object exists (the start-up benchmark hooks in there).
int runWindowProgram(int argc, char** argv, const std::function<void(QApplication&)>& started = {});
