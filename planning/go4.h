#pragma once
// The fixed sphere patterns that the GO4 flight app flies, one per aircraft.
#include <QString>
#include <QVector>

class Clock;
struct PlanState;

enum class Go4Entry { MavicPro, MavicAir, Mavic2Pro, Mavic2Zoom, Spark, Phantom4Pro };

struct Go4Point {
    double x;  // preview pixels from the left edge: yaw * 1.5
    double y;  // preview pixels from the top edge: (90 - pitch) * 1.5
};

struct Go4EntryInfo {
    const char* code;  // camera code
    int tilt;          // gimbal tilt value set on the tilt slider
};

Go4EntryInfo go4Info(Go4Entry entry);

// The stored pattern followed by the zenith additions for the zenith combo index.
QVector<Go4Point> go4Points(Go4Entry entry, int zenithIndex);

// Builds XMLFILE, XMLTEXT and pts for the entry from the state held (KAMERA, lens
// values, ZENITH, AEB, ROLL, SCALE); sets GRID_DIRECTION to "DJI GO4". The caller has
// already selected the entry's camera and derived its lens. Yaw is x / SCALE and pitch
// 90 - y / SCALE; xoffset/yoffset are the preview origin in window pixels.
void buildGo4Document(PlanState& s, const Clock& clock, Go4Entry entry, int xoffset, int yoffset);
