// The window's waypoint missions: what it shows, flown from a place the user confirms
// (an import's proposed from where its images were taken).
#include "coverage_overlay.h"
#include "dialogs.h"
#include "mainwindow.h"

#include <QFileInfo>

namespace {

struct MissionKind {
    MissionFormat format;
    const char* title;    // the save dialog's
    const char* filter;
    const char* suffix;   // of the proposed name
};

const MissionKind KINDS[] = {
    {MissionFormat::Litchi, "Save Litchi mission", "Litchi mission (*.csv)", ".litchi.csv"},
    {MissionFormat::Kmz, "Save DJI waypoint mission", "DJI waypoint mission (*.kmz)", ".kmz"},
    {MissionFormat::QgcPlan, "Save QGroundControl plan", "QGroundControl plan (*.plan)", ".plan"},
};

const MissionKind& kindOf(MissionFormat format)
{
    for (const MissionKind& k : KINDS)
        if (k.format == format)
            return k;
    return KINDS[0];
}

QString placeText(const MissionPlace& p)
{
    return missionNumber(p.latitude, 8) + QLatin1Char(',') + missionNumber(p.longitude, 8) + QLatin1Char(',')
        + missionNumber(p.height, 2);
}

QString shotsText(int n, const char* what)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what));
}

}  // namespace

void MainWindow::saveMission(MissionFormat format)
{
    const MissionKind& kind = kindOf(format);
    const PlanState& s = planner_.state();
    if (s.plan.shots.isEmpty())
        return;
    const QString title = QLatin1String(kind.title);
    if (s.GIMBAL == Gimbal::Osmo) {
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("The plan is for the hand-held OSMO gimbal, which no aircraft flies."));
        return;
    }

    WaypointMission mission;
    mission.camera = s.CAMERA;
    QString what;
    const PlanCoverage* shown = planner_.coverageCheck().shown();
    if (!planner_.coverageCheck().missingShots().isEmpty()) {
        mission.shots = missionShotsOf(planner_.coverageCheck().missingShots());
        what = shotsText(mission.shots.size(), "missing planned shots");
    } else if (shown && !shown->fill.shots.isEmpty()) {
        mission.shots = missionShotsOf(shown->fill);
        what = shotsText(mission.shots.size(), "extra shots");
    } else {
        mission.shots = missionShotsOf(s.plan);
        what = shotsText(mission.shots.size(), "shots of the plan");
    }

    // An import is flown again from where its images were taken.
    QString proposal = missionPlace_;
    MissionPlace taken;
    if (!planner_.importedFolder().isEmpty() && placeOfImages(s.plan, &taken, nullptr))
        proposal = placeText(taken);
    const std::optional<QString> typed = services_.dialogs->text(
        this, QStringLiteral("Mission place"),
        QStringLiteral("Where the aircraft takes the %1:\nlatitude, longitude and height above the take-off "
                       "point\nin metres (LAT,LON[,HEIGHT]; %2 m without one)")
            .arg(what)
            .arg(kDefaultMissionHeight),
        proposal);
    if (!typed)
        return;
    QString reason;
    if (!parseMissionPlace(*typed, &mission.place, &reason)) {
        services_.dialogs->warning(this, QStringLiteral("Warning"), QStringLiteral("No place to fly from: ") + reason);
        return;
    }
    missionPlace_ = typed->trimmed();
    reason = missionRefusal(mission, format);
    if (!reason.isEmpty()) {
        services_.dialogs->warning(this, QStringLiteral("Warning"),
                                   QStringLiteral("The mission cannot be flown: ") + reason);
        return;
    }

    QString base = planner_.files().proposedHuginPath();
    base.chop(QStringLiteral(".pto").size());
    QString chosen;
    const QString path = services_.dialogs->saveFileName(this, title, base + QLatin1String(kind.suffix),
                                                         QLatin1String(kind.filter), &chosen);
    if (path.isEmpty())
        return;
    const MissionOutput out = missionFiles(mission, format, path);
    for (const MissionFile& f : out.files)
        if (refuseImportedImage(f.path))
            return;
    QString error;
    if (!writeMissionFiles(out, &error)) {
        services_.dialogs->warning(this, QStringLiteral("Warning"), QStringLiteral("The mission was not saved: ") + error);
        return;
    }
    planner_.files().fileSaved(path);
    if (out.files.size() > 1) {
        QStringList names;
        for (const MissionFile& f : out.files)
            names << QFileInfo(f.path).fileName();
        services_.dialogs->information(
            this, title,
            QStringLiteral("The mission is longer than one Litchi upload of 99 waypoints; fly these %1 missions "
                           "one after the other: %2")
                .arg(out.files.size())
                .arg(names.join(QStringLiteral(", "))));
    }
}
