/*
 * Reads the planned shots out of a Papywizard XML text and pairs them with the pictures of a taken
 * plan by the angle between their directions. The parser yields either a list of shots or an error
 * text with an empty list. The comparison takes that list and the taken plan, collects the close
 * pairs and hands them out nearest first, leaving the planned shots without a picture and the
 * pictures far from the plan. The two text functions at the end only phrase that result.
 */
#include "coverage_compare.h"

#include "numbers.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr double kRadian = 3.14159265358979323846 / 180;

namespace text {
const char* const kAt = "line %1, column %2: %3";
const char* const kNoDocument = "not a Papywizard document";
const char* const kNoPosition = "a pict without a position";
const char* const kBadAngle = "the position's %1 is no number";
const char* const kSummary = "%1: %2 of %3 planned shots taken, %4 missing, %5 far from every planned shot";
const char* const kOneImage = "1 image";
const char* const kImages = "%1 images";
const char* const kMissing = "missing planned shot %1: yaw %2 pitch %3";
}  // namespace text

QString message(const char* t) { return QString::fromUtf8(t); }

QString at(const QXmlStreamReader& r, const QString& what)
{
    return message(text::kAt).arg(num::intText(r.lineNumber()), num::intText(r.columnNumber()), what);
}

// A point on the unit sphere: x points to yaw 0 pitch 0, z to pitch +90.
struct Direction {
    double x = 0, y = 0, z = 0;
};

// Sine and cosine make the yaw wrap by themselves: at pitch 0, yaw 179 and yaw -179 come out 2
// degrees apart.
Direction directionOf(double yaw, double pitch)
{
    const double p = pitch * kRadian, y = yaw * kRadian;
    return {std::cos(p) * std::cos(y), std::cos(p) * std::sin(y), std::sin(p)};
}

// Degrees from 0 to 180. The arctangent of cross and dot product stays exact for nearly equal
// directions, where an arccosine of the dot product loses digits.
double angleBetween(const Direction& a, const Direction& b)
{
    const double cross = std::hypot(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    return std::atan2(cross, a.x * b.x + a.y * b.y + a.z * b.z) / kRadian;
}

// Reads a position angle; false when it is missing or no finite number.
bool angleOf(const QXmlStreamAttributes& a, const char* name, double& out)
{
    bool ok = false;
    out = a.value(QLatin1String(name)).toString().toDouble(&ok);
    return ok && std::isfinite(out);
}

}  // namespace

PlannedShots readPlannedShots(const QString& text)
{
    PlannedShots out;
    QXmlStreamReader r(text);
    bool root = false;
    // Only the first position inside a pict is read; one outside a pict is passed over.
    bool inPict = false, positioned = false;
    int id = 0, bracket = 1;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!root) {
                if (r.name() != QLatin1String("papywizard")) {
                    out.error = at(r, message(text::kNoDocument));
                    return out;
                }
                root = true;
            } else if (r.name() == QLatin1String("pict")) {
                inPict = true;
                positioned = false;
                id = r.attributes().value(QLatin1String("id")).toString().toInt();
                bool ok = false;
                // A missing or unreadable bracket counts as 1, so a pict without brackets is kept
                // as a shot.
                bracket = r.attributes().value(QLatin1String("bracket")).toString().toInt(&ok);
                if (!ok)
                    bracket = 1;
            } else if (inPict && !positioned && r.name() == QLatin1String("position")) {
                positioned = true;
                PlannedShot shot;
                shot.id = id;
                const char* bad = !angleOf(r.attributes(), "yaw", shot.yaw)       ? "yaw"
                                  : !angleOf(r.attributes(), "pitch", shot.pitch) ? "pitch"
                                                                                  : nullptr;
                if (bad) {
                    out.error = at(r, message(text::kBadAngle).arg(QLatin1String(bad)));
                    out.shots.clear();
                    return out;
                }
                // Later pictures of a bracket set are dropped only after their angles were read,
                // so a bad angle in bracket 2 still rejects the document.
                if (bracket <= 1)
                    out.shots.append(shot);
            }
        } else if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("pict")) {
            if (!positioned) {
                out.error = at(r, message(text::kNoPosition));
                out.shots.clear();
                return out;
            }
            inPict = false;
        }
    }
    // Broken XML may show only after some shots were read; they are discarded so that no partial
    // plan is returned with an error.
    if (r.hasError()) {
        out.error = at(r, r.errorString());
        out.shots.clear();
    } else if (!root) {
        out.error = at(r, message(text::kNoDocument));
    }
    return out;
}

