#include "metadata_process.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <iterator>
#include <cstdio>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

const char* const kMetadataHelperArgument = "--metadata-helper";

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

#ifndef Q_OS_UNIX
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
#endif


QByteArray pathRequest(const QString& path)
{
    QByteArray request;
    QDataStream stream(&request, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << path;
    return framed(request);
}

ImageMetadata notRead(const QString& path, const QString& reason)
{
    ImageMetadata image;
    image.error = path + QStringLiteral(": ") + reason;
    return image;
}

#ifdef Q_OS_UNIX
// The signals a reader meets, by the names people look up.
struct SignalName {
    int number;
    const char* name;
};
constexpr SignalName kSignalNames[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"},
    {SIGKILL, "SIGKILL"}, {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGSYS, "SIGSYS"}, {SIGXFSZ, "SIGXFSZ"},
    {SIGXCPU, "SIGXCPU"}, {SIGPIPE, "SIGPIPE"}, {SIGTRAP, "SIGTRAP"},
};

// How a process ended, from its wait status.
QString endingOf(int status)
{
    if (WIFSIGNALED(status)) {
        for (const SignalName& s : kSignalNames)
            if (s.number == WTERMSIG(status))
                return QLatin1String(s.name);
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    }
    if (WIFEXITED(status))
        return QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
    return QString();
}
#endif

// Why an image was not read when its helper ended or stopped answering.
QString crashReason(const QString& ending)
{
    if (ending.startsWith(QLatin1String("exit status")))
        return QStringLiteral("the metadata reader ended on this image (%1)").arg(ending);
    if (ending.isEmpty())
        return QStringLiteral("the metadata reader crashed on this image");
    return QStringLiteral("the metadata reader crashed on this image (%1)").arg(ending);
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
// Waits for the helper's end, collecting its wait status; true when it ended.
bool waitUntilEnded(pid_t pid, std::chrono::milliseconds patience, int* status)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    for (auto pause = std::chrono::microseconds(50);; pause = std::min(pause * 2, std::chrono::microseconds(20000))) {
        const pid_t r = ::waitpid(pid, status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(pause);
    }
}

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

void endForked(ForkedHelper& helper, int* status = nullptr)
{
    if (helper.socket >= 0)
        ::close(helper.socket);
    helper.socket = -1;
    if (helper.pid > 0 && !waitUntilEnded(static_cast<pid_t>(helper.pid), std::chrono::seconds(5), status)) {
        ::kill(static_cast<pid_t>(helper.pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(helper.pid), status, 0);
    }
    helper.pid = 0;
}

// The program started anew as a helper, its standard input and output one end of a
// connected socket pair. Without QProcess: any thread may then talk to it, and its
// wait status tells which signal ended it. Nothing when it cannot be started.
ForkedHelper spawnHelper(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : arguments)
        words.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const bool searched = !words.front().contains('/');

    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return {};
    // Closed by a successful exec; a failed one writes its errno through it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Between fork and exec only what is safe in a copy of a process with threads.
#ifdef Q_OS_LINUX
        dieWithParent(parent);
#endif
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        int s = ends[1];
        if (s <= 1)
            s = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 3);
        if (s < 0 || ::dup2(s, 0) < 0 || ::dup2(s, 1) < 0) {
            const int e = errno;
            (void)!::write(report[1], &e, sizeof e);
            ::_exit(127);
        }
        if (searched)
            ::execvp(argv[0], argv.data());
        else
            ::execv(argv[0], argv.data());
        const int e = errno;
        (void)!::write(report[1], &e, sizeof e);
        ::_exit(127);
    }
    Q_UNUSED(parent);
    ::close(ends[1]);
    ::close(report[1]);
    if (pid < 0) {
        ::close(ends[0]);
        ::close(report[0]);
        return {};
    }
    int failure = 0;
    ssize_t n;
    do
        n = ::read(report[0], &failure, sizeof failure);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) {
        ::close(ends[0]);
        ::waitpid(pid, nullptr, 0);
        return {};
    }
    return {pid, ends[0]};
}
#endif

}  // namespace

// How a reader talks to its helper, whichever way the helper was started.
class HelperChannel {
public:
    virtual ~HelperChannel() = default;
    // Started, and not ended since.
    virtual bool running() = 0;
    // Waits for the helper's answers end early once `stop` is set.
    void stopWhen(const std::atomic<bool>* stop) { stop_ = stop; }
    // All of `bytes`, by the deadline.
    virtual bool send(const QByteArray& bytes, QDeadlineTimer deadline) = 0;
    // Exactly n bytes, or fewer when the helper ended or the deadline passed.
    virtual QByteArray receive(qint64 n, QDeadlineTimer deadline) = 0;
    // No more requests: the helper ends by itself, or is killed after 5 s.
    virtual void finish() = 0;
    // Killed and reaped.
    virtual void kill() = 0;
    // How the helper ended, once reaped ("SIGSEGV", "exit status 1"); empty when
    // unknown.
    virtual QString ending() const = 0;

protected:
    bool stopped() const { return stop_ && stop_->load(); }
    // The longest a wait lasts before it looks at `stop` again.
    static constexpr int kStopCheckMs = 100;

private:
    const std::atomic<bool>* stop_ = nullptr;
};

