#include "coverage_fill.h"

#include "generators.h"
#include "numbers.h"
#include "papywizard.h"
#include "planstate.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadian = kPi / 180;
// The reachable sphere counts as closed from this covered share on.
constexpr double kClosedPercent = 99.9;
// Map steps in degrees, coarse first; a finer one only where the coarse one leaves too
// much open. Pictures narrower than kNarrow degrees start on the finer one.
constexpr double kSteps[] = {0.5, 0.25, 0.125};
constexpr double kNarrow = 4.0;
// Pictures narrower than kTele degrees try both starts.
constexpr double kTele = 40.0;

// The open parts of the reachable sphere on an equirectangular map: row 0 at the top,
// column 0 at yaw -180. A point's weight is the area it stands for, 0 where nothing
// is to be covered.
class OpenMap {
public:
    // The holes of the plan within reach. Open patches that touch what `within` marks
    // open are kept however small: the slivers that new shots leave beside the old
    // ones belong to the hole and are closed too.
    OpenMap(const Plan& plan, double step, double reachPitch, const OpenMap* within = nullptr) : step_(step)
    {
        width_ = static_cast<int>(std::lround(360 / step));
        height_ = static_cast<int>(std::lround(180 / step));
        const CoverageMask mask = uncoveredMask(plan, width_, height_);
        weight_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0.0);
        if (mask.width != width_)
            return;
        for (int y = 0; y < height_; ++y) {
            const double w = std::cos(latitude(y) * kRadian) * (step * kRadian) * (step * kRadian);
            for (int x = 0; x < width_; ++x)
                if (mask.at(x, y))
                    weight_[index(x, y)] = w;
        }
        dropSpecksAndSky(reachPitch, within);
        // What stays above the reach belongs to a hole within it by the rounding only:
        // no picture covers it.
        for (int y = 0; y < height_ && latitude(y) > reachPitch; ++y)
            for (int x = 0; x < width_; ++x)
                weight_[index(x, y)] = 0;
        sums_.assign(static_cast<size_t>(height_), {});
        for (int y = 0; y < height_; ++y)
            resum(y);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    double step() const { return step_; }
    double latitude(int y) const { return 90 - (y + 0.5) * step_; }
    bool rowOpen(int y) const { return sums_[static_cast<size_t>(y)].back() > 0; }
    double total() const
    {
        double t = 0;
        for (const auto& s : sums_)
            t += s.back();
        return t;
    }

    // The open weight of columns first..last (unwrapped, last - first below the width
    // means a part of the row) in row y.
    double sum(int y, int first, int last) const
    {
        if (last < first)
            return 0.0;
        const std::vector<double>& s = sums_[static_cast<size_t>(y)];
        if (last - first + 1 >= width_)
            return s.back();
        const int a = wrap(first);
        const int n = last - first + 1;
        if (a + n <= width_)
            return s[static_cast<size_t>(a + n)] - s[static_cast<size_t>(a)];
        return s.back() - s[static_cast<size_t>(a)] + s[static_cast<size_t>(a + n - width_)];
    }

    // Calls f(x) for every column first..last of the row, wrapped.
    template <typename F>
    void forColumns(int first, int last, F f) const
    {
        const int n = std::min(last - first + 1, width_);
        for (int i = 0; i < n; ++i)
            f(wrap(first + i));
    }

