#pragma once
// The import of an image folder: every DJI image becomes one entry of a "GENERIC"
// Papywizard document with the yaw and pitch it was taken at. The window asks for
// the folder and shows the result; everything in between runs here, without a window.
#include "folderscan.h"
#include "metadata.h"
#include "planstate.h"

#include <QString>
#include <QStringList>
#include <QVector>

class Clock;

// What the import needs from the window.
class ImportHost {
public:
    virtual ~ImportHost() = default;
    // Status bar message (each replaces the previous one).
    virtual void status(const QString& message) = 0;
    // Modal message boxes with one OK button; the import goes on when they close.
    virtual void information(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    // Select this row of the camera combo (its handler stays quiet while
    // GRID_DIRECTION is "GENERIC").
    virtual void selectCameraRow(int row) = 0;
    // The window's lens recomputation for the CAMERA now held.
    virtual void recomputeLens() = 0;
};

enum class ImportOutcome {
    // A document is in XMLTEXT; the window sets the Courier New font, shows XMLTEXT,
    // sets the tilt slider to MAX_TILT, repaints and clears GRID_DIRECTION.
    Succeeded,
    // The failure note is in XMLTEXT and the plan has no shots; the window sets the
    // Arial font, shows XMLTEXT, repaints and clears GRID_DIRECTION.
    Failed,
    // The folder holds cloud placeholders: the refusal box was shown and
    // GRID_DIRECTION is already empty; nothing else is to be shown or repainted.
    Refused,
    // The folder could not be listed: a warning box named it, GRID_DIRECTION is
    // empty and nothing else changed (LASTFILE included).
    FolderUnreadable,
};

// The three EXIF texts the import takes from an image.
struct ExifTexts {
    QString model;
    QString focal35;
    QString date;
};

// The EXIF texts of one image from its read. When the read failed, reports
// "XMP/EXIF Fehler bei <path>: <error>" and gives three empty texts.
ExifTexts exifTextsOf(const QString& path, const ImageMetadata& image, ImportHost& host);

// The orientation of one image from its read: its shot entry, or the empty text when
// the read failed (reported as above, once more; `failure` then gets the reason). On
// success its shot, with the roll and the picture size of the read, is appended to the
// plan and s.GPS_POSITION is set.
QString importedImageEntry(PlanState& s, const QString& path, int id, const QString& date, bool aeb, const ImageMetadata& image,
               ImportHost& host, QString* failure = nullptr);

struct ImportLeftOut;

// The import of `folder` (the path as the folder dialog gave it) into s. Each image
// is read once, through `reader`. What it finds beside the document (files left
// out, images without angles, several camera models) goes to s.importFindings and,
// when there is something to say, into one more warning box (findingtext::TITLE).
ImportOutcome runImport(PlanState& s, const QString& folder, ImportHost& host, const MetadataReader& reader,
                        const FileFacts& facts, const Clock& clock, ImportLeftOut* leftOut = nullptr);

// A text from an image made fit for an XML document: characters that XML 1.0 does
// not allow anywhere (controls other than tab, line feed and carriage return, lone
// surrogates, U+FFFE, U+FFFF) become U+FFFD. Escaping is the writers' part.
QString xmlCharactersOnly(const QString& text);

namespace importtext {
extern const char* const CLOUD_TITLE;
// The refusal, naming the images that are not on this device.
QString cloudRefusal(const QStringList& cloudImages);
extern const char* const SYNC_TITLE;
extern const char* const SYNC_TEXT;
extern const char* const UNREADABLE_TITLE;
QString unreadableFolder(const QString& folder);
QString failureNote(const QString& folder);

// An image the import could not put into the document, and why.
struct UnreadImage {
    QString name;
    QString reason;
};
extern const char* const UNREAD_TITLE;
QString unreadImages(const QVector<UnreadImage>& images);
}  // namespace importtext

// What an import left out of its document, for a caller that reports it as data.
struct ImportLeftOut {
    // In the folder's order.
    QVector<importtext::UnreadImage> unread;
    // Cloud placeholders were skipped.
    bool placeholders = false;
};
