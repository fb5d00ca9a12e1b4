#include "coverage.h"

#include "numbers.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kRadian = kPi / 180;
constexpr double kSphere = 4 * kPi;
constexpr int kRows = static_cast<int>(180 / kCoverageRowDegrees + 0.5);
// Uncovered stretches narrower than this (radians) are the seams of pictures that
// touch, left open only by rounding.
constexpr double kSeam = 1e-6;

// acos within 2.2e-8 radians (Abramowitz and Stegun 4.4.46). The row loop takes two
// inverse sines or cosines for every picture in every row; the library's exact ones
// cost a sixth of the whole computation for a large folder.
double quickAcos(double x)
{
    const double a = std::abs(x);
    const double a2 = a * a;
    const double a4 = a2 * a2;
    // The polynomial in pairs, so that its terms do not wait on each other.
    const double p01 = 1.5707963050 - 0.2145988016 * a;
    const double p23 = 0.0889789874 - 0.0501743046 * a;
    const double p45 = 0.0308918810 - 0.0170881256 * a;
    const double p67 = 0.0066700901 - 0.0012624911 * a;
    const double p = (p01 + p23 * a2) + (p45 + p67 * a2) * a4;
    const double r = std::sqrt(1 - a) * p;
    return x >= 0 ? r : kPi - r;
}

double quickAsin(double x) { return kPi / 2 - quickAcos(x); }

// In [-180, 180). Reduced first, so that a yaw too large to change by 180 keeps its direction.
double usedYaw(double yaw)
{
    if (!std::isfinite(yaw))
        return 0.0;
    const double reduced = num::flooredMod(yaw, 360);
    return reduced >= 180 ? reduced - 360 : reduced;
}
double usedPitch(double pitch) { return std::isnan(pitch) ? 0.0 : std::clamp(pitch, -90.0, 90.0); }

// Comparisons with NaN fail, so a NaN angle of view is refused as well.
bool usableAngle(double degrees) { return degrees > 0 && degrees < 180; }
bool usableLens(const Lens& lens) { return usableAngle(lens.hfov) && usableAngle(lens.vfov); }

// How one of a picture's top and bottom edges bounds c = cos(theta) at the latitude
// whose tangent is t: c >= t * ratio, c <= t * ratio, or, where the edge's plane holds
// the vertical, by the side of the horizon alone (inside while t * ratio <= 0).
enum class Sense : std::int8_t { Lower, Upper, Horizon };

struct EdgeBound {
    Sense sense = Sense::Horizon;
    double ratio = 0.0;
};

// The bound of coef * c >= t * rhs.
EdgeBound edgeBound(double coef, double rhs)
{
    if (coef > 0)
        return {Sense::Lower, rhs / coef};
    if (coef < 0)
        return {Sense::Upper, rhs / coef};
    return {Sense::Horizon, rhs};
}

// Narrows [lo, hi]; false when nothing is left.
bool narrow(Sense sense, double ratio, double t, double& lo, double& hi)
{
    const double bound = t * ratio;
    switch (sense) {
    case Sense::Lower:
        lo = std::max(lo, bound);
        break;
    case Sense::Upper:
        hi = std::min(hi, bound);
        break;
    case Sense::Horizon:
        if (bound > 0)
            return false;
        break;
    }
    return lo <= hi;
}

constexpr int kMaxTurns = 5;

// A picture in the terms of one latitude circle. Relative to the picture's yaw, a
// direction at latitude phi and longitude offset theta (0..pi, the picture is
// symmetric) is inside when, with c = cos(theta) and t = tan(phi),
//   (sin p + tanV cos p) c >= t (cos p - tanV sin p)     (top edge)
//   (tanV cos p - sin p) c >= -t (cos p + tanV sin p)    (bottom edge)
//   sin(theta - beta) <= t * xScale                      (left and right edge)
// for the pitch p. Read for every picture in every row, so kept within a cache line.
struct Frustum {
    double yaw = 0.0;  // radians in [-pi, pi)
    double topRatio = 0.0, bottomRatio = 0.0;
    double xScale = 0.0, beta = 0.0;
    Sense topSense = Sense::Horizon, bottomSense = Sense::Horizon;
    std::int8_t turns = 0;
    std::int16_t turnRow[kMaxTurns] = {-1, -1, -1, -1, -1};  // see Extent::turn
};

// What the rows are planned from.
struct Extent {
    double latLow = 0.0, latHigh = 0.0;  // radians
    // Where the outline turns or runs level: the middles of the top and bottom edge,
    // the corners, and the peak of the side edges when they have one inside. There the
    // covered longitudes change fastest or bend with latitude, and one line through
    // the middle of a row misjudges them.
    double turn[kMaxTurns] = {};
    int turns = 0;
    bool holdsNorthPole = false, holdsSouthPole = false;
};

