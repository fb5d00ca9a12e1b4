// Programs the import tests start as processes of their own:
//   test_helpers parent PROGRAM [ARGUMENT...]
//     starts PROGRAM as a metadata helper (asking it for an image) and waits to be
//     killed, so a test can see whether the helper outlives the program that started it;
//   test_helpers exiv2
//     the program's own metadata helper, reading through exiv2;
//   test_helpers serve
//     a metadata helper that answers every path with a readable image whose model is
//     the file's name; at a name holding "STOP" it stops (SIGSTOP, as if exiv2 hung),
//     at "SEGV" it crashes, and at "MAP" it maps 64 KiB of the file as exiv2 maps a
//     TIFF, creates PATH.mapped and reads the mapping once the file is shorter (the
//     test cuts it: SIGBUS). With TEST_HELPERS_LOG set, it appends "PID PATH" to that
//     file for every path it is sent.
//   test_helpers forked [--thread] PATH...
//     reads the paths as the command line does, through helpers copied from this
//     process (made after a thread was started with --thread), with a limit of 1 s
//     per image and `serve` as the program that replaces a stuck helper. Prints
//     "copies N", then for each path "INDEX MODEL-OR-ERROR PID COMMAND" (the process
//     that answered and the first argument after the program it runs), then
//     "children N": this process's children left when all readers ended.
#include "../processes.h"
#include "metadata_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct NoImages : MetadataReader {
    ImageMetadata read(const QString&) const override
    {
        ImageMetadata image;
        image.error = QStringLiteral("no images here");
        return image;
    }
};

// Reads a mapping of the file after it was cut short under it.
void readCutMapping(const QString& path)
{
    constexpr size_t kMapped = 64 * 1024;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY);
    if (fd < 0)
        return;
    auto* bytes = static_cast<const volatile char*>(::mmap(nullptr, kMapped, PROT_READ, MAP_SHARED, fd, 0));
    ::close(fd);
    if (bytes == MAP_FAILED)
        return;
    QFile(path + QStringLiteral(".mapped")).open(QIODevice::WriteOnly);
    struct stat status {};
    for (int i = 0; i < 1000 && ::stat(name.constData(), &status) == 0 && status.st_size >= qint64(kMapped); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    volatile char sum = 0;
    for (size_t at = 0; at < kMapped; at += 4096)
        sum = sum + bytes[at];
}

void logRequest(const QString& path)
{
    const QString log = qEnvironmentVariable("TEST_HELPERS_LOG");
    QFile file(log);
    if (!log.isEmpty() && file.open(QIODevice::Append))
        file.write(QStringLiteral("%1 %2\n").arg(::getpid()).arg(path).toLocal8Bit());
}

struct NamedImages : MetadataReader {
    ImageMetadata read(const QString& path) const override
    {
        logRequest(path);
        if (path.contains(QLatin1String("STOP")))
            ::raise(SIGSTOP);
        if (path.contains(QLatin1String("SEGV")))
            ::raise(SIGSEGV);
        if (path.contains(QLatin1String("MAP")))
            readCutMapping(path);
        ImageMetadata image;
        image.readable = true;
        image.tags.insert(QLatin1String(tagkey::MODEL), QFileInfo(path).fileName());
        // Which process answered, for the tests of helpers copied from their parent.
        image.tags.insert(QStringLiteral("pid"), QString::number(::getpid()));
        return image;
    }
};

// The first argument after the program that a process runs.
QString commandOf(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    return QString::fromLocal8Bit(file.readAll().split('\0').value(1));
}

int readThroughCopies(const QString& program, QStringList paths)
{
    std::mutex mutex;
    std::condition_variable ending;
    bool end = false;
    std::thread other;
    if (paths.value(0) == QLatin1String("--thread")) {
        paths.removeFirst();
        other = std::thread([&] {
            std::unique_lock<std::mutex> lock(mutex);
            ending.wait(lock, [&] { return end; });
        });
    }
    const NoImages none;
    const NamedImages named;
    {
        ForkedHelpers copies(named, 2);
        std::printf("copies %d\n", copies.size());
        const ProcessMetadataReader reader(copies.take(), program, {QStringLiteral("serve")}, none, 1);
        reader.readEach(paths, [](int index, ImageMetadata&& image) {
            const QString pid = image.tags.value(QStringLiteral("pid"));
            std::printf("%d %s %s %s\n", index,
                qPrintable(image.readable ? image.tags.value(QLatin1String(tagkey::MODEL)) : image.error),
                qPrintable(pid.isEmpty() ? QStringLiteral("-") : pid), qPrintable(commandOf(pid)));
        });
    }
    std::printf("children %d\n", static_cast<int>(processes::children().size()));
    if (other.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            end = true;
        }
        ending.notify_all();
        other.join();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("serve"))
        return serveMetadataReads(NamedImages());
    if (arguments.value(1) == QLatin1String("exiv2"))
        return serveMetadataReads(Exiv2MetadataReader());
    if (arguments.value(1) == QLatin1String("forked"))
        return readThroughCopies(arguments.at(0), arguments.mid(2));
    if (arguments.value(1) == QLatin1String("parent") && arguments.size() > 2) {
        const NoImages none;
        const ProcessMetadataReader reader(arguments.at(2), arguments.mid(3), none);
        std::puts("started");
        std::fflush(stdout);
        // A helper is started for the first read; this one never answers.
        reader.read(QStringLiteral("/f/DJI_0001.JPG"));
        for (;;)
            ::pause();
    }
    std::fputs("usage: test_helpers parent PROGRAM [ARGUMENT...] | serve | exiv2 | forked [--thread] PATH...\n", stderr);
    return 2;
}
