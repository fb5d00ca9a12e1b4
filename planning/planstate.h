#pragma once
// The record that holds the planning state of a plan. The planner owns it (one for
// the window, one per plan or pano folder of the command line); its handlers, the
// generators, the import, the painter and the writers read and replace its fields
// directly.
#include "import_findings.h"
#include "plan.h"

#include <QString>

struct PlanState {
    QString VERSION = QStringLiteral("2.6.0");
    QString mydocs;
    QString PLATFORM;  // "Windows", "Darwin" or "Linux": shown in the XML comment

    QString KAMERA;
    QString GRID_DIRECTION;
    QString RASTER = QStringLiteral("linear");
    bool SPLIT = false;
    QString GIMBAL = QStringLiteral("drone");
    int AHO = 3;
    int AVE = 6;
    bool NADIR = true;
    int ZENITH_INDEX = 0;  // the zenith list's index
    int ZENITH_SHOTS = 0;  // the number of zenith shots it stands for
    bool DISTORTION = false;
    bool MAVP = false;
    int ROLL = 0;
    bool AEB = false;

    // Lens values derived from the camera catalogue.
    double FOCAL = 20.0;
    double CROP = 0.0;
    double CCDB = 0.0;
    double CCDH = 0.0;
    int PIXH = 0;
    int PIXV = 0;
    QString RATIO = QStringLiteral("4:3");
    int MAXGIMB = 30;
    int MAXGIMBOVER = 30;
    double CUT = 25.0;
    double FOH = 0.0;
    double FOV = 0.0;

    // Output texts and proposed paths.
    QString XMLTEXT;
    QString XMLFILE;
    QString CSVTEXT;
    QString CSVFILE;
    QString JAVTEXT;
    QString JAVFILE;
    QString SVGFILE;
    QString LASTFILE;
    QString FD;
    QString LD;
    QString COOR;

    // The shots of the plan shown; none means "no plan".
    Plan plan;
    // What the last folder import found beside its document; emptied when one starts.
    ImportFindings importFindings;

    // Preview pixels per degree.
    double SCALE = 1.0;
};