namespace {

#ifndef Q_OS_UNIX
// The program started anew, talked to through its standard input and output (where
// processes are started as on Unix, spawnHelper does it).
class StartedHelper : public HelperChannel {
public:
    StartedHelper(const QString& program, const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
        running_ = process_.waitForStarted(-1);
    }
    bool running() override { return running_ && process_.state() != QProcess::NotRunning; }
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
    QString ending() const override
    {
        return process_.exitStatus() == QProcess::CrashExit ? QString()
                                                            : QStringLiteral("exit status %1").arg(process_.exitCode());
    }

private:
    QProcess process_;
    bool running_ = false;
};
#endif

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
    bool running() override
    {
        if (helper_.pid > 0 && ::waitpid(static_cast<pid_t>(helper_.pid), &status_, WNOHANG) == helper_.pid)
            endForked(helper_);
        return helper_.pid > 0;
    }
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
    void finish() override { endForked(helper_, &status_); }
    void kill() override
    {
        if (helper_.pid > 0) {
            // A helper that already ended keeps the status it ended with.
            ::kill(static_cast<pid_t>(helper_.pid), SIGKILL);
            ::waitpid(static_cast<pid_t>(helper_.pid), &status_, 0);
            helper_.pid = 0;
        }
        endForked(helper_, &status_);
    }
    QString ending() const override { return status_ < 0 ? QString() : endingOf(status_); }

private:
    bool ready(short events, QDeadlineTimer deadline) const
    {
        for (;;) {
            if (stopped())
                return false;
            pollfd p{helper_.socket, events, 0};
            const qint64 left = deadline.remainingTime();
            const int r = ::poll(&p, 1, static_cast<int>(left < 0 ? kStopCheckMs : std::min<qint64>(left, kStopCheckMs)));
            if (r < 0 && errno == EINTR)
                continue;
            if (r == 0 && !deadline.hasExpired())
                continue;
            return r > 0;
        }
    }

