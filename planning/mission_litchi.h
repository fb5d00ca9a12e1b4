#pragma once
// Litchi's CSV mission (Mission Hub's import): one line per waypoint with up to 15
// actions. A sphere of shots needs more actions than one waypoint holds, so the shots
// go onto waypoints at the place that alternate between the mission height and one
// stack step above it: consecutive waypoints are the flight SDK's minimum apart, and
// the camera never moves more than that step.
//
// Each waypoint says what it means without relying on Litchi's global settings:
// its first shot turns the aircraft and tilts the gimbal explicitly (whatever the
// heading mode did on the way), later shots only where the heading or pitch changes;
// every photo follows a stay of the settle time. Headings are written 0..360 (the way
// Litchi shows them), the altitude above the take-off point (altitude mode 0), the
// gimbal interpolating to the first shot's pitch on the way (gimbal mode 2), curve
// size 0 so that the aircraft stops at every waypoint and runs its actions.
//
// A mission longer than one upload (99 waypoints) is split into several missions,
// flown one after the other, each a file of its own: NAME-1.csv, NAME-2.csv, ... of
// nearly equal length, each at least the 2 waypoints an upload needs. A single shot
// gets a second waypoint without actions for the same reason.
#include "missions.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

// Metres between the two heights the waypoints alternate between: the SDK's 0.6 m
// minimum and a margin for its single-precision arithmetic.
constexpr double kLitchiStackStep = 0.7;
// The stay before each photo, milliseconds.
constexpr int kLitchiStayMs = int(kMissionSettleSeconds * 1000);

// Litchi's action types.
enum LitchiActionType { LitchiNone = -1, LitchiStay = 0, LitchiPhoto = 1, LitchiRotate = 4, LitchiTilt = 5 };

struct LitchiAction {
    int type = LitchiNone;
    double param = 0.0;
};

struct LitchiWaypoint {
    double height = 0.0;
    double heading = 0.0;  // [0, 360)
    double pitch = 0.0;
    QVector<LitchiAction> actions;
};

// The waypoints of the whole mission, in flying order. Expects a mission that
// missionRefusal accepts for Litchi.
QVector<LitchiWaypoint> litchiWaypoints(const WaypointMission& mission);

// The waypoints split into uploads of at most 99, of nearly equal length.
QVector<QVector<LitchiWaypoint>> litchiUploads(const QVector<LitchiWaypoint>& waypoints);

// One CSV text per upload, header line first.
QVector<QByteArray> litchiMissionCsv(const WaypointMission& mission);

// The path itself for one part; for several "NAME-1.EXT", "NAME-2.EXT", ... (the
// number before the extension of the file name, or at its end without one).
QStringList litchiPartPaths(const QString& path, int parts);
