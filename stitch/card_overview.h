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

// The folders of a stitch report (OUT/stitch-report.json) with their figures; empty
// for a text that is no such report.
std::vector<FolderReport> reportedFolders(const QByteArray& reportJson);

// OUT/index.html for the card, with the thumbnails of the panoramas stitched or
// kept: every folder the output folder's report lists (so a rerun of some folders
// shows the others too), or this run's `reports` where there is no report to read.
// Gives the reason when it cannot be written, else an empty text.
QString writeCardOverview(const QString& outputDir, const std::vector<FolderReport>& reports);
