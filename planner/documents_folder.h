#pragma once
// The documents folder that every proposed file name points into, made at start-up.
#include <QString>

#include <ostream>

// Creates the folder when nothing exists at the path and logs the outcome. A folder
// that cannot be created is reported on the log and the program goes on without it.
// Returns false only in that case.
bool prepareDocumentsFolder(const QString& documentsFolder, std::ostream& log);
