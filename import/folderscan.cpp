/*
 * Finds the images of a folder by name, puts them in order and decides whether the content of each
 * is on this device. sortFiles is the base: it lists the folder through the FileFacts it is given,
 * then filters and sorts the names, which sortedImagePaths and cloudFiles turn into paths with
 * joinPath. Platform rules are chosen twice: at build time inside SystemFileFacts, and at run time
 * from platformName() in joinPath and isFileLocal. Nothing is cached, so each call asks the system
 * anew.
 */
#include "folderscan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#define NOMINMAX
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

SystemFileFacts::SystemFileFacts(QString platform) : platform_(std::move(platform)) {}

// joinPath, isFileLocal and attributeWord compare against the exact text "Windows"; any other
// spelling silently selects the rules of the other systems.
QString SystemFileFacts::currentPlatformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("Darwin");
#else
    return QStringLiteral("Linux");
#endif
}

bool SystemFileFacts::listFolder(const QString& folder, QStringList& names) const
{
    // Cleared before anything can fail, so a caller never sees names left from an earlier listing.
    names.clear();
#ifdef Q_OS_WIN
    // QDir reports an unreadable folder as an empty one; ask first whether it is there.
    QDir dir(folder);
    if (!dir.exists() || !QFileInfo(folder).isReadable())
        return false;
    names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    return true;
#else
    // opendir tells a folder that cannot be read apart from an empty one, which
    // QDir does not.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if ((n[0] == '.' && n[1] == '\0') || (n[0] == '.' && n[1] == '.' && n[2] == '\0'))
            continue;
        names.append(QFile::decodeName(n));
    }
    ::closedir(dir);
    return true;
#endif
}

#ifdef Q_OS_WIN
bool SystemFileFacts::isRegularFile(const QString& path) const { return QFileInfo(path).isFile(); }

bool SystemFileFacts::exists(const QString& path) const { return QFileInfo::exists(path); }

std::optional<qint64> SystemFileFacts::fileSize(const QString& path) const
{
    const QFileInfo info(path);
    // QFileInfo::size() gives 0 for a missing file, which would otherwise pass for an empty one.
    if (!info.exists())
        return std::nullopt;
    return info.size();
}
#else
namespace {

// One system call per question (QFileInfo makes two), links followed as QFileInfo
// follows them: the import asks these for every image of a card.
std::optional<struct stat> statusOf(const QString& path)
{
    struct stat status {};
    // Any failure of stat gives nothing, so exists() is false for a path behind a forbidden folder
    // as well as for a missing one.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

}  // namespace

bool SystemFileFacts::isRegularFile(const QString& path) const
{
    const std::optional<struct stat> status = statusOf(path);
    return status && S_ISREG(status->st_mode);
}

bool SystemFileFacts::exists(const QString& path) const { return statusOf(path).has_value(); }

std::optional<qint64> SystemFileFacts::fileSize(const QString& path) const
{
    const std::optional<struct stat> status = statusOf(path);
    if (!status)
        return std::nullopt;
    return static_cast<qint64>(status->st_size);
}
#endif

// A real attribute word needs both a Windows build and the platform name "Windows"; every other
// combination gives the failure value, which isFileLocal takes as not local.
quint32 SystemFileFacts::attributeWord(const QString& path) const
{
#ifdef Q_OS_WIN
    if (platform_ == QLatin1String("Windows"))
        return static_cast<quint32>(::GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16())));
#else
    Q_UNUSED(path)
#endif
    return INVALID_FILE_ATTRIBUTES;
}

bool isImageName(const QString& name)
{
    // Only the ending is matched in lower case: "DJI_0001.JPG" passes, "dji_0001.jpg" does not.
    const QString lower = name.toLower();
    if (!lower.endsWith(QLatin1String(".jpg")) && !lower.endsWith(QLatin1String(".dng")))
        return false;
    return name.contains(QLatin1String("DJI")) || name.contains(QLatin1String("PAN"));
}

