#include "coverage_compare.h"

#include "numbers.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace {

constexpr double kRadian = 3.14159265358979323846 / 180;

namespace text {
const char* const kAt = "line %1, column %2: %3";
const char* const kNoDocument = "not a Papywizard document";
const char* const kNoPosition = "a pict without a position";
const char* const kBadAngle = "the position's %1 is no number";
const char* const kAngleRange = "the position's %1 %2 lies outside -360 to 360";
const char* const kBadId = "the pict's id '%1' is no whole number up to 2147483647";
const char* const kTooMany = "more than %1 planned shots";
const char* const kTooLarge = "the file is larger than %1 MB";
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

// Reads a position angle; the reason when it is missing, no finite number or more
// than a turn either way (which no planner writes, and which would turn into nonsense
// in the lines that name it).
QString angleOf(const QXmlStreamAttributes& a, const char* name, double& out)
{
    bool ok = false;
    const QString written = a.value(QLatin1String(name)).toString();
    out = written.toDouble(&ok);
    if (!ok || !std::isfinite(out))
        return message(text::kBadAngle).arg(QLatin1String(name));
    if (std::abs(out) > 360)
        return message(text::kAngleRange).arg(QLatin1String(name), written);
    return QString();
}

// The pict's id as written; one that is given but no whole number within an int
// would be another pict's number (or 0) in the lines that name it.
QString idOf(const QXmlStreamAttributes& a, int& out)
{
    out = 0;
    if (!a.hasAttribute(QLatin1String("id")))
        return QString();
    const QString written = a.value(QLatin1String("id")).toString();
    bool ok = false;
    out = written.toInt(&ok);
    return ok ? QString() : message(text::kBadId).arg(written);
}

// Pairing by the closest pairs first, without holding every pair: each side's distinct
// directions go into a tree that finds the nearest one still free, and a chain of
// nearest neighbours (each link closer than the one before) ends at a pair that are
// each other's nearest. Such a pair is the closest one left around both, so taking it
// is what working through all pairs sorted by (angle, planned, image) would do.
// Equal directions form one group whose members go in index order, as the sorted
// pairs would take them, so that a plan of one position repeated stays cheap.

// The directions of one side, grouped, with the members not yet paired.
struct Side {
    std::vector<Direction> direction;  // per group
    std::vector<int> row;              // per group: its row of the search grid
    std::vector<int> begin, end;       // per group: its members in `members`
    std::vector<int> next;             // per group: its first member not yet paired
    std::vector<int> members;          // indices into the side's entries, by group

    int groups() const { return static_cast<int>(direction.size()); }
    bool free(int g) const { return next[static_cast<size_t>(g)] < end[static_cast<size_t>(g)]; }
    int first(int g) const { return members[static_cast<size_t>(next[static_cast<size_t>(g)])]; }
};

struct Entry {
    Direction direction;
    int row = 0;
    int index = 0;
};

Side sideOf(std::vector<Entry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.direction.x, a.direction.y, a.direction.z, a.row, a.index) <
            std::tie(b.direction.x, b.direction.y, b.direction.z, b.row, b.index);
    });
    Side s;
    s.members.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const bool same = i > 0 && e.row == entries[i - 1].row && e.direction.x == entries[i - 1].direction.x &&
            e.direction.y == entries[i - 1].direction.y && e.direction.z == entries[i - 1].direction.z;
        if (!same) {
            s.direction.push_back(e.direction);
            s.row.push_back(e.row);
            s.begin.push_back(static_cast<int>(i));
            s.next.push_back(static_cast<int>(i));
            s.end.push_back(static_cast<int>(i));
        }
        s.members.push_back(e.index);
        ++s.end.back();
    }
    return s;
}

// A k-d tree over the groups of one side that counts the groups still free below each
// node, so that a search skips what is all paired.
class FreeGroupTree {
public:
    explicit FreeGroupTree(const Side& side)
        : side_(side)
        , leafOf_(static_cast<size_t>(side.groups()), -1)
    {
        items_.resize(static_cast<size_t>(side.groups()));
        for (int g = 0; g < side.groups(); ++g)
            items_[static_cast<size_t>(g)] = g;
        if (!items_.empty())
            build(0, static_cast<int>(items_.size()), -1);
    }

