#include "metadata_process.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

// Each message is its length (4 bytes) and then its bytes, written with QDataStream
// at one fixed version: both ends are the same program.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_15;

QByteArray framed(const QByteArray& payload)
{
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << static_cast<quint32>(payload.size());
    frame.append(payload);
    return frame;
}

QByteArray encodeImage(const ImageMetadata& image)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << image.readable << image.error << static_cast<qint32>(image.pixelWidth)
        << static_cast<qint32>(image.pixelHeight) << image.tags << image.xmpError;
    return bytes;
}

bool decodeImage(const QByteArray& bytes, ImageMetadata& image)
{
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    qint32 w = 0, h = 0;
    in >> image.readable >> image.error >> w >> h >> image.tags >> image.xmpError;
    image.pixelWidth = w;
    image.pixelHeight = h;
    return in.status() == QDataStream::Ok;
}

quint32 lengthOf(const QByteArray& header)
{
    QDataStream in(header);
    in.setVersion(kStreamVersion);
    quint32 n = 0;
    in >> n;
    return n;
}

// Exactly n bytes from a blocking device, or fewer at its end or at the deadline.
QByteArray readExactly(QIODevice& device, qint64 n, QDeadlineTimer deadline = QDeadlineTimer::Forever)
{
    QByteArray bytes;
    while (bytes.size() < n) {
        const QByteArray part = device.read(n - bytes.size());
        if (part.isEmpty() && (deadline.hasExpired() || !device.waitForReadyRead(int(deadline.remainingTime()))))
            break;
        bytes.append(part);
    }
    return bytes;
}


QByteArray pathRequest(const QString& path)
{
    QByteArray request;
    QDataStream stream(&request, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << path;
    return framed(request);
}

ImageMetadata noAnswer(const QString& path, int seconds)
{
    ImageMetadata image;
    image.error = QStringLiteral("%1: no answer from the metadata reader within %2 s").arg(path).arg(seconds);
    return image;
}

#ifdef Q_OS_LINUX
// Runs in the new process right after fork: system calls only.
void dieWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the request was made.
    if (::getppid() != parent)
        ::_exit(1);
}
#endif

#ifdef Q_OS_UNIX
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The helper's loop on a connection: requests are taken in as many as have come at
// once, and each answer goes out as soon as it is made, so that a read that hangs
// costs no answer but its own.
int serveOn(const MetadataReader& reader, int in, int out)
{
    // A caller that went away is seen as a failed write, not as a signal.
    ::signal(SIGPIPE, SIG_IGN);
    QByteArray received;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        int at = 0;
        while (received.size() - at >= 4) {
            const quint32 length = lengthOf(received.mid(at, 4));
            if (received.size() - at - 4 < static_cast<qint64>(length))
                break;
            QDataStream stream(received.mid(at + 4, static_cast<int>(length)));
            stream.setVersion(kStreamVersion);
            QString path;
            stream >> path;
            if (stream.status() != QDataStream::Ok)
                return 1;
            const QByteArray answer = framed(encodeImage(reader.read(path)));
            if (!writeAll(out, answer.constData(), answer.size()))
                return 1;
            at += 4 + static_cast<int>(length);
        }
        received.remove(0, at);
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return 1;
        if (n == 0)
            return received.isEmpty() ? 0 : 1;
        received.append(chunk.data(), static_cast<int>(n));
    }
}

// The threads of this process, as the system lists them; 0 when it cannot tell.
int threadsOfThisProcess()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

bool waitUntilEnded(pid_t pid, std::chrono::milliseconds patience)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    for (auto pause = std::chrono::microseconds(50);; pause = std::min(pause * 2, std::chrono::microseconds(20000))) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(pause);
    }
}

void endForked(ForkedHelper& helper)
{
    if (helper.socket >= 0)
        ::close(helper.socket);
    helper.socket = -1;
    if (helper.pid > 0 && !waitUntilEnded(static_cast<pid_t>(helper.pid), std::chrono::seconds(5))) {
        ::kill(static_cast<pid_t>(helper.pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(helper.pid), nullptr, 0);
    }
    helper.pid = 0;
}
#endif

}  // namespace

// How a reader talks to its helper, whichever way the helper was started.
class HelperChannel {
public:
    virtual ~HelperChannel() = default;
    virtual bool running() const = 0;
    // All of `bytes`, by the deadline.
    virtual bool send(const QByteArray& bytes, QDeadlineTimer deadline) = 0;
    // Exactly n bytes, or fewer when the helper ended or the deadline passed.
    virtual QByteArray receive(qint64 n, QDeadlineTimer deadline) = 0;
    // No more requests: the helper ends by itself, or is killed after 5 s.
    virtual void finish() = 0;
    // Killed and reaped.
    virtual void kill() = 0;
};