    ForkedHelper helper_;
    QByteArray received_;
    int status_ = -1;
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

ProcessMetadataReader::ProcessMetadataReader(const QString& program, const QStringList& arguments,
    const MetadataReader& fallback, int answerSeconds, const std::atomic<bool>* stop)
    : ProcessMetadataReader(ForkedHelper{}, program, arguments, fallback, answerSeconds, stop)
{
}

ProcessMetadataReader::ProcessMetadataReader(ForkedHelper running, const QString& program,
    const QStringList& arguments, const MetadataReader& fallback, int answerSeconds, const std::atomic<bool>* stop)
    : fallback_(fallback)
    , program_(program)
    , arguments_(arguments)
    , answerSeconds_(answerSeconds)
    , stop_(stop)
{
#ifdef Q_OS_UNIX
    if (running.pid > 0) {
        helper_ = std::make_unique<ForkedChannel>(running);
        helper_->stopWhen(stop_);
        return;
    }
#else
    Q_UNUSED(running);
#endif
    // The helper is started for the first read: a reader that reads nothing costs no process.
}

ProcessMetadataReader::~ProcessMetadataReader()
{
    if (helper_)
        helper_->finish();
}

void ProcessMetadataReader::start() const
{
#ifdef Q_OS_UNIX
    const ForkedHelper started = spawnHelper(program_, arguments_);
    helper_ = started.pid > 0 ? std::make_unique<ForkedChannel>(started) : nullptr;
#else
    helper_ = std::make_unique<StartedHelper>(program_, arguments_);
    if (!helper_->running())
        helper_.reset();
#endif
    if (helper_)
        helper_->stopWhen(stop_);
}

bool ProcessMetadataReader::ensureRunning() const
{
    // A helper that ended between reads (its thread ended, or it was killed from
    // outside) is no fault of the image that comes next.
    if (helper_ && helper_->running())
        return true;
    if (helper_)
        helper_->finish();
    helper_.reset();
    if (startable_)
        start();
    // Started is started: a helper that ends at once has ended on the image it is sent.
    startable_ = helper_ != nullptr;
    return startable_;
}

bool ProcessMetadataReader::idle() const { return !helper_ || !helper_->running(); }

QString ProcessMetadataReader::end() const
{
    if (!helper_)
        return QString();
    helper_->kill();
    const QString ending = helper_->ending();
    helper_.reset();
    return ending;
}

ProcessMetadataReader::Answer ProcessMetadataReader::receive(ImageMetadata& out) const
{
    const QDeadlineTimer deadline(qint64(answerSeconds_) * 1000);
    const auto missing = [&] {
        return stopped() ? Answer::Stopped : deadline.hasExpired() ? Answer::TimedOut : Answer::Failed;
    };
    const QByteArray header = helper_->receive(4, deadline);
    if (header.size() != 4)
        return missing();
    const QByteArray payload = helper_->receive(lengthOf(header), deadline);
    if (payload.size() != static_cast<int>(lengthOf(header)))
        return missing();
    return decodeImage(payload, out) ? Answer::Given : Answer::Failed;
}

void ProcessMetadataReader::readEach(const QStringList& paths, const Delivery& done) const
{
    int next = 0;
    // Why the image at `next` was not read by the helper that had it; set, it gets
    // one more helper and no more.
    QString failedOnce;
    while (next < paths.size()) {
        if (stopped()) {
            end();
            for (; next < paths.size(); ++next)
                done(next, notRead(paths.at(next), QStringLiteral("not read, the reading was stopped")));
            return;
        }
        if (!ensureRunning()) {
            if (!failedOnce.isEmpty()) {
                done(next, notRead(paths.at(next), failedOnce));
                ++next;
            }
            for (; next < paths.size(); ++next)
                done(next, fallback_.read(paths.at(next)));
            return;
        }
        QByteArray requests;
        for (int i = next; i < paths.size(); ++i)
            requests += pathRequest(paths.at(i));
        const QDeadlineTimer sent(qint64(answerSeconds_) * 1000);
        Answer answer = helper_->send(requests, sent) ? Answer::Given
            : stopped()                                ? Answer::Stopped
            : sent.hasExpired()                        ? Answer::TimedOut
                                                       : Answer::Failed;
        // Each answer within the limit: a stuck helper is found at the image it hangs on.
        while (answer == Answer::Given && next < paths.size()) {
            ImageMetadata image;
            answer = receive(image);
            if (answer == Answer::Given) {
                failedOnce.clear();
                done(next++, std::move(image));
            }
        }
        if (answer == Answer::Given || answer == Answer::Stopped)
            continue;
        // The helper answers in order, so the image it failed on is the one at `next`;
        // the requests after it go to the next helper.
        const QString ending = end();
        const QString reason = answer == Answer::TimedOut
            ? QStringLiteral("no answer from the metadata reader within %1 s").arg(answerSeconds_)
            : crashReason(ending);
        if (failedOnce.isEmpty()) {
            failedOnce = reason;
        } else {
            failedOnce.clear();
            done(next, notRead(paths.at(next), reason));
            ++next;
        }
    }
}

ImageMetadata ProcessMetadataReader::read(const QString& path) const
{
    ImageMetadata image;
    readEach(QStringList{path}, [&](int, ImageMetadata&& read) { image = std::move(read); });
    return image;
}

HelperMetadataReader::HelperMetadataReader(const QString& program, const QStringList& arguments,
    const MetadataReader& fallback, int answerSeconds, const std::atomic<bool>* stop)
    : program_(program)
    , arguments_(arguments)
    , fallback_(fallback)
    , answerSeconds_(answerSeconds)
    , stop_(stop)
{
}

HelperMetadataReader::~HelperMetadataReader() = default;

HelperMetadataReader::Entry& HelperMetadataReader::take() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    // A thread that ended left its reader behind, its helper ended with it and waiting
    // to be reaped: a reader no thread uses and without a running helper is forgotten,
    // so that short-lived threads leave nothing.
    for (auto other = readers_.begin(); other != readers_.end();)
        other = other->first != self && !other->second.inUse && other->second.reader->idle() ? readers_.erase(other)
                                                                                             : std::next(other);
    auto it = readers_.find(self);
    if (it == readers_.end()) {
        it = readers_.emplace(self, Entry{}).first;
        it->second.reader =
            std::make_unique<ProcessMetadataReader>(program_, arguments_, fallback_, answerSeconds_, stop_);
    }
    it->second.inUse = true;
    return it->second;
}

void HelperMetadataReader::release(Entry& entry) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    entry.inUse = false;
}

ImageMetadata HelperMetadataReader::read(const QString& path) const
{
    ImageMetadata image;
    readEach(QStringList{path}, [&](int, ImageMetadata&& read) { image = std::move(read); });
    return image;
}

void HelperMetadataReader::readEach(const QStringList& paths, const Delivery& done) const
{
    Entry& entry = take();
    struct Releasing {
        const HelperMetadataReader& owner;
        Entry& entry;
        ~Releasing() { owner.release(entry); }
    } releasing{*this, entry};
    entry.reader->readEach(paths, done);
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
