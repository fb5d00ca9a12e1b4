#pragma once
// The command line: `zorvane plan` and `zorvane import` make the documents the window
// makes, on the same planner and without a window; `zorvane --help` and `--version`
// answer on the console.
#include "preview.h"
#include "services.h"

#include <QString>
#include <QStringList>

#include <ostream>

class Planner;

// What the commands take from outside; the program hands in the real ones.
struct CliServices {
    // The clock, the system's facts, the documents folder and the file facts; an
    // import reads its images through a reader of its own.
    Services program;
    std::ostream* out = nullptr;  // documents asked for with "-", help and version
    std::ostream* err = nullptr;  // one line per plan or folder, and every message
    int cores = 1;                // threads of the import unless --jobs says otherwise
    // The program to start as the import's metadata helpers (each thread then reads
    // through one helper process); empty: the threads read in this process.
    QString metadataHelper;
};

// Runs `zorvane plan ...` or `zorvane import ...` (arguments[0] is the program, [1]
// the command) and gives the exit status: 0 everything written, 1 a document, folder or
// image failed, 2 usage error. The application object must exist.
int runCli(const QStringList& arguments, const CliServices& services);

// The same for the program itself: a core application (a GUI one on the offscreen
// platform where the preview is drawn, so that no display is needed), and the real
// clock, system and streams.
int runCliInOwnApplication(const QStringList& arguments, std::ostream& out);

// Where the preview's drawing is anchored in the command line's SVG: as in a window
// that is set up but never shown, the window the command line once drove.
PreviewFrame commandLinePreviewFrame(const Planner& planner);