// Latitude of the camera-frame direction (x, y, 1).
double latitudeOf(double x, double y, double sinPitch, double cosPitch)
{
    return std::asin(std::clamp((y * cosPitch + sinPitch) / std::sqrt(x * x + y * y + 1), -1.0, 1.0));
}

// The lowest and highest latitude a picture reaches: along its top and bottom edges
// latitude changes monotonically from the middle to the corners, along its side
// edges it may peak once inside; a pole inside the picture is its extreme.
Extent extentOf(double sinPitch, double cosPitch, double tanH, double tanV)
{
    Extent e;
    double low = kPi, high = -kPi;
    auto take = [&](double x, double y) {
        const double lat = latitudeOf(x, y, sinPitch, cosPitch);
        e.turn[e.turns++] = lat;
        low = std::min(low, lat);
        high = std::max(high, lat);
    };
    take(0, tanV);
    take(0, -tanV);
    take(tanH, tanV);
    take(tanH, -tanV);
    if (sinPitch != 0) {
        const double peak = (1 + tanH * tanH) * cosPitch / sinPitch;
        if (std::abs(peak) <= tanV)
            take(tanH, peak);
    }
    e.holdsNorthPole = sinPitch > 0 && cosPitch <= tanV * sinPitch;
    e.holdsSouthPole = sinPitch < 0 && cosPitch <= -tanV * sinPitch;
    if (e.holdsNorthPole)
        high = kPi / 2;
    if (e.holdsSouthPole)
        low = -kPi / 2;
    e.latLow = low - 1e-9;
    e.latHigh = high + 1e-9;
    return e;
}

struct Outline {
    Frustum frustum;
    Extent extent;
};

Outline outlineOf(double yawDegrees, double pitchDegrees, double tanH, double tanV)
{
    const double pitch = pitchDegrees * kRadian;
    const double sp = std::sin(pitch);
    const double cp = std::abs(pitchDegrees) == 90 ? 0.0 : std::cos(pitch);
    Frustum f;
    f.yaw = usedYaw(yawDegrees) * kRadian;
    const EdgeBound top = edgeBound(sp + tanV * cp, cp - tanV * sp);
    const EdgeBound bottom = edgeBound(tanV * cp - sp, -(cp + tanV * sp));
    f.topSense = top.sense;
    f.topRatio = top.ratio;
    f.bottomSense = bottom.sense;
    f.bottomRatio = bottom.ratio;
    const double r = std::sqrt(1 + tanH * tanH * cp * cp);
    f.xScale = tanH * sp / r;
    f.beta = std::atan2(tanH * cp, 1.0);
    return {f, extentOf(sp, cp, tanH, tanV)};
}

struct Arc {
    double from = 0.0;
    double to = 0.0;
    int shot = 0;
};

// The arcs of one row, gathered picture by picture and then put in the order of their
// start. The buffers keep their size from row to row.
class RowArcs {
public:
    // One picture leaves at most two offset ranges on both sides of its yaw, one of
    // them split at yaw +-180; room is left for rounding at the split.
    static constexpr size_t kPerPicture = 8;

    void clear(size_t pictures)
    {
        if (gathered_.size() < pictures * kPerPicture) {
            gathered_.resize(pictures * kPerPicture);
            keys_.resize(pictures * kPerPicture);
            sorted_.resize(pictures * kPerPicture);
        }
        size_ = 0;
        length_ = 0;
        buckets_ = std::max<size_t>(16, pictures);
        perRadian_ = static_cast<double>(buckets_) / kTwoPi;
        counts_.assign(buckets_ + 1, 0);
    }

    void push(double from, double to, int shot)
    {
        const size_t key = std::min(buckets_ - 1, static_cast<size_t>(std::max(0.0, (from + kPi) * perRadian_)));
        keys_[size_] = static_cast<std::uint32_t>(key);
        ++counts_[key + 1];
        gathered_[size_++] = Arc{from, to, shot};
        length_ += to - from;
    }

    // The length pushed since the last call.
    double takeLength() { return std::exchange(length_, 0.0); }

    // A row holds hundreds of arcs whose starts spread over the circle: counting them
    // into longitude buckets as they come leaves few arcs per bucket to put in order,
    // several times faster than a comparison sort.
    void sort()
    {
        std::partial_sum(counts_.begin(), counts_.end(), counts_.begin());
        for (size_t i = 0; i < size_; ++i)
            sorted_[counts_[keys_[i]]++] = gathered_[i];
        for (size_t i = 1; i < size_; ++i) {
            const Arc a = sorted_[i];
            size_t j = i;
            for (; j > 0 && a.from < sorted_[j - 1].from; --j)
                sorted_[j] = sorted_[j - 1];
            sorted_[j] = a;
        }
    }