    // The group paired last of its members is no longer found.
    void remove(int g)
    {
        for (int n = leafOf_[static_cast<size_t>(g)]; n >= 0; n = nodes_[static_cast<size_t>(n)].parent)
            --nodes_[static_cast<size_t>(n)].free;
    }

    // The free group nearest to `from` within `radius` and a row of the grid next to
    // `row`, nearer meaning a smaller angle, then a smaller first member; -1 for none.
    // `angle(g)` gives the angle exactly as the pairing counts it.
    template <typename Angle>
    int nearest(const Direction& from, int row, double radius, const Angle& angle) const
    {
        Best best{-1, 0.0, 0};
        if (!nodes_.empty())
            search(0, from, row, radius, angle, best);
        return best.group;
    }

private:
    // Bounds of the boxes are approximations of the angles the pairing computes: a box
    // is passed over only when it lies clearly beyond.
    static constexpr double kSlack = 1e-9;
    static constexpr int kLeafSize = 8;

    struct Node {
        double low[3], high[3];
        int lo = 0, hi = 0;  // its groups: items_[lo, hi)
        int left = -1, right = -1, parent = -1;
        int free = 0;
    };
    struct Best {
        int group;
        double angle;
        int first;
    };

    static double coordinate(const Direction& d, int axis) { return axis == 0 ? d.x : axis == 1 ? d.y : d.z; }

    int build(int lo, int hi, int parent)
    {
        const int n = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{});
        Node node;
        node.lo = lo;
        node.hi = hi;
        node.parent = parent;
        node.free = hi - lo;
        for (int axis = 0; axis < 3; ++axis) {
            node.low[axis] = std::numeric_limits<double>::infinity();
            node.high[axis] = -std::numeric_limits<double>::infinity();
        }
        for (int i = lo; i < hi; ++i)
            for (int axis = 0; axis < 3; ++axis) {
                const double v = coordinate(side_.direction[static_cast<size_t>(items_[static_cast<size_t>(i)])], axis);
                node.low[axis] = std::min(node.low[axis], v);
                node.high[axis] = std::max(node.high[axis], v);
            }
        if (hi - lo <= kLeafSize) {
            for (int i = lo; i < hi; ++i)
                leafOf_[static_cast<size_t>(items_[static_cast<size_t>(i)])] = n;
        } else {
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (node.high[a] - node.low[a] > node.high[axis] - node.low[axis])
                    axis = a;
            const int mid = lo + (hi - lo) / 2;
            std::nth_element(items_.begin() + lo, items_.begin() + mid, items_.begin() + hi, [&](int a, int b) {
                return coordinate(side_.direction[static_cast<size_t>(a)], axis) <
                    coordinate(side_.direction[static_cast<size_t>(b)], axis);
            });
            node.left = build(lo, mid, n);
            node.right = build(mid, hi, n);
        }
        nodes_[static_cast<size_t>(n)] = node;
        return n;
    }

    // No direction in the node's box lies closer to `from` than this, in degrees.
    double lowerBound(const Node& node, const Direction& from) const
    {
        double squared = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double v = coordinate(from, axis);
            const double gap = v < node.low[axis] ? node.low[axis] - v : v > node.high[axis] ? v - node.high[axis] : 0;
            squared += gap * gap;
        }
        return 2 * std::asin(std::min(1.0, std::sqrt(squared) / 2)) / kRadian;
    }

    template <typename Angle>
    void search(int n, const Direction& from, int row, double radius, const Angle& angle, Best& best) const
    {
        const Node& node = nodes_[static_cast<size_t>(n)];
        if (node.free == 0)
            return;
        const double bound = lowerBound(node, from) - kSlack;
        if (bound > radius || (best.group >= 0 && bound > best.angle))
            return;
        if (node.left < 0) {
            for (int i = node.lo; i < node.hi; ++i) {
                const int g = items_[static_cast<size_t>(i)];
                if (!side_.free(g) || std::abs(side_.row[static_cast<size_t>(g)] - row) > 1)
                    continue;
                const double a = angle(g);
                if (!(a <= radius))
                    continue;
                const int first = side_.first(g);
                if (best.group < 0 || a < best.angle || (a == best.angle && first < best.first))
                    best = Best{g, a, first};
            }
            return;
        }
        const Node& l = nodes_[static_cast<size_t>(node.left)];
        const Node& r = nodes_[static_cast<size_t>(node.right)];
        const bool leftFirst = lowerBound(l, from) <= lowerBound(r, from);
        search(leftFirst ? node.left : node.right, from, row, radius, angle, best);
        search(leftFirst ? node.right : node.left, from, row, radius, angle, best);
    }

    const Side& side_;
    std::vector<int> items_;
    std::vector<int> leafOf_;
    std::vector<Node> nodes_;
};

