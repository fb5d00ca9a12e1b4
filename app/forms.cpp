// Makes uic generate both window forms for the library that carries them.
#include "ui_uidb.h"
#include "ui_uixml.h"
