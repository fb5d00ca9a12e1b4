// The reference: an empty Qt Widgets main window of the program's window size.
#include "first_paint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaintExit firstPaint;
    app.installEventFilter(&firstPaint);
    QMainWindow window;
    window.resize(830, 701);
    window.show();
    return app.exec();
}
