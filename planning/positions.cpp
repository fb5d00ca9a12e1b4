/*
 * Reduces a plan's shots to one image per camera position. The lower-cased stems of the JPEG files
 * form a set against which RAW files are tested; what survives is grouped into positions, and the
 * first index of each group feeds the coverage. Indices refer to the list passed in, so shotsAt
 * needs that same list.
 */
#include "positions.h"

#include "hugin.h"

#include <QSet>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

bool hasExtension(const QString& file, const char* extension)
{
    return file.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

// The path without its four-character extension, case kept (".DNG" and ".JPG").
QString stem(const QString& file) { return file.left(file.size() - 4); }

QSet<QString> jpegStems(const QVector<Shot>& shots)
{
    QSet<QString> stems;
    for (const Shot& shot : shots)
        if (hasExtension(shot.file, ".jpg"))
            stems.insert(stem(shot.file).toLower());
    return stems;
}

bool bracketed(const QVector<Shot>& shots)
{
    for (const Shot& shot : shots)
        for (const Picture& picture : shot.pictures)
            if (picture.bracket > 1)
                return true;
    return false;
}

bool rawWithJpeg(const QString& file, const QSet<QString>& jpegs)
{
    return hasExtension(file, ".dng") && jpegs.contains(stem(file).toLower());
}

}  // namespace

// `index` must be valid. Each call rebuilds the JPEG set, so a loop over a plan is better served
// by oneImagePerShot, which builds it once.
bool isRawTwin(const QVector<Shot>& shots, int index) { return rawWithJpeg(shots[index].file, jpegStems(shots)); }

QVector<int> oneImagePerShot(const QVector<Shot>& shots)
{
    const QSet<QString> jpegs = jpegStems(shots);
    QVector<int> kept;
    for (int i = 0; i < shots.size(); ++i)
        if (!rawWithJpeg(shots[i].file, jpegs))
            kept.append(i);
    return kept;
}

QVector<QVector<int>> shotPositions(const QVector<Shot>& shots)
{
    const QVector<int> kept = oneImagePerShot(shots);
    QVector<QVector<int>> positions;
    // Twins throw the bracket numbers off: DNG and JPG files listed in turn for one set carry 1,
    // 2, 3, 1, 2, 3, so its JPGs hold 2, 1, 3 and would split in two by number. Counting by threes
    // keeps them together; a last group may be shorter.
    if (kept.size() < shots.size() && bracketed(shots)) {
        for (int k = 0; k < kept.size(); ++k) {
            if (k % 3 == 0)
                positions.append(QVector<int>());
            positions.back().append(kept[k]);
        }
        return positions;
    }
    for (int i : kept) {
        // The first image opens a position even if its bracket is 2 or 3, so back() has a list to
        // append to.
        if (positions.isEmpty() || startsPosition(shots[i]))
            positions.append(QVector<int>());
        positions.back().append(i);
    }
    return positions;
}

QVector<int> oneImagePerPosition(const QVector<Shot>& shots)
{
    QVector<int> firsts;
    for (const QVector<int>& position : shotPositions(shots))
        firsts.append(position.front());
    return firsts;
}

QVector<Shot> shotsAt(const QVector<Shot>& shots, const QVector<int>& indices)
{
    QVector<Shot> out;
    out.reserve(indices.size());
    for (int i : indices)
        out.append(shots[i]);
    return out;
}

namespace {

// The lens the first image with a usable focal length and size names; nothing when
// none does.
std::optional<Lens> lensNamedBy(const QVector<Shot>& shots)
{
    for (const Shot& shot : shots) {
        if (!(shot.focal35 > 0.0) || !std::isfinite(shot.focal35) || shot.width <= 0 || shot.height <= 0)
            continue;
        const double across = angleOfViewFrom35mm(shot.focal35, QSize(shot.width, shot.height));
        const double down = angleOfViewFrom35mm(shot.focal35, QSize(shot.height, shot.width));
        // The negated comparison also turns away NaN, and the search goes on with the next image.
        if (!(across > 0.0 && across < 180.0 && down > 0.0 && down < 180.0))
            continue;
        return Lens{across, down, shot.width, shot.height};
    }
    return std::nullopt;
}

}  // namespace

Plan coveragePlanOf(const Plan& plan)
{
    const bool imported = std::any_of(plan.shots.begin(), plan.shots.end(), [](const Shot& s) { return !s.file.isEmpty(); });
    if (!imported)
        return plan;
    Plan counted;
    // Looks through all shots, RAW twins included, so a focal length named only by a DNG still
    // counts.
    counted.lens = lensNamedBy(plan.shots).value_or(plan.lens);
    counted.shots = shotsAt(plan.shots, oneImagePerPosition(plan.shots));
    // Each position is counted once, whatever bracket its first picture had.
    for (Shot& shot : counted.shots)
        for (Picture& picture : shot.pictures)
            picture.bracket = 1;
    return counted;
}