    bool open(int x, int y) const { return weight_[index(x, y)] > 0; }
    double yawOf(int x) const { return -180 + (x + 0.5) * step_; }
    // Whether the cell holding the direction, or one beside it, is open.
    bool nearOpen(double yaw, double lat) const
    {
        const int x = static_cast<int>(std::floor((yaw + 180) / step_));
        const int y = std::clamp(static_cast<int>(std::floor((90 - lat) / step_)), 0, height_ - 1);
        for (int dy = -1; dy <= 1; ++dy) {
            const int ny = y + dy;
            if (ny < 0 || ny >= height_)
                continue;
            for (int dx = -1; dx <= 1; ++dx)
                if (weight_[index(wrap(x + dx), ny)] > 0)
                    return true;
        }
        return false;
    }
    void close(int x, int y) { weight_[index(x, y)] = 0; }
    void resum(int y)
    {
        std::vector<double>& s = sums_[static_cast<size_t>(y)];
        s.assign(static_cast<size_t>(width_) + 1, 0.0);
        for (int x = 0; x < width_; ++x)
            s[static_cast<size_t>(x) + 1] = s[static_cast<size_t>(x)] + weight_[index(x, y)];
    }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x); }
    int wrap(int x) const { return ((x % width_) + width_) % width_; }

    // Open patches smaller than the coverage's smallest hole are no holes: the seams
    // of pictures that touch, the map's rounding at their edges. Patches that reach
    // beyond the camera are open sky, not to be chased either.
    void dropSpecksAndSky(double reachPitch, const OpenMap* within)
    {
        const double beyond = reachPitch + kCoverageRowDegrees;
        std::vector<int> label(weight_.size(), -1);
        std::vector<size_t> stack;
        for (size_t start = 0; start < weight_.size(); ++start) {
            if (weight_[start] <= 0 || label[start] >= 0)
                continue;
            std::vector<size_t> patch;
            double area = 0;
            bool sky = false;
            bool inHole = false;
            stack.push_back(start);
            label[start] = 1;
            while (!stack.empty()) {
                const size_t i = stack.back();
                stack.pop_back();
                patch.push_back(i);
                area += weight_[i];
                const int x = static_cast<int>(i % static_cast<size_t>(width_));
                const int y = static_cast<int>(i / static_cast<size_t>(width_));
                sky = sky || latitude(y) > beyond;
                inHole = inHole || (within && within->nearOpen(yawOf(x), latitude(y)));
                auto visit = [&](int nx, int ny) {
                    const size_t j = index(wrap(nx), ny);
                    if (weight_[j] > 0 && label[j] < 0) {
                        label[j] = 1;
                        stack.push_back(j);
                    }
                };
                visit(x - 1, y);
                visit(x + 1, y);
                if (y > 0)
                    visit(x, y - 1);
                if (y + 1 < height_)
                    visit(x, y + 1);
                // Across a pole, the row goes on half a turn away.
                if (y == 0 || y + 1 == height_)
                    visit(x + width_ / 2, y);
            }
            if (sky || (!inHole && area / (4 * kPi) * 100 < kMinHolePercent))
                for (size_t i : patch)
                    weight_[i] = 0;
        }
    }

    double step_;
    int width_ = 0;
    int height_ = 0;
    std::vector<double> weight_;
    std::vector<std::vector<double>> sums_;
};

// Columns, relative to the column of a candidate's yaw, that its picture covers in one row.
struct Span {
    int row;
    int first;
    int last;
};

// What the pictures at one pitch cover of the open rows, for any yaw of a whole degree.
struct PitchSpans {
    double pitch = 0.0;
    std::vector<Span> spans;
};

void addRanges(const LatitudeRanges& r, int row, double step, std::vector<Span>& out)
{
    auto lowCol = [step](double degrees) { return static_cast<int>(std::ceil(degrees / step - 0.5)); };
    auto highCol = [step](double degrees) { return static_cast<int>(std::floor(degrees / step - 0.5)); };
    for (int k = 0; k < r.size; ++k) {
        const double f = r.from[k], t = r.to[k];
        // Offsets from the yaw, taken on both sides: they meet on the yaw and behind it.
        if (f <= 0 && t >= 180) {
            out.push_back({row, 0, static_cast<int>(std::lround(360 / step)) - 1});
        } else if (f <= 0) {
            out.push_back({row, lowCol(-t), highCol(t)});
        } else if (t >= 180) {
            out.push_back({row, lowCol(f), highCol(360 - f)});
        } else {
            out.push_back({row, lowCol(f), highCol(t)});
            out.push_back({row, lowCol(-t), highCol(-f)});
        }
    }
}

PitchSpans spansAt(const Lens& lens, double pitch, const OpenMap& map)
{
    PitchSpans ps;
    ps.pitch = pitch;
    std::vector<int> rows;
    std::vector<double> latitudes;
    for (int y = 0; y < map.height(); ++y)
        if (map.rowOpen(y)) {
            rows.push_back(y);
            latitudes.push_back(map.latitude(y));
        }
    const std::vector<LatitudeRanges> across = pictureAcross(lens, pitch, latitudes);
    for (size_t i = 0; i < rows.size(); ++i)
        addRanges(across[i], rows[i], map.step(), ps.spans);
    return ps;
}

