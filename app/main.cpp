// Start-up: documents folder, application object, the one main window.
#include "clock.h"
#include "command_line.h"
#include "dialogs.h"
#include "folderscan.h"
#include "metadata.h"
#include "mainwindow.h"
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

    if (facts.platformName == QLatin1String("Windows"))
        qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always scales for high-density screens.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
#endif

    QApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVANE_APP_ID));
    registerImages();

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
    app.exec();
    return 0;
}
