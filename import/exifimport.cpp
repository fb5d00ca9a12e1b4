/*
 * Reads the images of one folder in sorted order and turns them into a shot plan and an XML text,
 * both kept in the PlanState. The import first makes sure that the folder can be listed and holds
 * no cloud placeholders, then reads each local image once and uses that read for the header texts,
 * the camera and the image's entry. An image that fails is noted and the loop goes on. Entries
 * gather in XMLTEXT during the loop; the header goes in front afterwards, since it needs the
 * number of shots.
 */
#include "exifimport.h"

#include "camera.h"
#include "clock.h"
#include "numbers.h"
#include "papywizard.h"
#include "shot.h"

#include <exception>
#include <optional>

namespace importtext {

const char* const CLOUD_TITLE = "Images not available locally";

QString cloudRefusal(const QStringList& cloudImages)
{
    const QString advice = QStringLiteral(
        "Some of the selected images are only stored in the cloud.\n"
        "\n"
        "Please synchronise the folder completely before continuing.\n"
        "\n"
        "Examples:\n"
        "\u2022 OneDrive: Right-click \u2192 \u2019Always keep on this device\u2018\n"
        "\u2022 iCloud: Open the folder and wait until all downloads are complete.\n"
        "Then restart the import.");
    // The list is cut so that the box stays readable: three images above the limit end it with
    // "and 3 more".
    QStringList named = cloudImages.mid(0, findingtext::kNamedAtMost);
    if (cloudImages.size() > findingtext::kNamedAtMost)
        named << QStringLiteral("and %1 more").arg(cloudImages.size() - findingtext::kNamedAtMost);
    return advice + QStringLiteral("\n\nNot on this device:\n") + named.join(QLatin1Char('\n'));
}

const char* const SYNC_TITLE = "Warning";
const char* const SYNC_TEXT = "The images are apparently not synchronized with the cloud!";

const char* const UNREADABLE_TITLE = "Folder not readable";

QString unreadableFolder(const QString& folder)
{
    return QStringLiteral("The folder could not be read:\n") + folder;
}

QString failureNote(const QString& folder)
{
    return QStringLiteral("No valid XMP Exif data in this folder found\n"
                          "\n"
                          "Folder  ") +
           folder +
           QStringLiteral("\n"
                          "\n"
                          "Could not create xml file\n"
                          "The folder must content JPG files with DJI in the picture name\n"
                          "Adobe developped RAW files as JPG files works fine");
}

const char* const UNREAD_TITLE = "Images not read";

QString unreadImages(const QVector<UnreadImage>& images)
{
    QString text = QStringLiteral("These images could not be read and are not in the document:\n");
    for (const UnreadImage& image : images)
        text += QStringLiteral("\n") + image.name + QStringLiteral(": ") + image.reason;
    return text + QStringLiteral("\n\nGive a stitcher only the images that the document lists.");
}

}  // namespace importtext

namespace {

const QString kReadError = QStringLiteral("XMP/EXIF Fehler bei ");

QString describe(const std::exception& e)
{
    const QString what = QString::fromLocal8Bit(e.what());
    return what.isEmpty() ? QStringLiteral("unknown error") : what;
}

}  // namespace

// Walks the UTF-16 units and puts out exactly one unit for each one read, so the length stays the
// same. A valid surrogate pair is copied whole; a lone half between A and B gives A, U+FFFD, B.
QString xmlCharactersOnly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out.append(c);
            // Steps over the low half here, or the next round would see it alone and replace it.
            out.append(text[++i]);
        } else if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            out.append(QChar(QChar::ReplacementCharacter));
        } else {
            out.append(c);
        }
    }
    return out;
}

namespace {

void reportUnreadable(const QString& path, const ImageMetadata& image, ImportHost& host)
{
    host.status(kReadError + path + QStringLiteral(": ") + image.error);
}

// Why an image that was read gives no angles.
QString noAnglesReason(const ImageMetadata& image)
{
    // An XMP block that failed to parse also yields no angles, so this more exact reason is given
    // first.
    if (!image.xmpError.isEmpty())
        return QStringLiteral("its XMP could not be read: ") + image.xmpError;
    return QStringLiteral("no DJI gimbal angles");
}

// Why an entry named like an image is not read (isFileLocal said no).
QString leftOutReason(const QString& path, const FileFacts& facts)
{
    // Testing for a regular file first means that "0 bytes" and "not stored on this device" are
    // said only of regular files.
    if (!facts.isRegularFile(path))
        return facts.fileSize(path) ? QStringLiteral("not a regular file")
                                    : QStringLiteral("not found: a link to nothing, or removed");
    return facts.fileSize(path) == std::optional<qint64>(0) ? QStringLiteral("0 bytes")
                                                            : QStringLiteral("not stored on this device");
}

// Models are compared as a person reads them: some firmware pads the text with NULs.
void countModel(QVector<ModelCount>& models, QString model)
{
    // Cut at the first NUL before trimming: in "AB1 ", NUL, NUL the space is at the end only once
    // the NULs are gone. "AB1" and "AB1 " then count as one model.
    const int nul = model.indexOf(QChar(0));
    if (nul >= 0)
        model.truncate(nul);
    model = model.trimmed();
    for (ModelCount& m : models)
        if (m.model == model) {
            ++m.images;
            return;
        }
    models.append(ModelCount{model, 1});
}

}  // namespace