struct Candidate {
    double score;
    int pitch;  // index into the pitches
    int yaw;    // whole degrees from -180
    bool operator<(const Candidate& o) const
    {
        if (score != o.score)
            return score < o.score;
        if (pitch != o.pitch)
            return pitch > o.pitch;
        return yaw > o.yaw;
    }
};

double scoreOf(const PitchSpans& ps, int yaw, const OpenMap& map)
{
    const int at = static_cast<int>(std::lround((yaw + 180) / map.step()));
    double s = 0;
    for (const Span& span : ps.spans)
        s += map.sum(span.row, at + span.first, at + span.last);
    return s;
}

template <typename F>
void forCovered(const PitchSpans& ps, int yaw, const OpenMap& map, F f)
{
    const int at = static_cast<int>(std::lround((yaw + 180) / map.step()));
    for (const Span& span : ps.spans)
        map.forColumns(at + span.first, at + span.last, [&](int x) { f(x, span.row); });
}

struct Pick {
    int pitch;
    int yaw;
};

// The greedy choice over the whole degrees: at every step the candidate whose picture
// covers the most of what is still open.
class Greedy {
public:
    Greedy(const Lens& lens, OpenMap& map, double highest) : map_(map), before_(map)
    {
        for (int p = -90; p <= static_cast<int>(std::floor(highest)); ++p)
            pitches_.push_back(spansAt(lens, p, map));
        if (highest != std::floor(highest))
            pitches_.push_back(spansAt(lens, highest, map));
        for (int p = 0; p < static_cast<int>(pitches_.size()); ++p) {
            if (pitches_[static_cast<size_t>(p)].spans.empty())
                continue;
            for (int yaw = -180; yaw < 180; ++yaw) {
                const double s = scoreOf(pitches_[static_cast<size_t>(p)], yaw, map);
                if (s > 0)
                    queue_.push({s, p, yaw});
            }
        }
        open_ = map.total();
    }

    double open() const { return open_; }

    // False when nothing open is left that a candidate covers.
    bool next(Pick& pick)
    {
        while (!queue_.empty()) {
            Candidate c = queue_.top();
            queue_.pop();
            const PitchSpans& ps = pitches_[static_cast<size_t>(c.pitch)];
            // Scores only fall as the map closes: a fresh score still ahead of every
            // other's last one is the best.
            const double fresh = scoreOf(ps, c.yaw, map_);
            if (fresh <= 0)
                continue;
            if (!queue_.empty() && fresh < queue_.top().score) {
                c.score = fresh;
                queue_.push(c);
                continue;
            }
            open_ -= fresh;
            std::vector<char> touched(static_cast<size_t>(map_.height()), 0);
            forCovered(ps, c.yaw, map_, [&](int x, int y) {
                map_.close(x, y);
                touched[static_cast<size_t>(y)] = 1;
            });
            for (int y = 0; y < map_.height(); ++y)
                if (touched[static_cast<size_t>(y)])
                    map_.resum(y);
            pick = {c.pitch, c.yaw};
            return true;
        }
        return false;
    }

    // The picks without those whose open points the others all cover too, latest first.
    std::vector<Pick> pruned(const std::vector<Pick>& picks) const
    {
        std::vector<int> count(static_cast<size_t>(before_.width()) * static_cast<size_t>(before_.height()), 0);
        auto cell = [&](int x, int y) {
            return static_cast<size_t>(y) * static_cast<size_t>(before_.width()) + static_cast<size_t>(x);
        };
        for (const Pick& p : picks)
            forCovered(spans(p), p.yaw, before_, [&](int x, int y) {
                if (before_.open(x, y))
                    ++count[cell(x, y)];
            });
        std::vector<Pick> kept;
        for (auto it = picks.rbegin(); it != picks.rend(); ++it) {
            bool needed = false;
            forCovered(spans(*it), it->yaw, before_, [&](int x, int y) {
                if (before_.open(x, y) && count[cell(x, y)] == 1)
                    needed = true;
            });
            if (needed) {
                kept.push_back(*it);
                continue;
            }
            forCovered(spans(*it), it->yaw, before_, [&](int x, int y) {
                if (before_.open(x, y))
                    --count[cell(x, y)];
            });
        }
        std::reverse(kept.begin(), kept.end());
        return kept;
    }

    FillShot shotOf(const Pick& p) const { return FillShot{static_cast<double>(p.yaw), spans(p).pitch}; }

private:
    const PitchSpans& spans(const Pick& p) const { return pitches_[static_cast<size_t>(p.pitch)]; }

