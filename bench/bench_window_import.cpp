// The window's "Create XML from Exif..." on a camera-sized folder (DJI-like JPEGs of
// about 1 MB each, generated at run time), beside Debian's exiv2 command reading the
// same tags of the same files. Each way is timed in steps, to show what each layer
// adds: the import alone, the planner's import, the window bound to the planner (in
// this process, and through the metadata helper, as the window program reads).
// Median of several rounds; the ratio is to the exiv2 command.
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

// Each way once per round, the rounds one after the other: a machine whose load
// changes meanwhile weighs on every way alike.
constexpr int kRounds = 11;

class QuietHost : public ImportHost {
public:
    void status(const QString&) override {}
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void selectCameraRow(int) override {}
    void recomputeLens() override {}
};

struct Way {
    const char* label;
    std::function<void()> run;
    std::vector<double> seconds = {};
};

double seconds(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
        services.documentsFolder = home.path();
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

// The same tags of the same files through exiv2's own command line tool; empty when
// there is no such command.
std::function<void()> exiv2Command(const QStringList& files)
{
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (exiv2.isEmpty())
        return nullptr;
    QStringList args;
    for (const char* tag : tagkey::ALL)
        args << QStringLiteral("-g") << QString::fromLatin1(tag);
    args << QStringLiteral("-Pv") << files;
    return [exiv2, args] {
        QProcess p;
        p.start(exiv2, args);
        p.waitForStarted(-1);
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(1000);
            p.readAllStandardOutput();
        }
    };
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

    Window inProcess(exiv2, dir.path());
    Planner alone(inProcess.services);
    alone.start();
    Window throughHelper(helpers, dir.path());
    std::vector<Way> ways{
        {"runImport alone (in this process)",
            [&] {
                PlanState s;
                s.PLATFORM = facts.platformName();
                QuietHost host;
                runImport(s, dir.path(), host, exiv2, facts, clock);
            }},
        {"Planner::importFolder, no window", [&] { alone.importFolder(dir.path(), exiv2); }},
        // The window's import as it was before it read ahead: one read after the other.
        {"Planner::importFolder, the window bound to it",
            [&] { inProcess.window->planner().importFolder(dir.path(), exiv2); }},
        {"window's import, read ahead in this process", [&] { inProcess.importFolder(); }},
        {"window's import, read ahead by metadata helpers", [&] { throughHelper.importFolder(); }},
    };
    const std::function<void()> command = exiv2Command(files);
    if (command)
        ways.push_back({"exiv2 -g <tags> -Pv (one process)", command});
    for (int round = 0; round < kRounds; ++round)
        for (Way& way : ways)
            way.seconds.push_back(seconds(way.run));
    const int shots = static_cast<int>(throughHelper.window->planner().state().plan.shots.size());

    std::printf("window import (%d images, %.0f MB on disk, median of %d rounds; %d shots imported)\n", count,
        bytes / 1e6, kRounds, shots);
    const double reference = command ? median(ways.back().seconds) : -1;
    for (const Way& way : ways) {
        const double s = median(way.seconds);
        if (reference > 0)
            std::printf("  %-52s %8.3f s  %8.1f images/s  %5.2f x exiv2\n", way.label, s, count / s, s / reference);
        else
            std::printf("  %-52s %8.3f s  %8.1f images/s\n", way.label, s, count / s);
    }
    if (!command)
        std::printf("  exiv2 command not available\n");
    return shots == count ? 0 : 1;
}
