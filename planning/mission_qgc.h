#pragma once
// QGroundControl's plan file (JSON, for PX4 and ArduPilot): take off, fly to the place
// and hold there, then per shot set the gimbal (DO_GIMBAL_MANAGER_PITCHYAW: the
// shot's pitch, yaw 0 relative to the aircraft), turn the aircraft (CONDITION_YAW,
// absolute heading 0..360 as MAVLink gives it), wait (NAV_DELAY) for the turn at the
// set rate and the settle time, take one picture (IMAGE_START_CAPTURE), wait again,
// and return to launch at the end.
//
// The waits are laid out so that every picture waits for its aim, and every aim for
// the picture before it, both where the autopilot runs the items one by one (PX4)
// and where it runs the commands that follow a navigation item while that item lasts
// (ArduPilot).
#include "missions.h"

#include <QByteArray>

// MAVLink command numbers.
enum MavCommand {
    MavNavWaypoint = 16,
    MavNavReturnToLaunch = 20,
    MavNavTakeoff = 22,
    MavNavDelay = 93,
    MavConditionYaw = 115,
    MavDoGimbalManagerPitchYaw = 1000,
    MavImageStartCapture = 2000,
};

// MAVLink frames: global with the height above home, and none (commands).
constexpr int kMavFrameGlobalRelativeAlt = 3;
constexpr int kMavFrameMission = 2;

// The turn rate asked of the aircraft, degrees per second.
constexpr double kQgcYawRate = 30.0;

// The wait after an aim, seconds: the turn from `fromHeading` at kQgcYawRate the
// short way, then the settle time, rounded up to whole seconds.
double qgcAimDelay(double fromHeading, double toHeading);

// The plan file. Expects a mission that missionRefusal accepts for QGroundControl.
QByteArray qgcPlanJson(const WaypointMission& mission);