    OpenMap& map_;
    const OpenMap before_;
    std::vector<PitchSpans> pitches_;
    std::priority_queue<Candidate> queue_;
    double open_ = 0.0;
};

// Rows from the top down, a new one where the pitch falls by more than half a picture;
// in each row yaw turns right, starting where the row above ended.
QVector<FillShot> inShootingOrder(QVector<FillShot> shots, double vfov)
{
    std::stable_sort(shots.begin(), shots.end(), [](const FillShot& a, const FillShot& b) {
        return a.pitch != b.pitch ? a.pitch > b.pitch : a.yaw < b.yaw;
    });
    QVector<FillShot> out;
    double lastYaw = -180;
    for (int i = 0; i < shots.size();) {
        int end = i + 1;
        while (end < shots.size() && shots[i].pitch - shots[end].pitch <= vfov / 2)
            ++end;
        QVector<FillShot> row(shots.begin() + i, shots.begin() + end);
        std::stable_sort(row.begin(), row.end(), [](const FillShot& a, const FillShot& b) { return a.yaw < b.yaw; });
        const auto start = std::find_if(row.begin(), row.end(), [&](const FillShot& s) { return s.yaw >= lastYaw; });
        std::rotate(row.begin(), start, row.end());
        out += row;
        lastYaw = row.back().yaw;
        i = end;
    }
    return out;
}

// The holes' share of the sphere: all of them, or those within reach.
double holesPercent(const Coverage& c)
{
    double sum = 0;
    for (const CoverageHole& h : c.holes)
        sum += h.areaPercent;
    return sum;
}

double reachableHolesPercentOf(const Coverage& c, double reachPitch)
{
    double sum = 0;
    for (const CoverageHole& h : c.holes)
        if (!reachesBeyond(h, reachPitch))
            sum += h.areaPercent;
    return sum;
}

}  // namespace

bool reachesBeyond(const CoverageHole& hole, double reachPitch)
{
    return hole.pitchMax > reachPitch + kCoverageRowDegrees;
}

double reachableHolesClosed(const Coverage& before, const Coverage& after, double reachPitch)
{
    const double target = reachableHolesPercentOf(before, reachPitch);
    if (target <= 0)
        return 100.0;
    const double specks = std::max(0.0, 100 - before.coveredPercent - holesPercent(before));
    const double sky = holesPercent(after) - reachableHolesPercentOf(after, reachPitch);
    const double open = std::max(0.0, 100 - after.coveredPercent - sky - specks);
    return std::clamp(100 - open / target * 100, 0.0, 100.0);
}

namespace {

struct Closing {
    QVector<FillShot> shots;
    Coverage coverage;  // with the shots
    double closedPercent = 0.0;
    bool better(const Closing& o) const
    {
        const bool closes = closedPercent >= kClosedPercent, otherCloses = o.closedPercent >= kClosedPercent;
        if (closes != otherCloses)
            return closes;
        return closes ? shots.size() < o.shots.size() : closedPercent > o.closedPercent;
    }
};

// The greedy choice from the map of kSteps[firstPass] on, finer maps taking what the
// coarser ones left.
Closing closeHoles(const Plan& plan, const Coverage& coverage, const FillShots& f, size_t firstPass)
{
    // What the map shows open and the coverage finds open differ by the map's
    // rounding at the holes' edges: the choice stops a little short of what may stay
    // open, and goes on, checked by the coverage, where that was not enough.
    const double allowed = (100 - kClosedPercent) / 100 * f.reachableHolesPercent / 100 * 4 * kPi;
    Plan current = plan;
    Coverage now = coverage;
    QVector<FillShot> all;
    double closedPercent = 0.0;
    auto check = [&](const QVector<FillShot>& shots) {
        FillShots sofar;
        sofar.shots = shots;
        current = withFillShots(plan, sofar);
        now = computeCoverage(current);
        closedPercent = reachableHolesClosed(coverage, now, f.reachPitch);
        return closedPercent >= kClosedPercent;
    };
    std::optional<OpenMap> holes;  // the holes within reach, as first seen
    for (size_t pass = firstPass; pass < std::size(kSteps); ++pass) {
        const double step = kSteps[pass];
        OpenMap map(current, step, f.reachPitch, holes ? &*holes : nullptr);
        if (!holes)
            holes = map;
        if (map.total() <= 0)
            break;
        Greedy greedy(plan.lens, map, f.highestTilt);
        std::vector<Pick> picks;
        Pick pick{};
        auto shotsOf = [&](const std::vector<Pick>& chosen) {
            QVector<FillShot> out = all;
            for (const Pick& p : chosen)
                out.append(greedy.shotOf(p));
            return out;
        };
        // Near the end the coverage says when enough is closed. It is asked after every
        // pick while they are few and after ever longer runs of them when they are many
        // (tiny pictures over a large hole), and the shortest closing run is then looked
        // for among the last ones.
        bool closed = false;
        size_t failed = 0;  // picks known not to close enough
        size_t unchecked = 0;
        while (!closed && greedy.next(pick)) {
            picks.push_back(pick);
            if (greedy.open() > 2 * allowed || ++unchecked < std::max<size_t>(1, picks.size() / 8))
                continue;
            unchecked = 0;
            closed = check(shotsOf(picks));
            if (!closed)
                failed = picks.size();
        }
        if (closed) {
            size_t low = failed, high = picks.size();  // low fails, high closes
            while (high - low > 1) {
                const size_t middle = (low + high) / 2;
                if (check(shotsOf(std::vector<Pick>(picks.begin(), picks.begin() + static_cast<std::ptrdiff_t>(middle)))))
                    high = middle;
                else
                    low = middle;
            }
            picks.resize(high);
        }
        QVector<FillShot> round = shotsOf(picks);
        const std::vector<Pick> kept = greedy.pruned(picks);
        if (kept.size() < picks.size() && (check(shotsOf(kept)) || !closed))
            round = shotsOf(kept);
        closed = check(round);
        all = round;
        if (closed)
            break;
    }
    return Closing{all, now, closedPercent};
}

}  // namespace

