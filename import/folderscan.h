#pragma once
// Which entries of an image folder are DJI images, in which order the import reads
// them, and whether their content is really on this device (cloud placeholders).
//
// Everything the scan asks the operating system goes through FileFacts, so the
// Windows and macOS rules can be exercised on any machine.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

constexpr quint32 FILE_ATTRIBUTE_OFFLINE = 0x1000u;
constexpr quint32 FILE_ATTRIBUTE_PINNED = 0x80000u;
constexpr quint32 INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The questions the folder scan asks the system.
class FileFacts {
public:
    virtual ~FileFacts() = default;
    // "Windows", "Darwin" or "Linux": selects the locality rule and the path separator.
    virtual QString platformName() const = 0;
    // Names of all entries (without "." and ".."), in the order the system gives them.
    // False when the folder cannot be listed at all.
    virtual bool listFolder(const QString& folder, QStringList& names) const = 0;
    // A regular file, symbolic links followed (a broken link is none).
    virtual bool isRegularFile(const QString& path) const = 0;
    // Anything exists at the path, symbolic links followed.
    virtual bool exists(const QString& path) const = 0;
    // Size in bytes, symbolic links followed; nothing when it cannot be read.
    virtual std::optional<qint64> fileSize(const QString& path) const = 0;
    // The Windows attribute word of the path; INVALID_FILE_ATTRIBUTES on failure.
    virtual quint32 attributeWord(const QString& path) const = 0;
};

// The running system's answers. The platform name is the one the program reports
// for itself (it is handed in so that it is the same text everywhere).
class SystemFileFacts : public FileFacts {
public:
    explicit SystemFileFacts(QString platform = currentPlatformName());
    QString platformName() const override { return platform_; }
    bool listFolder(const QString& folder, QStringList& names) const override;
    bool isRegularFile(const QString& path) const override;
    bool exists(const QString& path) const override;
    std::optional<qint64> fileSize(const QString& path) const override;
    quint32 attributeWord(const QString& path) const override;

    // "Windows", "Darwin" or "Linux" for the system this program was built for.
    static QString currentPlatformName();

private:
    QString platform_;
};

// True when a directory entry's name makes it a DJI image: ends in .jpg or .dng in
// any case, and holds "DJI" or "PAN" with exactly that case.
bool isImageName(const QString& name);

// folder + separator + name; no separator is added when the folder already ends in one.
QString joinPath(const QString& folder, const QString& name, const QString& platform);

// The image names of the folder in ascending code-point order. When `listed` is given
// it tells whether the folder could be listed (an unlistable folder has no images).
QStringList sortFiles(const QString& folder, const FileFacts& facts, bool* listed = nullptr);
// The same as full paths, in the order an import reads them.
QStringList sortedImagePaths(const QString& folder, const FileFacts& facts);

// The path's attribute word as GetFileAttributesW gives it (Windows only).
quint32 get_file_attributes(const QString& path, const FileFacts& facts);

// True when the file's content is stored on this device. Any failure counts as not
// local; nothing is reported.
bool isFileLocal(const QString& path, const FileFacts& facts);

// True when the import reads the image at `path`: a regular file (links followed)
// whose content is on this device. Whatever else carries an image's name (a named
// pipe, a folder, a link to nothing, a cloud placeholder) is never opened.
bool isImportedFile(const QString& path, const FileFacts& facts);

// The images of the folder, in the order of sortFiles, that are regular files but
// not local.
QStringList cloudFiles(const QString& folder, const FileFacts& facts);

// True when at least one image of the folder is a regular file that is not local.
bool folderHasCloudFiles(const QString& folder, const FileFacts& facts);
