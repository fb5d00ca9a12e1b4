#pragma once
// The command line: `zorvane plan` and `zorvane import` make the documents the window
// makes, without showing it; `zorvane --help` and `--version` answer on the console.
#include "platform_facts.h"

#include <QString>
#include <QStringList>

#include <ostream>

class Clock;
class FileFacts;
class ThemePlatform;

// What the commands take from outside; the program hands in the real ones.
struct CliServices {
    const Clock* clock = nullptr;
    PlatformFacts facts;
    QString mydocs;
    const ThemePlatform* themePlatform = nullptr;
    const FileFacts* fileFacts = nullptr;
    std::ostream* out = nullptr;  // documents asked for with "-", help and version
    std::ostream* err = nullptr;  // one line per plan or folder, and every message
    int cores = 1;                // threads of the import unless --jobs says otherwise
    // The program to start as the import's metadata helpers (each thread then reads
    // through one helper process); empty: the threads read in this process.
    QString metadataHelper;
};

// The argument that makes the program a metadata helper (serveMetadataReads).
extern const char* const kMetadataHelperArgument;

// Runs `zorvane plan ...` or `zorvane import ...` (arguments[0] is the program, [1]
// the command) and gives the exit status: 0 everything written, 1 a document, folder or
// image failed, 2 usage error. The application object must exist.
int runCli(const QStringList& arguments, const CliServices& services);

// The same for the program itself: the application object on the offscreen platform,
// so that no display is needed, and the real clock, system and streams.
int runCliInOwnApplication(const QStringList& arguments, std::ostream& out);
