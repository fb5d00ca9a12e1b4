// The program's start-up as app/main.cpp runs it, ending at the first finished paint.
#include "first_paint.h"
#include "startup.h"

#include <QApplication>
#include <QtPlugin>

// The form's icons decode their images when first painted, not all while it is set up.
Q_IMPORT_PLUGIN(LazyImageIconPlugin)

int main(int argc, char** argv)
{
    FirstPaintExit firstPaint;
    return runWindowProgram(argc, argv, [&firstPaint](QApplication& app) { app.installEventFilter(&firstPaint); });
}
