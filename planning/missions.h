#pragma once
// Waypoint missions that fly a list of shots from one place: the aircraft climbs to
// the place, and at each shot turns its nose to the shot's yaw, tilts the gimbal to
// the shot's pitch, waits for the picture to settle and takes it. Three apps read
// such missions (Litchi's CSV, DJI's WPML KMZ, QGroundControl's plan); each has its
// own limits, and what does not fit them is refused with the reason, never clipped.
//
// The mission is built from the shots as data (degrees, in shooting order), never
// from a written document, so that every heading and pitch is the planned one.
#include "coverage_compare.h"
#include "coverage_fill.h"
#include "plan.h"

#include <QString>
#include <QVector>

// Where the panorama is taken: WGS84 degrees and the height above the take-off point.
struct MissionPlace {
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;
};

// The height a place without one is flown at, metres above the take-off point.
constexpr double kDefaultMissionHeight = 30.0;

// Reads "LAT,LON" or "LAT,LON,HEIGHT" (decimal degrees, metres; blanks around the
// numbers allowed). A missing height is kDefaultMissionHeight. Refuses a text that is
// not so, and a latitude outside -90..90 or a longitude outside -180..180, with the
// reason in `error`.
bool parseMissionPlace(const QString& text, MissionPlace* place, QString* error);

// Where a folder's images were taken: the mean GPS position of those that have one
// (a position of exactly 0, 0 is a camera without a fix, no place) and the mean of
// their relative altitudes, or kDefaultMissionHeight where none has one. False when
// no image has a position, with the reason.
bool placeOfImages(const Plan& plan, MissionPlace* place, QString* reason);

// One photo of the mission: where the camera looks, in the plan's degrees (yaw as the
// plan holds it, any turn; pitch positive up).
struct MissionShot {
    double yaw = 0.0;
    double pitch = 0.0;
};

// The camera positions of a plan, in plan order: one photo per position (a bracket
// set is one photo: the camera's own bracketing takes the others; a RAW twin is none).
QVector<MissionShot> missionShotsOf(const Plan& plan);
// The extra shots, in their short-path order.
QVector<MissionShot> missionShotsOf(const FillShots& fill);
// The planned shots a folder lacks, in the document's order.
QVector<MissionShot> missionShotsOf(const QVector<PlannedShot>& missing);

// The tilt range of a camera's gimbal as its aircraft flies missions, in degrees.
struct GimbalRange {
    double lowest = -90.0;
    double highest = 0.0;
};

// The range of a catalogue camera: straight down up to the row's upward tilt. False
// for a camera that has none: a code without a catalogue row, and a hand-held gimbal
// that no aircraft flies; `reason` then says which.
bool gimbalRangeOf(const QString& cameraCode, GimbalRange* range, QString* reason);

enum class MissionFormat { Litchi, Kmz, QgcPlan };

// What a format allows, as its documentation gives it.
struct MissionLimits {
    MissionFormat format;
    const char* name;            // in messages: "Litchi", "DJI WPML", "QGroundControl"
    int actionsPerWaypoint;      // 0: no limit of the format
    int minWaypoints;            // per file
    int maxWaypoints;            // per file; 0: no limit of the format
    int maxShots;                // per file; 0: no limit of the format
    double minSpacing;           // metres between consecutive waypoints in 3-D; 0: none
    double maxSpacing;           // 0: none
    double minHeight;            // metres above the take-off point
    double maxHeight;
    double lowestPitch;          // the gimbal pitch the format can say
    double highestPitch;
    double headingFrom;          // the heading convention written: [from, from + 360)
};

const MissionLimits& missionLimits(MissionFormat format);

// The settle time before each photo, seconds: the gimbal and the aircraft stand still.
constexpr double kMissionSettleSeconds = 1.0;

struct WaypointMission {
    MissionPlace place;
    QString camera;  // the catalogue code the plan was made for
    QVector<MissionShot> shots;
};

// Empty when the mission fits the format and the camera; else why not, naming the
// shot ("shot 12: pitch +35 is beyond this camera's +30").
QString missionRefusal(const WaypointMission& mission, MissionFormat format);

// The heading a format writes for a yaw: in [headingFrom, headingFrom + 360).
double missionHeading(double yaw, MissionFormat format);

// Numbers as the mission files write them: decimals, at most `places` of them, no
// trailing zeros, never "-0".
QString missionNumber(double value, int places = 6);
// "+35", "-7.5", "0": an angle in a message.
QString signedAngle(double value);

// A file to write: its path and its bytes.
struct MissionFile {
    QString path;
    QByteArray bytes;
};

struct MissionOutput {
    QString error;  // empty when `files` hold the mission
    QVector<MissionFile> files;
};

// The files that fly `mission` in `format` when the user names `path`: one file, or
// for a Litchi mission longer than one upload several (see mission_litchi.h).
MissionOutput missionFiles(const WaypointMission& mission, MissionFormat format, const QString& path);

// Writes every file atomically; stops at the first that fails, with its reason.
bool writeMissionFiles(const MissionOutput& output, QString* error);
