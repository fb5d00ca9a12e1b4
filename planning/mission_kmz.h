#pragma once
// DJI's WPML waypoint mission: a ZIP named .kmz holding wpmz/template.kml (the
// route as the apps edit it) and wpmz/waylines.wpml (the route the aircraft flies),
// both KML 2.2 with DJI's wpml namespace, for DJI Pilot 2 and for the replace-a-
// mission route of DJI Fly.
//
// The route has two waypoints at the place: the first carries one action group per
// shot, run in order on arrival (reachPoint, sequence): rotateYaw to the shot's yaw
// (aircraftHeading, -180..180 as WPML writes headings, turning the short way),
// gimbalRotate to its pitch (absolute, yaw left to the aircraft), hover for the
// settle time and takePhoto (file suffix "shotN"). The second, one stack step
// above, ends the route: the apps fly no route of one waypoint. Heights are above
// the take-off point; the gimbal pitch is set by the actions alone (manual mode), and
// after the actions the aircraft keeps its heading (fixed).
#include "missions.h"

#include <QByteArray>

// The WPML namespace written.
extern const char* const kWpmlNamespace;

// Metres above the place of the route's closing waypoint.
constexpr double kKmzEndStep = 1.0;

// The two documents. Expect a mission that missionRefusal accepts for the KMZ.
QByteArray wpmlTemplateKml(const WaypointMission& mission);
QByteArray wpmlWaylines(const WaypointMission& mission);

// The KMZ archive: wpmz/template.kml and wpmz/waylines.wpml, deflated. False with the
// ZIP library's reason in `error` when it cannot make one.
bool kmzArchive(const WaypointMission& mission, QByteArray* bytes, QString* error);
