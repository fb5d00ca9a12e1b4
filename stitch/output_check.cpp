/*
 * Lists the paths a stitch may write and looks for a picture that one of them would replace. The
 * search has two passes: the first compares names inside the picture folders, which also finds
 * outputs that do not exist yet, and the second compares file identities for the outputs that do.
 * Both rest on device and inode numbers, so a folder or file reached by another path still counts
 * as the same.
 */
#include "output_check.h"

#include "tool_names.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

using FileIdentity = QPair<quint64, quint64>;

// stat follows links, so a link gives the identity of its target; none for a path that does not
// exist or cannot be asked about.
std::optional<FileIdentity> identity(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity(static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino));
}

QString parentOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

QStringList folderOutputs(const QString& panorama, const QString& outputDir, const QString& name)
{
    const QDir out(outputDir);
    return {panorama, out.filePath(name + QStringLiteral(".pto")),
            out.filePath(plainFolderName(name) + QStringLiteral("-fused")),
            out.filePath(plainFolderName(name) + QStringLiteral("-pictures")),
            out.filePath(name + QStringLiteral("-failed"))};
}

QString outputOverPicture(const QStringList& outputs, const std::vector<PictureFolder>& folders)
{
    const auto replaces = [](const QString& output, const QString& picture) {
        return QStringLiteral("%1 would replace %2, which this stitch reads").arg(output, picture);
    };
    // A name a pano folder holds but for case: asked of the folders outputs go to.
    QHash<FileIdentity, std::vector<const PictureFolder*>> byFolder;
    // Two entries may name one folder by different paths, so an identity maps to a list.
    for (const PictureFolder& f : folders)
        if (const std::optional<FileIdentity> id = identity(f.folder))
            byFolder[*id].push_back(&f);
    QHash<FileIdentity, QString> existing;
    for (const QString& output : outputs) {
        // Only the parent needs to exist: a new DJI_0001.jpg is still caught by a DJI_0001.JPG in
        // its folder.
        if (const std::optional<FileIdentity> dir = identity(parentOf(output))) {
            const QString name = QFileInfo(output).fileName();
            for (const PictureFolder* f : byFolder.value(*dir))
                for (const QString& picture : f->pictures)
                    if (picture.compare(name, Qt::CaseInsensitive) == 0)
                        return replaces(output, QDir(f->folder).filePath(picture));
        }
        if (const std::optional<FileIdentity> id = identity(output))
            existing.insert(*id, output);
    }
    // An output that exists already may be a picture reached another way.
    if (existing.isEmpty())
        return QString();
    // Each picture costs a stat call here, which is why this pass is left out when no output
    // exists.
    for (const PictureFolder& f : folders)
        for (const QString& picture : f.pictures) {
            const QString path = QDir(f.folder).filePath(picture);
            if (const std::optional<FileIdentity> id = identity(path))
                if (existing.contains(*id))
                    return replaces(existing.value(*id), path);
        }
    return QString();
}
