#pragma once
// `zorvane stitch`: every pano folder given (a card stands for its pano folders) into
// one equirectangular panorama in the output folder, by Hugin's tools and enblend.
#include <QString>
#include <QStringList>

#include <atomic>
#include <ostream>

// What the command takes from outside; the program hands in the real ones.
struct StitchServices {
    std::ostream* out = nullptr;  // help
    std::ostream* err = nullptr;  // progress, one line per folder, every message
    bool terminal = false;        // err is a terminal: a progress bar for the whole card
    int cores = 1;
    QString path;                 // the tools' search path, as PATH gives it
    const std::atomic<bool>* cancel = nullptr;  // set to stop (Ctrl-C)
    // The program to start as the metadata helpers (each stitching thread reads
    // through a helper process of its own); empty: the images are read in this process.
    QString metadataHelper;
};

// Runs the command on its arguments (those after "stitch") and gives the exit
// status: 0 every panorama stitched or up to date, 1 a folder failed (the others are
// still stitched) or a tool is missing, 2 usage error, 130 stopped.
int runStitch(const QStringList& arguments, const StitchServices& services);

// The same for the program itself: arguments[0] is the program and [1] "stitch";
// the real streams, cores and PATH, and SIGINT/SIGTERM stop the stitch.
int runStitchCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);

// The command's help text.
QString stitchUsage();
