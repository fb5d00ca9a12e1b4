// Makes uic generate both window forms for the library that carries them.
#include "ui_mission.h"
#include "ui_mainwindow.h"