// One end of a pair being sought: a group of the planned side or of the images' side.
struct Link {
    bool planned;
    int group;
    bool operator==(const Link& o) const { return planned == o.planned && group == o.group; }
};

class ClosestPairsFirst {
public:
    ClosestPairsFirst(Side planned, Side images, double radius)
        : planned_(std::move(planned))
        , images_(std::move(images))
        , radius_(radius)
        , plannedTree_(planned_)
        , imageTree_(images_)
        , done_{std::vector<bool>(static_cast<size_t>(planned_.groups()), false),
                std::vector<bool>(static_cast<size_t>(images_.groups()), false)}
    {
    }

    // Per image group: whether some planned shot lies within the radius.
    std::vector<bool> imagesNearPlanned() const
    {
        std::vector<bool> near(static_cast<size_t>(images_.groups()), false);
        for (int h = 0; h < images_.groups(); ++h)
            near[static_cast<size_t>(h)] = nearestTo(Link{false, h}) >= 0;
        return near;
    }

    // Calls pair(planned index, image index) for every pair taken.
    template <typename Pair>
    void run(const Pair& pair)
    {
        std::vector<Link> chain;
        for (const bool plannedSide : {true, false}) {
            const Side& side = plannedSide ? planned_ : images_;
            for (int g = 0; g < side.groups(); ++g) {
                // A group of several members starts a chain again after each pairing.
                while (side.free(g) && !isDone(Link{plannedSide, g})) {
                    chain.push_back(Link{plannedSide, g});
                    while (!chain.empty())
                        step(chain, pair);
                }
            }
        }
    }

private:
    const Side& sideOf(const Link& l) const { return l.planned ? planned_ : images_; }
    bool isDone(const Link& l) const { return done_[l.planned ? 0 : 1][static_cast<size_t>(l.group)]; }

    int nearestTo(const Link& l) const
    {
        const Side& own = sideOf(l);
        const Direction& from = own.direction[static_cast<size_t>(l.group)];
        const int row = own.row[static_cast<size_t>(l.group)];
        // The angle as the planned shot sees the image, whichever side asks.
        if (l.planned)
            return imageTree_.nearest(from, row, radius_, [&](int h) {
                return angleBetween(from, images_.direction[static_cast<size_t>(h)]);
            });
        return plannedTree_.nearest(from, row, radius_, [&](int g) {
            return angleBetween(planned_.direction[static_cast<size_t>(g)], from);
        });
    }

    template <typename Pair>
    void step(std::vector<Link>& chain, const Pair& pair)
    {
        const Link top = chain.back();
        const int found = nearestTo(top);
        if (found < 0) {
            // Nothing free within the radius now, so nothing ever: the free only get fewer.
            done_[top.planned ? 0 : 1][static_cast<size_t>(top.group)] = true;
            chain.pop_back();
            return;
        }
        const Link next{!top.planned, found};
        if (chain.size() < 2 || !(chain[chain.size() - 2] == next)) {
            chain.push_back(next);
            return;
        }
        // Each the other's nearest: the closest pair left around both.
        const int p = top.planned ? top.group : next.group;
        const int h = top.planned ? next.group : top.group;
        pair(planned_.first(p), images_.first(h));
        take(planned_, plannedTree_, p);
        take(images_, imageTree_, h);
        chain.pop_back();
        chain.pop_back();
    }

    static void take(Side& side, FreeGroupTree& tree, int g)
    {
        ++side.next[static_cast<size_t>(g)];
        if (!side.free(g))
            tree.remove(g);
    }

    Side planned_;
    Side images_;
    double radius_;
    FreeGroupTree plannedTree_;
    FreeGroupTree imageTree_;
    std::vector<bool> done_[2];
};

}  // namespace

