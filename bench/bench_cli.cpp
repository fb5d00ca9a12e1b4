// The command line on camera-sized input: `zorvane import` (the program itself) on a
// folder of 1,000 DJI-like JPEGs of about 1 MB, beside Debian's exiv2 command reading
// the same tags of the same files, in the same run; then a card of 40 pano folders of
// 26 images each. Prints the times, the core count and the peak memory of the program.
//
//   bench_cli [count]          (or ZORVANE_BENCH_IMAGES=count; default 1000)
//   ZORVANE_BENCH_DIR=folder   generate into this folder and keep it there
#include "dji_folder.h"
#include "metadata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>
#include <thread>
#include <unistd.h>
#include <sys/resource.h>

namespace {

struct Timed {
    double seconds = -1;
    int status = -1;
    QByteArray out;
    QString err;
};

Timed timedOnce(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    p.waitForStarted(-1);
    Timed t;
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        t.out += p.readAllStandardOutput();
    }
    t.out += p.readAllStandardOutput();
    t.seconds = timer.nsecsElapsed() / 1e9;
    t.err = QString::fromUtf8(p.readAllStandardError());
    t.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return t;
}

// The fastest of three runs: the machine is shared.
Timed timedRun(const QString& program, const QStringList& arguments)
{
    Timed best = timedOnce(program, arguments);
    for (int i = 0; i < 2; ++i) {
        Timed t = timedOnce(program, arguments);
        if (t.status != best.status || t.seconds < best.seconds)
            best = t;
    }
    return best;
}

// The largest resident size of any child waited for so far.
long childrenPeakKb()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_maxrss;
}

QStringList exiv2Arguments(const QStringList& files)
{
    QStringList args;
    for (const char* tag : tagkey::ALL)
        args << QStringLiteral("-g") << QString::fromLatin1(tag);
    return args << QStringLiteral("-Pv") << files;
}

// The pano folders of a card, 100_0001 ... under DCIM/PANORAMA, as hard links to the
// generated images (the card then costs no disk of its own).
QStringList makeCard(const QString& card, const QStringList& images, int folders, int perFolder)
{
    QStringList files;
    for (int f = 0; f < folders; ++f) {
        const QString folder = card + QStringLiteral("/DCIM/PANORAMA/100_%1").arg(f + 1, 4, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < perFolder; ++i) {
            const QString source = images[(f * perFolder + i) % images.size()];
            const QString target = folder + QStringLiteral("/DJI_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'));
            QFile::remove(target);
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0 &&
                !QFile::copy(source, target))
                return {};
            files << target;
        }
    }
    return files;
}

void row(const char* label, const Timed& t, const char* note = "")
{
    std::printf("  %-46s %8.2f s  %s\n", label, t.seconds, note);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = benchImageCount(argc, argv, 100);
    if (count == 0)
        return 2;
    const QString zorvane = QStringLiteral(ZORVANE_EXECUTABLE);
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (exiv2.isEmpty()) {
        std::fprintf(stderr, "Debian's exiv2 command is needed beside the program (apt-get install exiv2)\n");
        return 1;
    }

    QTemporaryDir temporary;
    const QString keep = qEnvironmentVariable("ZORVANE_BENCH_DIR");
    const QDir work(keep.isEmpty() ? temporary.path() : keep);
    QDir().mkpath(work.path());
    const QString folder = work.filePath(QStringLiteral("100_0001"));
    const QString small = work.filePath(QStringLiteral("100_0002"));
    QDir().mkpath(folder);
    QDir().mkpath(small);
    qint64 bytes = 0, smallBytes = 0;
    const QStringList files = writeDjiFolder(folder, count, bytes);
    const QStringList smallFiles = writeDjiFolder(small, count / 10, smallBytes);
    const QStringList cardFiles = makeCard(work.filePath(QStringLiteral("card")), files, 40, 26);
    if (files.isEmpty() || smallFiles.isEmpty() || cardFiles.isEmpty()) {
        std::fprintf(stderr, "cannot write the images\n");
        return 1;
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::printf("%d images of %.2f MB on average; %d cores; each time the fastest of three runs\n\n", count,
        bytes / 1e6 / count, cores);

    // Every reader finds the files in the page cache alike.
    for (const QString& file : files + smallFiles) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            f.readAll();
    }

    // The program first, smaller folder before larger: the children's peak then grows
    // only when a run needs more than the ones before it.
    const Timed tenth = timedRun(zorvane,
        {QStringLiteral("import"), QStringLiteral("--xml"), work.filePath(QStringLiteral("small.xml")), small});
    const long peakTenth = childrenPeakKb();
    const Timed parallel = timedRun(
        zorvane, {QStringLiteral("import"), QStringLiteral("--xml"), work.filePath(QStringLiteral("all.xml")), folder});
    const long peakAll = childrenPeakKb();
    const Timed serial = timedRun(zorvane,
        {QStringLiteral("import"), QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--xml"),
            work.filePath(QStringLiteral("serial.xml")), folder});
    const Timed card = timedRun(zorvane,
        {QStringLiteral("import"), QStringLiteral("--output-dir"), work.filePath(QStringLiteral("out")),
            work.filePath(QStringLiteral("card"))});
    const long peakCard = childrenPeakKb();
    const Timed exiv2Folder = timedRun(exiv2, exiv2Arguments(files));
    const Timed exiv2Card = timedRun(exiv2, exiv2Arguments(cardFiles));

    for (const Timed* t : {&tenth, &parallel, &serial, &card})
        if (t->status != 0) {
            std::fprintf(stderr, "zorvane import failed (%d): %s\n", t->status, qPrintable(t->err));
            return 1;
        }
    const bool same = QFile(work.filePath(QStringLiteral("all.xml"))).size() ==
        QFile(work.filePath(QStringLiteral("serial.xml"))).size();

    std::printf("one folder of %d images\n", count);
    const QByteArray jobsLabel = QStringLiteral("zorvane import --xml (--jobs %1, the cores)").arg(cores).toLatin1();
    row(jobsLabel.constData(), parallel);
    row("zorvane import --xml --jobs 1", serial, same ? "" : "(document size differs!)");
    const QByteArray exiv2Label =
        QStringLiteral("exiv2 -g <%1 tags> -Pv (one process)").arg(std::size(tagkey::ALL)).toLatin1();
    row(exiv2Label.constData(), exiv2Folder);
    std::printf(
        "  zorvane / exiv2: %.2f (goal: at most 0.50 with 4 or more cores)\n", parallel.seconds / exiv2Folder.seconds);
    std::printf(
        "  peak memory of zorvane: %ld kB for %d images, %ld kB for %d\n\n", peakTenth, count / 10, peakAll, count);

    std::printf("a card of 40 pano folders of 26 images (%d images)\n", int(cardFiles.size()));
    row("zorvane import --output-dir (--jobs the cores)", card);
    row(exiv2Label.constData(), exiv2Card);
    std::printf(
        "  zorvane / exiv2: %.2f; peak memory of zorvane: %ld kB\n", card.seconds / exiv2Card.seconds, peakCard);
    return 0;
}
