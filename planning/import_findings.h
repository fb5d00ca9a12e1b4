#pragma once
// What an image folder import found beside its document, as data: files named like
// images that it left out, images it read without angles, and the camera models of
// the images it read. The import fills it; the window shows it in a warning box and
// the command line prints it, one line per kind of finding.
#include <QString>
#include <QStringList>
#include <QVector>

// A file of the folder, by its bare name, and what is wrong with it.
struct NamedReason {
    QString name;
    QString reason;
    bool operator==(const NamedReason& o) const { return name == o.name && reason == o.reason; }
};

struct ModelCount {
    QString model;  // as the image's EXIF gives it; empty when it has none
    int images = 0;
    bool operator==(const ModelCount& o) const { return model == o.model && images == o.images; }
};

struct ImportFindings {
    // A refused folder: its images that are not stored on this device.
    QStringList cloudImages;
    // Named like images but not read: not regular files (a named pipe, a link to
    // nothing), or not stored on this device.
    QVector<NamedReason> leftOut;
    // Read, but without DJI gimbal angles: in the document at yaw 0, pitch 0.
    QVector<NamedReason> withoutAngles;
    // The models of the images that could be read, in the order their first image
    // came, with the number of images of each.
    QVector<ModelCount> models;

    // True when there is nothing to warn about (one model, or none, is no finding).
    bool nothingToSay() const { return leftOut.isEmpty() && withoutAngles.isEmpty() && models.size() < 2; }
};

namespace findingtext {

// Names in a message: at most kNamedAtMost, then "and N more".
constexpr int kNamedAtMost = 10;

// "a, b and c"; past ten names "a, ..., j and 3 more".
QString namedFiles(const QStringList& names);
// The same for names with their reasons: "DJI_0500.JPG (not a regular file), ...".
QString namedReasons(const QVector<NamedReason>& files);

// One line per kind of finding, without a line break; none when nothing is to be said.
QString leftOut(const QVector<NamedReason>& files);
QString withoutAngles(const QVector<NamedReason>& images);
QString severalModels(const QVector<ModelCount>& models);
QStringList lines(const ImportFindings& findings);

// The window's warning box after an import that has something to say.
extern const char* const TITLE;
QString boxText(const ImportFindings& findings);

}  // namespace findingtext
