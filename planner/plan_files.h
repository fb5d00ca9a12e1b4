#pragma once
// The plan's files as the planner proposes and writes them: where a dialog starts and
// what name it proposes, the question before a save, the bytes a save writes, what a
// finished or refused save reports, and the pictures the preview takes as background.
// A part of the planner (Planner::files()); it reports through the planner's signals.
#include "coverage_check.h"
#include "hugin.h"
#include "messages.h"
#include "missions.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

class Planner;
struct FillShots;

// The texts the save commands write.
enum class SavedText { Xml, Csv, JavaScript };

// The extra shots as a save writes them: the CSV shot list or a Papywizard document.
enum class ExtraShotsFormat { Csv, Xml };

// A waypoint mission of what the window shows, as its save goes: the shots and the
// camera, the question for the place it is flown from, and the save dialog's proposal.
struct MissionSave {
    MissionFormat format = MissionFormat::Litchi;
    // Why nothing is flown (a plan for the hand-held gimbal); the steps below are not taken.
    std::optional<MessageText> refusal;
    WaypointMission mission;  // the place is set once the user gave it
    MessageText placeQuestion;  // asks for the place, in a text field
    QString proposedPlace;      // the field's text to start with
    QString dialogTitle;
    QString proposedPath;
    QString filter;
};

class PlanFiles {
public:
    // Where a file dialog starts: the last folder used while it exists, else home.
    QString startFolder() const;
    // The file name a save dialog proposes.
    QString proposedPath(SavedText which) const;
    // A Hugin project is offered for a plan with shots: an import's beside its images,
    // named for their folder; a plan's beside its document.
    bool offersHuginProject() const;
    QString proposedHuginPath() const;
    // Where the extra shots that close the holes are proposed to go.
    QString proposedExtraShotsPath() const;
    // Where a document that comes beside the plan's own is proposed to go: a short name
    // after the plan or the imported folder, then `suffix` ("-extra.csv").
    QString proposedNewDocumentPath(const QString& suffix) const;
    // The stitch of the imported folder: with the brackets of the AEB box, into a
    // folder chosen from the documents folder.
    bool stitchesBrackets() const;
    QString proposedStitchFolder() const;

    // The question before a save, when one is to be asked. `shown` is the text area's
    // text, which the XML save writes.
    std::optional<Question> questionBeforeSaving(SavedText which, const QString& shown) const;
    // The bytes a save writes, in the system's text mode.
    QByteArray savedBytes(SavedText which, const QString& shown) const;
    QByteArray extraShotsBytes(const FillShots& fill, ExtraShotsFormat format) const;
    // The save dialog's filters for the extra shots, and the format a chosen one writes.
    static QString extraShotsFilters();
    static ExtraShotsFormat extraShotsFormatOf(const QString& chosenFilter);
    // Those of the coverage shown ("Save extra shots").
    QByteArray shownExtraShotsBytes(ExtraShotsFormat format) const;
    // The Hugin project of the plan saved at `path`: the imported images where they
    // were taken, or a template of the planned shots.
    PtoProject huginProject(const QString& path, const ImageSizeOf& sizeOf) const;

    // After a successful save of `path` begun from `startFolder`.
    void fileSaved(SavedText which, const QString& path, const QString& startFolder);
    void fileSaved(const QString& path);
    // The image of the import shown that a save to `path` would replace (the same file,
    // through links too); empty when it names none.
    QString importedImageAt(const QString& path) const;
    // A save over an image of the import shown is refused: reported as the save's
    // warning, and true.
    bool refusesSaveOverAnImage(const QString& path);
    // A save of `path` failed: reported as a warning.
    void saveFailed(const QString& path, const QString& reason);

    // A waypoint mission of the missing planned shots after a comparison, else of the
    // extra shots while the coverage is shown, else of the plan; none without shots.
    // An import is proposed to be flown from where its images were taken, a plan from
    // the place the last mission was flown from.
    std::optional<MissionSave> missionSave(MissionFormat format) const;
    // The place as the user typed it: kept for the next mission once it reads as a
    // place; the warning when the mission cannot be flown from it.
    std::optional<MessageText> missionPlaceTyped(MissionSave& save, const QString& typed);
    // The warning when the mission's files could not be written.
    static MessageText missionNotSaved(const QString& reason);
    // After the mission's files were written for `path`: reported as saved, and the box
    // that lists the missions to fly one after the other when it took several.
    std::optional<MessageText> missionSaved(const MissionSave& save, const MissionOutput& output, const QString& path);

    // "Load Pano": a background is a panorama, twice as wide as high; the warning for a
    // picture of `size` that is not. Then the warning for one that cannot be read.
    static std::optional<MessageText> backgroundRefusal(const QSize& size);
    static MessageText unreadableBackground(const QString& path);

private:
    friend class Planner;
    explicit PlanFiles(Planner& planner) : planner_(planner) {}
    bool crlf() const;

    Planner& planner_;
    // The place the last mission was flown from, as the user typed it.
    QString missionPlace_;
};
