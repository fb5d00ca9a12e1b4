/*
 * Turns fixed tables of yaw and pitch into a plan, without computing a grid. The entry picks a
 * table, the zenith choice may append points to it, and buildGo4Document walks the joined list
 * once, writing each point both to the XML text and to the shot list in PlanState. The order of
 * the points decides the shot ids, so moving a table row renumbers the shots after it. Camera,
 * lens, scale, bracketing and zenith choice are read from PlanState and have to be set before the
 * build.
 */
#include "go4.h"

#include "clock.h"
#include "numbers.h"
#include "papywizard.h"
#include "planstate.h"

namespace {

// Stored as the GO4 app flies them: yaw and pitch in degrees.

// Mavic Pro. No. 32 really is at pitch -27, below its row neighbours.
const Go4Angles PATTERN_A[] = {
    {0, -90}, {0, -60}, {0, -25}, {0, 15}, {20, 0}, {40, -25},
    {40, 15}, {60, -60}, {60, 0}, {80, -25}, {80, 15}, {100, 0},
    {120, -60}, {120, -25}, {120, 15}, {140, 0}, {160, -25}, {160, 15},
    {180, -60}, {180, 0}, {200, -25}, {200, 15}, {220, 0}, {240, -60},
    {240, -25}, {240, 15}, {260, 0}, {280, -25}, {280, 15}, {300, -60},
    {300, 0}, {320, -27}, {320, 15}, {340, 0},
};

// Mavic Air.
const Go4Angles PATTERN_B[] = {
    {360, -15}, {360, 15}, {360, -55}, {360, -90}, {315, -55}, {315, -15},
    {315, 15}, {270, 15}, {270, -15}, {270, -55}, {225, -55}, {225, -15},
    {225, 15}, {180, 15}, {180, -15}, {180, -55}, {135, -55}, {135, -15},
    {135, 15}, {90, 15}, {90, -15}, {90, -55}, {45, -55}, {45, -15},
    {45, 15},
};

// Mavic 2 Pro and Mavic 2 Zoom.
const Go4Angles PATTERN_C[] = {
    {0, -17}, {0, 13}, {0, -47}, {0, -75}, {315, -47}, {315, -17},
    {315, 13}, {270, 13}, {270, -17}, {270, -47}, {225, -47}, {225, -17},
    {225, 13}, {180, 13}, {180, -17}, {180, -47}, {180, -75}, {135, -47},
    {135, -17}, {135, 13}, {90, 13}, {90, -17}, {90, -47}, {45, -47},
    {45, -17}, {45, 13},
};

// Spark.
const Go4Angles PATTERN_D[] = {
    {0, 15}, {0, -15}, {0, -45}, {0, -70}, {15, 0}, {30, 15},
    {30, -15}, {45, 0}, {60, 15}, {60, -15}, {60, -45}, {75, 0},
    {90, 15}, {90, -15}, {90, -70}, {105, 0}, {120, 15}, {120, -15},
    {120, -45}, {135, 0}, {150, 15}, {150, -15}, {165, 0}, {180, 15},
    {180, -15}, {180, -45}, {180, -70}, {195, 0}, {210, 15}, {210, -15},
    {225, 0}, {240, 15}, {240, -15}, {240, -45}, {255, 0}, {270, 15},
    {270, -15}, {270, -70}, {285, 0}, {300, 15}, {300, -15}, {300, -45},
    {315, 0}, {330, 15}, {330, -15}, {345, 0},
};

// Phantom 4 Pro: the Mavic Pro's points with the upper row at pitch 25.
const Go4Angles PATTERN_E[] = {
    {0, -90}, {0, -60}, {0, -25}, {0, 25}, {20, 0}, {40, -25},
    {40, 25}, {60, -60}, {60, 0}, {80, -25}, {80, 25}, {100, 0},
    {120, -60}, {120, -25}, {120, 25}, {140, 0}, {160, -25}, {160, 25},
    {180, -60}, {180, 0}, {200, -25}, {200, 25}, {220, 0}, {240, -60},
    {240, -25}, {240, 25}, {260, 0}, {280, -25}, {280, 25}, {300, -60},
    {300, 0}, {320, -25}, {320, 25}, {340, 0},
};

// Both shots look straight up, the second turned by 90 degrees.
const Go4Angles ZENITH_2_POINTS[] = {{0, 90}, {90, 90}};
// A ring of four at pitch 60 comes first and the shot straight up last, the same order as the grid
// generators use for the drone.
const Go4Angles ZENITH_5_POINTS[] = {{0, 60}, {90, 60}, {180, 60}, {270, 60}, {0, 90}};

// The array is taken by reference so that its length N is deduced; a table can grow or shrink
// without a count to keep in step.
template <size_t N>
void appendAll(QVector<Go4Angles>& out, const Go4Angles (&points)[N])
{
    for (const Go4Angles& p : points)
        out.append(p);
}

}  // namespace