namespace {

// A helper ends with the program that started it, also when that program is killed
// and cannot end its helpers itself: one stuck in a read would otherwise stay behind.
class HelperProcess : public QProcess {
public:
    HelperProcess()
    {
#if defined(Q_OS_LINUX) && QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        setChildProcessModifier([parent = ::getpid()] { dieWithParent(parent); });
#endif
    }

protected:
#if defined(Q_OS_LINUX) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    void setupChildProcess() override { dieWithParent(parent_); }
#endif

private:
#if defined(Q_OS_LINUX) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const pid_t parent_ = ::getpid();
#endif
};

// The program started anew, talked to through its standard input and output.
class StartedHelper : public HelperChannel {
public:
    StartedHelper(const QString& program, const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
        running_ = process_.waitForStarted(-1);
    }
    bool running() const override { return running_; }
    bool send(const QByteArray& bytes, QDeadlineTimer deadline) override
    {
        process_.write(bytes);
        while (process_.bytesToWrite() > 0)
            if (!process_.waitForBytesWritten(int(deadline.remainingTime())))
                return false;
        return true;
    }
    QByteArray receive(qint64 n, QDeadlineTimer deadline) override { return readExactly(process_, n, deadline); }
    void finish() override
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            kill();
    }
    void kill() override
    {
        // A stopped process dies of SIGKILL too; waiting reaps it.
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    HelperProcess process_;
    bool running_ = false;
};

#ifdef Q_OS_UNIX
// A copy of this process, talked to through a socket of a connected pair (a socket
// rather than a pipe: a write to a helper that died fails instead of raising SIGPIPE).
class ForkedChannel : public HelperChannel {
public:
    explicit ForkedChannel(ForkedHelper helper)
        : helper_(helper)
    {
    }
    ~ForkedChannel() override { finish(); }
    bool running() const override { return helper_.pid > 0; }
    bool send(const QByteArray& bytes, QDeadlineTimer deadline) override
    {
        for (qint64 at = 0; at < bytes.size();) {
            const ssize_t n = ::send(helper_.socket, bytes.constData() + at, static_cast<size_t>(bytes.size() - at),
                MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                at += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!ready(POLLOUT, deadline))
                    return false;
            } else
                return false;
        }
        return true;
    }
    QByteArray receive(qint64 n, QDeadlineTimer deadline) override
    {
        char chunk[64 * 1024];
        while (received_.size() < n) {
            const ssize_t r = ::recv(helper_.socket, chunk, sizeof chunk, MSG_DONTWAIT);
            if (r > 0)
                received_.append(chunk, static_cast<int>(r));
            else if (r < 0 && errno == EINTR)
                continue;
            else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!ready(POLLIN, deadline))
                    break;
            } else
                break;
        }
        const QByteArray bytes = received_.left(static_cast<int>(n));
        received_.remove(0, bytes.size());
        return bytes;
    }
    void finish() override { endForked(helper_); }
    void kill() override
    {
        if (helper_.pid > 0) {
            ::kill(static_cast<pid_t>(helper_.pid), SIGKILL);
            ::waitpid(static_cast<pid_t>(helper_.pid), nullptr, 0);
            helper_.pid = 0;
        }
        endForked(helper_);
    }

private:
    bool ready(short events, QDeadlineTimer deadline) const
    {
        for (;;) {
            pollfd p{helper_.socket, events, 0};
            const int r = ::poll(&p, 1, static_cast<int>(deadline.remainingTime()));
            if (r < 0 && errno == EINTR)
                continue;
            return r > 0;
        }
    }

    ForkedHelper helper_;
    QByteArray received_;
};
#endif

}  // namespace

ForkedHelpers::ForkedHelpers(const MetadataReader& reader, int count)
{
#ifdef Q_OS_UNIX
    if (threadsOfThisProcess() != 1)
        return;
    const pid_t parent = ::getpid();
    for (int i = 0; i < count; ++i) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            break;
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            break;
        }
        if (pid == 0) {
#ifdef Q_OS_LINUX
            dieWithParent(parent);
#endif
            // The helpers made before hold no end of this one's connection, and this
            // one none of theirs: each sees its caller's end close.
            ::close(ends[0]);
            for (const ForkedHelper& earlier : helpers_)
                ::close(earlier.socket);
            // No destructors, no flushing of buffers that belong to the parent.
            ::_exit(serveOn(reader, ends[1], ends[1]));
        }
        ::close(ends[1]);
        helpers_.push_back({pid, ends[0]});
    }
