/*
 * Gathers a place and a list of shots, checks them against the camera and the chosen format, and
 * produces the mission files. The place comes from typed text or from image positions, the shots
 * from a plan, a fill or a list of missing shots; they meet in a WaypointMission. missionFiles
 * asks missionRefusal first, so the format writers it calls get a mission that passed the checks.
 * writeMissionFiles then puts the result on disk. The LIMITS table serves both the checks and the
 * heading convention of the writers.
 */
#include "missions.h"

#include "camera.h"
#include "mission_kmz.h"
#include "mission_litchi.h"
#include "mission_qgc.h"
#include "numbers.h"
#include "positions.h"
#include "save_file.h"

#include <cmath>

namespace {

// Catalogue rows whose camera hangs under no aircraft: a hand-held gimbal.
const char* const HAND_HELD_ROWS[] = {"FUL"};

// From the formats' own documentation: Litchi's CSV import and the flight SDK it
// uploads through (2..99 waypoints, 0.6..1999 m apart, -200..500 m, gimbal -90 up to
// +60 on the aircraft that tilt furthest), DJI's WPML (waypoint indices 0..65535,
// headings -180..180, one action group per shot with ids 0..65535, no height or pitch range but the aircraft's), MAVLink (headings
// 0..360, no height range). A pitch beyond straight up or down is no camera position.
// +-1e9 stands for "no limit of the format".
const MissionLimits LIMITS[] = {
    {MissionFormat::Litchi, "Litchi", 15, 2, 99, 0, 0.6, 1999.0, -200.0, 500.0, -90.0, 60.0, 0.0},
    {MissionFormat::Kmz, "DJI WPML", 0, 2, 65536, 65536, 0.0, 0.0, -1e9, 1e9, -90.0, 90.0, -180.0},
    {MissionFormat::QgcPlan, "QGroundControl", 0, 1, 0, 0, 0.0, 0.0, -1e9, 1e9, -90.0, 90.0, 0.0},
};

bool readNumber(const QString& text, double* value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

// Lets a caller set the reason and return false in one statement; a null `error` drops the reason.
bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

}  // namespace

bool parseMissionPlace(const QString& text, MissionPlace* place, QString* error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 3)
        return fail(error, QStringLiteral("the place \"%1\" is not LAT,LON or LAT,LON,HEIGHT").arg(text));
    // Filled locally and copied out at the end, so a refused text leaves the caller's place as it
    // was.
    MissionPlace p;
    if (!readNumber(parts[0], &p.latitude))
        return fail(error, QStringLiteral("the latitude \"%1\" is no number").arg(parts[0].trimmed()));
    if (!readNumber(parts[1], &p.longitude))
        return fail(error, QStringLiteral("the longitude \"%1\" is no number").arg(parts[1].trimmed()));
    p.height = kDefaultMissionHeight;
    if (parts.size() == 3 && !readNumber(parts[2], &p.height))
        return fail(error, QStringLiteral("the height \"%1\" is no number").arg(parts[2].trimmed()));
    if (p.latitude < -90.0 || p.latitude > 90.0)
        return fail(error, QStringLiteral("the latitude %1 is outside -90..90").arg(missionNumber(p.latitude, 8)));
    if (p.longitude < -180.0 || p.longitude > 180.0)
        return fail(error, QStringLiteral("the longitude %1 is outside -180..180").arg(missionNumber(p.longitude, 8)));
    *place = p;
    return true;
}

// Averages latitudes directly and longitudes as offsets from the first usable image. For 179.8 and
// -179.6 the offsets are 0 and 0.6, their mean 0.3, and 180.1 wraps to -179.9; a plain mean would
// give 0.1, on the other side of the globe.
bool placeOfImages(const Plan& plan, MissionPlace* place, QString* reason)
{
    int placed = 0, heights = 0;
    double north = 0.0, east = 0.0, height = 0.0, firstLongitude = 0.0;
    for (const Shot& s : plan.shots) {
        // Heights have a count of their own: an image without a usable position still adds its
        // height to the mean.
        if (std::isfinite(s.relativeAltitude)) {
            height += s.relativeAltitude;
            ++heights;
        }
        if (!std::isfinite(s.latitude) || !std::isfinite(s.longitude) || (s.latitude == 0.0 && s.longitude == 0.0)
            || std::fabs(s.latitude) > 90.0 || std::fabs(s.longitude) > 180.0)
            continue;
        if (placed == 0)
            firstLongitude = s.longitude;
        // Offsets from the first image, so that a folder on the date line stays together.
        north += s.latitude;
        east += num::flooredMod(s.longitude - firstLongitude + 180.0, 360.0) - 180.0;
        ++placed;
    }
    if (placed == 0)
        return fail(reason, QStringLiteral("the images have no GPS position"));
    MissionPlace p;
    p.latitude = north / placed;
    p.longitude = num::flooredMod(firstLongitude + east / placed + 180.0, 360.0) - 180.0;
    p.height = heights > 0 ? height / heights : kDefaultMissionHeight;
    *place = p;
    return true;
}

