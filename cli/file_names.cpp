/*
 * Carries file names between the bytes the system uses and QString, and works on files by their
 * byte names. decodeArgument turns a byte that is no valid UTF-8 into a code unit of its own, and
 * fileSystemName turns such units back into bytes for the system calls. shownName and shownLine
 * replace them for display, so their results must not be used as paths. The functions for reading,
 * writing and making folders take the byte form; on Windows, where names arrive as UTF-16, writing
 * and making folders simply fail.
 */
#include "file_names.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Added to the byte itself: 0xFF becomes 0xDCFF. Bytes below 0x80 are valid alone, so the units
// made this way start at 0xDC80.
constexpr ushort kMarkBase = 0xDC00;

bool isMark(QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }

// The length of the valid UTF-8 sequence at `i`, 0 when the byte there starts none.
int sequenceAt(const QByteArray& b, int i, uint& codePoint)
{
    const auto byte = [&b](int k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    uint min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 are left out because they could only begin overlong forms. Example: C3 A9
        // keeps 3 from the lead, then (3 << 6) | 0x29 gives 0xE9.
        length = 2, codePoint = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid; this also keeps the loop below inside
    // the array.
    if (i + length > b.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // Refuses what the lead byte alone lets through: overlong forms such as E0 80 80, surrogates,
    // and values past the end of Unicode such as F4 90 80 80.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

QString decodeMarkingInvalidBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (int i = 0; i < bytes.size();) {
        uint codePoint = 0;
        const int length = sequenceAt(bytes, i, codePoint);
        // Only one byte is marked before decoding resumes, so valid characters after it survive:
        // E2 82 41 becomes 0xDCE2, 0xDC82 and "A".
        if (length == 0) {
            out += QChar(static_cast<ushort>(kMarkBase + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        if (codePoint >= 0x10000) {
            out += QChar(QChar::highSurrogate(codePoint));
            out += QChar(QChar::lowSurrogate(codePoint));
        } else {
            out += QChar(static_cast<ushort>(codePoint));
        }
        i += length;
    }
    return out;
}

}  // namespace

QString decodeArgument(const QByteArray& bytes)
{
    const QString local = QString::fromLocal8Bit(bytes);
    // Decoding replaces bad bytes without an error, so the text is accepted only if encoding it
    // again gives the same bytes.
    if (local.toLocal8Bit() == bytes)
        return local;
    return decodeMarkingInvalidBytes(bytes);
}

bool hasUndecodableBytes(const QString& name)
{
    for (const QChar c : name)
        if (isMark(c))
            return true;
    return false;
}

QByteArray fileSystemName(const QString& name)
{
    // Names without marks take Qt's own encoding; the rest is written as UTF-8, the encoding
    // decodeMarkingInvalidBytes reads.
    if (!hasUndecodableBytes(name))
        return QFile::encodeName(name);
    QByteArray out;
    QString run;
    for (const QChar c : name) {
        if (!isMark(c)) {
            run += c;
            continue;
        }
        out += run.toUtf8();
        run.clear();
        out += static_cast<char>(c.unicode() - kMarkBase);
    }
    return out + run.toUtf8();
}

QString shownName(const QString& name)
{
    if (!hasUndecodableBytes(name))
        return name;
    QString out = name;
    for (QChar& c : out)
        if (isMark(c))
            c = QChar::ReplacementCharacter;
    return out;
}

QString shownLine(const QString& line)
{
    QString out = shownName(line);
    // Control characters other than the tab are replaced too, so a name with a newline or an
    // escape sequence stays on one line and does not steer the terminal.
    for (QChar& c : out) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t') || (u >= 0x7F && u <= 0x9F))
            c = QChar::ReplacementCharacter;
    }
    return out;
}

#ifndef _WIN32

bool writeFileAtomicallyAt(const QByteArray& path, const QByteArray& bytes, QString* error)
{
    const auto failed = [error](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    // The temporary file lies in the target's folder because rename works only within one file
    // system.
    QByteArray temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failed(errno);
    // A new file's permissions, as the system's umask gives them (mkstemp makes 0600).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 this gives 0644. From here on code keeps the first error, and each later
    // step but the close runs only while it is 0.
    int code = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    // write may take only part of the bytes or be interrupted; the loop goes on from what was
    // written.
    for (qint64 done = 0; code == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            code = errno;
        else if (n > 0)
            done += n;
    }
    // Flushed before the rename, so that a crash does not leave the final name on a file whose
    // contents never reached the disk.
    if (code == 0 && ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && code == 0)
        code = errno;
    if (code == 0 && ::rename(temporary.constData(), path.constData()) != 0)
        code = errno;
    // The error was saved in code before this point, as unlink may change errno.
    if (code != 0) {
        ::unlink(temporary.constData());
        return failed(code);
    }
    return true;
}

bool readFileAt(const QByteArray& path, QByteArray& bytes, QString* error, qint64 largest)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    }
    // One byte more than the limit is asked for, so the caller can tell a file that is too long:
    // with a limit of 100, a result of 101 bytes means there was more. The call still succeeds; a
    // negative limit reads everything.
    bytes = largest >= 0 ? file.read(largest + 1) : file.readAll();
    // A failed read shows only in the file's error state, since the array returned may just be
    // empty or short.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool makeFoldersAt(const QByteArray& path)
{
    // The search starts at 1 so that a leading slash is not taken for a folder: "/a/b" makes "/a",
    // then "/a/b".
    for (int slash = path.indexOf('/', 1); ; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? path : path.left(slash);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    // EEXIST is also what mkdir gives for a plain file, so the end result is checked to be a
    // folder.
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

HeldFolder::HeldFolder(const QByteArray& path)
{
    fd_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        problem_ = errno == ENOTDIR ? QStringLiteral("not a folder") : QStringLiteral("no such folder");
}

HeldFolder::~HeldFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString HeldFolder::path() const
{
    // The path leads to the open folder even after it is renamed, but only while this object
    // lives. It holds the process id, not "self", so another process given the path reaches the
    // same folder.
    return fd_ < 0 ? QString() : QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(fd_);
}

#else

// Windows hands the program its arguments as UTF-16: every name decodes.
bool writeFileAtomicallyAt(const QByteArray&, const QByteArray&, QString* error)
{
    if (error)
        *error = QStringLiteral("the name is not valid in the system's encoding");
    return false;
}

bool readFileAt(const QByteArray& path, QByteArray& bytes, QString* error, qint64 largest)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bytes = largest >= 0 ? file.read(largest + 1) : file.readAll();
    return true;
}

bool makeFoldersAt(const QByteArray&) { return false; }

HeldFolder::HeldFolder(const QByteArray&) : problem_(QStringLiteral("no such folder")) {}
HeldFolder::~HeldFolder() = default;
QString HeldFolder::path() const { return QString(); }

#endif
