#pragma once
// A stitch must never write over a picture it stitches: the output folder may be the
// pano folder itself, an output may be a link to a picture, and a FAT or exFAT card
// takes DJI_0001.jpg and DJI_0001.JPG for one file.
#include <QString>
#include <QStringList>

#include <vector>

struct PictureFolder {
    QString folder;        // the pano folder
    QStringList pictures;  // its pictures' names, as sortFiles gives them
};

// Empty when no file of `outputs` is one of the pictures; else "OUT/DJI_0001.jpg would
// replace FOLDER/DJI_0001.jpg, which this stitch reads". An output is one of them
// when both are the same file (device and inode, through any link) or when it lies in
// a pano folder under a picture's name but for case. Only the outputs that exist, and
// the folders that hold an output, are asked about.
QString outputOverPicture(const QStringList& outputs, const std::vector<PictureFolder>& folders);

// The files a stitch of `folder` may write besides its work folder: the panorama,
// the kept project, and the folders beside them for fused brackets, for links to
// pictures whose names Hugin's tools cannot read, and for a failure.
QStringList folderOutputs(const QString& panorama, const QString& outputDir, const QString& name);
