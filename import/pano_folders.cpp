/*
 * Decides which folders an import reads, going by names and folder checks on disk without opening
 * a picture. A PANORAMA folder below the given one is tried first, then DCIM/PANORAMA, then the
 * given folder's own name; failing these, the folder stands for itself.
 */
#include "pano_folders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

bool isPanoFolderName(const QString& name)
{
    // An underscore may stand neither first nor last: 100_0001 passes, _100 and 100_ do not.
    if (name.isEmpty() || !name.front().isDigit() || !name.back().isDigit())
        return false;
    // isDigit() alone would also accept the digits of other scripts; the bound keeps to ASCII.
    for (const QChar c : name)
        if (!(c == QLatin1Char('_') || (c.isDigit() && c.unicode() < 128)))
            return false;
    return true;
}

namespace {

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The pano folders directly in `panorama`, in code-point order like the images.
QStringList panoFoldersIn(const QString& panorama)
{
    QStringList names = QDir(panorama).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    names.erase(
        std::remove_if(names.begin(), names.end(), [](const QString& n) { return !isPanoFolderName(n); }), names.end());
    // Names compare as text, so 100_0001 comes before 99_0001.
    std::sort(names.begin(), names.end());
    QStringList folders;
    for (const QString& name : names)
        folders << joined(panorama, name);
    return folders;
}

}  // namespace

PanoFolders expandPanoFolders(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        return {{}, QStringLiteral("no such folder")};
    if (!info.isDir())
        return {{}, QStringLiteral("not a folder")};

    const QString candidates[] = {
        joined(folder, QStringLiteral("PANORAMA")), joined(folder, QStringLiteral("DCIM/PANORAMA"))};
    for (const QString& panorama : candidates) {
        if (!QFileInfo(panorama).isDir())
            continue;
        const QStringList pano = panoFoldersIn(panorama);
        // The first PANORAMA found decides: if it has no pano folders, DCIM/PANORAMA is not tried.
        if (pano.isEmpty())
            return {{}, QStringLiteral("%1 holds no pano folders").arg(QDir::toNativeSeparators(panorama))};
        return {pano, QString()};
    }
    if (QDir(folder).dirName() == QLatin1String("PANORAMA")) {
        const QStringList pano = panoFoldersIn(folder);
        // Without pano folders inside, it falls through and is imported as an ordinary folder.
        if (!pano.isEmpty())
            return {pano, QString()};
    }
    return {{folder}, QString()};
}
