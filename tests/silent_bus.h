#pragma once
// Session buses for the tests of the start-up: one that takes connections and never
// answers, and the environment that names it for one scope.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

// A session bus that takes connections and never says a word: a listening socket that
// nobody reads. The kernel completes the connect, so a client sees a bus that is there.
class SilentBus {
public:
    SilentBus()
    {
        const QByteArray path = QFile::encodeName(dir_.filePath(QStringLiteral("silent")));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= int(sizeof where.sun_path))
            return;
        std::memcpy(where.sun_path, path.constData(), size_t(path.size()) + 1);
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0 && ::listen(fd_, 16) == 0)
            address_ = "unix:path=" + path;
    }
    ~SilentBus()
    {
        for (int fd : queued_)
            ::close(fd);
        if (fd_ >= 0)
            ::close(fd_);
    }

    // Fills the queue of connections waiting to be taken, so that the next client's
    // connect() itself blocks until the queue has room again.
    bool fillQueue()
    {
        const QByteArray path = address_.mid(int(std::strlen("unix:path=")));
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::memcpy(where.sun_path, path.constData(), size_t(path.size()) + 1);
        for (int i = 0; i < 1000; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (fd < 0)
                return false;
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
                ::close(fd);
                return errno == EAGAIN;
            }
            queued_.push_back(fd);
        }
        return false;
    }
    SilentBus(const SilentBus&) = delete;
    SilentBus& operator=(const SilentBus&) = delete;

    const QByteArray& address() const { return address_; }

private:
    QTemporaryDir dir_;
    int fd_ = -1;
    QByteArray address_;
    std::vector<int> queued_;
};

// Sets environment variables for one scope and puts back what was there.
class ScopedEnvironment {
public:
    void set(const char* name, const QByteArray& value)
    {
        saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};
