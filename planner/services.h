#pragma once
// What the planner and the command line take from outside the program: the window,
// the command line and the tests each fill it with their own. The window's own
// (dialogs, the theme's platform, the stitcher) are in app/window_services.h.
#include "platform_facts.h"

#include <QString>

class Clock;
class FileFacts;
class MetadataReader;

struct Services {
    const Clock* clock = nullptr;
    PlatformFacts facts;
    // The documents folder every proposed file name points into.
    QString documentsFolder;
    const MetadataReader* metadata = nullptr;
    const FileFacts* fileFacts = nullptr;
};
