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
    QString documentsFolder;
    QString PLATFORM;  // "Windows", "Darwin" or "Linux": shown in the XML comment

    QString CAMERA;
    QString GRID_DIRECTION;
    QString RASTER = QStringLiteral("linear");
    bool SPLIT = false;
    QString GIMBAL = QStringLiteral("drone");
    int COLUMNS = 3;
    int ROWS = 6;
    bool NADIR = true;
    int ZENITH_INDEX = 0;  // the zenith list's index
    int ZENITH_SHOTS = 0;  // the number of zenith shots it stands for
    bool DISTORTION = false;
    bool PORTRAIT = false;
    int ROLL = 0;
    bool AEB = false;

    // Lens values derived from the camera catalogue.
    double FOCAL = 20.0;
    double CROP = 0.0;
    double SENSOR_WIDTH = 0.0;
    double SENSOR_HEIGHT = 0.0;
    int PIXEL_WIDTH = 0;
    int PIXEL_HEIGHT = 0;
    QString RATIO = QStringLiteral("4:3");
    int MAX_TILT = 30;
    int TILT_OVERRIDE = 30;
    double OVERLAP = 25.0;
    double HFOV = 0.0;
    double VFOV = 0.0;

    // Output texts and proposed paths.
    QString XMLTEXT;
    QString XMLFILE;
    QString CSVTEXT;
    QString CSVFILE;
    QString JSTEXT;
    QString JSFILE;
    QString SVGFILE;
    QString LASTFILE;
    QString START_TIME;
    QString END_TIME;
    QString GPS_POSITION;

    // The shots of the plan shown; none means "no plan".
    Plan plan;
    // What the last folder import found beside its document; emptied when one starts.
    ImportFindings importFindings;

    // Preview pixels per degree.
    double SCALE = 1.0;
};
