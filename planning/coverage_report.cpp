/*
 * Turns the results of the coverage, fill and comparison calculations into what people and other
 * programs read: one-line figures, a JSON report and warnings about imported images. The text path
 * rounds hard, to whole degrees and a tenth of a percent, and fills message templates; the JSON
 * path keeps two or three decimals and writes null where a value has no meaning. Both JSON forms
 * start from the same basic report, the longer one adding keys for the extra shots and the
 * comparison. Warnings are made in two steps: they are first collected as a kind and an index, and
 * worded later against the same plan and coverage.
 */
#include "coverage_report.h"

#include "coverage_compare.h"
#include "coverage_fill.h"

#include "numbers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// The texts the window and the import show; numbers follow the program's rules.
namespace text {
const char* const kNoLens = "no coverage: the angles of view must lie above 0 and below 180 degrees";
const char* const kNoShots = "no coverage: no shots";
const char* const kCovered = "covered %1 %";
const char* const kNoHoles = "no holes";
const char* const kHoleAt = "%1 % at yaw %2 pitch %3 (yaw %4 to %5, pitch %6 to %7)";
const char* const kHoleAbove = "%1 % above pitch %2";
const char* const kHoleBelow = "%1 % below pitch %2";
const char* const kHoleAllRound = "%1 % all round from pitch %2 to %3";
const char* const kHoleBothPoles = "%1 % at yaw %2 pitch %3, around both poles";
const char* const kOneHole = "1 hole, %1";
const char* const kHoles = "%1 holes, largest %2";
const char* const kWeakest = "weakest shot %1: %2 % shared";
const char* const kSeparator = " \u00b7 ";
const char* const kNoAngles = "%1: no usable angles, yaw and pitch read as 0";
const char* const kReadWithoutAngles = "%1: read without angles (%2), placed at yaw 0 pitch 0";
const char* const kAllAtZero =
    "All images report yaw 0 and pitch 0: the aircraft wrote no gimbal angles (a known firmware fault)";
const char* const kIsolated = "Shot %1 shares only %2 % of its picture with the other shots: too little to be joined";
}  // namespace text

// The templates contain a middle dot, which is not ASCII, so the bytes must be decoded as UTF-8.
QString message(const char* t) { return QString::fromUtf8(t); }

// Adding 0.0 turns a negative zero into plain zero: -0.04 rounds to -0, which could otherwise show
// up with a minus sign.
QString percentText(double percent) { return num::decimalText(num::roundTo(percent, 1) + 0.0); }

// Whole degrees; -180 is shown as 180, the same direction.
QString yawText(double yaw)
{
    // The test comes after rounding, so that -179.6, which rounds to -180, is shown as 180 too.
    const long long y = num::roundToInt(yaw);
    return num::intText(y == -180 ? 180 : y);
}

QString pitchText(double pitch) { return num::intText(num::roundToInt(pitch)); }

// Nothing is sorted here: the first hole is announced as the largest, so the list must arrive with
// the largest in front.
QString holeText(const QVector<CoverageHole>& holes)
{
    if (holes.isEmpty())
        return message(text::kNoHoles);
    const QString where = holePlaceText(holes.front());
    return holes.size() == 1 ? message(text::kOneHole).arg(where)
                             : message(text::kHoles).arg(num::intText(holes.size()), where);
}

// For JSON numbers; as in percentText, adding 0.0 clears a negative zero.
double rounded(double value, int places) { return num::roundTo(value, places) + 0.0; }

// JSON has no NaN or infinity, so such values become null.
QJsonValue exactNumber(double value) { return std::isfinite(value) ? QJsonValue(value) : QJsonValue(); }

// Shots' angles: as the numbers rules write angles, every yaw in (-180, 180] as the
// holes' are.
QJsonValue yawValue(double yaw) { return exactNumber(num::yawHalfTurns(yaw)); }
QJsonValue pitchValue(double pitch) { return exactNumber(num::angleValue(pitch)); }

// -180 is written as 180, the same direction.
QJsonValue yawJson(double yaw)
{
    // Compared after rounding, so -179.996 becomes -180 and is written as 180.
    const double y = rounded(yaw, 2);
    return y == -180 ? 180.0 : y;
}

