#pragma once
// DJI aircraft keep the pictures of each pano mode run in a folder of its own,
// PANORAMA/100_0001, PANORAMA/100_0002, ... on the card (under DCIM). A folder given
// for import stands for those pano folders when it holds that layout.
#include <QString>
#include <QStringList>

struct PanoFolders {
    // The folders to import, in name order: the pano folders of the layout, or the
    // folder itself when it holds none.
    QStringList folders;
    // Why there is nothing to import, or empty.
    QString problem;
};

// A pano folder's name: digits, perhaps with underscores between them (100_0001).
bool isPanoFolderName(const QString& name);

// The folders that `folder` stands for. Looks for PANORAMA in the folder, then for
// DCIM/PANORAMA; a folder that is itself named PANORAMA counts as well. Pano folders
// are paths below `folder` as it was given.
PanoFolders expandPanoFolders(const QString& folder);