    // The arcs in order, after sort().
    const Arc* begin() const { return sorted_.data(); }
    const Arc* end() const { return sorted_.data() + size_; }
    size_t size() const { return size_; }
    const Arc& operator[](size_t i) const { return sorted_[i]; }

private:
    std::vector<Arc> gathered_;
    std::vector<Arc> sorted_;
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint32_t> counts_;
    size_t size_ = 0;
    size_t buckets_ = 16;
    double perRadian_ = 0.0;
    double length_ = 0.0;
};

void pushWrapped(double start, double length, int shot, RowArcs& out)
{
    if (start < -kPi)
        start += kTwoPi;
    else if (start >= kPi)
        start -= kTwoPi;
    const double end = start + length;
    if (end > kPi) {
        out.push(start, kPi, shot);
        out.push(-kPi, end - kTwoPi, shot);
    } else {
        out.push(start, end, shot);
    }
}

// Offsets [t1, t2] on both sides of the yaw, joined where they meet.
void pushOffsets(double yaw, double t1, double t2, int shot, RowArcs& out)
{
    if (t2 <= t1)
        return;
    if (t1 <= 0 && t2 >= kPi)
        out.push(-kPi, kPi, shot);
    else if (t1 <= 0)
        pushWrapped(yaw - t2, 2 * t2, shot, out);
    else if (t2 >= kPi)
        pushWrapped(yaw + t1, 2 * (kPi - t1), shot, out);
    else {
        pushWrapped(yaw - t2, t2 - t1, shot, out);
        pushWrapped(yaw + t1, t2 - t1, shot, out);
    }
}

// Offsets from the yaw, 0..pi on either side, that a picture covers on one latitude
// circle: at most two ranges, where the circle crosses a picture around a pole twice.
struct Pieces {
    double from[2] = {0.0, 0.0};
    double to[2] = {0.0, 0.0};
    int size = 0;
    void add(double a, double b)
    {
        if (a < b) {
            from[size] = a;
            to[size] = b;
            ++size;
        }
    }
};

// For the latitude circle whose tangent is t.
Pieces piecesAt(const Frustum& f, double t)
{
    Pieces p;
    double lo = -1, hi = 1;
    if (!narrow(f.topSense, f.topRatio, t, lo, hi) || !narrow(f.bottomSense, f.bottomRatio, t, lo, hi))
        return p;
    const double thetaLow = hi >= 1 ? 0.0 : quickAcos(hi);
    const double thetaHigh = lo <= -1 ? kPi : quickAcos(lo);

    const double m = t * f.xScale;
    if (m < -1)
        return p;
    double firstEnd = kPi;           // the side edges leave [0, firstEnd] ...
    double secondStart = kPi + 1.0;  // ... and [secondStart, pi]
    if (m < 1) {
        const double alpha = quickAsin(m);
        firstEnd = alpha + f.beta;
        if (alpha >= f.beta)
            secondStart = kPi - alpha + f.beta;
    }
    if (secondStart <= firstEnd) {
        p.add(thetaLow, thetaHigh);
    } else {
        p.add(thetaLow, std::min(thetaHigh, firstEnd));
        p.add(std::max(thetaLow, secondStart), thetaHigh);
    }
    return p;
}

void pushPieces(const Frustum& f, const Pieces& p, int shot, RowArcs& out)
{
    for (int i = 0; i < p.size; ++i)
        pushOffsets(f.yaw, p.from[i], p.to[i], shot, out);
}

// The longitudes (radians within [-pi, pi]) a picture covers on the latitude circle
// whose tangent is t.
void appendArcs(const Frustum& f, double t, int shot, RowArcs& out) { pushPieces(f, piecesAt(f, t), shot, out); }

bool turnsIn(const Frustum& f, int row)
{
    for (int t = 0; t < f.turns; ++t)
        if (f.turnRow[t] == row)
            return true;
    return false;
}

// Lines across a row in which a picture's outline turns or runs level.
constexpr int kTurnLines = 4;

// The tangents of the latitudes of those lines in a row.
struct TurnLines {
    double tan[kTurnLines];
    double tanMiddle;
};

TurnLines turnLinesOf(double top, double height)
{
    TurnLines l;
    for (int j = 0; j < kTurnLines; ++j)
        l.tan[j] = std::tan(top - (j + 0.5) * height / kTurnLines);
    l.tanMiddle = std::tan(top - height / 2);
    return l;
}