// A hole without a centre gets null for yaw and pitch, and one that runs all round gets null for
// its yaw limits, so that a reader does not take a leftover number for a real direction.
QJsonObject holeJson(const CoverageHole& h)
{
    return QJsonObject{
        {QStringLiteral("area_percent"), rounded(h.areaPercent, 3)},
        {QStringLiteral("yaw"), h.hasCentre ? yawJson(h.yaw) : QJsonValue()},
        {QStringLiteral("pitch"), h.hasCentre ? QJsonValue(rounded(h.pitch, 2)) : QJsonValue()},
        {QStringLiteral("pitch_min"), rounded(h.pitchMin, 2)},
        {QStringLiteral("pitch_max"), rounded(h.pitchMax, 2)},
        {QStringLiteral("yaw_min"), h.allRound ? QJsonValue() : yawJson(h.yawMin)},
        {QStringLiteral("yaw_max"), h.allRound ? QJsonValue() : yawJson(h.yawMax)},
        {QStringLiteral("all_round"), h.allRound},
    };
}

}  // namespace

// The order of the cases matters. A hole around a pole is named by its one free edge, so the poles
// are tested before allRound, which would give both edges. With pitchMin 42 and pitchMax 90 around
// the pole the text says "above pitch 42". A hole around a pole that reaches neither 90 nor -90
// falls through to the last two cases.
QString holePlaceText(const CoverageHole& h)
{
    const QString area = percentText(h.areaPercent);
    if (h.aroundPole && h.pitchMax >= 90 && h.pitchMin <= -90)
        return message(text::kHoleBothPoles).arg(area, yawText(h.yaw), pitchText(h.pitch));
    if (h.aroundPole && h.pitchMax >= 90 && h.pitchMin > -90)
        return message(text::kHoleAbove).arg(area, pitchText(h.pitchMin));
    if (h.aroundPole && h.pitchMin <= -90 && h.pitchMax < 90)
        return message(text::kHoleBelow).arg(area, pitchText(h.pitchMax));
    if (h.allRound)
        return message(text::kHoleAllRound).arg(area, pitchText(h.pitchMin), pitchText(h.pitchMax));
    return message(text::kHoleAt)
        .arg(area, yawText(h.yaw), pitchText(h.pitch), yawText(h.yawMin), yawText(h.yawMax), pitchText(h.pitchMin),
             pitchText(h.pitchMax));
}

QString coverageFigures(const Coverage& c)
{
    if (c.status == CoverageStatus::BadLens)
        return message(text::kNoLens);
    if (c.status == CoverageStatus::NoShots)
        return message(text::kNoShots);
    QString line =
        message(text::kCovered).arg(percentText(c.coveredPercent)) + message(text::kSeparator) + holeText(c.holes);
    // Sharing needs a second shot, and weakest is an index into shots, so neither is read for
    // fewer than two.
    if (c.shots.size() >= 2)
        line += message(text::kSeparator) + message(text::kWeakest).arg(num::intText(c.shots[c.weakest].id),
                                                               percentText(c.minSharedPercent));
    return line;
}

namespace {

// The status is neither tested nor written, so the keys are the same for a plan without shots or a
// usable lens. The entries of shared_percent carry no ids: they belong to the shots at the same
// positions.
QJsonObject reportOf(const Coverage& c)
{
    QJsonArray shots;
    for (const CoveredShot& s : c.shots)
        shots.append(QJsonObject{{QStringLiteral("id"), s.id},
                                 {QStringLiteral("yaw"), yawValue(s.yaw)},
                                 {QStringLiteral("pitch"), pitchValue(s.pitch)}});
    QJsonArray holes;
    for (const CoverageHole& h : c.holes)
        holes.append(holeJson(h));
    QJsonArray shared;
    for (double p : c.sharedPercent)
        shared.append(rounded(p, 3));
    return QJsonObject{
        {QStringLiteral("hfov"), exactNumber(c.hfov)},
        {QStringLiteral("vfov"), exactNumber(c.vfov)},
        {QStringLiteral("shots"), shots},
        {QStringLiteral("covered_percent"), rounded(c.coveredPercent, 3)},
        {QStringLiteral("holes"), holes},
        {QStringLiteral("shared_percent"), shared},
        {QStringLiteral("min_shared_percent"), rounded(c.minSharedPercent, 3)},
    };
}

}  // namespace

QByteArray coverageJson(const Coverage& c) { return QJsonDocument(reportOf(c)).toJson(QJsonDocument::Indented); }

