// The window's waypoint missions: the dialogs of a mission's save. What is flown, from
// where, and what is proposed and reported come from the planner's files.
#include "dialogs.h"
#include "mainwindow.h"

// Nothing is written until the refusal, the place and the path have each been passed; every return
// before that ends the save with no file touched.
void MainWindow::saveMission(MissionFormat format)
{
    PlanFiles& files = planner_.files();
    std::optional<MissionSave> save = files.missionSave(format);
    if (!save)
        return;
    const auto warn = [this](const MessageText& m) { services_.dialogs->warning(this, m.title, m.text); };
    if (save->refusal) {
        warn(*save->refusal);
        return;
    }
    // No value ends the save without a message, while an empty text that was accepted still goes
    // on to missionPlaceTyped.
    const std::optional<QString> typed =
        services_.dialogs->text(this, save->placeQuestion.title, save->placeQuestion.text, save->proposedPlace);
    if (!typed)
        return;
    // Checked before the file dialog, so a refused place costs the user no choice of path.
    if (const std::optional<MessageText> refusal = files.missionPlaceTyped(*save, *typed)) {
        warn(*refusal);
        return;
    }
    QString chosen;
    const QString path =
        services_.dialogs->saveFileName(this, save->dialogTitle, save->proposedPath, save->filter, &chosen);
    if (path.isEmpty())
        return;
    // A mission may make several files: each path is checked before the first is written, so one
    // refused path leaves none of them behind.
    const MissionOutput out = missionFiles(save->mission, format, path);
    for (const MissionFile& f : out.files)
        if (refuseImportedImage(f.path))
            return;
    QString error;
    if (!writeMissionFiles(out, &error)) {
        warn(PlanFiles::missionNotSaved(error));
        return;
    }
    if (const std::optional<MessageText> saved = files.missionSaved(*save, out, path))
        services_.dialogs->information(this, saved->title, saved->text);
}
