// The program's start-up as app/main.cpp does it (less the Windows-only scaling switch),
// ending at the first finished paint. Keep it in step with app/main.cpp.
#include "clock.h"
#include "command_line.h"
#include "dialogs.h"
#include "first_paint.h"
#include "folderscan.h"
#include "mainwindow.h"
#include "metadata.h"
#include "platform_facts.h"
#include "startup.h"
#include "theme_platform.h"

#include <QApplication>
#include <QtPlugin>

#include <iostream>

// The form's icons decode their images when first painted, not all while it is set up.
Q_IMPORT_PLUGIN(LazyImageIconPlugin)

static void registerImages() { Q_INIT_RESOURCE(image_rc); }

// The command line as the system handed it over, before Qt takes its own arguments out.
static QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int main(int argc, char** argv)
{
    if (const std::optional<int> status = runCommandLine(argumentsOf(argc, argv), std::cout))
        return *status;

    const PlatformFacts facts = systemPlatformFacts();
    const QString mydocs = documentsFolderFor(facts.homeDir);
    prepareDocumentsFolder(mydocs, std::cerr);

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
#endif

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVANE_APP_ID));
    registerImages();
    FirstPaintExit firstPaint;
    app.installEventFilter(&firstPaint);

    SystemClock clock;
    QtDialogs dialogs;
    SystemThemePlatform themePlatform;
    Exiv2MetadataReader metadata;
    SystemFileFacts fileFacts(facts.platformName);

    WindowServices services;
    services.clock = &clock;
    services.dialogs = &dialogs;
    services.facts = facts;
    services.themePlatform = &themePlatform;
    services.metadata = &metadata;
    services.fileFacts = &fileFacts;
    services.mydocs = mydocs;

    MainWindow window(services);
    window.show();
    return app.exec();
}