// A null fill or comparison leaves its keys out altogether, while an empty result still writes an
// empty array, so a reader can tell "not asked for" from "nothing found". `taken` is read only
// with a comparison and must be the plan whose shots its unplanned indices refer to.
QByteArray coverageJson(const Coverage& c, const FillShots* fill, const PlanComparison* comparison, const Plan& taken)
{
    QJsonObject report = reportOf(c);
    if (fill) {
        QJsonArray shots;
        for (const FillShot& s : fill->shots)
            shots.append(QJsonObject{{QStringLiteral("yaw"), yawValue(s.yaw)}, {QStringLiteral("pitch"), pitchValue(s.pitch)}});
        report.insert(QStringLiteral("fill_shots"), shots);
        report.insert(QStringLiteral("unreachable_percent"), rounded(fill->unreachablePercent, 3));
        // The holes that reach beyond the camera, left open: their share and how low they come.
        report.insert(QStringLiteral("open_sky_percent"), rounded(fill->openSkyPercent, 3));
        // Without open sky openSkyPitch is no measured edge, so null is written instead.
        report.insert(QStringLiteral("open_sky_pitch_min"),
            fill->openSkyPercent > 0 ? QJsonValue(rounded(fill->openSkyPitch, 2)) : QJsonValue());
    }
    if (comparison) {
        QJsonArray missing;
        for (const PlannedShot& s : comparison->missing)
            missing.append(QJsonObject{{QStringLiteral("id"), s.id},
                                       {QStringLiteral("yaw"), yawValue(s.yaw)},
                                       {QStringLiteral("pitch"), pitchValue(s.pitch)}});
        QJsonArray unplanned;
        for (int i : comparison->unplanned) {
            const Shot& s = taken.shots[i];
            // A shot without pictures has no id of its own and is given its position counted from
            // 1: index 4 becomes id 5.
            unplanned.append(QJsonObject{{QStringLiteral("id"), s.pictures.isEmpty() ? i + 1 : s.pictures.front().id},
                                         {QStringLiteral("file"), QFileInfo(s.file).fileName()},
                                         {QStringLiteral("yaw"), yawValue(s.yaw)},
                                         {QStringLiteral("pitch"), pitchValue(s.pitch)}});
        }
        report.insert(QStringLiteral("missing_planned"), missing);
        report.insert(QStringLiteral("unplanned_images"), unplanned);
    }
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

// The meaning of a warning's index depends on its kind: into plan.shots for NoAngles, into
// coverage.shots for Isolated, and -1 for AllAtZero, which concerns the whole import.
QVector<ImportWarning> importWarnings(const Plan& plan, const Coverage& coverage)
{
    QVector<ImportWarning> out;
    QVector<int> atZero;
    int withAngles = 0;
    for (int i = 0; i < plan.shots.size(); ++i) {
        const Shot& s = plan.shots[i];
        // Shots without a file were not read from an image, and those with a noAngles text are
        // already known to lack angles; neither may count for or against the all-at-zero case.
        if (s.file.isEmpty() || !s.noAngles.isEmpty())
            continue;
        ++withAngles;
        // Compares the angles as the coverage reads them, so a NaN pitch counts as 0 here too.
        if (coverageYaw(s.yaw) == 0 && coveragePitch(s.pitch) == 0)
            atZero.append(i);
    }
    // Images that carry no angles at all are no sign of the firmware fault.
    const bool allAtZero = withAngles >= 2 && atZero.size() == withAngles;
    // At least two images must agree, since a single one at 0/0 proves little; it gets a NoAngles
    // warning instead. The common warning replaces the separate ones for images at zero: with two
    // at 0/0 and a third with a noAngles text, the result is one AllAtZero and one NoAngles for
    // the third.
    if (allAtZero)
        out.append({ImportWarningKind::AllAtZero, -1});
    for (int i = 0; i < plan.shots.size(); ++i)
        if (!plan.shots[i].file.isEmpty() && (!plan.shots[i].noAngles.isEmpty() || (!allAtZero && atZero.contains(i))))
            out.append({ImportWarningKind::NoAngles, i});
    // A lone shot has no others to share with, so it is not reported as isolated.
    if (coverage.status == CoverageStatus::Ok && coverage.shots.size() >= 2)
        for (int i = 0; i < coverage.shots.size(); ++i)
            if (coverage.sharedPercent[i] < kMinSharedPercent)
                out.append({ImportWarningKind::Isolated, i});
    return out;
}

// Needs the plan and coverage the warning was made from, as its index is used unchecked.
QString importWarningText(const ImportWarning& w, const Plan& plan, const Coverage& coverage)
{
    switch (w.kind) {
    case ImportWarningKind::NoAngles:
        // Both texts go into one arg call, which replaces in a single pass, so a "%2" inside a
        // file name stays as it is.
        if (!plan.shots[w.shot].noAngles.isEmpty())
            return message(text::kReadWithoutAngles)
                .arg(QFileInfo(plan.shots[w.shot].file).fileName(), plan.shots[w.shot].noAngles);
        return message(text::kNoAngles).arg(QFileInfo(plan.shots[w.shot].file).fileName());
    case ImportWarningKind::AllAtZero:
        return message(text::kAllAtZero);
    case ImportWarningKind::Isolated:
        return message(text::kIsolated).arg(num::intText(coverage.shots[w.shot].id),
                                       percentText(coverage.sharedPercent[w.shot]));
    }
    return QString();
}