#else
    Q_UNUSED(reader);
    Q_UNUSED(count);
#endif
}

ForkedHelpers::~ForkedHelpers()
{
#ifdef Q_OS_UNIX
    for (ForkedHelper& helper : helpers_)
        endForked(helper);
#endif
}

int ForkedHelpers::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(helpers_.size());
}

ForkedHelper ForkedHelpers::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (helpers_.empty())
        return {};
    const ForkedHelper helper = helpers_.back();
    helpers_.pop_back();
    return helper;
}

ProcessMetadataReader::ProcessMetadataReader(
    const QString& program, const QStringList& arguments, const MetadataReader& fallback, int answerSeconds)
    : ProcessMetadataReader(ForkedHelper{}, program, arguments, fallback, answerSeconds)
{
}

ProcessMetadataReader::ProcessMetadataReader(ForkedHelper running, const QString& program,
    const QStringList& arguments, const MetadataReader& fallback, int answerSeconds)
    : fallback_(fallback)
    , program_(program)
    , arguments_(arguments)
    , answerSeconds_(answerSeconds)
{
#ifdef Q_OS_UNIX
    if (running.pid > 0) {
        helper_ = std::make_unique<ForkedChannel>(running);
        usable_ = true;
        return;
    }
#else
    Q_UNUSED(running);
#endif
    start();
}

ProcessMetadataReader::~ProcessMetadataReader() { helper_->finish(); }

void ProcessMetadataReader::start() const
{
    helper_ = std::make_unique<StartedHelper>(program_, arguments_);
    usable_ = helper_->running();
}

void ProcessMetadataReader::end() const { helper_->kill(); }

ProcessMetadataReader::Answer ProcessMetadataReader::receive(ImageMetadata& out) const
{
    const QDeadlineTimer deadline(qint64(answerSeconds_) * 1000);
    const QByteArray header = helper_->receive(4, deadline);
    if (header.size() != 4)
        return deadline.hasExpired() ? Answer::TimedOut : Answer::Failed;
    const QByteArray payload = helper_->receive(lengthOf(header), deadline);
    if (payload.size() != static_cast<int>(lengthOf(header)))
        return deadline.hasExpired() ? Answer::TimedOut : Answer::Failed;
    return decodeImage(payload, out) ? Answer::Given : Answer::Failed;
}

void ProcessMetadataReader::readEach(const QStringList& paths, const Delivery& done) const
{
    int next = 0;
    while (next < paths.size()) {
        if (!usable_) {
            for (; next < paths.size(); ++next)
                done(next, fallback_.read(paths.at(next)));
            return;
        }
        QByteArray requests;
        for (int i = next; i < paths.size(); ++i)
            requests += pathRequest(paths.at(i));
        const QDeadlineTimer sent(qint64(answerSeconds_) * 1000);
        Answer answer = helper_->send(requests, sent) ? Answer::Given
            : sent.hasExpired()                        ? Answer::TimedOut
                                                       : Answer::Failed;
        // Each answer within the limit: a stuck helper is found at the image it hangs on.
        while (answer == Answer::Given && next < paths.size()) {
            ImageMetadata image;
            answer = receive(image);
            if (answer == Answer::Given)
                done(next++, std::move(image));
        }
        switch (answer) {
        case Answer::Given:
            break;
        case Answer::TimedOut:
            // The requests not yet answered go to a new helper.
            end();
            start();
            done(next, noAnswer(paths.at(next), answerSeconds_));
            ++next;
            break;
        case Answer::Failed:
            // A helper that stopped answering gives no further answers.
            usable_ = false;
            end();
            break;
        }
    }
}

ImageMetadata ProcessMetadataReader::read(const QString& path) const
{
    ImageMetadata image;
    readEach(QStringList{path}, [&](int, ImageMetadata&& read) { image = std::move(read); });
    return image;
}

int serveMetadataReads(const MetadataReader& reader)
{
#ifdef Q_OS_UNIX
    return serveOn(reader, 0, 1);
#else
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QFile in;
    QFile out;
    if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered) || !out.open(stdout, QIODevice::WriteOnly))
        return 1;
    for (;;) {
        const QByteArray header = readExactly(in, 4);
        if (header.size() != 4)
            return 0;
        const QByteArray request = readExactly(in, lengthOf(header));
        QDataStream stream(request);
        stream.setVersion(kStreamVersion);
        QString path;
        stream >> path;
        if (stream.status() != QDataStream::Ok)
            return 1;
        out.write(framed(encodeImage(reader.read(path))));
        if (!out.flush())
            return 1;
    }
#endif
}