double highestTilt(const Plan& plan)
{
    double highest = -90;
    for (const Shot& s : plan.shots)
        if (startsPosition(s))
            highest = std::max(highest, coveragePitch(s.pitch));
    return highest;
}

Plan withFillShots(const Plan& plan, const FillShots& fill)
{
    Plan out = plan;
    int id = 0;
    for (int i = 0; i < plan.shots.size(); ++i)
        for (const Picture& p : plan.shots[i].pictures)
            id = std::max(id, p.id);
    id = std::max(id, static_cast<int>(plan.shots.size()));
    for (const FillShot& f : fill.shots) {
        Shot s;
        s.pictures = {Picture{++id, 1}};
        s.yaw = f.yaw;
        s.pitch = f.pitch;
        out.shots.append(s);
    }
    return out;
}

FillShots fillShots(const Plan& plan, double highestTilt) { return fillShots(plan, computeCoverage(plan), highestTilt); }

FillShots fillShots(const Plan& plan, const Coverage& coverage, double tilt)
{
    FillShots f;
    f.status = coverage.status;
    f.highestTilt = std::isnan(tilt) ? 90.0 : std::clamp(tilt, -90.0, 90.0);
    f.reachPitch = std::min(90.0, f.highestTilt + plan.lens.vfov / 2);
    if (coverage.status != CoverageStatus::Ok)
        return f;
    f.unreachablePercent = f.reachPitch < 90 ? uncoveredPercentAbove(plan, f.reachPitch) : 0.0;
    for (const CoverageHole& h : coverage.holes) {
        if (!reachesBeyond(h, f.reachPitch))
            continue;
        f.openSkyPercent += h.areaPercent;
        f.openSkyPitch = std::min(f.openSkyPitch, h.pitchMin);
    }
    f.reachableHolesPercent = reachableHolesPercentOf(coverage, f.reachPitch);
    if (f.reachableHolesPercent <= 0)
        return f;
    f.reachableClosedPercent = 0.0;

    // The greedy choice on a finer map fits narrow pictures better; which of two
    // starts needs fewer shots differs from plan to plan.
    const double narrowest = std::min(plan.lens.hfov, plan.lens.vfov);
    Closing best = closeHoles(plan, coverage, f, narrowest < kNarrow ? 1 : 0);
    if (narrowest >= kNarrow && narrowest < kTele) {
        Closing fine = closeHoles(plan, coverage, f, 1);
        if (fine.better(best))
            best = std::move(fine);
    }
    f.shots = inShootingOrder(best.shots, plan.lens.vfov);
    f.reachableClosedPercent = best.closedPercent;
    f.closedPercent = std::max(0.0, best.coverage.coveredPercent - coverage.coveredPercent);
    return f;
}