// For a row in which the picture's outline turns or runs level: each range as wide as
// it is on average over the row's latitudes, around its mean middle. Where the number
// of ranges changes inside the row, the row's middle line decides.
void appendTurnArcs(const Frustum& f, const TurnLines& lines, int shot, RowArcs& out)
{
    double width[2] = {0, 0}, middle[2] = {0, 0};
    int present[2] = {0, 0};
    bool onYaw[2] = {true, true}, onBack[2] = {true, true};
    int size = 0;
    for (int j = 0; j < kTurnLines; ++j) {
        const Pieces p = piecesAt(f, lines.tan[j]);
        if (p.size == 0)
            continue;
        if (size != 0 && p.size != size) {
            appendArcs(f, lines.tanMiddle, shot, out);
            return;
        }
        size = p.size;
        for (int i = 0; i < size; ++i) {
            width[i] += p.to[i] - p.from[i];
            middle[i] += (p.from[i] + p.to[i]) / 2;
            ++present[i];
            onYaw[i] = onYaw[i] && p.from[i] <= 0;
            onBack[i] = onBack[i] && p.to[i] >= kPi;
        }
    }
    // A range that starts on the yaw or ends behind it keeps doing so, so that the arcs
    // on both sides stay one.
    Pieces mean;
    for (int i = 0; i < size; ++i) {
        const double w = width[i] / kTurnLines;
        const double m = middle[i] / present[i];
        if (onYaw[i])
            mean.add(0, std::min(kPi, w));
        else if (onBack[i])
            mean.add(std::max(0.0, kPi - w), kPi);
        else
            mean.add(std::max(0.0, m - w / 2), std::min(kPi, m + w / 2));
    }
    // Averaged apart, the two ranges may reach into each other: a picture never covers
    // a direction twice.
    if (mean.size == 2 && mean.from[1] <= mean.to[0]) {
        mean.to[0] = std::max(mean.to[0], mean.to[1]);
        mean.size = 1;
    }
    pushPieces(f, mean, shot, out);
}

struct Stretch {
    double from = 0.0;
    double to = 0.0;
};

// The union of arcs sorted by their start, with seams closed.
void mergeArcs(const RowArcs& sorted, std::vector<Stretch>& merged)
{
    merged.clear();
    for (const Arc& a : sorted) {
        if (!merged.empty() && a.from <= merged.back().to + kSeam)
            merged.back().to = std::max(merged.back().to, a.to);
        else
            merged.push_back({a.from, a.to});
    }
}

// Adds for each arc the length that no other arc covers, from arcs sorted by their
// start: between one start and the next, the points beyond the second-farthest end
// seen so far lie in the arc that reaches farthest alone. Arcs of one picture never
// overlap, and arcs that only touch do not overlap either.
void addAlone(const RowArcs& sorted, double weight, std::vector<std::pair<int, double>>& alone)
{
    double farthest = -kTwoPi, second = -kTwoPi;
    int owner = -1;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const Arc& a = sorted[i];
        if (a.to > farthest) {
            second = farthest;
            farthest = a.to;
            owner = a.shot;
        } else if (a.to > second) {
            second = a.to;
        }
        const double next = i + 1 < sorted.size() ? sorted[i + 1].from : kTwoPi;
        const double length = std::min(next, farthest) - std::max(a.from, second);
        if (length > 0)
            alone.push_back({owner, length * weight});
    }
}

// A band of latitudes, looked at along its middle line: its true area per radian of
// longitude and the integrals that give the mean direction of a stretch of it.
struct Band {
    double top = 0.0;
    double height = 0.0;
    double tanMiddle = 0.0;
    double weight = 0.0;  // sin(top) - sin(bottom)
    double cos2 = 0.0;    // integral of cos^2 over the band's latitudes
    double sinCos = 0.0;  // integral of sin * cos
};

Band bandOf(double top, double height)
{
    const double bottom = top - height;
    auto cos2 = [](double p) { return (p + std::sin(p) * std::cos(p)) / 2; };
    auto sinCos = [](double p) { return std::sin(p) * std::sin(p) / 2; };
    Band b;
    b.top = top;
    b.height = height;
    b.tanMiddle = std::tan(top - height / 2);
    b.weight = std::sin(top) - std::sin(bottom);
    b.cos2 = cos2(top) - cos2(bottom);
    b.sinCos = sinCos(top) - sinCos(bottom);
    return b;
}

constexpr double kRowHeight = kPi / kRows;

Band rowBand(int k) { return bandOf(kPi / 2 - k * kRowHeight, kRowHeight); }

int rowAt(double latitude)
{
    return std::clamp(static_cast<int>(std::floor((kPi / 2 - latitude) / kRowHeight)), 0, kRows - 1);
}

// Rows that reach into a picture's latitude range.
std::pair<int, int> rowsOf(const Extent& e) { return {rowAt(e.latHigh), rowAt(e.latLow)}; }

struct Counted {
    QVector<CoveredShot> shots;
    std::vector<Frustum> frusta;  // both empty when the lens is not usable
    std::vector<Extent> extents;
};

