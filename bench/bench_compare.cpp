// Planned against taken for large plans: the time and the peak memory of pairing a
// plan's shots with a folder's images, beside the pairing that held every pair within
// the radius (the one the program had first). Each run is a process of its own, so
// that its peak is its own; the first pairing runs under a 4 GB limit of address
// space, which it exceeds on the largest plans.
#include "all_pairs_reference.h"
#include "coverage_compare.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The AIS camera's lens (model FC3411): pairs within 14.7 degrees.
Lens aisLens() { return Lens{73.74, 58.71, 5464, 3640}; }

using Place = std::function<std::pair<double, double>(std::mt19937&)>;

struct Case {
    const char* name;
    int planned;
    int images;
    Place place;
};

QVector<PlannedShot> plannedShots(const Case& c)
{
    std::mt19937 random(3);
    QVector<PlannedShot> shots;
    shots.reserve(c.planned);
    for (int i = 0; i < c.planned; ++i) {
        const auto [yaw, pitch] = c.place(random);
        shots.append({i + 1, yaw, pitch});
    }
    return shots;
}

Plan folder(const Case& c)
{
    std::mt19937 random(4);
    Plan plan;
    plan.lens = aisLens();
    for (int i = 0; i < c.images; ++i) {
        const auto [yaw, pitch] = c.place(random);
        Shot s;
        s.pictures = {Picture{i + 1, 1}};
        s.yaw = yaw;
        s.pitch = pitch;
        plan.shots.append(s);
    }
    return plan;
}

long peakKilobytes()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    if (f)
        std::fclose(f);
    return kb;
}

// Runs one pairing in a child process: its time and the growth of its peak memory
// over the inputs', or why it ended.
std::string measured(const Case& c, bool first)
{
    int out[2];
    if (pipe(out) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const QVector<PlannedShot> planned = plannedShots(c);
        const Plan taken = folder(c);
        const long before = peakKilobytes();
        if (first) {
            const rlim_t limit = rlim_t(4) << 30;
            const rlimit space{limit, limit};
            setrlimit(RLIMIT_AS, &space);
        }
        char text[160];
        const auto start = std::chrono::steady_clock::now();
        try {
            int paired = 0;
            if (first) {
                for (int t : reference::allPairsSorted(planned, taken).takenBy)
                    paired += t >= 0;
            } else {
                for (int t : comparePlanned(planned, taken).takenBy)
                    paired += t >= 0;
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::snprintf(text, sizeof text, "%8.3f s %9.1f MB  (%d paired)", seconds,
                (peakKilobytes() - before) / 1024.0, paired);
        } catch (const std::bad_alloc&) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::snprintf(text, sizeof text, "std::bad_alloc after %.1f s at the 4 GB limit", seconds);
        }
        const ssize_t written = write(out[1], text, std::strlen(text));
        _exit(written > 0 ? 0 : 1);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (text.empty())
        text = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "ended without a figure";
    return text;
}

}  // namespace

int main()
{
    auto uniform = [](std::mt19937& r, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(r); };
    const Place onePosition = [](std::mt19937&) { return std::make_pair(30.0, -20.0); };
    const Place withinADegree = [&](std::mt19937& r) {
        return std::make_pair(30 + uniform(r, 0, 1), -20 + uniform(r, 0, 1));
    };
    const Place sphere = [&](std::mt19937& r) {
        return std::make_pair(uniform(r, -180, 180), std::asin(uniform(r, -1, 1)) * 180 / 3.14159265358979);
    };
    const Case cases[] = {
        {"one position repeated", 50000, 2000, onePosition},
        {"within one degree", 50000, 2000, withinADegree},
        {"over the sphere", 50000, 2000, sphere},
        {"one position repeated", 200000, 2000, onePosition},
        {"within one degree", 200000, 2000, withinADegree},
        {"over the sphere", 200000, 2000, sphere},
    };
    std::printf("pairing planned shots with images (radius 14.7 degrees); peak memory above the inputs'\n");
    std::printf("%-24s %8s %7s  %-42s %s\n", "shots placed", "planned", "images", "all pairs sorted (before)",
        "nearest free first (now)");
    for (const Case& c : cases)
        std::printf("%-24s %8d %7d  %-42s %s\n", c.name, c.planned, c.images, measured(c, true).c_str(),
            measured(c, false).c_str());
    return 0;
}
