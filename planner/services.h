#pragma once
// Everything the program takes from outside itself, in one place: the window, the
// command line and the tests each fill it with their own.
#include "platform_facts.h"

#include <QString>

class Clock;
class Dialogs;
class FileFacts;
class MetadataReader;
class Stitcher;
class ThemePlatform;

struct Services {
    const Clock* clock = nullptr;
    PlatformFacts facts;
    // The documents folder every proposed file name points into.
    QString mydocs;
    const MetadataReader* metadata = nullptr;
    const FileFacts* fileFacts = nullptr;
    // The window only: where it asks the user, and how it learns the desktop's theme.
    Dialogs* dialogs = nullptr;
    const ThemePlatform* themePlatform = nullptr;
    // The window only: the stitch of an imported folder by Hugin's tools.
    const Stitcher* stitcher = nullptr;
};
