#pragma once
// What the window takes from outside beyond what the planner takes: where it asks the
// user, how it learns the desktop's theme, and the stitch by Hugin's tools.
#include "services.h"

class Dialogs;
class Stitcher;
class ThemePlatform;

struct WindowServices : Services {
    Dialogs* dialogs = nullptr;
    const ThemePlatform* themePlatform = nullptr;
    // The stitch of an imported folder.
    const Stitcher* stitcher = nullptr;
};
