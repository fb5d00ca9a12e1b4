// The window's "Create XML from Exif..." on a camera-sized folder (DJI-like JPEGs of
// about 1 MB each, generated at run time), beside Debian's exiv2 command reading the
// same tags of the same files. Each way is timed in steps, to show what each layer
// adds: the import alone, the planner's import, the window bound to the planner (in
// this process, and through the metadata helper, as the window program reads).
// Median of several runs; the ratio is to the exiv2 command.
//
//   bench_window_import [count]   (or ZORVANE_BENCH_IMAGES=count; default 1000)
#include "dji_folder.h"
#include "../tests/app/app_fixture.h"
#include "exifimport.h"
#include "metadata_process.h"
#include "planner.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 5;

class QuietHost : public ImportHost {
public:
    void status(const QString&) override {}
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void selectCameraRow(int) override {}
    void calc() override {}
};

double medianSeconds(const std::function<void()>& run)
{
    std::vector<double> seconds;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// The window as the program builds it, its dialogs answering `folder`.
struct Window {
    Window(const MetadataReader& reader, const QString& folder)
    {
        registerWindowImages();
        services.clock = &clock;
        services.dialogs = &dialogs;
        services.facts.platformName = QStringLiteral("Linux");
        services.facts.homeDir = home.path();
        services.themePlatform = &theme;
        services.mydocs = home.path();
        services.metadata = &reader;
        services.fileFacts = &fileFacts;
        services.stitcher = &stitcher;
        window = std::make_unique<MainWindow>(services);
        window->show();
        folder_ = folder;
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == QLatin1String("Create XML from Exif..."))
                import_ = action;
    }
    void importFolder()
    {
        dialogs.fileAnswers.push_back(folder_);
        import_->trigger();
        QCoreApplication::processEvents();
    }

    QTemporaryDir home;
    SystemClock clock;
    FakeDialogs dialogs;
    FakeThemePlatform theme;
    SystemFileFacts fileFacts{QStringLiteral("Linux")};
    FakeStitcher stitcher;
    WindowServices services;
    std::unique_ptr<MainWindow> window;
    QString folder_;
    QAction* import_ = nullptr;
};

double exiv2CommandSeconds(const QStringList& files)
{
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (exiv2.isEmpty())
        return -1;
    QStringList args;
    for (const char* tag : tagkey::ALL)
        args << QStringLiteral("-g") << QString::fromLatin1(tag);
    args << QStringLiteral("-Pv") << files;
    bool ok = true;
    const double seconds = medianSeconds([&] {
        QProcess p;
        p.start(exiv2, args);
        p.waitForStarted(-1);
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(1000);
            p.readAllStandardOutput();
        }
        ok = ok && p.exitStatus() == QProcess::NormalExit;
    });
    return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    // This program is also the window's metadata helper.
    if (argc > 1 && std::strcmp(argv[1], kMetadataHelperArgument) == 0)
        return serveMetadataReads(Exiv2MetadataReader());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = benchImageCount(argc, argv, 2);
    if (count == 0)
        return 2;
    QTemporaryDir dir;
    qint64 bytes = 0;
    const QStringList files = dir.isValid() ? writeDjiFolder(dir.path(), count, bytes) : QStringList();
    if (files.isEmpty()) {
        std::fprintf(stderr, "cannot write the images\n");
        return 1;
    }

    const Exiv2MetadataReader exiv2;
    const HelperMetadataReader helpers(QCoreApplication::applicationFilePath(),
        QStringList{QLatin1String(kMetadataHelperArgument)}, exiv2);
    const SystemFileFacts facts(SystemFileFacts::currentPlatformName());
    const SystemClock clock;

    const double importOnly = medianSeconds([&] {
        PlanState s;
        s.PLATFORM = facts.platformName();
        QuietHost host;
        runImport(s, dir.path(), host, exiv2, facts, clock);
    });
    Window inProcess(exiv2, dir.path());
    Planner alone(inProcess.services);
    alone.start();
    const double planner = medianSeconds([&] { alone.importFolder(dir.path(), exiv2); });
    // The window's import as it was before it read ahead: one read after the other.
    const double bound = medianSeconds([&] { inProcess.window->planner().importFolder(dir.path(), exiv2); });
    const double window = medianSeconds([&] { inProcess.importFolder(); });
    Window throughHelper(helpers, dir.path());
    const double windowHelper = medianSeconds([&] { throughHelper.importFolder(); });
    const int shots = static_cast<int>(throughHelper.window->planner().state().plan.shots.size());
    const double command = exiv2CommandSeconds(files);

    std::printf("window import (%d images, %.0f MB on disk, median of %d runs; %d shots imported)\n", count,
        bytes / 1e6, kRuns, shots);
    const auto row = [&](const char* label, double seconds) {
        if (command > 0)
            std::printf("  %-52s %8.3f s  %8.1f images/s  %5.2f x exiv2\n", label, seconds, count / seconds,
                seconds / command);
        else
            std::printf("  %-52s %8.3f s  %8.1f images/s\n", label, seconds, count / seconds);
    };
    row("runImport alone (in this process)", importOnly);
    row("Planner::importFolder, no window", planner);
    row("Planner::importFolder, the window bound to it", bound);
    row("window's import, read ahead in this process", window);
    row("window's import, read ahead by metadata helpers", windowHelper);
    if (command > 0)
        row("exiv2 -g <tags> -Pv (one process)", command);
    else
        std::printf("  exiv2 command not available\n");
    return shots == count ? 0 : 1;
}
