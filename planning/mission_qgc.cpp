#include "mission_qgc.h"

#include "numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVector>

#include <cmath>

namespace {

// A parameter that the command leaves unset (NaN in MAVLink, null in the plan file).
const QJsonValue UNSET = QJsonValue::Null;

// Numbers as exact as the other mission files write them.
QJsonValue number(double v) { return QJsonValue(missionNumber(v, 8).toDouble()); }

class Items {
public:
    void add(int command, int frame, const QJsonArray& params)
    {
        QJsonObject item;
        item.insert(QStringLiteral("type"), QStringLiteral("SimpleItem"));
        item.insert(QStringLiteral("autoContinue"), true);
        item.insert(QStringLiteral("command"), command);
        item.insert(QStringLiteral("doJumpId"), int(items_.size()) + 1);
        item.insert(QStringLiteral("frame"), frame);
        item.insert(QStringLiteral("params"), params);
        items_.append(item);
    }
    void delay(double seconds) { add(MavNavDelay, kMavFrameMission, {number(seconds), -1, -1, -1, 0, 0, 0}); }
    QJsonArray items() const { return items_; }

private:
    QJsonArray items_;
};

}  // namespace

double qgcAimDelay(double fromHeading, double toHeading)
{
    const double turn = num::flooredMod(toHeading - fromHeading, 360.0);
    const double shortTurn = std::min(turn, 360.0 - turn);
    return std::ceil(shortTurn / kQgcYawRate + kMissionSettleSeconds);
}

QByteArray qgcPlanJson(const WaypointMission& m)
{
    const MissionPlace& p = m.place;
    Items items;
    items.add(MavNavTakeoff, kMavFrameGlobalRelativeAlt,
              {0, 0, 0, UNSET, number(p.latitude), number(p.longitude), number(p.height)});
    // The hold at the place: the aircraft arrives and stands still before the first aim.
    items.add(MavNavWaypoint, kMavFrameGlobalRelativeAlt,
              {number(kMissionSettleSeconds), 0, 0, UNSET, number(p.latitude), number(p.longitude), number(p.height)});
    // Each shot: aim, wait, picture, wait. Where an autopilot runs the commands that
    // follow a navigation item while that item lasts, the aim waits out the item
    // before it and the picture the item after the aim; so every wait between an aim
    // and its picture, on either side, lasts the aim's turn and settle time, and the
    // first aim comes only after a wait of its own at the place.
    QVector<double> aimDelays;
    double heading = std::nan("");
    for (const MissionShot& shot : m.shots) {
        const double h = missionHeading(shot.yaw, MissionFormat::QgcPlan);
        // Nothing is known of the heading on arrival: the first turn may be a half one.
        aimDelays.append(std::isnan(heading) ? qgcAimDelay(0.0, 180.0) : qgcAimDelay(heading, h));
        heading = h;
    }
    items.delay(aimDelays.value(0, kMissionSettleSeconds));
    for (int i = 0; i < m.shots.size(); ++i) {
        // Pitch, yaw relative to the aircraft, no rates, no flags (yaw follows the
        // aircraft), all gimbals.
        items.add(MavDoGimbalManagerPitchYaw, kMavFrameMission,
                  {number(m.shots[i].pitch), 0, UNSET, UNSET, 0, 0, 0});
        // Angle, rate, the short way (0), absolute (0).
        items.add(MavConditionYaw, kMavFrameMission,
                  {number(missionHeading(m.shots[i].yaw, MissionFormat::QgcPlan)), kQgcYawRate, 0, 0, 0, 0, 0});
        items.delay(aimDelays[i]);
        // All cameras, no interval, one picture, its capture number.
        items.add(MavImageStartCapture, kMavFrameMission, {0, 0, 1, i + 1, 0, 0, 0});
        items.delay(i + 1 < m.shots.size() ? aimDelays[i + 1] : kMissionSettleSeconds);
    }
    items.add(MavNavReturnToLaunch, kMavFrameMission, {0, 0, 0, 0, 0, 0, 0});

    QJsonObject mission;
    mission.insert(QStringLiteral("version"), 2);
    mission.insert(QStringLiteral("firmwareType"), 0);  // generic: PX4 and ArduPilot load it
    mission.insert(QStringLiteral("vehicleType"), 2);   // multicopter
    mission.insert(QStringLiteral("cruiseSpeed"), 5);
    mission.insert(QStringLiteral("hoverSpeed"), 5);
    mission.insert(QStringLiteral("plannedHomePosition"), QJsonArray{number(p.latitude), number(p.longitude), 0});
    mission.insert(QStringLiteral("items"), items.items());

    QJsonObject fence;
    fence.insert(QStringLiteral("version"), 2);
    fence.insert(QStringLiteral("circles"), QJsonArray());
    fence.insert(QStringLiteral("polygons"), QJsonArray());
    QJsonObject rally;
    rally.insert(QStringLiteral("version"), 2);
    rally.insert(QStringLiteral("points"), QJsonArray());

    QJsonObject plan;
    plan.insert(QStringLiteral("fileType"), QStringLiteral("Plan"));
    plan.insert(QStringLiteral("version"), 1);
    plan.insert(QStringLiteral("groundStation"), QStringLiteral("zorvane"));
    plan.insert(QStringLiteral("mission"), mission);
    plan.insert(QStringLiteral("geoFence"), fence);
    plan.insert(QStringLiteral("rallyPoints"), rally);
    return QJsonDocument(plan).toJson(QJsonDocument::Indented);
}
