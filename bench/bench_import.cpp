// Image folder import on a camera-sized folder: DJI-like JPEGs of about 1 MB each,
// generated at run time, imported without a window. Prints images per second and
// peak memory, and next to it the rate of Debian's exiv2 command reading the same
// tags of the same files.
//
//   bench_import [count]          (or ZORVANE_BENCH_IMAGES=count; default 1000)
#include "dji_folder.h"
#include "clock.h"
#include "exifimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <iterator>
#include <sys/resource.h>

namespace {

// Generates a folder of images, runs the import on it inside this process, then has a separate
// exiv2 process read the same file list. The import reports through a host that shows nothing and
// keeps only its latest status text, which main prints as the reason on failure and at the end of
// the report. Peak memory is read before and after the import, because generating the images
// raises the same process-wide peak.
class QuietHost : public ImportHost {
public:
    QString last;
    void status(const QString& message) override { last = message; }
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void selectCameraRow(int) override {}
    void recomputeLens() override {}
};

// Finds the line starting with the field's name and returns its number, or -1 if the file cannot
// be opened or has no such line. From "VmHWM:    5120 kB", cutting the name and trimming leaves
// "5120 kB", whose first part gives 5120.
long procStatusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The colon ends the name, so a longer field with the same beginning does not match.
    const QByteArray wanted = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// RUSAGE_SELF leaves out child processes, so the exiv2 run does not enter this figure. Linux gives
// it in kilobytes.
long maxRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

// Returns 2 for a count of zero and 1 when the folder, the images or the import fail; a missing
// exiv2 still ends with 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = benchImageCount(argc, argv, 2);
    if (count == 0)
        return 2;

    // Deletes the folder when main returns, so the images outlive both timed runs.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    const QStringList files = writeDjiFolder(dir.path(), count, bytes);
    if (files.isEmpty()) {
        std::fprintf(stderr, "cannot write the images\n");
        return 1;
    }
    const double generateSeconds = timer.nsecsElapsed() / 1e9;
    // This mark never falls: an import that needs less than generating did leaves both readings
    // equal.
    const long hwmBefore = procStatusKb("VmHWM");
    std::printf("generated %d images, %.2f MB each on average, in %.1f s (peak memory so far %ld kB)\n", count,
                bytes / 1e6 / count, generateSeconds, hwmBefore);

    // The import as the window runs it, without the window.
    PlanState s;
    s.PLATFORM = SystemFileFacts::currentPlatformName();
    s.documentsFolder = dir.path();
    QuietHost host;
    Exiv2MetadataReader reader;
    const SystemFileFacts facts(s.PLATFORM);
    const SystemClock clock;
    timer.restart();
    const ImportOutcome outcome = runImport(s, dir.path(), host, reader, facts, clock);
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    const long hwmAfter = procStatusKb("VmHWM");
    // A shot count other than the number of images also counts as failure, since the rate divides
    // that number by the time.
    if (outcome != ImportOutcome::Succeeded || s.plan.shots.size() != count) {
        std::fprintf(stderr, "import did not succeed: %s\n", qPrintable(host.last));
        return 1;
    }

    // The same tags of the same files through exiv2's own command line tool.
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    // Stays negative when there is no command to time, and is set back to -1 if the process
    // crashes.
    double cliSeconds = -1;
    int cliLines = 0;
    if (!exiv2.isEmpty()) {
        QStringList args;
        for (const char* tag : tagkey::ALL)
            args << QStringLiteral("-g") << QString::fromLatin1(tag);
        args << QStringLiteral("-Pv") << files;
        QProcess p;
        timer.restart();
        p.start(exiv2, args);
        p.waitForStarted(-1);
        QByteArray out;
        // No event loop runs here, so the waiting calls drive the process; after a second without
        // output the loop just checks its state again.
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(1000);
            out += p.readAllStandardOutput();
        }
        // Collects what arrived after the last read in the loop, so the line count includes the
        // tail.
        out += p.readAllStandardOutput();
        cliSeconds = timer.nsecsElapsed() / 1e9;
        cliLines = out.count('\n');
        if (p.exitStatus() != QProcess::NormalExit)
            cliSeconds = -1;
    }

    std::printf("\nimage folder import (%d images, %.0f MB on disk)\n", count, bytes / 1e6);
    std::printf("  %-44s %10.1f images/s  (%.2f s)\n", "zorvane import (one read per image)", count / importSeconds,
                importSeconds);
    const QByteArray cliLabel = QStringLiteral("exiv2 -g <%1 tags> -Pv (one process)").arg(std::size(tagkey::ALL)).toLatin1();
    if (cliSeconds > 0)
        std::printf("  %-44s %10.1f images/s  (%.2f s, %d value lines)\n", cliLabel.constData(), count / cliSeconds,
                    cliSeconds, cliLines);
    else
        std::printf("  exiv2 command not available\n");
    std::printf("  peak memory (VmHWM): %ld kB after generating, %ld kB after the import; ru_maxrss %ld kB\n",
                hwmBefore, hwmAfter, maxRssKb());
    std::printf("  document: %d characters, %s\n", int(s.XMLTEXT.size()), qPrintable(host.last));
    return 0;
}
