#include "go4.h"

#include "clock.h"
#include "numbers.h"
#include "papywizard.h"
#include "planstate.h"

namespace {

// Stored as the GO4 app flies them, in preview pixels (yaw * 1.5, (90 - pitch) * 1.5).

// Mavic Pro. No. 32 really is at 175.5 (pitch -27), below its row neighbours.
const Go4Point PATTERN_A[] = {
    {0.0, 270.0}, {0.0, 225.0}, {0.0, 172.5}, {0.0, 112.5}, {30.0, 135.0}, {60.0, 172.5},
    {60.0, 112.5}, {90.0, 225.0}, {90.0, 135.0}, {120.0, 172.5}, {120.0, 112.5}, {150.0, 135.0},
    {180.0, 225.0}, {180.0, 172.5}, {180.0, 112.5}, {210.0, 135.0}, {240.0, 172.5}, {240.0, 112.5},
    {270.0, 225.0}, {270.0, 135.0}, {300.0, 172.5}, {300.0, 112.5}, {330.0, 135.0}, {360.0, 225.0},
    {360.0, 172.5}, {360.0, 112.5}, {390.0, 135.0}, {420.0, 172.5}, {420.0, 112.5}, {450.0, 225.0},
    {450.0, 135.0}, {480.0, 175.5}, {480.0, 112.5}, {510.0, 135.0},
};

// Mavic Air.
const Go4Point PATTERN_B[] = {
    {540.0, 157.5}, {540.0, 112.5}, {540.0, 217.5}, {540.0, 270.0}, {472.5, 217.5}, {472.5, 157.5},
    {472.5, 112.5}, {405.0, 112.5}, {405.0, 157.5}, {405.0, 217.5}, {337.5, 217.5}, {337.5, 157.5},
    {337.5, 112.5}, {270.0, 112.5}, {270.0, 157.5}, {270.0, 217.5}, {202.5, 217.5}, {202.5, 157.5},
    {202.5, 112.5}, {135.0, 112.5}, {135.0, 157.5}, {135.0, 217.5}, {67.5, 217.5}, {67.5, 157.5},
    {67.5, 112.5},
};

// Mavic 2 Pro and Mavic 2 Zoom.
const Go4Point PATTERN_C[] = {
    {0.0, 160.5}, {0.0, 115.5}, {0.0, 205.5}, {0.0, 247.5}, {472.5, 205.5}, {472.5, 160.5},
    {472.5, 115.5}, {405.0, 115.5}, {405.0, 160.5}, {405.0, 205.5}, {337.5, 205.5}, {337.5, 160.5},
    {337.5, 115.5}, {270.0, 115.5}, {270.0, 160.5}, {270.0, 205.5}, {270.0, 247.5}, {202.5, 205.5},
    {202.5, 160.5}, {202.5, 115.5}, {135.0, 115.5}, {135.0, 160.5}, {135.0, 205.5}, {67.5, 205.5},
    {67.5, 160.5}, {67.5, 115.5},
};

// Spark.
const Go4Point PATTERN_D[] = {
    {0.0, 112.5}, {0.0, 157.5}, {0.0, 202.5}, {0.0, 240.0}, {22.5, 135.0}, {45.0, 112.5},
    {45.0, 157.5}, {67.5, 135.0}, {90.0, 112.5}, {90.0, 157.5}, {90.0, 202.5}, {112.5, 135.0},
    {135.0, 112.5}, {135.0, 157.5}, {135.0, 240.0}, {157.5, 135.0}, {180.0, 112.5}, {180.0, 157.5},
    {180.0, 202.5}, {202.5, 135.0}, {225.0, 112.5}, {225.0, 157.5}, {247.5, 135.0}, {270.0, 112.5},
    {270.0, 157.5}, {270.0, 202.5}, {270.0, 240.0}, {292.5, 135.0}, {315.0, 112.5}, {315.0, 157.5},
    {337.5, 135.0}, {360.0, 112.5}, {360.0, 157.5}, {360.0, 202.5}, {382.5, 135.0}, {405.0, 112.5},
    {405.0, 157.5}, {405.0, 240.0}, {427.5, 135.0}, {450.0, 112.5}, {450.0, 157.5}, {450.0, 202.5},
    {472.5, 135.0}, {495.0, 112.5}, {495.0, 157.5}, {517.5, 135.0},
};

// Phantom 4 Pro: the Mavic Pro's points with the upper row at pitch 25.
const Go4Point PATTERN_E[] = {
    {0.0, 270.0}, {0.0, 225.0}, {0.0, 172.5}, {0.0, 97.5}, {30.0, 135.0}, {60.0, 172.5},
    {60.0, 97.5}, {90.0, 225.0}, {90.0, 135.0}, {120.0, 172.5}, {120.0, 97.5}, {150.0, 135.0},
    {180.0, 225.0}, {180.0, 172.5}, {180.0, 97.5}, {210.0, 135.0}, {240.0, 172.5}, {240.0, 97.5},
    {270.0, 225.0}, {270.0, 135.0}, {300.0, 172.5}, {300.0, 97.5}, {330.0, 135.0}, {360.0, 225.0},
    {360.0, 172.5}, {360.0, 97.5}, {390.0, 135.0}, {420.0, 172.5}, {420.0, 97.5}, {450.0, 225.0},
    {450.0, 135.0}, {480.0, 172.5}, {480.0, 97.5}, {510.0, 135.0},
};

const Go4Point ZENITH_2_POINTS[] = {{0.0, 0.0}, {135.0, 0.0}};
const Go4Point ZENITH_5_POINTS[] = {{0.0, 45.0}, {135.0, 45.0}, {270.0, 45.0}, {405.0, 45.0}, {0.0, 0.0}};

template <size_t N>
void appendAll(QVector<Go4Point>& out, const Go4Point (&points)[N])
{
    for (const Go4Point& p : points)
        out.append(p);
}

}  // namespace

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
    return {"MAV", 15};
}

QVector<Go4Point> go4Points(Go4Entry entry, int zenithIndex)
{
    QVector<Go4Point> points;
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

void buildGo4Document(PlanState& s, const Clock& clock, Go4Entry entry, int xoffset, int yoffset)
{
    s.XMLFILE = s.mydocs + QStringLiteral("/") + s.KAMERA + QStringLiteral("-GO4-ZENITH-") + num::intText(s.ZENITH)
        + QStringLiteral(".xml");
    s.GRID_DIRECTION = QStringLiteral("DJI GO4");
    // The short GO4 title leaves the grid numbers out of the document.
    s.XMLTEXT = xmlheader(s, QString(), 7, 4, 30, 30);

    const QVector<Go4Point> points = go4Points(entry, s.ZENITH);
    for (int i = 0; i < points.size(); ++i) {
        const Go4Point& p = points[i];
        const ShotPoint shown{p.x + xoffset, p.y + yoffset};
        if (i == 0)
            s.pts = QVector<ShotPoint>{shown};
        else
            s.pts.append(shown);
        s.XMLTEXT += xml_line(s, clock, QString(), p.x / s.SCALE, 90 - p.y / s.SCALE, i + 1);
    }
    s.XMLTEXT += QLatin1String(xmlcomment::CLOSING);
}