QString joinPath(const QString& folder, const QString& name, const QString& platform)
{
    // Elsewhere than on Windows a backslash is an ordinary character of a name, so a folder ending
    // in one still gets its '/'.
    const bool windows = platform == QLatin1String("Windows");
    const bool endsWithSeparator =
        folder.endsWith(QLatin1Char('/')) || (windows && folder.endsWith(QLatin1Char('\\')));
    if (folder.isEmpty() || endsWithSeparator)
        return folder + name;
    return folder + (windows ? QLatin1Char('\\') : QLatin1Char('/')) + name;
}

QStringList sortFiles(const QString& folder, const FileFacts& facts, bool* listed)
{
    QStringList names;
    const bool ok = facts.listFolder(folder, names);
    if (listed)
        *listed = ok;
    if (!ok)
        return {};
    // QString's operator< compares UTF-16 units; that differs from code-point order
    // where characters beyond U+FFFF meet U+E000..U+FFFF, so compare code points.
    std::vector<std::pair<QVector<uint>, QString>> keyed;
    for (const QString& n : names)
        if (isImageName(n))
            keyed.emplace_back(n.toUcs4(), n);
    // The order is by character, not by number: "DJI_10.JPG" comes before "DJI_2.JPG".
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList images;
    for (const auto& k : keyed)
        images.append(k.second);
    return images;
}

QStringList sortedImagePaths(const QString& folder, const FileFacts& facts)
{
    QStringList paths;
    for (const QString& name : sortFiles(folder, facts))
        paths << joinPath(folder, name, facts.platformName());
    return paths;
}

quint32 get_file_attributes(const QString& path, const FileFacts& facts) { return facts.attributeWord(path); }

bool isFileLocal(const QString& path, const FileFacts& facts)
{
    if (facts.platformName() == QLatin1String("Windows")) {
        const quint32 attrs = get_file_attributes(path, facts);
        // The failure value has every bit set, the pinned one included, so the test below would
        // take it for a local file.
        if (attrs == INVALID_FILE_ATTRIBUTES)
            return false;
        // Pinned outweighs offline: 0x1000 is not local, 0x81000 is, and so is 0x20, which has
        // neither bit.
        return (attrs & FILE_ATTRIBUTE_OFFLINE) == 0 || (attrs & FILE_ATTRIBUTE_PINNED) != 0;
    }
    const std::optional<qint64> size = facts.fileSize(path);
    if (!size)
        return false;
    // On macOS this path names the file's resource fork. A file of 5000 bytes whose fork also has
    // 5000 counts as not local; with a fork of 0 bytes it is local. Where no fork is found, any
    // size above 0 will do.
    const QString fork = path + QStringLiteral("/..namedfork/rsrc");
    if (facts.exists(fork)) {
        const std::optional<qint64> forkSize = facts.fileSize(fork);
        if (!forkSize)
            return false;
        return *size > 0 && *size != *forkSize;
    }
    return *size > 0;
}

bool isImportedFile(const QString& path, const FileFacts& facts)
{
    // The type is asked first because a folder can have a size above 0 and would pass the size
    // rule.
    return facts.isRegularFile(path) && isFileLocal(path, facts);
}

QStringList cloudFiles(const QString& folder, const FileFacts& facts)
{
    QStringList out;
    for (const QString& name : sortFiles(folder, facts)) {
        const QString path = joinPath(folder, name, facts.platformName());
        // isFileLocal is also false for a broken link, which the first test keeps out. Under the
        // size rule an empty image file is listed here too.
        if (facts.isRegularFile(path) && !isFileLocal(path, facts))
            out.append(name);
    }
    return out;
}

// Checks every image rather than stopping at the first hit; a folder that cannot be listed gives
// false.
bool folderHasCloudFiles(const QString& folder, const FileFacts& facts) { return !cloudFiles(folder, facts).isEmpty(); }