QVector<MissionShot> missionShotsOf(const Plan& plan)
{
    QVector<MissionShot> out;
    // oneImagePerPosition gives indices into plan.shots. Yaws are copied unwrapped here;
    // missionHeading wraps them when a format is written.
    for (int i : oneImagePerPosition(plan.shots))
        out.append(MissionShot{plan.shots[i].yaw, plan.shots[i].pitch});
    return out;
}

QVector<MissionShot> missionShotsOf(const FillShots& fill)
{
    QVector<MissionShot> out;
    for (const FillShot& s : fill.shots)
        out.append(MissionShot{s.yaw, s.pitch});
    return out;
}

QVector<MissionShot> missionShotsOf(const QVector<PlannedShot>& missing)
{
    QVector<MissionShot> out;
    for (const PlannedShot& s : missing)
        out.append(MissionShot{s.yaw, s.pitch});
    return out;
}

// The row lookup comes first because its index is needed for the tilt. A null `range` is allowed
// when just the answer matters, and the range is written on success alone.
bool gimbalRangeOf(const QString& cameraCode, GimbalRange* range, QString* reason)
{
    const int row = findCameraRow(cameraCode);
    if (row < 0)
        return fail(reason, QStringLiteral("the camera %1 has no gimbal range: it has no row in the camera list")
                                .arg(cameraCode.isEmpty() ? QStringLiteral("(none)") : cameraCode));
    for (const char* code : HAND_HELD_ROWS)
        if (cameraCode == QLatin1String(code))
            return fail(reason,
                        QStringLiteral("the camera %1 has no gimbal range of an aircraft: it is a hand-held gimbal")
                            .arg(cameraCode));
    if (range)
        *range = GimbalRange{-90.0, double(kCameras[static_cast<size_t>(row)].maxTilt)};
    return true;
}

// The reference points into the constant table and stays valid. A format without a row would get
// Litchi's limits, so a new MissionFormat value needs its own row.
const MissionLimits& missionLimits(MissionFormat format)
{
    for (const MissionLimits& l : LIMITS)
        if (l.format == format)
            return l;
    return LIMITS[0];
}

// Shifts the yaw so that the convention starts at zero, wraps it and shifts back. From -180, a yaw
// of 270 gives 450, then 90, then -90; a yaw of 180 gives -180, since the upper end is excluded.
double missionHeading(double yaw, MissionFormat format)
{
    const double from = missionLimits(format).headingFrom;
    double h = num::flooredMod(yaw - from, 360.0) + from;
    // The remainder of a value just below a whole turn can round up to the turn itself.
    if (h >= from + 360.0)
        h -= 360.0;
    return h;
}