Counted countedShots(const Plan& plan)
{
    Counted c;
    const bool lens = usableLens(plan.lens);
    const double tanH = std::tan(plan.lens.hfov * kRadian / 2);
    const double tanV = std::tan(plan.lens.vfov * kRadian / 2);
    for (int i = 0; i < plan.shots.size(); ++i) {
        const Shot& s = plan.shots[i];
        if (!startsPosition(s))
            continue;
        CoveredShot shot;
        shot.id = s.pictures.isEmpty() ? i + 1 : s.pictures.front().id;
        shot.index = i;
        shot.yaw = s.yaw;
        shot.pitch = s.pitch;
        c.shots.append(shot);
        if (lens) {
            Outline o = outlineOf(s.yaw, usedPitch(s.pitch), tanH, tanV);
            o.frustum.turns = static_cast<std::int8_t>(o.extent.turns);
            for (int t = 0; t < o.extent.turns; ++t)
                o.frustum.turnRow[t] = static_cast<std::int16_t>(rowAt(o.extent.turn[t]));
            c.frusta.push_back(o.frustum);
            c.extents.push_back(o.extent);
        }
    }
    return c;
}

// Shot indices per row, flat: bucket k is [begin[k], begin[k + 1]).
struct RowBuckets {
    std::vector<int> begin;
    std::vector<int> shots;
};

RowBuckets bucketsOf(const std::vector<Extent>& extents)
{
    RowBuckets b;
    b.begin.assign(static_cast<size_t>(kRows) + 1, 0);
    std::vector<std::pair<int, int>> spans;
    spans.reserve(extents.size());
    for (const Extent& e : extents) {
        const std::pair<int, int> span = rowsOf(e);
        spans.push_back(span);
        for (int k = span.first; k <= span.second; ++k)
            ++b.begin[static_cast<size_t>(k) + 1];
    }
    std::partial_sum(b.begin.begin(), b.begin.end(), b.begin.begin());
    b.shots.resize(static_cast<size_t>(b.begin.back()));
    std::vector<int> fill(b.begin.begin(), b.begin.end() - 1);
    for (size_t i = 0; i < spans.size(); ++i)
        for (int k = spans[i].first; k <= spans[i].second; ++k)
            b.shots[static_cast<size_t>(fill[static_cast<size_t>(k)]++)] = static_cast<int>(i);
    return b;
}

// The stretches between covered ones; one narrower than a seam is none.
void uncoveredOf(const std::vector<Stretch>& covered, std::vector<Stretch>& out)
{
    out.clear();
    double cursor = -kPi;
    for (const Stretch& s : covered) {
        if (s.from - cursor > kSeam)
            out.push_back({cursor, s.from});
        cursor = std::max(cursor, s.to);
    }
    if (kPi - cursor > kSeam)
        out.push_back({cursor, kPi});
}

// Whether a line has an uncovered stretch that overlaps none of another line's.
bool hasLoneStretch(const std::vector<Stretch>& line, const std::vector<Stretch>& other)
{
    size_t j = 0;
    for (const Stretch& s : line) {
        while (j < other.size() && other[j].to <= s.from)
            ++j;
        if (j == other.size() || other[j].from >= s.to)
            return true;
    }
    return false;
}

// Uncovered stretches of all bands, joined into holes.
class HoleFinder {
public:
    struct Line {
        size_t first = 0;
        size_t last = 0;
    };

    Line addLine(const std::vector<Stretch>& uncovered, const Band& band)
    {
        Line line{runs_.size(), runs_.size()};
        for (const Stretch& s : uncovered)
            addRun(s.from, s.to, band);
        line.last = runs_.size();
        // The stretch that starts at -180 goes on at +180.
        if (line.last - line.first >= 2 && runs_[line.first].from <= -kPi && runs_[line.last - 1].to >= kPi)
            unite(line.first, line.last - 1);
        return line;
    }

    // All stretches of the band at an open pole meet there.
    void closePole(const Line& line)
    {
        for (size_t i = line.first + 1; i < line.last; ++i)
            unite(line.first, i);
    }

    // Joins the stretches of neighbouring lines that overlap.
    void join(const Line& upper, const Line& lower)
    {
        size_t a = upper.first, b = lower.first;
        while (a < upper.last && b < lower.last) {
            if (std::min(runs_[a].to, runs_[b].to) > std::max(runs_[a].from, runs_[b].from))
                unite(a, b);
            if (runs_[a].to < runs_[b].to)
                ++a;
            else
                ++b;
        }
    }