namespace {

namespace text {
const char* const kOneShot = "1 extra shot closes %1 %";
const char* const kShots = "%1 extra shots close %2 %";
const char* const kClosed = "no holes: the sphere is closed";
const char* const kNoneReachable = "no hole within reach";
const char* const kOpenSky = "open sky %1 % above pitch %2";
const char* const kUnreachable =
    "the sky above pitch %1 cannot be reached with this camera: add zenith shots%2 or a higher tilt";
const char* const kSeparator = " \u00b7 ";
const char* const kCsvTitle = "%1 extra shots";
}  // namespace text

QString message(const char* t) { return QString::fromUtf8(t); }

QString percentText(double percent) { return num::decimalText(num::roundTo(percent, 1) + 0.0); }

bool hasOpenSky(const FillShots& f) { return f.status == CoverageStatus::Ok && f.openSkyPercent > 0; }

QString openSkyShare(const FillShots& f)
{
    return message(text::kOpenSky).arg(percentText(f.openSkyPercent), num::intText(num::roundToInt(f.openSkyPitch)));
}

}  // namespace

QString fillFigures(const FillShots& f)
{
    if (f.status != CoverageStatus::Ok)
        return QString();
    QString line;
    if (!f.shots.isEmpty())
        line = f.shots.size() == 1 ? message(text::kOneShot).arg(percentText(f.closedPercent))
                                   : message(text::kShots).arg(num::intText(f.shots.size()),
                                                               percentText(f.closedPercent));
    else if (!hasOpenSky(f))
        line = message(text::kClosed);
    else
        line = message(text::kNoneReachable);
    if (hasOpenSky(f))
        line += message(text::kSeparator) + openSkyShare(f);
    return line;
}

QString openSkyText(const FillShots& f, const QString& zenithOption)
{
    if (!hasOpenSky(f))
        return QString();
    return message(text::kUnreachable).arg(num::intText(num::roundToInt(f.reachPitch)), zenithOption);
}

QString openSkyLine(const FillShots& f, const QString& zenithOption)
{
    if (!hasOpenSky(f))
        return QString();
    return openSkyShare(f) + message(text::kSeparator) + openSkyText(f, zenithOption);
}

QString fillShotsCsv(const PlanState& s, const FillShots& fill)
{
    // The plan's own title line, its name saying that these complete it.
    const QString planTitle = s.CSVTEXT.section(QLatin1Char('\n'), 0, 0);
    const int fields = planTitle.indexOf(QLatin1Char(';'));
    QString title;
    if (fields > 0) {
        title = message(text::kCsvTitle).arg(planTitle.left(fields) + QLatin1Char(' ') + num::intText(fill.shots.size()))
            + planTitle.mid(fields);
    } else {
        title = message(text::kCsvTitle).arg(s.CAMERA + QLatin1Char(' ') + num::intText(fill.shots.size()))
            + QStringLiteral(";;;FOH;") + num::decimalText(num::roundTo(s.plan.lens.hfov, 2))
            + QStringLiteral(";FOV;") + num::decimalText(num::roundTo(s.plan.lens.vfov, 2));
    }
    QString out = title + QStringLiteral("\nYAW;PITCH\n");
    // In the plan's own CSV yaw runs from 0 to 360.
    for (const FillShot& shot : fill.shots)
        out += csvLine(num::yawFullTurn(shot.yaw), shot.pitch);
    return out;
}

QString fillShotsXml(const PlanState& s, const Clock& clock, const FillShots& fill)
{
    static const QString kShootLine = QStringLiteral("<shoot>\n");
    const int shoot = s.XMLTEXT.indexOf(kShootLine);
    const bool ownHeader = shoot >= 0 && isPapywizardDocument(s.XMLTEXT);
    QString out = ownHeader ? s.XMLTEXT.left(shoot + kShootLine.size())
                            : xmlheaderG(s, s.CAMERA, num::intText(num::truncToInt(s.FOCAL * s.CROP + 0.5)),
                                         fill.shots.size(), s.GPS_POSITION);
    int id = 0;
    for (const FillShot& shot : fill.shots)
        out += plannedEntries(s, clock, shot.yaw, shot.pitch, ++id);
    out += QString::fromUtf8(xmlcomment::CLOSING);
    return out;
}