ExifTexts exifTextsOf(const QString& path, const ImageMetadata& image, ImportHost& host)
{
    if (!image.readable) {
        reportUnreadable(path, image, host);
        return {};
    }
    return ExifTexts{check_key(image.tags, QLatin1String(tagkey::MODEL)),
                     check_key(image.tags, QLatin1String(tagkey::FOCAL_35MM)),
                     check_key(image.tags, QLatin1String(tagkey::DATE_TIME))};
}

// Computes the values and the entry text first and appends the shot last, so an image that throws
// on the way leaves the plan as it was. An empty result is how the caller tells a failure from a
// success.
QString importedImageEntry(PlanState& s, const QString& path, int id, const QString& date, bool aeb, const ImageMetadata& image,
               ImportHost& host, QString* failure)
{
    // Gives every failing exit the same form: the reason goes out if the caller asked for it, and
    // the entry is empty.
    const auto failed = [failure](const QString& reason) {
        if (failure)
            *failure = reason;
        return QString();
    };
    try {
        // Reported again: the EXIF texts and the orientation each say when they have
        // nothing, though both come from the same read.
        if (!image.readable) {
            reportUnreadable(path, image, host);
            return failed(image.error);
        }
        const ShotValues values = computeShot(image.tags, s.CAMERA);
        QString entry = importedEntry(values.yaw, values.pitch, id, aeb, xmlCharactersOnly(date));
        Shot shot;
        shot.pictures = {Picture{id, importedBracket(id, aeb)}};
        shot.yaw = values.yaw;
        shot.pitch = values.pitch;
        shot.roll = values.roll;
        shot.point = values.point;
        shot.file = path;
        shot.width = image.pixelWidth;
        shot.height = image.pixelHeight;
        shot.focal35 = safe_float(check_key(image.tags, QLatin1String(tagkey::FOCAL_35MM)));
        if (!values.hasAngles)
            shot.noAngles = noAnglesReason(image);
        // A position needs both coordinates; with one missing the shot keeps its default values
        // for both.
        if (values.latitude && values.longitude) {
            shot.latitude = *values.latitude;
            shot.longitude = *values.longitude;
        }
        if (values.relativeAltitude)
            shot.relativeAltitude = *values.relativeAltitude;
        s.plan.shots.append(shot);
        // Each image that succeeds overwrites this, so after the loop it holds the value of the
        // last one, which runImport passes to the document header.
        s.GPS_POSITION = values.GPS_POSITION;
        return entry;
    } catch (const std::exception& e) {
        host.status(kReadError + path + QStringLiteral(": ") + describe(e));
        return failed(describe(e));
    }
}

