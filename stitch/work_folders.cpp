/*
 * Makes the hidden folders that stitches work in, marks each with the process that owns it, and
 * later uses that mark to decide which may be deleted. makeWorkFolder stores ownerRecord in the
 * new folder; removeAbandonedWorkFolders reads it back and deletes where ownerAlive says the
 * process is gone. Doubt counts in the folder's favour: no record, another host or an unusable pid
 * all leave it in place. Apart from that, isKeptFailure recognises a failed stitch's saved folder
 * by its contents. Processes are looked up in /proc.
 */
#include "work_folders.h"

#include "save_file.h"
#include "tool_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

QByteArray readSmallFile(const QString& path)
{
    // A file that cannot be opened gives the same empty result as an empty one, so callers treat
    // both alike.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
}

QByteArray bootId() { return readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed(); }

// The process's start time in clock ticks since boot (the 22nd field of its stat), so
// that a pid used again by another process is not taken for the owner. Empty for a
// process that is gone or a zombie.
QByteArray startTime(qint64 pid)
{
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name in parentheses may itself hold blanks and ')', as in "42 (a) b) S 1", so the fields
    // are counted from the last ')'.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    // After "pid (name) ": state is field 3, start time field 22.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return QByteArray();
    return fields[19];
}

QHash<QByteArray, QByteArray> recordFields(const QByteArray& record)
{
    // Splits at the first blank, so a value may contain more of them. Lines without a key are
    // skipped, and a repeated key keeps its last value.
    QHash<QByteArray, QByteArray> fields;
    for (const QByteArray& line : record.split('\n')) {
        const int blank = line.indexOf(' ');
        if (blank > 0)
            fields.insert(line.left(blank), line.mid(blank + 1).trimmed());
    }
    return fields;
}

bool isWorkFolderOf(const QString& entry, const QString& name)
{
    // QTemporaryDir's template: the prefix and six characters in place of XXXXXX.
    const QString prefix = QStringLiteral(".stitch-") + name + QLatin1Char('-');
    // The length check keeps apart names that begin alike: for "a" the prefix has 10 characters,
    // so an entry must have 16, and ".stitch-a-b-Qw3rT9", a folder of "a-b", has 18.
    return entry.startsWith(prefix) && entry.size() == prefix.size() + 6;
}

}  // namespace

QByteArray ownerRecord()
{
    const qint64 pid = ::getpid();
    return "host " + QSysInfo::machineHostName().toUtf8() + "\nboot " + bootId() + "\npid "
        + QByteArray::number(pid) + "\nstart " + startTime(pid) + "\n";
}

bool ownerAlive(const QByteArray& record)
{
    const QHash<QByteArray, QByteArray> f = recordFields(record);
    // The host comes first, since boot id and pid mean something only on the machine that wrote
    // them. An empty record has no host and so normally counts as alive.
    if (f.value("host") != QSysInfo::machineHostName().toUtf8())
        return true;
    // No process outlives a reboot, so another boot id settles it without a look at the pid, which
    // may be in use again.
    if (f.value("boot") != bootId())
        return false;
    bool number = false;
    const qint64 pid = f.value("pid").toLongLong(&number);
    if (!number || pid <= 0)
        return true;  // not a record this program wrote: not ours to judge
    const QByteArray start = startTime(pid);
    // Pid 4242 recorded with start 1000 but now running with start 9000 is a different process:
    // the owner is gone.
    return !start.isEmpty() && start == f.value("start");
}

std::unique_ptr<QTemporaryDir> makeWorkFolder(const QString& outputDir, const QString& name, QString* error)
{
    auto work = std::make_unique<QTemporaryDir>(
        QDir(outputDir).filePath(QStringLiteral(".stitch-") + name + QStringLiteral("-XXXXXX")));
    if (!work->isValid()) {
        *error = QStringLiteral("cannot create a work folder in ") + outputDir;
        return nullptr;
    }
    // Until the record is there, another stitch sees a folder without one and leaves it alone; the
    // atomic write keeps it from reading half a record. On failure the QTemporaryDir goes out of
    // scope and takes its folder with it.
    if (!writeFileAtomically(work->filePath(QLatin1String(kWorkOwnerFile)), ownerRecord(), error)) {
        *error = QStringLiteral("cannot write in the work folder %1: %2").arg(work->path(), *error);
        return nullptr;
    }
    return work;
}

QStringList removeAbandonedWorkFolders(const QString& outputDir, const QString& name)
{
    QStringList removed;
    const QDir out(outputDir);
    // Hidden is needed because the names start with a dot; links are left out, so that no folder
    // elsewhere is emptied through one.
    for (const QString& entry : out.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (!isWorkFolderOf(entry, name))
            continue;
        const QString path = out.filePath(entry);
        const QString recordPath = QDir(path).filePath(QLatin1String(kWorkOwnerFile));
        if (!QFile::exists(recordPath))
            continue;
        if (ownerAlive(readSmallFile(recordPath)))
            continue;
        if (QDir(path).removeRecursively())
            removed << path;
    }
    return removed;
}

QString keptFailurePath(const QString& outputDir, const QString& name)
{
    return QDir(outputDir).filePath(name + QStringLiteral("-failed"));
}

namespace {

// The files a work folder holds: the projects, the log, the layers (full and
// small), fused brackets and the blended panorama before and after its crop.
bool workFile(const QString& name)
{
    // Matches whole names: "layer_12.tif" passes, "my layer_12.tif" does not. A new kind of file
    // written by the stitch has to be added here, or isKeptFailure will refuse the folders that
    // hold it.
    static const QRegularExpression pattern(QStringLiteral(
        "^((meta|cp|clean|geo|var|opt|final|check)\\.pto|tools\\.log|layer_[0-9]+\\.tif|check_[0-9]+\\.png"
        "|fused_[0-9]+\\.tif|(cropped-)?pano\\.(jpg|tif))$"));
    return pattern.match(name).hasMatch();
}

bool onlyLinks(const QString& folder)
{
    // System makes the listing include links whose picture is gone; they still count as links. An
    // empty folder passes.
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot))
        if (!entry.isSymLink())
            return false;
    return true;
}

}  // namespace

bool isKeptFailure(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return false;
    const QDir dir(folder);
    if (!QFileInfo(dir.filePath(QStringLiteral("meta.pto"))).isFile()
        || !QFileInfo(dir.filePath(QStringLiteral("tools.log"))).isFile())
        return false;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot)) {
        // isDir follows links, so the link test is needed as well: a "pictures" that is itself a
        // link does not pass.
        const bool links = entry.fileName() == QLatin1String(kPictureLinksFolder) && entry.isDir()
            && !entry.isSymLink() && onlyLinks(entry.filePath());
        const bool file = entry.isFile() && !entry.isSymLink() && workFile(entry.fileName());
        if (!links && !file)
            return false;
    }
    return true;
}
