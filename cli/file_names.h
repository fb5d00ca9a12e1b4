#pragma once
// Arguments are the file system's bytes. A name that is not valid in the locale's
// encoding (a card written on another system, `out-\xff.xml`) must reach the file
// system as the same bytes, yet Qt's decoding of file names turns each such byte into
// U+FFFD and back into three other bytes. So each byte that does not decode is kept
// as a lone surrogate U+DC80..U+DCFF, as the argument's own mark, and the command
// line reaches such names through calls that take bytes.
#include <QByteArray>
#include <QString>

// The argument as the program received it: as the locale decodes it where that
// gives the bytes back, else UTF-8 with each byte that does not decode marked.
QString decodeArgument(const QByteArray& bytes);

// True when the name holds bytes that only decodeArgument's marks keep.
bool hasUndecodableBytes(const QString& name);

// The bytes to hand to the file system for a name decodeArgument gave.
QByteArray fileSystemName(const QString& name);

// The name as messages show it: each marked byte as U+FFFD.
QString shownName(const QString& name);

// A line for standard error, as shownName shows a name, and with each control
// character (line breaks, a terminal's escapes) shown as U+FFFD too: names and
// camera models come from the card, and one line is one finding.
QString shownLine(const QString& line);

// Writes atomically under a name given as bytes (a temporary file beside the target,
// then rename), with the permissions a new file gets. On failure returns false and
// puts the system's reason into `error`.
bool writeFileAtomicallyAt(const QByteArray& path, const QByteArray& bytes, QString* error);

// Reads a whole file named by bytes, or with `largest` at least 0 no more than one
// byte past it (so that a caller sees the file is larger). On failure returns false and
// puts the system's reason into `error`.
bool readFileAt(const QByteArray& path, QByteArray& bytes, QString* error, qint64 largest = -1);

// Makes the folder and the folders above it that are missing, by bytes; true when the
// folder is there.
bool makeFoldersAt(const QByteArray& path);

// A folder whose name is given as bytes, held open so that Qt's file functions reach
// it through a name of plain characters (/proc/PID/fd/N, also from the metadata
// helpers); invalid when the folder cannot be opened, with the reason.
class HeldFolder {
public:
    explicit HeldFolder(const QByteArray& path);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    QString path() const;          // empty unless open
    QString problem() const { return problem_; }

private:
    int fd_ = -1;
    QString problem_;
};
