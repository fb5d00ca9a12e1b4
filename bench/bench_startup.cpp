// Start-up time of the program's window next to an empty Qt Widgets window: each run is
// one new process on the offscreen platform, timed from just before it is started to
// the end of its first paint. The two kinds take turns, so that both see the same
// machine load; the first run of each is a warm-up and is not counted. Beside the median
// the fastest run is shown, which moves less when other work shares the machine.
//
//   bench_startup [runs]          (default 15)
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds from the process start to its first finished paint, or a negative value
// when the program did not report one.
double startToFirstPaintMs(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    const long long started = monotonicNs();
    process.start(program, QStringList());
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const long long painted = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? (painted - started) / 1e6 : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString folder = QCoreApplication::applicationDirPath();
    const QString programs[2] = {folder + QStringLiteral("/startup_bare_window"),
                                 folder + QStringLiteral("/startup_program_window")};

    // A fresh home, so that the program's documents folder is made there and not in the real one.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());

    std::vector<double> times[2];
    for (int run = 0; run <= runs; ++run) {
        for (int kind = 0; kind < 2; ++kind) {
            const double ms = startToFirstPaintMs(programs[kind], environment);
            if (ms < 0) {
                std::fprintf(stderr, "%s did not report its first paint\n", qPrintable(programs[kind]));
                return 1;
            }
            if (run > 0)
                times[kind].push_back(ms);
        }
    }

    const double bare = median(times[0]);
    const double program = median(times[1]);
    const double bareFastest = *std::min_element(times[0].begin(), times[0].end());
    const double programFastest = *std::min_element(times[1].begin(), times[1].end());
    std::printf("start-up to first finished paint, offscreen, %d runs each\n", runs);
    std::printf("  %-28s %10s %10s\n", "", "median", "fastest");
    std::printf("  %-28s %7.1f ms %7.1f ms\n", "bare Qt Widgets window", bare, bareFastest);
    std::printf("  %-28s %7.1f ms %7.1f ms\n", "zorvane main window", program, programFastest);
    std::printf("  %-28s %10.2f %10.2f\n", "ratio zorvane / bare", program / bare, programFastest / bareFastest);
    return 0;
}
