#pragma once
// What the coverage tells its readers: the figure line the preview shows, the JSON
// report the command line writes, and the import's warnings about what the stitcher
// will stumble over.
#include "coverage.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// "covered 97.8 % · 2 holes, largest 1.9 % at yaw 0 pitch 90 · weakest shot 12: 14.0 % shared";
// without a usable lens or shots, the reason.
QString coverageFigures(const Coverage& coverage);

// {"hfov", "vfov", "shots": [{"id", "yaw", "pitch"}], "covered_percent", "holes":
// [{"area_percent", "yaw", "pitch"}], "shared_percent": [...], "min_shared_percent"}.
// The lens and shot angles are written exactly (a value that is not finite as null);
// percents are rounded to 3 places and hole centres to 2.
QByteArray coverageJson(const Coverage& coverage);

// What the stitcher will stumble over in an imported folder.
enum class ImportWarningKind {
    NoAngles,   // an image whose yaw and pitch read as exactly 0: the import's value for missing angles
    AllAtZero,  // every image (at least two) reads 0/0: the known firmware fault; replaces NoAngles
    Isolated,   // a counted shot sharing less than kMinSharedPercent with the others (two or more shots)
};

struct ImportWarning {
    ImportWarningKind kind = ImportWarningKind::NoAngles;
    int shot = -1;  // NoAngles: index into Plan::shots; Isolated: index into Coverage::shots
};

// Only shots with a file (imported images) are looked at for missing angles.
QVector<ImportWarning> importWarnings(const Plan& plan, const Coverage& coverage);

QString importWarningText(const ImportWarning& warning, const Plan& plan, const Coverage& coverage);
