// The waypoint missions of `zorvane plan` and `zorvane import`: the plan's shots, the
// extra shots or the missing planned shots, flown from --at or from where the images
// were taken.
#include "mission_outputs.h"

#include "cli_output.h"
#include "planner.h"

namespace {

const char* const kMissionOutputs[] = {"--litchi", "--kmz", "--qgc-plan"};

struct Flown {
    WaypointMission mission;
    QString refusal;
};

// The shots --mission-of names, and the place they are flown from.
Flown flownOf(const OutputSource& o)
{
    Flown f;
    const PlanState& s = o.planner.state();
    const MissionRequest& request = *o.mission;
    if (s.GIMBAL == Gimbal::Osmo) {
        f.refusal = QStringLiteral("the plan is for the hand-held OSMO gimbal, which no aircraft flies");
        return f;
    }
    f.mission.camera = s.CAMERA;
    if (request.of == QLatin1String("fill"))
        f.mission.shots = missionShotsOf(o.coverage->counted.fill);
    else if (request.of == QLatin1String("missing"))
        f.mission.shots = o.coverage->comparison ? missionShotsOf(o.coverage->comparison->missing) : QVector<MissionShot>();
    else
        f.mission.shots = missionShotsOf(s.plan);
    if (f.mission.shots.isEmpty()) {
        f.refusal = request.of == QLatin1String("fill")
            ? QStringLiteral("no extra shots to fly: %1").arg(fillFigures(o.coverage->counted.fill))
            : request.of == QLatin1String("missing") ? QStringLiteral("no missing planned shots to fly")
                                                     : QStringLiteral("no shots to fly");
        return f;
    }
    // A plan's line always names the place; an import's images may.
    if (request.at)
        f.mission.place = *request.at;
    else if (!placeOfImages(s.plan, &f.mission.place, &f.refusal))
        f.refusal += QStringLiteral(": give --at LAT,LON[,HEIGHT]");
    return f;
}

Document missionDocument(const OutputSource& o, const QString& file, MissionFormat format)
{
    // What cannot be flown is the user's choice of shots, place or camera: a plan
    // writes nothing then, an import names it on the folder's line.
    const Flown f = flownOf(o);
    if (!f.refusal.isEmpty())
        return Document{QByteArray(), f.refusal, true, {}};
    const MissionOutput out = missionFiles(f.mission, format, file);
    if (!out.error.isEmpty())
        return Document{QByteArray(), out.error, true, {}};
    if (out.files.size() == 1)
        return Document{out.files[0].bytes, QString(), false, {}};
    if (file == QLatin1String(kStandardOutput))
        return Document{QByteArray(),
            QStringLiteral("a Litchi mission of %1 uploads is written to files numbered -1 to -%1, not to standard output")
                .arg(out.files.size()),
            true, {}};
    return Document{QByteArray(), QString(), false, std::vector<MissionFile>(out.files.begin(), out.files.end())};
}

}  // namespace

bool isMissionOutput(const OutputRow& row)
{
    for (const char* name : kMissionOutputs)
        if (QLatin1String(row.name) == QLatin1String(name))
            return true;
    return false;
}

Document litchiDocument(const OutputSource& o, const QString& file) { return missionDocument(o, file, MissionFormat::Litchi); }
Document kmzDocument(const OutputSource& o, const QString& file) { return missionDocument(o, file, MissionFormat::Kmz); }
Document qgcPlanDocument(const OutputSource& o, const QString& file)
{
    return missionDocument(o, file, MissionFormat::QgcPlan);
}
