#pragma once
// The record that holds the planning state of a plan. The planner owns it (one for
// the window, one per plan or pano folder of the command line); its handlers, the
// generators, the import, the painter and the writers read and replace its fields
// directly.
#include "import_findings.h"
#include "plan.h"

#include <QString>

// The mode word: the app family whose grid the plan follows, or what else made it
// (none after an import, until the next read-out).
enum class GridDirection { None, Litchi, TarvioLinear, TarvioSpherical, DjiGo4, Generic };
// The grid's layout: column by column, or row by row.
enum class Raster { Linear, Spherical };
// The gimbal the plan is for: the aircraft's, or the hand-held OSMO.
enum class Gimbal { Drone, Osmo };

// The words the documents, the file names and the status texts spell them with:
// "", "Litchi", "tarvioLinear", "tarvioSpherical", "DJI GO4", "GENERIC"; "linear",
// "spherical"; "drone", "osmo".
QString gridDirectionWord(GridDirection direction);
QString rasterWord(Raster raster);
QString gimbalWord(Gimbal gimbal);
// The mode word's direction; None for any other text.
GridDirection gridDirectionNamed(const QString& word);

struct PlanState {
    QString VERSION = QStringLiteral("2.6.0");
    QString documentsFolder;
    QString PLATFORM;  // "Windows", "Darwin" or "Linux": shown in the XML comment

    QString CAMERA;
    GridDirection GRID_DIRECTION = GridDirection::None;
    Raster RASTER = Raster::Linear;
    bool SPLIT = false;
    Gimbal GIMBAL = Gimbal::Drone;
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
