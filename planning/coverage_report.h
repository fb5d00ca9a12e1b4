#pragma once
// What the coverage tells its readers: the figure line the preview shows, the JSON
// report the command line writes, and the import's warnings about what the stitcher
// will stumble over.
#include "coverage.h"

#include <QByteArray>
#include <QString>
#include <QVector>

struct FillShots;
struct PlanComparison;

// "covered 97.8 % · 2 holes, largest 1.9 % at yaw 0 pitch 90 · weakest shot 12: 14.0 % shared";
// without a usable lens or shots, the reason.
QString coverageFigures(const Coverage& coverage);

// Where a hole lies: "1.9 % at yaw 10 pitch 20 (yaw -20 to 40, pitch 5 to 35)",
// "5.2 % above pitch 64", "0.4 % all round from pitch 20 to 25", "87.1 % at yaw -140
// pitch 0, around both poles".
QString holePlaceText(const CoverageHole& hole);

// {"hfov", "vfov", "shots": [{"id", "yaw", "pitch"}], "covered_percent", "holes":
// [{"area_percent", "yaw", "pitch", "pitch_min", "pitch_max", "yaw_min", "yaw_max",
// "all_round"}], "shared_percent": [...], "min_shared_percent"}. The lens and shot
// angles are written exactly (a value that is not finite as null); percents are
// rounded to 3 places and hole angles to 2. A hole all round has null yaw_min and
// yaw_max, a band that holds no pole null yaw and pitch.
QByteArray coverageJson(const Coverage& coverage);

// The same report with what is known besides: the extra shots ("fill_shots": [{"yaw",
// "pitch"}], "unreachable_percent") and the comparison of the images in `taken` with
// a plan ("missing_planned": [{"id", "yaw", "pitch"}], "unplanned_images": [{"id",
// "file", "yaw", "pitch"}]). Either may be left out (null).
QByteArray coverageJson(const Coverage& coverage, const FillShots* fill, const PlanComparison* comparison,
                        const Plan& taken);

// What the stitcher will stumble over in an imported folder.
enum class ImportWarningKind {
    NoAngles,   // an image read without angles (Shot::noAngles), or whose yaw and pitch read as exactly 0
    AllAtZero,  // every image with angles (at least two) reads 0/0: the known firmware fault; replaces their NoAngles
    Isolated,   // a counted shot sharing less than kMinSharedPercent with the others (two or more shots)
};

struct ImportWarning {
    ImportWarningKind kind = ImportWarningKind::NoAngles;
    int shot = -1;  // NoAngles: index into Plan::shots; Isolated: index into Coverage::shots
};

// Only shots with a file (imported images) are looked at for missing angles.
QVector<ImportWarning> importWarnings(const Plan& plan, const Coverage& coverage);

QString importWarningText(const ImportWarning& warning, const Plan& plan, const Coverage& coverage);
