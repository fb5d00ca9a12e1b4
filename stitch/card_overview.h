#pragma once
// The card at a glance: OUT/index.html with a thumbnail of every panorama on its
// sphere, its figures from the stitch's report, its warnings, and a link to its
// viewer page. One file; the thumbnails are inside it.
#include "stitch_folder.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Width of the thumbnails; the whole sphere is half as high.
constexpr int kThumbnailWidth = 480;

struct OverviewEntry {
    FolderReport report;
    QByteArray thumbnail;      // JPEG, empty without a panorama
    QSize fullSize;            // of the sphere the panorama is part of
    QSize imageSize;           // of the panorama
    int croppedTop = 0;
    QString thumbnailError;    // why a panorama that should be there gave no thumbnail
    bool viewerPage = false;   // its viewer page lies beside it
};

QByteArray cardOverviewHtml(const std::vector<OverviewEntry>& entries);

// OUT/index.html for the card's reports, with the thumbnails of the panoramas
// stitched or kept; gives the reason when it cannot be written, else an empty text.
QString writeCardOverview(const QString& outputDir, const std::vector<FolderReport>& reports);