QString missionNumber(double value, int places)
{
    QString s = QString::number(value, 'f', places);
    // Zeros are stripped only behind a decimal point; without this test "100" written with no
    // places would shrink to "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -0.0000001 is rounded to "-0.000000" and trimmed to "-0" before it
    // gets here.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString signedAngle(double value)
{
    const QString s = missionNumber(value);
    // The text is tested as well as the value, so a small positive angle that rounds to "0" gets
    // no plus sign.
    return value > 0 && s != QLatin1String("0") ? QLatin1Char('+') + s : s;
}

// Returns the first reason found, in the order shots, camera, place, then each shot. Finite tests
// stand before the range tests because every comparison with NaN is false and would let it
// through.
QString missionRefusal(const WaypointMission& mission, MissionFormat format)
{
    const MissionLimits& limits = missionLimits(format);
    if (mission.shots.isEmpty())
        return QStringLiteral("there are no shots to fly");
    // Litchi has maxShots 0 and skips this: a long mission is split by litchiUploads, not refused.
    if (limits.maxShots > 0 && mission.shots.size() > limits.maxShots)
        return QStringLiteral("%1 shots are more than the %2 a %3 mission holds")
            .arg(mission.shots.size())
            .arg(limits.maxShots)
            .arg(QLatin1String(limits.name));
    GimbalRange gimbal;
    QString reason;
    if (!gimbalRangeOf(mission.camera, &gimbal, &reason))
        return reason;
    const MissionPlace& p = mission.place;
    if (!std::isfinite(p.latitude) || p.latitude < -90.0 || p.latitude > 90.0)
        return QStringLiteral("the latitude %1 is outside -90..90").arg(missionNumber(p.latitude, 8));
    if (!std::isfinite(p.longitude) || p.longitude < -180.0 || p.longitude > 180.0)
        return QStringLiteral("the longitude %1 is outside -180..180").arg(missionNumber(p.longitude, 8));
    if (!std::isfinite(p.height) || p.height < limits.minHeight || p.height > limits.maxHeight)
        return QStringLiteral("the height %1 m is outside %2's %3..%4 m")
            .arg(missionNumber(p.height), QLatin1String(limits.name), missionNumber(limits.minHeight),
                 missionNumber(limits.maxHeight));
    for (int i = 0; i < mission.shots.size(); ++i) {
        const MissionShot& s = mission.shots[i];
        const QString shot = QStringLiteral("shot %1: ").arg(i + 1);
        if (!std::isfinite(s.yaw) || !std::isfinite(s.pitch))
            return shot + QStringLiteral("its yaw or pitch is no number");
        // The camera's range is tested before the format's, so a pitch beyond both is blamed on
        // the camera. With a camera that reaches +80, a pitch of +70 passes here and fails
        // Litchi's +60 below.
        if (s.pitch > gimbal.highest)
            return shot + QStringLiteral("pitch %1 is beyond this camera's %2").arg(signedAngle(s.pitch), signedAngle(gimbal.highest));
        if (s.pitch < gimbal.lowest)
            return shot + QStringLiteral("pitch %1 is beyond this camera's %2").arg(signedAngle(s.pitch), signedAngle(gimbal.lowest));
        if (s.pitch > limits.highestPitch)
            return shot + QStringLiteral("pitch %1 is beyond %2's %3")
                              .arg(signedAngle(s.pitch), QLatin1String(limits.name), signedAngle(limits.highestPitch));
        if (s.pitch < limits.lowestPitch)
            return shot + QStringLiteral("pitch %1 is beyond %2's %3")
                              .arg(signedAngle(s.pitch), QLatin1String(limits.name), signedAngle(limits.lowestPitch));
    }
    return QString();
}

// On a refusal or a failed archive the result has an error and no files, so callers must look at
// `error` first.
MissionOutput missionFiles(const WaypointMission& mission, MissionFormat format, const QString& path)
{
    MissionOutput out;
    out.error = missionRefusal(mission, format);
    if (!out.error.isEmpty())
        return out;
    switch (format) {
    case MissionFormat::Litchi: {
        const QVector<QByteArray> parts = litchiMissionCsv(mission);
        // The number of paths follows the number of texts, which keeps both lists equally long for
        // the indexing below.
        const QStringList paths = litchiPartPaths(path, parts.size());
        for (int i = 0; i < parts.size(); ++i)
            out.files.append(MissionFile{paths[i], parts[i]});
        break;
    }
    case MissionFormat::Kmz: {
        QByteArray bytes;
        if (!kmzArchive(mission, &bytes, &out.error))
            return out;
        out.files.append(MissionFile{path, bytes});
        break;
    }
    case MissionFormat::QgcPlan:
        out.files.append(MissionFile{path, qgcPlanJson(mission)});
        break;
    }
    return out;
}

bool writeMissionFiles(const MissionOutput& output, QString* error)
{
    // An output that carries an error is turned down before anything is written, and its reason is
    // passed on.
    if (!output.error.isEmpty())
        return fail(error, output.error);
    // Each file is atomic, the set is not: if the second of three parts fails, the first stays on
    // disk and the third is not tried.
    for (const MissionFile& f : output.files) {
        QString reason;
        if (!writeFileAtomically(f.path, f.bytes, &reason))
            return fail(error, QStringLiteral("%1: %2").arg(f.path, reason));
    }
    return true;
}
