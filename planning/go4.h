#pragma once
// The fixed sphere patterns that the GO4 flight app flies, one per aircraft.
#include <QString>
#include <QVector>

class Clock;
struct PlanState;

enum class Go4Entry { MavicPro, MavicAir, Mavic2Pro, Mavic2Zoom, Spark, Phantom4Pro };

struct Go4Angles {
    double yaw;
    double pitch;
};

struct Go4EntryInfo {
    const char* code;  // camera code
    int tilt;          // gimbal tilt value set on the tilt slider
};

Go4EntryInfo go4Info(Go4Entry entry);

// The stored pattern followed by the zenith additions for the zenith combo index.
QVector<Go4Angles> go4Points(Go4Entry entry, int zenithIndex);

// Builds XMLFILE, XMLTEXT and the plan for the entry from the state held (CAMERA, lens
// values, ZENITH, AEB, ROLL, SCALE); sets GRID_DIRECTION to "DJI GO4". The caller has
// already selected the entry's camera and derived its lens.
void buildGo4Document(PlanState& s, const Clock& clock, Go4Entry entry);
