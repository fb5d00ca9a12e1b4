// The command line beside what it is measured against, in the same run:
//   - `zorvane plan --camera MAV --xml FILE` beside `zorvane --version` (the program's
//     own start), time and peak memory;
//   - `zorvane import` of a folder of 1,000 DJI-like JPEGs of about 1 MB beside Debian's
//     exiv2 command reading the same tags of the same files, wall and CPU time, with
//     one reading thread per core and with 4;
//   - a card of 100 pano folders of 26 images beside exiv2 on the same files, and the
//     program's peak memory on a card of 10 folders beside that on 100.
// Each time is the fastest of several runs (the machine is shared), with the CPU time
// of that run, its helper processes included. The peak memory is measured in one more
// run under GNU time: a process started straight from here would count this
// program's own memory as its peak.
//
//   bench_cli [count]          (or ZORVANE_BENCH_IMAGES=count; default 1000)
//   ZORVANE_BENCH_DIR=folder   generate into this folder and keep it there
//   ZORVANE_BENCH_PROGRAM=path time another build of the program instead
#include "dji_folder.h"
#include "metadata.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Timed {
    double seconds = -1;
    double cpuSeconds = -1;  // user and system, waited-for children included
    long peakKb = -1;
    int status = -1;
    QString err;
};

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

double cpuOf(const rusage& u)
{
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// One run with its output thrown away and its standard error kept in `errFile`.
Timed timedOnce(const QString& program, const QStringList& arguments, const QString& errFile)
{
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString& a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    const QByteArray err = QFile::encodeName(errFile);
    posix_spawn_file_actions_addopen(&files, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Timed t;
    const double start = now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0)
        return t;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return t;
    t.seconds = now() - start;
    t.cpuSeconds = cpuOf(usage);
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile e(errFile);
    if (e.open(QIODevice::ReadOnly))
        t.err = QString::fromUtf8(e.readAll());
    return t;
}

// The largest resident size of one run, in kB; -1 when it cannot be measured.
long peakKbOf(const QString& program, const QStringList& arguments, const QDir& work)
{
    static const QString gnuTime = QStandardPaths::findExecutable(QStringLiteral("time"), {QStringLiteral("/usr/bin")});
    if (gnuTime.isEmpty())
        return -1;
    const QString stats = work.filePath(QStringLiteral("peak.txt"));
    const Timed t = timedOnce(gnuTime,
        QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), stats, program} + arguments,
        work.filePath(QStringLiteral("stderr.txt")));
    QFile f(stats);
    if (t.status != 0 || !f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().trimmed().toLong();
}

