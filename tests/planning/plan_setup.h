#pragma once
// Planning states as the window holds them when it asks for a plan, and the reading
// of the documents that the tests compare.
#include "camera.h"
#include "clock.h"
#include "papywizard.h"
#include "planstate.h"
#include "zorvane_config.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#define EXPECT_TEXT(a, b) EXPECT_EQ(::plantest::text(a), ::plantest::text(b))

namespace plantest {

// Texts and points are compared as standard types, so that a failure prints them
// readably without teaching the test framework about Qt types.
inline std::string text(const QString& s) { return s.toStdString(); }
inline std::pair<double, double> at(double x, double y) { return {x, y}; }
inline std::pair<double, double> xy(const ShotPoint& p) { return {p.x, p.y}; }
inline std::vector<std::pair<double, double>> xy(const QVector<ShotPoint>& pts)
{
    std::vector<std::pair<double, double>> out;
    for (const ShotPoint& p : pts)
        out.push_back(xy(p));
    return out;
}

// The plan's preview points where a window with its preview at (20, 125) shows them;
// without a plan the one point (0, 0).
inline QVector<ShotPoint> pts(const PlanState& s)
{
    if (s.plan.shots.isEmpty())
        return {ShotPoint{0.0, 0.0}};
    QVector<ShotPoint> out;
    for (const Shot& shot : s.plan.shots)
        out.append(ShotPoint{shot.point.x + 20, shot.point.y + 125});
    return out;
}

inline const QDateTime& fixedMoment()
{
    static const QDateTime at(QDate(2026, 3, 1), QTime(14, 5, 9));
    return at;
}

// The app modes by their combo index.
enum class App { LitchiUpDown, LitchiLeftRight, TarvioUpDown, TarvioLeftRight, TarvioSplit };

struct Settings {
    QString camera = QStringLiteral("MAV");
    App app = App::LitchiUpDown;
    bool osmo = false;
    bool nadir = true;
    int zenithIndex = 0;
    bool aeb = false;
    bool portrait = false;
    bool distortion = false;
    double cut = 30;
    int lensIndex = 0;  // X5/X5S lens combo
    int zoom = 24;
    int tiltOverride = -1;  // tilt slider moved after the estimate; -1: camera's own tilt
};

// The state after the read-out, the estimate and the lens step of plan generation.
inline PlanState makeState(const Settings& set)
{
    PlanState s;
    s.documentsFolder = QStringLiteral("/home/u/Documents/zorvane");
    s.PLATFORM = QStringLiteral("Linux");
    s.START_TIME = QStringLiteral("2026-03-01_14h00m00s");
    s.END_TIME = QStringLiteral("2026-03-01_14h00m00s");
    s.SCALE = 1.5;

    s.CAMERA = set.camera;
    s.PORTRAIT = set.portrait;
    s.ROLL = set.portrait ? 90 : 0;
    s.NADIR = set.nadir;
    s.ZENITH_INDEX = set.zenithIndex;
    static const int zenit[] = {0, 2, 5, 9};
    s.ZENITH_SHOTS = zenit[set.zenithIndex];
    s.GIMBAL = set.osmo ? Gimbal::Osmo : Gimbal::Drone;
    s.DISTORTION = set.distortion;
    s.AEB = set.aeb;
    s.SPLIT = set.app == App::TarvioSplit;
    switch (set.app) {
    case App::LitchiUpDown:
        s.GRID_DIRECTION = GridDirection::Litchi;
        s.RASTER = Raster::Linear;
        break;
    case App::LitchiLeftRight:
        s.GRID_DIRECTION = GridDirection::Litchi;
        s.RASTER = Raster::Spherical;
        break;
    case App::TarvioUpDown:
        s.GRID_DIRECTION = GridDirection::TarvioLinear;
        s.RASTER = Raster::Linear;
        break;
    case App::TarvioLeftRight:
    case App::TarvioSplit:
        s.GRID_DIRECTION = GridDirection::TarvioSpherical;
        s.RASTER = Raster::Spherical;
        break;
    }
    s.OVERLAP = set.cut;
    deriveLens(s, LENS_FOCAL_LENGTHS[static_cast<size_t>(set.lensIndex)], set.zoom);
    deriveFieldOfView(s);
    if (set.tiltOverride >= 0)
        s.MAX_TILT = set.tiltOverride;
    deriveLensForCreate(s, set.zoom);
    return s;
}

inline bool isRowWise(App app)
{
    return app == App::LitchiLeftRight || app == App::TarvioLeftRight || app == App::TarvioSplit;
}

inline QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

// A golden text from tests/data/planning; the build settings of the comment line are
// filled in, so that the files stay readable and independent of them.
inline QString golden(const QString& name)
{
    QString text = readFile(QStringLiteral(ZORVANE_TEST_DATA "/planning/") + name);
    text.replace(QStringLiteral("@MAKER@"), QStringLiteral(ZORVANE_MAKER_LABEL).toHtmlEscaped());
    text.replace(QStringLiteral("@COPYRIGHT@"), QStringLiteral(ZORVANE_COPYRIGHT).toHtmlEscaped());
    return text;
}

// Compares line by line, so a failure names the first line that differs.
inline void expectSameText(const QString& expected, const QString& actual, const char* what)
{
    const QStringList e = expected.split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    const int n = std::min(e.size(), a.size());
    for (int i = 0; i < n; ++i) {
        if (e[i] != a[i]) {
            ADD_FAILURE() << what << ": line " << (i + 1) << " differs\n  expected: " << e[i].toStdString()
                          << "\n  actual:   " << a[i].toStdString();
            return;
        }
    }
    EXPECT_EQ(e.size(), a.size()) << what << ": line counts differ";
}

// One pict entry as a stitcher reads it.
struct Pict {
    int bracket = 0;
    int id = 0;
    QString time;
    int pitch = 0;
    int roll = 0;
    int yaw = 0;
};

inline QVector<Pict> picts(const QString& xml)
{
    QVector<Pict> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("pict")) {
            Pict p;
            p.bracket = r.attributes().value(QLatin1String("bracket")).toInt();
            p.id = r.attributes().value(QLatin1String("id")).toInt();
            out.append(p);
        } else if (r.name() == QLatin1String("time") && !out.isEmpty()) {
            out.last().time = r.readElementText();
        } else if (r.name() == QLatin1String("position") && !out.isEmpty()) {
            out.last().pitch = r.attributes().value(QLatin1String("pitch")).toInt();
            out.last().roll = r.attributes().value(QLatin1String("roll")).toInt();
            out.last().yaw = r.attributes().value(QLatin1String("yaw")).toInt();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

inline QVector<int> ids(const QVector<Pict>& ps)
{
    QVector<int> out;
    for (const Pict& p : ps)
        out.append(p.id);
    return out;
}

// The "yaw;pitch" lines after the two title lines.
inline QVector<std::pair<int, int>> csvShots(const QString& csv)
{
    QVector<std::pair<int, int>> out;
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(';'));
        out.append({f.value(0).toInt(), f.value(1).toInt()});
    }
    return out;
}