    QVector<CoverageHole> holes()
    {
        struct Sum {
            double area = 0, x = 0, y = 0, z = 0;
        };
        std::vector<Sum> sums(runs_.size());
        for (size_t i = 0; i < runs_.size(); ++i) {
            Sum& s = sums[root(i)];
            s.area += runs_[i].area;
            s.x += runs_[i].x;
            s.y += runs_[i].y;
            s.z += runs_[i].z;
        }
        QVector<CoverageHole> out;
        for (const Sum& s : sums) {
            const double percent = s.area / kSphere * 100;
            if (percent < kMinHolePercent)
                continue;
            CoverageHole h;
            h.areaPercent = percent;
            const double length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
            const double across = std::hypot(s.x, s.y);
            if (length > 1e-9 * s.area) {
                h.pitch = std::atan2(s.z, across) / kRadian;
                h.yaw = across > 1e-9 * length ? std::atan2(s.y, s.x) / kRadian : 0.0;
                if (h.yaw == -180)
                    h.yaw = 180;
            }
            out.append(h);
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const CoverageHole& a, const CoverageHole& b) { return a.areaPercent > b.areaPercent; });
        return out;
    }

private:
    struct Run {
        double from, to;
        double area, x, y, z;
    };

    void addRun(double from, double to, const Band& band)
    {
        runs_.push_back(Run{from, to, (to - from) * band.weight, (std::sin(to) - std::sin(from)) * band.cos2,
                            (std::cos(from) - std::cos(to)) * band.cos2, (to - from) * band.sinCos});
        parent_.push_back(parent_.size());
    }

    size_t root(size_t i)
    {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }

    void unite(size_t a, size_t b) { parent_[root(a)] = root(b); }

    std::vector<Run> runs_;
    std::vector<size_t> parent_;
};

// The covered stretches on one latitude line.
void coverLine(const Counted& counted, double latitude, RowArcs& arcs, std::vector<Stretch>& covered)
{
    const double t = std::tan(latitude);
    arcs.clear(counted.frusta.size());
    for (size_t i = 0; i < counted.frusta.size(); ++i) {
        const Extent& e = counted.extents[i];
        if (e.latLow <= latitude && latitude <= e.latHigh)
            appendArcs(counted.frusta[i], t, static_cast<int>(i), arcs);
    }
    arcs.sort();
    mergeArcs(arcs, covered);
}

// What one band adds: its covered area, the stretches of its middle line, and per
// picture the lengths it covers and covers alone.
struct Slab {
    Band band;
    int row = 0;
    double coveredArea = 0.0;
    std::vector<Stretch> covered, uncovered;
    std::vector<double> own;  // per picture of the row's bucket, in its order
    std::vector<std::pair<int, double>> alone;
};

class Sampler {
public:
    Sampler(const std::vector<Frustum>& frusta, const RowBuckets& buckets) : frusta_(frusta), buckets_(buckets) {}

    // Row k, or a band inside it. Over a whole row, a picture whose edge runs level in
    // it is taken as it is on average over the row.
    void sample(int k, const Band& band, bool wholeRow, Slab& out)
    {
        out.band = band;
        out.row = k;
        const int first = buckets_.begin[static_cast<size_t>(k)];
        const int last = buckets_.begin[static_cast<size_t>(k) + 1];
        arcs_.clear(static_cast<size_t>(last - first));
        out.own.assign(static_cast<size_t>(last - first), 0.0);
        bool linesKnown = false;
        for (int b = first; b < last; ++b) {
            const int shot = buckets_.shots[static_cast<size_t>(b)];
            const Frustum& f = frusta_[static_cast<size_t>(shot)];
            if (wholeRow && turnsIn(f, k)) {
                if (!linesKnown)
                    lines_ = turnLinesOf(band.top, band.height);
                linesKnown = true;
                appendTurnArcs(f, lines_, shot, arcs_);
            } else {
                appendArcs(f, band.tanMiddle, shot, arcs_);
            }
            out.own[static_cast<size_t>(b - first)] = arcs_.takeLength() * band.weight;
        }
        arcs_.sort();
        mergeArcs(arcs_, out.covered);
        out.coveredArea = 0;
        for (const Stretch& s : out.covered)
            out.coveredArea += (s.to - s.from) * band.weight;
        out.alone.clear();
        addAlone(arcs_, band.weight, out.alone);
        uncoveredOf(out.covered, out.uncovered);
    }

private:
    const std::vector<Frustum>& frusta_;
    const RowBuckets& buckets_;
    RowArcs arcs_;
    TurnLines lines_;
};

// A row in which a hole begins or ends (an uncovered stretch of its middle line meets
// none of the row above or below, or one of theirs meets none of its) is looked at
// along this many lines instead: there one line misjudges how far the hole reaches
// (the notch between two pictures whose corners meet), and the pieces of a thin gap
// that runs at a slant meet only between the rows.
constexpr int kLinesInBoundaryRow = 6;

bool holeBeginsOrEnds(const Slab& row, const Slab& neighbour)
{
    return hasLoneStretch(row.uncovered, neighbour.uncovered) || hasLoneStretch(neighbour.uncovered, row.uncovered);
}

}  // namespace

