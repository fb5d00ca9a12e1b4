/*
 * Makes the documents folder unless something is already at its path, and logs which of the
 * outcomes occurred.
 */
#include "documents_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// exists() follows links and is false for a dangling one, yet mkdir() would fail on it, so links
// are asked for separately.
bool somethingExistsAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

bool prepareDocumentsFolder(const QString& documentsFolder, std::ostream& log)
{
    const QByteArray shown = documentsFolder.toUtf8();
    if (somethingExistsAt(documentsFolder)) {
        log << "INFO:root:" << shown.constData() << " exist allready" << std::endl;
        return true;
    }
#ifdef _WIN32
    const bool made = QDir().mkdir(documentsFolder);
    const char* reason = made ? "" : "the folder could not be created";
#else
    // Makes one level only: the parent must exist.
    const bool made = ::mkdir(QFile::encodeName(documentsFolder).constData(), 0777) == 0;
    // errno is read before the log output can change it.
    const char* reason = made ? "" : std::strerror(errno);
#endif
    if (!made) {
        log << "ERROR:root:" << shown.constData() << " could not be created: " << reason << std::endl;
        return false;
    }
    log << "INFO:root:" << shown.constData() << " created" << std::endl;
    return true;
}
