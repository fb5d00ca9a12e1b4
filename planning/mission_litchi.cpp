/*
 * Packs the shots of a mission onto stacked Litchi waypoints and writes them as CSV texts.
 * litchiMissionCsv runs the chain: litchiWaypoints fills waypoints with actions, litchiUploads
 * cuts the list into parts, and line turns each waypoint into one row. Heights are set before the
 * cut, so neighbours within a part still differ by one stack step. litchiPartPaths works apart
 * from the chain; its paths pair with the texts by index.
 */
#include "mission_litchi.h"

#include <cmath>

namespace {

// 46 columns: 8 before the action pairs, 30 for the 15 pairs, 8 after. line appends its fields in
// this order, so a change here needs the same change there.
const char* const HEADER =
    "latitude,longitude,altitude(m),heading(deg),curvesize(m),rotationdir,gimbalmode,gimbalpitchangle,"
    "actiontype1,actionparam1,actiontype2,actionparam2,actiontype3,actionparam3,actiontype4,actionparam4,"
    "actiontype5,actionparam5,actiontype6,actionparam6,actiontype7,actionparam7,actiontype8,actionparam8,"
    "actiontype9,actionparam9,actiontype10,actionparam10,actiontype11,actionparam11,actiontype12,actionparam12,"
    "actiontype13,actionparam13,actiontype14,actionparam14,actiontype15,actionparam15,"
    "altitudemode,speed(m/s),poi_latitude,poi_longitude,poi_altitude(m),poi_altitudemode,"
    "photo_timeinterval,photo_distinterval\n";

int actionsPerWaypoint() { return missionLimits(MissionFormat::Litchi).actionsPerWaypoint; }

// Adds two to four actions. litchiWaypoints counts the same number beforehand in needed, so the
// two must change together.
void aimAndShoot(LitchiWaypoint& wp, double heading, double pitch, bool turn, bool tilt)
{
    if (turn)
        wp.actions.append(LitchiAction{LitchiRotate, heading});
    if (tilt)
        wp.actions.append(LitchiAction{LitchiTilt, pitch});
    wp.actions.append(LitchiAction{LitchiStay, double(kLitchiStayMs)});
    wp.actions.append(LitchiAction{LitchiPhoto, 0.0});
}

QByteArray line(const MissionPlace& place, const LitchiWaypoint& wp)
{
    QStringList f;
    f << missionNumber(place.latitude, 8) << missionNumber(place.longitude, 8) << missionNumber(wp.height)
      << missionNumber(wp.heading) << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("2")
      << missionNumber(wp.pitch);
    // Slots without an action are written as type -1 and parameter 0, which keeps the later
    // columns in place.
    for (int i = 0; i < actionsPerWaypoint(); ++i) {
        const LitchiAction a = i < wp.actions.size() ? wp.actions[i] : LitchiAction{};
        f << QString::number(a.type) << missionNumber(a.param);
    }
    f << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0")
      << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("-1") << QStringLiteral("-1");
    return f.join(QLatin1Char(',')).toUtf8() + '\n';
}

}  // namespace

QVector<LitchiWaypoint> litchiWaypoints(const WaypointMission& mission)
{
    QVector<LitchiWaypoint> out;
    double heading = 0.0;
    double pitch = 0.0;
    for (const MissionShot& shot : mission.shots) {
        const double h = missionHeading(shot.yaw, MissionFormat::Litchi);
        // Headings are compared after wrapping, so yaws of -90 and 270 both give 270 and need no
        // second turn.
        const bool turn = out.isEmpty() || h != heading;
        const bool tilt = out.isEmpty() || shot.pitch != pitch;
        const int needed = 2 + (turn ? 1 : 0) + (tilt ? 1 : 0);
        // With 15 slots, shots that change both angles take 4 each: three fill 12, and a fourth
        // would need 16, so it opens a new waypoint. A shot is never split between waypoints.
        if (out.isEmpty() || out.last().actions.size() + needed > actionsPerWaypoint()) {
            LitchiWaypoint wp;
            wp.heading = h;
            wp.pitch = shot.pitch;
            aimAndShoot(wp, h, shot.pitch, true, true);
            out.append(wp);
        } else {
            aimAndShoot(out.last(), h, shot.pitch, turn, tilt);
        }
        heading = h;
        pitch = shot.pitch;
    }
    if (out.size() == 1) {
        LitchiWaypoint end;
        end.heading = heading;
        end.pitch = pitch;
        out.append(end);
    }
    for (int i = 0; i < out.size(); ++i)
        out[i].height = mission.place.height + (i % 2) * kLitchiStackStep;
    return out;
}

QVector<QVector<LitchiWaypoint>> litchiUploads(const QVector<LitchiWaypoint>& waypoints)
{
    const int most = missionLimits(MissionFormat::Litchi).maxWaypoints;
    // Rounds up: 100 waypoints give (100 + 98) / 99 = 2 parts of 50, not 99 and a lone one. An
    // empty list still gives one empty part.
    const int parts = std::max(1, (int(waypoints.size()) + most - 1) / most);
    QVector<QVector<LitchiWaypoint>> out;
    int from = 0;
    for (int k = 0; k < parts; ++k) {
        // Nearly equal parts: the first ones take the remainder one by one.
        const int size = int(waypoints.size()) / parts + (k < int(waypoints.size()) % parts ? 1 : 0);
        out.append(waypoints.mid(from, size));
        from += size;
    }
    return out;
}

QVector<QByteArray> litchiMissionCsv(const WaypointMission& mission)
{
    QVector<QByteArray> out;
    for (const QVector<LitchiWaypoint>& upload : litchiUploads(litchiWaypoints(mission))) {
        QByteArray csv(HEADER);
        for (const LitchiWaypoint& wp : upload)
            csv += line(mission.place, wp);
        out.append(csv);
    }
    return out;
}

QStringList litchiPartPaths(const QString& path, int parts)
{
    if (parts <= 1)
        return {path};
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name or at the start of the file name begins no extension: "a.b/route"
    // becomes "a.b/route-1".
    if (dot <= slash + 1)
        dot = path.size();
    QStringList out;
    for (int k = 1; k <= parts; ++k)
        out << path.left(dot) + QLatin1Char('-') + QString::number(k) + path.mid(dot);
    return out;
}