inline int countOf(const QString& text, const char* line) { return text.count(QLatin1String(line)); }

}  // namespace plantest

namespace plantest {

// Every picture of the shot list is the document's entry at the same place: its id
// and bracket, and the angles the entry was written from (yaw normalised to
// [-180, 180), everything truncated toward zero).
inline ::testing::AssertionResult shotsMatchDocument(const PlanState& s)
{
    const QVector<Pict> entries = picts(s.XMLTEXT);
    int n = 0;
    for (int i = 0; i < s.plan.shots.size(); ++i) {
        const Shot& shot = s.plan.shots[i];
        for (const Picture& picture : shot.pictures) {
            if (n >= entries.size())
                return ::testing::AssertionFailure() << "shot " << i << " has more pictures than the document";
            const Pict& e = entries[n++];
            const int yaw = int(std::trunc(std::fmod(std::fmod(shot.yaw + 540, 360) + 360, 360) - 180));
            if (e.id != picture.id || e.bracket != picture.bracket || e.yaw != yaw || e.pitch != int(shot.pitch)
                || e.roll != int(shot.roll))
                return ::testing::AssertionFailure()
                    << "shot " << i << " (id " << picture.id << " bracket " << picture.bracket << " yaw " << shot.yaw
                    << " pitch " << shot.pitch << ") is written as id " << e.id << " bracket " << e.bracket
                    << " yaw " << e.yaw << " pitch " << e.pitch << " roll " << e.roll;
        }
    }
    if (n != entries.size())
        return ::testing::AssertionFailure() << "the document has " << entries.size() << " entries, the shots " << n;
    return ::testing::AssertionSuccess();
}

}  // namespace plantest
