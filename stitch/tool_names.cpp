/*
 * Gives Hugin's tools names without quotes or control characters, whatever the pictures and
 * folders are called. linkPictures fills a folder with symbolic links and returns which link
 * stands for which picture. toolFolder and toolPath do the same for the work folder's own path,
 * and plainFolderName cleans a single name.
 */
#include "tool_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

bool plainCharacter(QChar c)
{
    const ushort u = c.unicode();
    // Letters beyond ASCII pass: only the double quote and control characters are refused.
    return u != '"' && u >= 0x20 && u != 0x7F && !(u >= 0x80 && u <= 0x9F);
}

// A name for the n-th picture's link that no other link has.
QString linkName(const QString& picture, int n, const QSet<QString>& taken)
{
    const QString name = QFileInfo(picture).fileName();
    if (plainForHugin(name) && !taken.contains(name))
        return name;
    const QString suffix = QFileInfo(picture).suffix();
    const QString ending = !suffix.isEmpty() && plainForHugin(suffix) ? QLatin1Char('.') + suffix : QString();
    QString made;
    // For a/x.jpg and b/x.jpg as first and second picture, the second becomes picture_0002.jpg; k
    // counts on if that name is taken too.
    for (int k = n; made.isEmpty() || taken.contains(made); ++k)
        made = QStringLiteral("picture_%1").arg(k, 4, 10, QLatin1Char('0')) + ending;
    return made;
}

}  // namespace

bool plainForHugin(const QString& name) { return std::all_of(name.begin(), name.end(), plainCharacter); }

PictureLinks linkPictures(const QString& folder, const QStringList& pictures, QString* error)
{
    const QDir links(folder);
    if (!QDir().mkpath(links.path())) {
        *error = QStringLiteral("cannot create the folder ") + links.path();
        return {};
    }
    // Links left by an earlier call would make QFile::link fail on the same name. System includes
    // dangling links; real files are left alone.
    for (const QString& entry : links.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (QFileInfo(links.filePath(entry)).isSymLink())
            QFile::remove(links.filePath(entry));
    PictureLinks made;
    QSet<QString> taken;
    for (int i = 0; i < pictures.size(); ++i) {
        // A picture listed twice shares one link.
        if (made.contains(pictures[i]))
            continue;
        const QString name = linkName(pictures[i], i + 1, taken);
        // The target is absolute because a relative one would be resolved from the link's folder.
        if (!QFile::link(QFileInfo(pictures[i]).absoluteFilePath(), links.filePath(name))) {
            *error = QStringLiteral("cannot link %1 in %2").arg(pictures[i], links.path());
            return {};
        }
        taken.insert(name);
        made.insert(pictures[i], name);
    }
    return made;
}

QString toolFolder(const QString& workFolder)
{
    const QString real = QFileInfo(workFolder).canonicalFilePath();
    // Both the path as given and the one with links resolved must be plain.
    if (plainForHugin(QDir(workFolder).absolutePath()) && plainForHugin(real))
        return QString();
    // Linux's name of a process's working folder: a link the tools never read back,
    // so the names they build on it stay plain.
    const QString own = QStringLiteral("/proc/self/cwd");
    return QFileInfo(own).isSymLink() ? own : QString();
}

QString toolPath(const QString& toolFolder, const QString& name)
{
    // A bare name relies on the tool running in the work folder, and so does /proc/self/cwd.
    return toolFolder.isEmpty() ? name : toolFolder + QLatin1Char('/') + name;
}

QString plainFolderName(const QString& name)
{
    QString plain = name;
    // Replaced one for one, so the length stays, but two different names can become equal.
    for (QChar& c : plain)
        if (!plainCharacter(c))
            c = QLatin1Char('_');
    return plain;
}
