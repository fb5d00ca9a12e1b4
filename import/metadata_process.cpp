#include "metadata_process.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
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

}  // namespace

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
#ifdef Q_OS_LINUX
    // Runs in the new process between fork and exec: system calls only.
    static void dieWithParent(pid_t parent)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the request was made.
        if (::getppid() != parent)
            ::_exit(1);
    }
#endif
#if defined(Q_OS_LINUX) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    const pid_t parent_ = ::getpid();
#endif
};

ProcessMetadataReader::ProcessMetadataReader(
    const QString& program, const QStringList& arguments, const MetadataReader& fallback, int answerSeconds)
    : fallback_(fallback)
    , program_(program)
    , arguments_(arguments)
    , answerSeconds_(answerSeconds)
{
    start();
}

ProcessMetadataReader::~ProcessMetadataReader()
{
    if (helper_->state() == QProcess::NotRunning)
        return;
    helper_->closeWriteChannel();
    if (!helper_->waitForFinished(5000))
        end();
}

void ProcessMetadataReader::start() const
{
    helper_ = std::make_unique<HelperProcess>();
    helper_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper_->start(program_, arguments_);
    usable_ = helper_->waitForStarted(-1);
}

void ProcessMetadataReader::end() const
{
    // A stopped process dies of SIGKILL too; waiting reaps it.
    helper_->kill();
    helper_->waitForFinished(10000);
}

ProcessMetadataReader::Answer ProcessMetadataReader::ask(const QString& path, ImageMetadata& out) const
{
    const QDeadlineTimer deadline(qint64(answerSeconds_) * 1000);
    QByteArray request;
    QDataStream stream(&request, QIODevice::WriteOnly);
    stream.setVersion(kStreamVersion);
    stream << path;
    helper_->write(framed(request));
    while (helper_->bytesToWrite() > 0)
        if (!helper_->waitForBytesWritten(int(deadline.remainingTime())))
            return deadline.hasExpired() ? Answer::TimedOut : Answer::Failed;
    const QByteArray header = readExactly(*helper_, 4, deadline);
    if (header.size() != 4)
        return deadline.hasExpired() ? Answer::TimedOut : Answer::Failed;
    const QByteArray payload = readExactly(*helper_, lengthOf(header), deadline);
    if (payload.size() != static_cast<int>(lengthOf(header)))
        return deadline.hasExpired() ? Answer::TimedOut : Answer::Failed;
    return decodeImage(payload, out) ? Answer::Given : Answer::Failed;
}

ImageMetadata ProcessMetadataReader::read(const QString& path) const
{
    if (usable_) {
        ImageMetadata image;
        switch (ask(path, image)) {
        case Answer::Given:
            return image;
        case Answer::TimedOut:
            end();
            start();
            image = ImageMetadata{};
            image.error = QStringLiteral("%1: no answer from the metadata reader within %2 s")
                              .arg(path)
                              .arg(answerSeconds_);
            return image;
        case Answer::Failed:
            // A helper that stopped answering gives no further answers.
            usable_ = false;
            end();
            break;
        }
    }
    return fallback_.read(path);
}

int serveMetadataReads(const MetadataReader& reader)
{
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
}
