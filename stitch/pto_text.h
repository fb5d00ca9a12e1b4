#pragma once
// What the stitch reads back from the projects Hugin's tools write: the images'
// orientations, the control points, the panorama's size, the images' names.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

struct PtoOrientation {
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
};

// The yaw, pitch and roll of every image line in order; a linked value ("y=0") is
// the linked image's.
QVector<PtoOrientation> ptoOrientations(const QByteArray& pto);

// The number of control point lines ("c ...").
int ptoControlPoints(const QByteArray& pto);

// The images that control points tie to each other, one group per set of images
// connected through them (an image without any is a group of its own), largest first;
// `images` is the number of image lines.
QVector<QVector<int>> ptoConnectedGroups(const QByteArray& pto, int images);

// The size of the panorama line ("p ... w.. h.."), or an empty size.
QSize ptoPanoramaSize(const QByteArray& pto);

// The project as it reads from another folder: every image name, relative to
// `fromFolder` where it was written, becomes relative to `toFolder` (or absolute
// where no relative path exists). Names under `movedFrom` are taken to lie under
// `movedTo` now (images that were moved along with the project).
QByteArray ptoRebased(const QByteArray& pto, const QString& fromFolder, const QString& toFolder,
                      const QString& movedFrom = QString(), const QString& movedTo = QString());

// The same where `now` gives for each image's file (absolute, cleaned) where it lies now.
QByteArray ptoRebased(const QByteArray& pto, const QString& fromFolder, const QString& toFolder,
                      const std::function<QString(const QString& file)>& now);