Coverage computeCoverage(const Plan& plan)
{
    const Counted counted = countedShots(plan);
    Coverage result;
    result.hfov = plan.lens.hfov;
    result.vfov = plan.lens.vfov;
    result.status = !usableLens(plan.lens) ? CoverageStatus::BadLens
                    : counted.shots.isEmpty() ? CoverageStatus::NoShots
                                              : CoverageStatus::Ok;
    result.shots = counted.shots;

    const RowBuckets buckets = bucketsOf(counted.extents);
    Sampler sampler(counted.frusta, buckets);
    std::vector<double> own(counted.frusta.size()), alone(counted.frusta.size());
    double coveredArea = 0;
    HoleFinder finder;
    HoleFinder::Line last;
    bool first = true;
    // A picture that holds a pole may still leave stretches of the band around it
    // open; they are apart when the pole between them is covered.
    const bool northHeld = std::any_of(counted.extents.begin(), counted.extents.end(),
                                       [](const Extent& e) { return e.holdsNorthPole; });
    const bool southHeld = std::any_of(counted.extents.begin(), counted.extents.end(),
                                       [](const Extent& e) { return e.holdsSouthPole; });
    auto take = [&](const Slab& slab) {
        coveredArea += slab.coveredArea;
        const int* shots = buckets.shots.data() + buckets.begin[static_cast<size_t>(slab.row)];
        for (size_t i = 0; i < slab.own.size(); ++i)
            own[static_cast<size_t>(shots[i])] += slab.own[i];
        for (const auto& a : slab.alone)
            alone[static_cast<size_t>(a.first)] += a.second;
        const HoleFinder::Line line = finder.addLine(slab.uncovered, slab.band);
        if (first && !northHeld)
            finder.closePole(line);
        if (!first)
            finder.join(last, line);
        last = line;
        first = false;
    };

    Slab above, here, below, part;
    sampler.sample(0, rowBand(0), true, here);
    for (int k = 0; k < kRows; ++k) {
        if (k + 1 < kRows)
            sampler.sample(k + 1, rowBand(k + 1), true, below);
        const bool boundary =
            (k > 0 && holeBeginsOrEnds(here, above)) || (k + 1 < kRows && holeBeginsOrEnds(here, below));
        if (boundary) {
            const double top = kPi / 2 - k * kRowHeight;
            const double height = kRowHeight / kLinesInBoundaryRow;
            for (int j = 0; j < kLinesInBoundaryRow; ++j) {
                sampler.sample(k, bandOf(top - j * height, height), false, part);
                take(part);
            }
        } else {
            take(here);
        }
        std::swap(above, here);
        std::swap(here, below);
    }
    if (!southHeld)
        finder.closePole(last);
    result.coveredPercent = std::min(100.0, coveredArea / kSphere * 100);
    result.holes = finder.holes();

    for (int i = 0; i < result.shots.size(); ++i) {
        const size_t s = static_cast<size_t>(i);
        // Own and alone lengths are summed in different orders; what they differ by in
        // rounding alone is nothing shared.
        const double mine = s < own.size() ? own[s] : 0.0;
        const double shared = s < own.size() ? own[s] - alone[s] : 0.0;
        const double percent = shared > 1e-9 * mine ? std::min(100.0, shared / mine * 100) : 0.0;
        result.sharedPercent.append(percent);
        // Shares that differ only in digits no figure shows are equal: the first is the weakest.
        if (result.weakest < 0 || std::round(percent * 1000) < std::round(result.minSharedPercent * 1000)) {
            result.weakest = i;
            result.minSharedPercent = percent;
        }
    }
    return result;
}

CoverageMask uncoveredMask(const Plan& plan, int width, int height)
{
    CoverageMask mask;
    if (width < 1 || height < 1 || width > 8192 || height > 4096)
        return mask;
    mask.width = width;
    mask.height = height;
    mask.uncovered.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 1);
    const Counted counted = countedShots(plan);
    RowArcs arcs;
    std::vector<Stretch> covered;
    for (int y = 0; y < height; ++y) {
        coverLine(counted, kPi / 2 - (y + 0.5) * kPi / height, arcs, covered);
        std::uint8_t* line = mask.uncovered.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        size_t next = 0;
        for (int x = 0; x < width; ++x) {
            const double longitude = -kPi + (x + 0.5) * kTwoPi / width;
            while (next < covered.size() && covered[next].to < longitude)
                ++next;
            if (next < covered.size() && covered[next].from <= longitude)
                line[x] = 0;
        }
    }
    return mask;
}