PlanComparison comparePlanned(const QVector<PlannedShot>& planned, const Plan& taken)
{
    PlanComparison c;
    c.planned = planned.size();
    // Per planned shot an index into taken.shots, -1 while no picture has taken it.
    c.takenBy.fill(-1, planned.size());
    // A NaN angle fails these comparisons too and counts as a bad lens.
    const bool lens = taken.lens.hfov > 0 && taken.lens.hfov < 180 && taken.lens.vfov > 0 && taken.lens.vfov < 180;
    QVector<int> images;
    for (int i = 0; i < taken.shots.size(); ++i)
        if (startsPosition(taken.shots[i]))
            images.append(i);
    c.images = images.size();
    c.status = !lens ? CoverageStatus::BadLens : images.isEmpty() ? CoverageStatus::NoShots : CoverageStatus::Ok;
    // Without a lens there is no radius to match by: every planned shot is missing and no picture
    // is listed as unplanned.
    if (!lens) {
        c.missing = planned;
        return c;
    }
    // A quarter of the shorter side: a 60 x 40 degree picture matches within 10 degrees.
    c.radius = std::min(taken.lens.hfov, taken.lens.vfov) / 4;

    // Images by rows of the radius's height, so that each planned shot looks at its own
    // rows and their neighbours only, whatever the number of entries.
    const int rows = std::max(1, static_cast<int>(std::ceil(180 / c.radius)));
    // With radius 10 there are 18 rows; pitch +90 computes to row 18 and is held at 17. Directions
    // within the radius differ by no more than that in pitch, so they lie at most one row apart.
    auto rowOf = [&](double pitch) { return std::clamp(static_cast<int>((pitch + 90) / c.radius), 0, rows - 1); };
    std::vector<std::vector<int>> byRow(static_cast<size_t>(rows));
    std::vector<Direction> imageDirection(static_cast<size_t>(images.size()));
    std::vector<bool> usable(static_cast<size_t>(images.size()), false);
    for (int k = 0; k < images.size(); ++k) {
        const Shot& s = taken.shots[images[k]];
        // A picture with a non-finite angle enters no row, so it takes no planned shot and ends up
        // unplanned.
        if (!std::isfinite(s.yaw) || !std::isfinite(s.pitch))
            continue;
        const double pitch = std::clamp(s.pitch, -90.0, 90.0);
        imageDirection[static_cast<size_t>(k)] = directionOf(s.yaw, pitch);
        usable[static_cast<size_t>(k)] = true;
        byRow[static_cast<size_t>(rowOf(pitch))].push_back(k);
    }
    std::vector<std::tuple<double, int, int>> pairs;  // angle, planned, image
    // Set for closeness alone, not for a match: a second picture of the same planned shot stays
    // unmatched but is not reported as unplanned.
    std::vector<bool> nearPlanned(static_cast<size_t>(images.size()), false);
    for (int p = 0; p < planned.size(); ++p) {
        const double pitch = std::clamp(planned[p].pitch, -90.0, 90.0);
        const Direction d = directionOf(planned[p].yaw, pitch);
        const int row = rowOf(pitch);
        for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r)
            for (int k : byRow[static_cast<size_t>(r)]) {
                const double angle = angleBetween(d, imageDirection[static_cast<size_t>(k)]);
                if (angle <= c.radius) {
                    pairs.emplace_back(angle, p, k);
                    nearPlanned[static_cast<size_t>(k)] = true;
                }
            }
    }
    // Equal angles fall back to planned order, then image order, so the result is repeatable.
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> used(static_cast<size_t>(images.size()), false);
    // Each planned shot gets at most one picture and each picture serves one shot. With radius 10,
    // shots planned at yaw 0 and 10 and a single picture at yaw 4, all at pitch 0, the pairs are 4
    // and 6 degrees: the first shot takes the picture, the second is missing.
    for (const auto& [angle, p, k] : pairs) {
        (void)angle;
        if (c.takenBy[p] >= 0 || used[static_cast<size_t>(k)])
            continue;
        c.takenBy[p] = images[k];
        used[static_cast<size_t>(k)] = true;
    }
    for (int p = 0; p < planned.size(); ++p)
        if (c.takenBy[p] < 0)
            c.missing.append(planned[p]);
    for (int k = 0; k < images.size(); ++k)
        if (!nearPlanned[static_cast<size_t>(k)])
            c.unplanned.append(images[k]);
    return c;
}

QString comparisonSummary(const PlanComparison& c, const QString& folder)
{
    const int unplanned = c.unplanned.size();
    const QString images = unplanned == 1 ? message(text::kOneImage) : message(text::kImages).arg(num::intText(unplanned));
    // All values go into one arg call, so a "%2" in the folder name is not mistaken for a
    // placeholder.
    return message(text::kSummary)
        .arg(folder, num::intText(c.planned - c.missing.size()), num::intText(c.planned), num::intText(c.missing.size()),
             images);
}

// A pict whose id was missing or unreadable appears here as shot 0.
QString missingShotText(const PlannedShot& shot)
{
    auto whole = [](double v) { return num::intText(num::roundToInt(v)); };
    return message(text::kMissing).arg(num::intText(shot.id), whole(shot.yaw), whole(shot.pitch));
}