PlannedShots readPlannedShots(const QString& text)
{
    PlannedShots out;
    QXmlStreamReader r(text);
    bool root = false;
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
                const QString badId = idOf(r.attributes(), id);
                if (!badId.isEmpty()) {
                    out.error = at(r, badId);
                    out.shots.clear();
                    return out;
                }
                bool ok = false;
                bracket = r.attributes().value(QLatin1String("bracket")).toString().toInt(&ok);
                if (!ok)
                    bracket = 1;
            } else if (inPict && !positioned && r.name() == QLatin1String("position")) {
                positioned = true;
                PlannedShot shot;
                shot.id = id;
                QString bad = angleOf(r.attributes(), "yaw", shot.yaw);
                if (bad.isEmpty())
                    bad = angleOf(r.attributes(), "pitch", shot.pitch);
                if (bad.isEmpty() && bracket <= 1 && out.shots.size() >= kMostPlannedShots)
                    bad = message(text::kTooMany).arg(num::intText(kMostPlannedShots));
                if (!bad.isEmpty()) {
                    out.error = at(r, bad);
                    out.shots.clear();
                    return out;
                }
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
    if (r.hasError()) {
        out.error = at(r, r.errorString());
        out.shots.clear();
    } else if (!root) {
        out.error = at(r, message(text::kNoDocument));
    }
    return out;
}

QString planTooLargeText() { return message(text::kTooLarge).arg(num::intText(kLargestPlanBytes >> 20)); }

PlanComparison comparePlanned(const QVector<PlannedShot>& planned, const Plan& taken)
{
    PlanComparison c;
    c.planned = planned.size();
    c.takenBy.fill(-1, planned.size());
    const bool lens = taken.lens.hfov > 0 && taken.lens.hfov < 180 && taken.lens.vfov > 0 && taken.lens.vfov < 180;
    QVector<int> images;
    for (int i = 0; i < taken.shots.size(); ++i)
        if (startsPosition(taken.shots[i]))
            images.append(i);
    c.images = images.size();
    c.status = !lens ? CoverageStatus::BadLens : images.isEmpty() ? CoverageStatus::NoShots : CoverageStatus::Ok;
    if (!lens) {
        c.missing = planned;
        return c;
    }
    c.radius = std::min(taken.lens.hfov, taken.lens.vfov) / 4;

    // Rows of the radius's height: a pair lies in one row or two neighbouring ones.
    const int rows = std::max(1, static_cast<int>(std::ceil(180 / c.radius)));
    auto entryAt = [&](double yaw, double pitch, int index) {
        const double clamped = std::clamp(pitch, -90.0, 90.0);
        return Entry{directionOf(yaw, clamped),
            std::clamp(static_cast<int>((clamped + 90) / c.radius), 0, rows - 1), index};
    };
    std::vector<Entry> plannedEntries, imageEntries;
    plannedEntries.reserve(static_cast<size_t>(planned.size()));
    for (int p = 0; p < planned.size(); ++p)
        if (std::isfinite(planned[p].yaw) && std::isfinite(planned[p].pitch))
            plannedEntries.push_back(entryAt(planned[p].yaw, planned[p].pitch, p));
    imageEntries.reserve(static_cast<size_t>(images.size()));
    for (int k = 0; k < images.size(); ++k) {
        const Shot& s = taken.shots[images[k]];
        if (std::isfinite(s.yaw) && std::isfinite(s.pitch))
            imageEntries.push_back(entryAt(s.yaw, s.pitch, k));
    }
    Side imageSide = sideOf(std::move(imageEntries));
    std::vector<bool> nearPlanned(static_cast<size_t>(images.size()), false);
    ClosestPairsFirst pairing(sideOf(std::move(plannedEntries)), imageSide, c.radius);
    const std::vector<bool> groupNear = pairing.imagesNearPlanned();
    for (int h = 0; h < imageSide.groups(); ++h)
        if (groupNear[static_cast<size_t>(h)])
            for (int m = imageSide.begin[static_cast<size_t>(h)]; m < imageSide.end[static_cast<size_t>(h)]; ++m)
                nearPlanned[static_cast<size_t>(imageSide.members[static_cast<size_t>(m)])] = true;
    pairing.run([&](int p, int k) { c.takenBy[p] = images[k]; });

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