namespace {

// The texts the window and the import show; numbers follow the program's rules.
namespace text {
const char* const kNoLens = "no coverage: the angles of view must lie above 0 and below 180 degrees";
const char* const kNoShots = "no coverage: no shots";
const char* const kCovered = "covered %1 %";
const char* const kNoHoles = "no holes";
const char* const kHoleAt = "%1 % at yaw %2 pitch %3";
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

QString message(const char* t) { return QString::fromUtf8(t); }

QString percentText(double percent) { return num::decimalText(num::roundTo(percent, 1) + 0.0); }

// Whole degrees; -180 is shown as 180, the same direction.
QString yawText(double yaw)
{
    const long long y = num::roundToInt(yaw);
    return num::intText(y == -180 ? 180 : y);
}

QString holeText(const QVector<CoverageHole>& holes)
{
    if (holes.isEmpty())
        return message(text::kNoHoles);
    const CoverageHole& h = holes.front();
    const QString where = message(text::kHoleAt).arg(percentText(h.areaPercent), yawText(h.yaw),
                                                     num::intText(num::roundToInt(h.pitch)));
    return holes.size() == 1 ? message(text::kOneHole).arg(where)
                             : message(text::kHoles).arg(num::intText(holes.size()), where);
}

double rounded(double value, int places) { return num::roundTo(value, places) + 0.0; }

QJsonValue exactNumber(double value) { return std::isfinite(value) ? QJsonValue(value) : QJsonValue(); }

}  // namespace

QString coverageFigures(const Coverage& c)
{
    if (c.status == CoverageStatus::BadLens)
        return message(text::kNoLens);
    if (c.status == CoverageStatus::NoShots)
        return message(text::kNoShots);
    QString line =
        message(text::kCovered).arg(percentText(c.coveredPercent)) + message(text::kSeparator) + holeText(c.holes);
    if (c.shots.size() >= 2)
        line += message(text::kSeparator) + message(text::kWeakest).arg(num::intText(c.shots[c.weakest].id),
                                                               percentText(c.minSharedPercent));
    return line;
}

QByteArray coverageJson(const Coverage& c)
{
    QJsonArray shots;
    for (const CoveredShot& s : c.shots)
        shots.append(QJsonObject{{QStringLiteral("id"), s.id},
                                 {QStringLiteral("yaw"), exactNumber(s.yaw)},
                                 {QStringLiteral("pitch"), exactNumber(s.pitch)}});
    QJsonArray holes;
    for (const CoverageHole& h : c.holes) {
        const double yaw = rounded(h.yaw, 2);
        holes.append(QJsonObject{{QStringLiteral("area_percent"), rounded(h.areaPercent, 3)},
                                 {QStringLiteral("yaw"), yaw == -180 ? 180.0 : yaw},
                                 {QStringLiteral("pitch"), rounded(h.pitch, 2)}});
    }
    QJsonArray shared;
    for (double p : c.sharedPercent)
        shared.append(rounded(p, 3));
    const QJsonObject report{
        {QStringLiteral("hfov"), exactNumber(c.hfov)},
        {QStringLiteral("vfov"), exactNumber(c.vfov)},
        {QStringLiteral("shots"), shots},
        {QStringLiteral("covered_percent"), rounded(c.coveredPercent, 3)},
        {QStringLiteral("holes"), holes},
        {QStringLiteral("shared_percent"), shared},
        {QStringLiteral("min_shared_percent"), rounded(c.minSharedPercent, 3)},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QVector<ImportWarning> importWarnings(const Plan& plan, const Coverage& coverage)
{
    QVector<ImportWarning> out;
    QVector<int> atZero;
    int withAngles = 0;
    for (int i = 0; i < plan.shots.size(); ++i) {
        const Shot& s = plan.shots[i];
        if (s.file.isEmpty() || !s.noAngles.isEmpty())
            continue;
        ++withAngles;
        if (usedYaw(s.yaw) == 0 && usedPitch(s.pitch) == 0)
            atZero.append(i);
    }
    // Images that carry no angles at all are no sign of the firmware fault.
    const bool allAtZero = withAngles >= 2 && atZero.size() == withAngles;
    if (allAtZero)
        out.append({ImportWarningKind::AllAtZero, -1});
    for (int i = 0; i < plan.shots.size(); ++i)
        if (!plan.shots[i].file.isEmpty() && (!plan.shots[i].noAngles.isEmpty() || (!allAtZero && atZero.contains(i))))
            out.append({ImportWarningKind::NoAngles, i});
    if (coverage.status == CoverageStatus::Ok && coverage.shots.size() >= 2)
        for (int i = 0; i < coverage.shots.size(); ++i)
            if (coverage.sharedPercent[i] < kMinSharedPercent)
                out.append({ImportWarningKind::Isolated, i});
    return out;
}

QString importWarningText(const ImportWarning& w, const Plan& plan, const Coverage& coverage)
{
    switch (w.kind) {
    case ImportWarningKind::NoAngles:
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