// The fastest of `runs`, with the peak memory of one more.
Timed timedRun(const QString& program, const QStringList& arguments, const QDir& work, int runs = 3)
{
    const QString errFile = work.filePath(QStringLiteral("stderr.txt"));
    Timed best = timedOnce(program, arguments, errFile);
    for (int i = 1; i < runs; ++i) {
        Timed t = timedOnce(program, arguments, errFile);
        if (t.status != best.status || t.seconds < best.seconds)
            best = t;
    }
    best.peakKb = peakKbOf(program, arguments, work);
    return best;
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

void row(const QString& label, const Timed& t)
{
    std::printf("  %-52s %8.1f ms wall %8.1f ms CPU %8ld kB\n", qPrintable(label), t.seconds * 1e3,
        t.cpuSeconds * 1e3, t.peakKb);
}

bool failed(const Timed& t, const char* what)
{
    if (t.status == 0)
        return false;
    std::fprintf(stderr, "%s failed (%d): %s\n", what, t.status, qPrintable(t.err));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = benchImageCount(argc, argv, 100);
    if (count == 0)
        return 2;
    const QString other = qEnvironmentVariable("ZORVANE_BENCH_PROGRAM");
    const QString zorvane = other.isEmpty() ? QStringLiteral(ZORVANE_EXECUTABLE) : other;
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
    QDir().mkpath(folder);
    qint64 bytes = 0;
    const QStringList files = writeDjiFolder(folder, count, bytes);
    const QStringList smallCard = makeCard(work.filePath(QStringLiteral("card10")), files, 10, 26);
    const QStringList card = makeCard(work.filePath(QStringLiteral("card100")), files, 100, 26);
    if (files.isEmpty() || smallCard.isEmpty() || card.isEmpty()) {
        std::fprintf(stderr, "cannot write the images\n");
        return 1;
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::printf("%d images of %.2f MB on average; %d cores; each figure the fastest of several runs\n\n", count,
        bytes / 1e6 / count, cores);

    // Every reader finds the files in the page cache alike.
    for (const QString& file : files) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            f.readAll();
    }

    const Timed version = timedRun(zorvane, {QStringLiteral("--version")}, work, 15);
    const Timed plan = timedRun(zorvane,
        {QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("MAV"), QStringLiteral("--xml"),
            work.filePath(QStringLiteral("plan.xml"))},
        work, 15);
    const Timed import = timedRun(
        zorvane, {QStringLiteral("import"), QStringLiteral("--xml"), work.filePath(QStringLiteral("all.xml")), folder},
        work, 5);
    // The goal holds from 4 cores on: the same import held to 4 reading threads.
    const Timed import4 = timedRun(zorvane,
        {QStringLiteral("import"), QStringLiteral("--jobs"), QStringLiteral("4"), QStringLiteral("--xml"),
            work.filePath(QStringLiteral("all4.xml")), folder},
        work, 5);
    const Timed exiv2Folder = timedRun(exiv2, exiv2Arguments(files), work, 5);
    const Timed small = timedRun(zorvane,
        {QStringLiteral("import"), QStringLiteral("--output-dir"), work.filePath(QStringLiteral("out10")),
            work.filePath(QStringLiteral("card10"))},
        work);
    const Timed large = timedRun(zorvane,
        {QStringLiteral("import"), QStringLiteral("--output-dir"), work.filePath(QStringLiteral("out100")),
            work.filePath(QStringLiteral("card100"))},
        work);
    const Timed exiv2Card = timedRun(exiv2, exiv2Arguments(card), work);
    if (failed(version, "zorvane --version") || failed(plan, "zorvane plan") || failed(import, "zorvane import")
        || failed(import4, "zorvane import --jobs 4")
        || failed(small, "zorvane import of a card") || failed(large, "zorvane import of a card")
        || failed(exiv2Folder, "exiv2") || failed(exiv2Card, "exiv2"))
        return 1;

    std::printf("a plan beside the program's own start\n");
    row(QStringLiteral("zorvane plan --camera MAV --xml FILE"), plan);
    row(QStringLiteral("zorvane --version"), version);
    std::printf("  plan / version: %.2f (goal: at most 1.30); peak memory %ld kB (goal: under 25600 kB)\n\n",
        plan.seconds / version.seconds, plan.peakKb);

    const QString exiv2Label = QStringLiteral("exiv2 -g <%1 tags> -Pv, same files").arg(std::size(tagkey::ALL));
    std::printf("one folder of %d images\n", count);
    row(QStringLiteral("zorvane import --xml (one reader per core, %1)").arg(cores), import);
    row(QStringLiteral("zorvane import --jobs 4 --xml"), import4);
    row(exiv2Label, exiv2Folder);
    std::printf("  zorvane / exiv2: %.2f wall (goal: at most 0.50 on 4 or more cores), %.2f CPU (goal: at most "
                "1.50)\n",
        import.seconds / exiv2Folder.seconds, import.cpuSeconds / exiv2Folder.cpuSeconds);
    std::printf("  with 4 reading threads: %.2f wall, %.2f CPU\n\n", import4.seconds / exiv2Folder.seconds,
        import4.cpuSeconds / exiv2Folder.cpuSeconds);

    std::printf("a card of 100 pano folders of 26 images (%d images)\n", int(card.size()));
    row(QStringLiteral("zorvane import --output-dir, 100 folders"), large);
    row(exiv2Label, exiv2Card);
    row(QStringLiteral("zorvane import --output-dir, 10 folders"), small);
    std::printf("  zorvane / exiv2: %.2f wall (goal: at most 0.60); peak memory 100 / 10 folders: %.2f (goal: flat)\n",
        large.seconds / exiv2Card.seconds, double(large.peakKb) / small.peakKb);
    return 0;
}