ImportOutcome runImport(PlanState& s, const QString& folder, ImportHost& host, const MetadataReader& reader,
                        const FileFacts& facts, const Clock& clock, ImportLeftOut* leftOut)
{
    // A folder that vanished after it was chosen, or that may not be read, would
    // otherwise pass for an empty one.
    QStringList probe;
    // Only whether the listing works matters here; the names are fetched again, sorted, once the
    // cloud check has passed.
    if (!facts.listFolder(folder, probe)) {
        host.warning(QString::fromLatin1(importtext::UNREADABLE_TITLE), importtext::unreadableFolder(folder));
        s.GRID_DIRECTION = GridDirection::None;
        return ImportOutcome::FolderUnreadable;
    }

    // From here on the earlier import is gone, so a refusal below also leaves an empty plan and no
    // XML text. The entries are appended to XMLTEXT, which therefore has to start empty.
    s.LASTFILE = folder;
    s.plan = Plan{};
    s.importFindings = ImportFindings{};
    ImportFindings& findings = s.importFindings;
    // Has to be set before a camera row is selected in the loop, because the window's handler for
    // that row stays quiet only in this state.
    s.GRID_DIRECTION = GridDirection::Generic;
    s.XMLTEXT.clear();
    // The id of the next image, so one more than the number of images tried so far.
    int counter = 1;
    bool sync = true;
    bool anyRead = false;
    bool recognised = false;
    QString model, focal, date;
    QVector<importtext::UnreadImage> unread;

    // Runs before any image is read: a single placeholder refuses the whole folder.
    const QStringList cloudImages = cloudFiles(folder, facts);
    if (!cloudImages.isEmpty()) {
        findings.cloudImages = cloudImages;
        host.information(QString::fromLatin1(importtext::CLOUD_TITLE), importtext::cloudRefusal(cloudImages));
        s.GRID_DIRECTION = GridDirection::None;
        return ImportOutcome::Refused;
    }

    const QStringList names = sortFiles(folder, facts);
    for (const QString& name : names) {
        const QString path = joinPath(folder, name, facts.platformName());
        try {
            // A name whose bytes the system's encoding cannot show arrives with
            // replacement characters and names no file: that is not a cloud file.
            if (name.contains(QChar::ReplacementCharacter) && !facts.exists(path)) {
                const QString reason = QStringLiteral("the file name is not valid in the system's encoding");
                host.status(QStringLiteral("Error with image ") + name + QStringLiteral(": ") + reason);
                unread.append({name, reason});
                continue;
            }
            // Checked again for each file, as an entry can fail this test although the cloud check
            // named none. It is skipped without using up an id.
            if (!isFileLocal(path, facts)) {
                findings.leftOut.append({name, leftOutReason(path, facts)});
                sync = false;
                continue;
            }
            const ImageMetadata image = reader.read(path);
            const ExifTexts texts = exifTextsOf(path, image, host);
            // The header describes the images that are in the document.
            if (image.readable) {
                // An unreadable image leaves these texts as they were, so after the loop they come
                // from the last image that could be read.
                model = texts.model;
                focal = texts.focal35;
                date = texts.date;
                countModel(findings.models, texts.model);
            }

            // The camera of the first image that could be read; until one could, none.
            if (!recognised && (image.readable || counter == 1)) {
                // If image 1 is unreadable, this stays false and the camera is looked up from an
                // empty model text; the first readable image then runs the block again, and later
                // ones skip it.
                recognised = image.readable;
                model = recognitionModelText(model);
                s.CAMERA = modelName(model);
                // A camera without a row leaves the combo, the lens and MAX_TILT untouched.
                const int row = s.CAMERA.isEmpty() ? -1 : findCameraRow(s.CAMERA);
                if (row >= 0) {
                    // The window recomputes for the camera held in the state, so CAMERA has to be
                    // set before this call.
                    host.recomputeLens();
                    host.selectCameraRow(row);
                    s.MAX_TILT = kCameras[static_cast<size_t>(row)].maxTilt;
                }
            }

            QString failure;
            const QString entry = importedImageEntry(s, path, counter, date, s.AEB, image, host, &failure);
            if (!entry.isEmpty()) {
                anyRead = true;
                // A non-empty entry means that importedImageEntry has just appended this image's
                // shot, so back() exists and belongs to it.
                if (!s.plan.shots.back().noAngles.isEmpty())
                    findings.withoutAngles.append({name, s.plan.shots.back().noAngles});
            } else {
                unread.append({name, failure});
            }
            // A failed image adds no text but still uses up its id: if the second of three fails,
            // the document lists ids 1 and 3.
            s.XMLTEXT += entry;
            ++counter;
        } catch (const std::exception& e) {
            // An exception that lands here skips the count, so the next image takes the same id.
            host.status(QStringLiteral("Error with image ") + name + QStringLiteral(": ") + describe(e));
            unread.append({name, describe(e)});
        }
    }

    // Filled before the boxes and whether the import then succeeds or fails; the two early returns
    // above leave it untouched.
    if (leftOut)
        *leftOut = ImportLeftOut{unread, !sync};
    if (!sync)
        host.warning(QString::fromLatin1(importtext::SYNC_TITLE), QString::fromLatin1(importtext::SYNC_TEXT));
    // The last status names one failed image at most, and a stitcher given all the
    // images refuses a document that lists fewer.
    if (!unread.isEmpty())
        host.warning(QString::fromLatin1(importtext::UNREAD_TITLE), importtext::unreadImages(unread));
    if (!findings.nothingToSay())
        host.warning(QString::fromLatin1(findingtext::TITLE), findingtext::boxText(findings));

    // The counter starts at 1, so this asks for at least two images tried, whether readable or
    // not. A folder with a single image ends in the failure note.
    if (counter > 2) {
        const int count = counter - 1;
        s.END_TIME = xmlCharactersOnly(date);
        // Only the path is made here; nothing is written to disk.
        s.XMLFILE = s.documentsFolder + QStringLiteral("/") + s.CAMERA + QStringLiteral("-GENERIC-") + stampText(clock.now()) +
                    QStringLiteral(".xml");
        s.plan.lens = Lens{s.HFOV, s.VFOV, s.PIXEL_WIDTH, s.PIXEL_HEIGHT};
        s.XMLTEXT += QString::fromLatin1(xmlcomment::CLOSING);
        // Without a single readable image the position of an earlier import would
        // describe another place.
        const QString coor = anyRead ? s.GPS_POSITION : QString();
        // Counts the shots in the plan, not the images tried: with five images and one unreadable,
        // the header says 4 while the status message says 5.
        const int listed = s.plan.shots.size();
        s.XMLTEXT = xmlheaderG(s, xmlCharactersOnly(model), xmlCharactersOnly(focal), listed, coor) + s.XMLTEXT;
        host.status(QStringLiteral("Create generic xml from image folder with xmp-exif data, ") + model +
                    QStringLiteral(" ") + focal + QStringLiteral("mm, ") + num::intText(count) +
                    QStringLiteral(" images"));
        return ImportOutcome::Succeeded;
    }

    // A lone image may have added its shot already; dropping it keeps the rule that a failed
    // import leaves no shots.
    s.plan = Plan{};
    host.status(QStringLiteral("No valid XMP Exif data found!"));
    s.XMLTEXT = importtext::failureNote(folder);
    return ImportOutcome::Failed;
}
