#pragma once
// Planned against taken: the shots of a Papywizard document (this program's or another
// planner's) paired with the images of a folder, so that the planned shots no image
// took and the images far from every planned shot show before the stitch. Directions
// are compared on the sphere, so that yaw wraps and means nothing near the poles.
#include "coverage.h"

#include <QString>
#include <QVector>

// One position of a planned shot: a pict with bracket 1 (or the first of a document
// without brackets) and its first position; the other brackets of a set add none.
struct PlannedShot {
    int id = 0;
    double yaw = 0.0;
    double pitch = 0.0;
};

struct PlannedShots {
    QVector<PlannedShot> shots;
    QString error;  // empty when the document was read; else what is wrong and where
};

// No plan flies more shots than this; a document that lists more is refused rather
// than paired.
constexpr int kMostPlannedShots = 1000000;
// The largest file read as a plan: room for kMostPlannedShots picts of any planner.
constexpr qint64 kLargestPlanBytes = qint64(256) << 20;

// Reads every pict/position of a Papywizard document. A text that is not XML, or not a
// Papywizard document, or a pict without a position, with angles that are no finite
// numbers or lie beyond a turn (+-360), with an id that is no whole number within an
// int, or more than kMostPlannedShots shots, is refused with the line and column where
// that shows. Ids are kept as written, repeated or not (0 where there is none).
PlannedShots readPlannedShots(const QString& text);

// "the file is larger than 256 MB": why a file past kLargestPlanBytes is not read.
QString planTooLargeText();

struct PlanComparison {
    CoverageStatus status = CoverageStatus::NoShots;  // BadLens: the images' lens has no usable angle
    double radius = 0.0;             // degrees: a quarter of the lens's smaller angle
    int planned = 0;
    int images = 0;                  // counted shots of the folder (a bracket set counts once)
    QVector<PlannedShot> missing;    // planned shots no image took, in the document's order
    QVector<int> unplanned;          // indices into Plan::shots of images far from every planned shot
    QVector<int> takenBy;            // per planned shot: index into Plan::shots of its image, -1 if missing
};

// Pairs every planned shot with the closest image within the radius, closest pairs
// first, each image taken once. Images whose angles are no numbers pair with nothing.
PlanComparison comparePlanned(const QVector<PlannedShot>& planned, const Plan& taken);

// "FOLDER: 27 of 30 planned shots taken, 3 missing, 1 image far from every planned shot"
QString comparisonSummary(const PlanComparison& comparison, const QString& folder);

// "missing planned shot 12: yaw 45 pitch -30"
QString missingShotText(const PlannedShot& shot);
