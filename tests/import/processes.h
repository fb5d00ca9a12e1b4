#pragma once
// What became of processes this test started, read from /proc: a test that starts
// helpers checks that none of them is left behind, running or unreaped.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

namespace processes {

// The state letter of a process ('R', 'S', 'T' for stopped, 'Z' for ended but not
// reaped), or 0 when there is no such process.
inline char stateOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) S ppid ...": the name may hold blanks and parentheses.
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end >= 0 && end + 2 < line.size() ? line.at(end + 2) : 0;
}

inline pid_t parentOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? static_cast<pid_t>(fields.at(1).toLong()) : 0;
}

// Gone, or ended and only waiting for whoever adopted it to reap it.
inline bool ended(pid_t pid)
{
    const char s = stateOf(pid);
    return s == 0 || s == 'Z' || s == 'X';
}

// The processes whose parent is this one, reaped or not.
inline std::vector<pid_t> children()
{
    std::vector<pid_t> out;
    const pid_t self = ::getpid();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = static_cast<pid_t>(entry.toLong(&number));
        if (number && parentOf(pid) == self)
            out.push_back(pid);
    }
    return out;
}

// Waits up to `seconds` for the process to end; true when it did.
inline bool waitForEnd(pid_t pid, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ended(pid)) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Makes this process the one that adopts the orphans among its descendants, so that
// a helper which outlived the program the test ran shows up among children().
inline bool adoptOrphans()
{
#ifdef __linux__
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
#else
    return false;
#endif
}

// The children (adopted orphans included) still running after up to `seconds`; the
// ended ones are reaped, the running ones killed so that no test leaves them behind.
inline std::vector<pid_t> leftRunning(double seconds = 5)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<pid_t> running;
    for (;;) {
        running.clear();
        for (pid_t pid : children()) {
            if (ended(pid))
                ::waitpid(pid, nullptr, WNOHANG);
            else
                running.push_back(pid);
        }
        if (running.empty() || std::chrono::steady_clock::now() > until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (pid_t pid : running) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return running;
}

}  // namespace processes
