#include "startup.h"

#include "clock.h"
#include "color_scheme_portal.h"
#include "dialogs.h"
#include "documents_folder.h"
#include "folderscan.h"
#include "mainwindow.h"
#include "metadata.h"
#include "metadata_process.h"
#include "platform_facts.h"
#include "folder_stitcher.h"
#include "theme_platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>


#include <iostream>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the unnamed
// one.
static void registerImages() { Q_INIT_RESOURCE(image_rc); }

int runWindowProgram(int argc, char** argv, const std::function<void(QApplication&)>& started)
{
    const PlatformFacts facts = systemPlatformFacts();
    const QString documentsFolder = documentsFolderFor(facts.homeDir);
    prepareDocumentsFolder(documentsFolder, std::cerr);

    if (facts.platformName == QLatin1String("Windows"))
        qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 always scales for high-density screens.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
#endif

    // Qt's accessibility bridge would wait for a silent session bus without end.
    keepQtOffASilentSessionBus(kPortalTimeoutMs);
    QApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZORVANE_APP_ID));
    registerImages();
    if (started)
        started(app);

    SystemClock clock;
    QtDialogs dialogs;
    SystemThemePlatform themePlatform;
    // The pictures are read by helper processes, as the command line reads them: a
    // picture that crashes or hangs exiv2 costs that picture, not the window.
    const QString helperProgram = QCoreApplication::applicationFilePath();
    Exiv2MetadataReader exiv2;
    HelperMetadataReader metadata(helperProgram, QStringList{QLatin1String(kMetadataHelperArgument)}, exiv2);
    SystemFileFacts fileFacts(facts.platformName);
    HuginStitcher stitcher(QString::fromLocal8Bit(qgetenv("PATH")), helperProgram);

    WindowServices services;
    services.clock = &clock;
    services.dialogs = &dialogs;
    services.facts = facts;
    services.themePlatform = &themePlatform;
    services.metadata = &metadata;
    services.fileFacts = &fileFacts;
    services.stitcher = &stitcher;
    services.documentsFolder = documentsFolder;

    MainWindow window(services);
    window.show();
    app.exec();
    return 0;
}