// The number equals the highest pitch in the entry's own table: 15 for patterns A, B and D, 13 for
// C and 25 for E.
Go4EntryInfo go4Info(Go4Entry entry)
{
    switch (entry) {
    case Go4Entry::MavicPro:
        return {"MAV", 15};
    case Go4Entry::MavicAir:
        return {"AIR", 15};
    case Go4Entry::Mavic2Pro:
        return {"HAS", 13};
    case Go4Entry::Mavic2Zoom:
        return {"ZOO", 13};
    case Go4Entry::Spark:
        return {"SPA", 15};
    case Go4Entry::Phantom4Pro:
        return {"X4S", 25};
    }
    // Reached only by a value that is none of the enumerators; it gets the Mavic Pro's answer.
    return {"MAV", 15};
}

// Zenith points go behind the pattern, so they take the last ids: the Mavic Pro's 34 points with
// zenith index 2 make 39, the zenith shots being 35 to 39.
QVector<Go4Angles> go4Points(Go4Entry entry, int zenithIndex)
{
    QVector<Go4Angles> points;
    switch (entry) {
    case Go4Entry::MavicPro:
        appendAll(points, PATTERN_A);
        break;
    case Go4Entry::MavicAir:
        appendAll(points, PATTERN_B);
        break;
    case Go4Entry::Mavic2Pro:
    case Go4Entry::Mavic2Zoom:
        appendAll(points, PATTERN_C);
        break;
    case Go4Entry::Spark:
        appendAll(points, PATTERN_D);
        break;
    case Go4Entry::Phantom4Pro:
        appendAll(points, PATTERN_E);
        break;
    }
    // The nine-shot choice has no GO4 points; only the file name still says 3.
    if (zenithIndex == 1)
        appendAll(points, ZENITH_2_POINTS);
    else if (zenithIndex == 2)
        appendAll(points, ZENITH_5_POINTS);
    return points;
}

void buildGo4Document(PlanState& s, const Clock& clock, Go4Entry entry)
{
    // The name is built from s.CAMERA, not from the entry, so the caller has to keep the two in
    // agreement.
    s.XMLFILE = s.documentsFolder + QStringLiteral("/") + s.CAMERA + QStringLiteral("-GO4-ZENITH-") + num::intText(s.ZENITH_INDEX)
        + QStringLiteral(".xml");
    // Set before the header is written, because xmlheader works from s.
    s.GRID_DIRECTION = GridDirection::DjiGo4;
    // The short GO4 title leaves the grid numbers out of the document.
    s.XMLTEXT = xmlheader(s, 7, 4, 30, 30);
    // A fresh Plan drops the shots of an earlier one; otherwise the loop below would append to
    // them.
    s.plan = Plan{Lens{s.HFOV, s.VFOV, s.PIXEL_WIDTH, s.PIXEL_HEIGHT}, {}};

    const QVector<Go4Angles> angles = go4Points(entry, s.ZENITH_INDEX);
    for (int i = 0; i < angles.size(); ++i) {
        const Go4Angles& a = angles[i];
        // Ids start at 1, and the same id goes to the XML entries and to the shot's pictures,
        // which keeps the two descriptions of a shot together.
        const int id = i + 1;
        s.XMLTEXT += plannedEntries(s, clock, a.yaw, a.pitch, id);
        Shot shot;
        shot.pictures = plannedPictures(s.AEB, id);
        shot.yaw = a.yaw;
        shot.pitch = a.pitch;
        shot.roll = s.ROLL;
        // The drawing measures down from the zenith: pitch 90 lies at 0, pitch -25 at 115 times
        // SCALE and the nadir at 180 times SCALE. Yaw is not wrapped, so a point stored at 360 is
        // placed at the far end, not at 0.
        shot.point = ShotPoint{a.yaw * s.SCALE, (90 - a.pitch) * s.SCALE};
        s.plan.shots.append(shot);
    }
    s.XMLTEXT += QLatin1String(xmlcomment::CLOSING);
}
