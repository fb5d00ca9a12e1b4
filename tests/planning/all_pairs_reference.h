/*
 * Gives each planned shot at most one image and lists the images that no planned shot came near.
 * Directions become unit vectors, and the images are sorted into pitch rows as high as the search
 * radius, so a planned shot is measured against three rows at most. The pairs found are then
 * sorted and taken in order. Inside, images are numbered by their place in the list of
 * position-starting shots; the result gives indices into taken.shots.
 */
#pragma once
// The pairing of planned shots with images as it was first written: every pair within
// the radius, sorted by angle, then planned shot, then image, taken greedily. It held
// every pair in memory; the program's pairing must give exactly its result, and the
// comparison's benchmark sets the two side by side.
#include "coverage_compare.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace reference {

inline constexpr double kRadian = 3.14159265358979323846 / 180;
struct Direction {
    double x = 0, y = 0, z = 0;
};
inline Direction directionOf(double yaw, double pitch)
{
    const double p = pitch * kRadian, y = yaw * kRadian;
    return {std::cos(p) * std::cos(y), std::cos(p) * std::sin(y), std::sin(p)};
}
// atan2 of the cross and dot products stays accurate for very small angles, where an arccosine of
// the dot product loses digits.
inline double angleBetween(const Direction& a, const Direction& b)
{
    const double cross = std::hypot(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    return std::atan2(cross, a.x * b.x + a.y * b.y + a.z * b.z) / kRadian;
}

struct Result {
    // One entry per planned shot, -1 where no image was taken for it.
    QVector<int> takenBy;
    QVector<int> unplanned;
};

inline Result allPairsSorted(const QVector<PlannedShot>& planned, const Plan& taken)
{
    Result out;
    out.takenBy.fill(-1, planned.size());
    // A quarter of the narrower field of view: 80 by 60 degrees gives 15, and so 12 rows below.
    const double radius = std::min(taken.lens.hfov, taken.lens.vfov) / 4;
    QVector<int> images;
    for (int i = 0; i < taken.shots.size(); ++i)
        if (startsPosition(taken.shots[i]))
            images.append(i);
    const int rows = std::max(1, static_cast<int>(std::ceil(180 / radius)));
    // The clamp matters at the zenith: with radius 15, pitch 90 gives row 12 and is brought back
    // to 11.
    auto rowOf = [&](double pitch) { return std::clamp(static_cast<int>((pitch + 90) / radius), 0, rows - 1); };
    std::vector<std::vector<int>> byRow(static_cast<size_t>(rows));
    std::vector<Direction> imageDirection(static_cast<size_t>(images.size()));
    for (int k = 0; k < images.size(); ++k) {
        const Shot& s = taken.shots[images[k]];
        // An image without a finite direction enters no row, is never near, and so ends up in
        // unplanned.
        if (!std::isfinite(s.yaw) || !std::isfinite(s.pitch))
            continue;
        const double pitch = std::clamp(s.pitch, -90.0, 90.0);
        imageDirection[static_cast<size_t>(k)] = directionOf(s.yaw, pitch);
        byRow[static_cast<size_t>(rowOf(pitch))].push_back(k);
    }
    std::vector<std::tuple<double, int, int>> pairs;  // angle, planned, image
    std::vector<bool> near(static_cast<size_t>(images.size()), false);
    for (int p = 0; p < planned.size(); ++p) {
        const double pitch = std::clamp(planned[p].pitch, -90.0, 90.0);
        const Direction d = directionOf(planned[p].yaw, pitch);
        const int row = rowOf(pitch);
        // Two directions are at least as far apart as their pitches, so nothing within the radius
        // lies beyond the neighbouring rows.
        for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r)
            for (int k : byRow[static_cast<size_t>(r)]) {
                const double angle = angleBetween(d, imageDirection[static_cast<size_t>(k)]);
                if (angle <= radius) {
                    pairs.emplace_back(angle, p, k);
                    // Set even if the pair is not taken later: a second image near an already
                    // matched shot is in neither list.
                    near[static_cast<size_t>(k)] = true;
                }
            }
    }
    std::sort(pairs.begin(), pairs.end());
    std::vector<bool> used(static_cast<size_t>(images.size()), false);
    for (const auto& [angle, p, k] : pairs) {
        (void)angle;
        if (out.takenBy[p] >= 0 || used[static_cast<size_t>(k)])
            continue;
        out.takenBy[p] = images[k];
        used[static_cast<size_t>(k)] = true;
    }
    for (int k = 0; k < images.size(); ++k)
        if (!near[static_cast<size_t>(k)])
            out.unplanned.append(images[k]);
    return out;
}

}  // namespace reference
