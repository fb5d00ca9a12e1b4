#pragma once
// What the window says about a stitch it runs: its boxes' title, the progress text of
// each stage, the tools it lacks, and at the end the status line and the box to show.
// Plain data, so that the window only shows it and a test reads it without a window.
#include "stitch_folder.h"

#include <QString>
#include <QUrl>

// "Stitch with Hugin": the title of the progress dialog and of every box of the stitch.
QString stitchTitle();

// "Stitching 100_0001: matching ...".
QString stitchStageText(const QString& name, StitchStage stage);

// The warning when Hugin's tools are missing; `missing` names them with their packages.
QString stitchMissingToolsText(const QString& missing);

enum class StitchEndBox { None, Offer, Warning };

struct StitchEnd {
    bool showsPanorama = false;  // the panorama goes behind the shots before anything is said
    QString status;              // the status line; empty leaves it as it is
    StitchEndBox box = StitchEndBox::None;
    QString title;
    QString text;
    QString acceptText;  // the offer's button
    QUrl accepted;       // what the offer's button opens
};

// The end of the stitch of the folder named `name`: a panorama stitched or kept as up to
// date is named in the status line and offered to open, with the figures, the kept work
// and the report file, and the warnings; a failure is a warning with the same; a
// cancelled stitch only says so in the status line. Paths in the platform's separators.
StitchEnd stitchEnd(const QString& name, const FolderReport& report);
