/*
 * Prepares what the save dialogs need and records what came of a save; the writing itself is left
 * to the caller, who gets paths, filters and finished bytes. Most answers are derived afresh from
 * the planner's state, so they follow the plan shown at the moment of the call. A waypoint mission
 * passes through several steps: missionSave() chooses the shots and proposes a place,
 * missionPlaceTyped() completes the same object with the user's answer, and missionSaved() or
 * missionNotSaved() reports the end. Between missions only the last place typed is remembered, in
 * missionPlace_.
 */
#include "plan_files.h"

#include "coverage_fill.h"
#include "document_names.h"
#include "papywizard.h"
#include "planner.h"
#include "text_file.h"

#include <QFileInfo>

// Line ends follow the platform named in the services' facts, not the one the program was built
// for.
bool PlanFiles::crlf() const { return planner_.services_.facts.platformName == QLatin1String("Windows"); }

QString PlanFiles::startFolder() const
{
    const PlanState& s = planner_.state();
    // The remembered place may have been deleted or unmounted since, so it counts only while it
    // exists; otherwise the home folder is used.
    if (!s.LASTFILE.isEmpty() && QFileInfo::exists(s.LASTFILE))
        return s.LASTFILE;
    return planner_.services_.facts.homeDir;
}

QString PlanFiles::proposedPath(SavedText which) const
{
    const PlanState& s = planner_.state();
    switch (which) {
    case SavedText::Xml:
        // Only the XML document falls back to the start folder; the other two paths are returned
        // as they are, even when empty.
        return s.XMLFILE.isEmpty() ? startFolder() : s.XMLFILE;
    case SavedText::Csv:
        return s.CSVFILE;
    case SavedText::JavaScript:
        return s.JSFILE;
    }
    return QString();
}

bool PlanFiles::offersHuginProject() const { return !planner_.state().plan.shots.isEmpty(); }

QString PlanFiles::proposedHuginPath() const
{
    // The project names its images relative to itself: beside them it moves with them.
    const QString images = planner_.importedFolder();
    // Images in /p/flight give /p/flight/flight.pto.
    if (!images.isEmpty())
        return images + QLatin1Char('/') + QFileInfo(images).fileName() + QStringLiteral(".pto");
    const PlanState& s = planner_.state();
    // The added slash makes path() return the start folder itself instead of its parent. With an
    // XMLFILE of /d/plan.xml the result is /d/plan.pto.
    const QString document = s.XMLFILE.isEmpty() ? startFolder() + QStringLiteral("/") : s.XMLFILE;
    return QFileInfo(document).path() + QLatin1Char('/') + QFileInfo(document).completeBaseName()
        + QStringLiteral(".pto");
}

QString PlanFiles::proposedNewDocumentPath(const QString& suffix) const
{
    return newDocumentPath(planner_.state(), planner_.importedFolder(),
                           QFileInfo(startFolder() + QStringLiteral("/")).path(), suffix);
}

QString PlanFiles::proposedExtraShotsPath() const { return proposedNewDocumentPath(QStringLiteral("-extra.csv")); }

bool PlanFiles::stitchesBrackets() const { return planner_.isChecked(Control::Aeb); }

QString PlanFiles::proposedStitchFolder() const { return planner_.services_.documentsFolder; }

// No value means that the save can go ahead without asking. Only XML is checked as a document,
// because it is the one format saved from the text area.
std::optional<Question> PlanFiles::questionBeforeSaving(SavedText which, const QString& shown) const
{
    // A text that is no plan is not the plan shown either: one question is enough.
    if (which == SavedText::Xml && !isPapywizardDocument(shown))
        return Question{QStringLiteral("No plan in the text area"),
                        QStringLiteral("The text area holds no Papywizard plan, only other text such as the help "
                                       "text. Saved as XML, this text replaces the content of the file you choose."),
                        QStringLiteral("Save anyway")};
    const QString outdated = planner_.outdatedPlanQuestionText();
    // An empty text is the planner's answer that there is nothing to ask.
    if (outdated.isEmpty())
        return std::nullopt;
    return Question{QStringLiteral("Settings changed"), outdated, QStringLiteral("Save anyway")};
}

// XML is saved as it stands in the text area, with the user's edits; CSV and JavaScript come from
// the planner's state and ignore `shown`.
QByteArray PlanFiles::savedBytes(SavedText which, const QString& shown) const
{
    const PlanState& s = planner_.state();
    switch (which) {
    case SavedText::Xml:
        return textFileBytes(shown, crlf(), true);
    case SavedText::Csv:
        return textFileBytes(s.CSVTEXT, crlf(), false);
    case SavedText::JavaScript:
        return textFileBytes(s.JSTEXT, crlf(), false);
    }
    return QByteArray();
}

QByteArray PlanFiles::extraShotsBytes(const FillShots& fill, ExtraShotsFormat format) const
{
    const PlanState& s = planner_.state();
    if (format == ExtraShotsFormat::Xml)
        return textFileBytes(fillShotsXml(s, *planner_.services_.clock, fill), crlf(), true);
    return textFileBytes(fillShotsCsv(s, fill), crlf(), false);
}

namespace {
// These texts are also keys: extraShotsFormatOf() recognises the format by comparing the chosen
// filter with them, so dialog and comparison must share them.
const char kCsvFilter[] = "CSV shot list (*.csv)";
const char kXmlFilter[] = "Papywizard XML (*.xml)";
}  // namespace

QString PlanFiles::extraShotsFilters()
{
    // Qt's file dialogs separate filters by two semicolons.
    return QLatin1String(kCsvFilter) + QStringLiteral(";;") + QLatin1String(kXmlFilter);
}

ExtraShotsFormat PlanFiles::extraShotsFormatOf(const QString& chosenFilter)
{
    // Any filter other than the XML one, an empty text included, means CSV.
    return chosenFilter == QLatin1String(kXmlFilter) ? ExtraShotsFormat::Xml : ExtraShotsFormat::Csv;
}

QByteArray PlanFiles::shownExtraShotsBytes(ExtraShotsFormat format) const
{
    const PlanCoverage* shown = planner_.coverageCheck().shown();
    // The pointer is null while no coverage is shown, and the result is then empty.
    return shown ? extraShotsBytes(shown->fill, format) : QByteArray();
}

PtoProject PlanFiles::huginProject(const QString& path, const ImageSizeOf& sizeOf) const
{
    const Plan& plan = planner_.state().plan;
    // Imported shots name their images; planned ones become a template for the flight's pictures.
    const bool imported = !plan.shots.isEmpty() && !plan.shots.front().file.isEmpty();
    // The first shot decides for the whole plan. The template needs neither the project's path nor
    // the image sizes.
    return imported ? ptoProject(plan, path, sizeOf) : ptoTemplate(plan);
}

// Only an XML save moves the remembered place, which startFolder() then offers for later dialogs.
// The parameter hides the method of the same name here.
void PlanFiles::fileSaved(SavedText which, const QString& path, const QString& startFolder)
{
    fileSaved(path);
    if (which == SavedText::Xml)
        planner_.state_.LASTFILE = startFolder;
}

void PlanFiles::fileSaved(const QString& path) { planner_.status(QStringLiteral("File ") + path + QStringLiteral("saved")); }

QString PlanFiles::importedImageAt(const QString& path) const
{
    // A file that does not exist yet is no image; one that does is compared as the
    // file system resolves both.
    const QString target = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist. Stopping here also keeps an
    // image deleted since the import, whose path would be empty too, from matching.
    if (target.isEmpty())
        return QString();
    // Links are resolved on both sides, so a link to an image counts as that image. What is
    // returned is the name the plan uses, not the resolved one.
    for (const Shot& shot : planner_.state().plan.shots)
        if (!shot.file.isEmpty() && QFileInfo(shot.file).canonicalFilePath() == target)
            return shot.file;
    return QString();
}

// To be asked before the target is opened for writing. On true the warning has already been sent,
// and the caller only has to stop.
bool PlanFiles::refusesSaveOverAnImage(const QString& path)
{
    const QString image = importedImageAt(path);
    if (image.isEmpty())
        return false;
    saveFailed(path, QStringLiteral("it is the imported image ") + image + QStringLiteral(", which it would replace"));
    return true;
}

void PlanFiles::saveFailed(const QString& path, const QString& reason)
{
    emit planner_.warning(QStringLiteral("Warning"),
                          QStringLiteral("Could not save the file ") + path + QStringLiteral(": ") + reason);
}

// ---- waypoint missions --------------------------------------------------------------

namespace {

// The texts of one mission format for its save dialog. The suffix carries its own dot, because it
// is appended to a base name without one.
struct MissionKind {
    MissionFormat format;
    const char* title;  // the save dialog's
    const char* filter;
    const char* suffix;  // of the proposed name
};

// The first row also answers for a format that has none.
const MissionKind kMissionKinds[] = {
    {MissionFormat::Litchi, "Save Litchi mission", "Litchi mission (*.csv)", ".litchi.csv"},
    {MissionFormat::Kmz, "Save DJI waypoint mission", "DJI waypoint mission (*.kmz)", ".kmz"},
    {MissionFormat::QgcPlan, "Save QGroundControl plan", "QGroundControl plan (*.plan)", ".plan"},
};

const MissionKind& missionKindOf(MissionFormat format)
{
    for (const MissionKind& k : kMissionKinds)
        if (k.format == format)
            return k;
    return kMissionKinds[0];
}

// Written in the LAT,LON,HEIGHT form the question asks for, so that an accepted proposal can be
// parsed like typed text.
QString placeText(const MissionPlace& p)
{
    return missionNumber(p.latitude, 8) + QLatin1Char(',') + missionNumber(p.longitude, 8) + QLatin1Char(',')
        + missionNumber(p.height, 2);
}

QString shotsText(int n, const char* what) { return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what)); }

MessageText missionWarning(const QString& text) { return MessageText{QStringLiteral("Warning"), text}; }

}  // namespace

// Gives no value when there are no shots to fly. Otherwise the caller has to look at the refusal
// first: when it is set, only the format is filled in besides it.
std::optional<MissionSave> PlanFiles::missionSave(MissionFormat format) const
{
    const MissionKind& kind = missionKindOf(format);
    const PlanState& s = planner_.state();
    if (s.plan.shots.isEmpty())
        return std::nullopt;
    MissionSave save;
    save.format = format;
    if (s.GIMBAL == Gimbal::Osmo) {
        save.refusal = missionWarning(
            QStringLiteral("The plan is for the hand-held OSMO gimbal, which no aircraft flies."));
        return save;
    }

    save.mission.camera = s.CAMERA;
    QString what;
    const CoverageCheck& check = planner_.coverageCheck();
    const PlanCoverage* shown = check.shown();
    // The narrowest set goes first: planned shots missing after a comparison, then the extra shots
    // of a coverage being shown, then the whole plan. The question names the set, as in "3 missing
    // planned shots", so the user sees which one will be flown.
    if (!check.missingShots().isEmpty()) {
        save.mission.shots = missionShotsOf(check.missingShots());
        what = shotsText(save.mission.shots.size(), "missing planned shots");
    } else if (shown && !shown->fill.shots.isEmpty()) {
        save.mission.shots = missionShotsOf(shown->fill);
        what = shotsText(save.mission.shots.size(), "extra shots");
    } else {
        save.mission.shots = missionShotsOf(s.plan);
        what = shotsText(save.mission.shots.size(), "shots of the plan");
    }

    // An import is flown again from where its images were taken.
    QString proposal = missionPlace_;
    MissionPlace taken;
    // The images' own place takes precedence over the one typed last; if none can be found for
    // them, the typed one stays as the proposal.
    if (!planner_.importedFolder().isEmpty() && placeOfImages(s.plan, &taken, nullptr))
        proposal = placeText(taken);
    save.proposedPlace = proposal;
    save.placeQuestion = MessageText{QStringLiteral("Mission place"),
                          QStringLiteral("Where the aircraft takes the %1:\nlatitude, longitude and height above the "
                                         "take-off point\nin metres (LAT,LON[,HEIGHT]; %2 m without one)")
                              .arg(what)
                              .arg(kDefaultMissionHeight)};

    QString base = proposedHuginPath();
    // Relies on proposedHuginPath() ending in ".pto" on every path through it: /d/plan.pto becomes
    // /d/plan, and for a KMZ mission /d/plan.kmz.
    base.chop(QStringLiteral(".pto").size());
    save.dialogTitle = QLatin1String(kind.title);
    save.proposedPath = base + QLatin1String(kind.suffix);
    save.filter = QLatin1String(kind.filter);
    return save;
}

// No value means that the mission can be written; a message tells why not. `save` must come from
// missionSave() without a refusal, as its shots are checked here together with the place.
std::optional<MessageText> PlanFiles::missionPlaceTyped(MissionSave& save, const QString& typed)
{
    QString reason;
    if (!parseMissionPlace(typed, &save.mission.place, &reason))
        return missionWarning(QStringLiteral("No place to fly from: ") + reason);
    // Remembered before the mission is checked: a place that parses is proposed again even if the
    // mission is refused, while an unreadable one leaves the earlier place untouched.
    missionPlace_ = typed.trimmed();
    reason = missionRefusal(save.mission, save.format);
    if (!reason.isEmpty())
        return missionWarning(QStringLiteral("The mission cannot be flown: ") + reason);
    return std::nullopt;
}

MessageText PlanFiles::missionNotSaved(const QString& reason)
{
    return missionWarning(QStringLiteral("The mission was not saved: ") + reason);
}

std::optional<MessageText> PlanFiles::missionSaved(const MissionSave& save, const MissionOutput& output,
                                                   const QString& path)
{
    // The status names the path the user chose, also when the mission was split into several
    // files.
    fileSaved(path);
    if (output.files.size() <= 1)
        return std::nullopt;
    QStringList names;
    for (const MissionFile& f : output.files)
        names << QFileInfo(f.path).fileName();
    // The names are inserted last, since a further arg() would also replace a "%1" inside a file
    // name.
    return MessageText{save.dialogTitle,
                       QStringLiteral("The mission is longer than one Litchi upload of 99 waypoints; fly these %1 "
                                      "missions one after the other: %2")
                           .arg(output.files.size())
                           .arg(names.join(QStringLiteral(", ")))};
}

// ---- backgrounds ---------------------------------------------------------------------

std::optional<MessageText> PlanFiles::backgroundRefusal(const QSize& size)
{
    // The ratio must be exact: 4000 by 2000 passes, 4001 by 2000 is refused.
    if (size.width() == 2 * size.height())
        return std::nullopt;
    return MessageText{QStringLiteral("Warning"), QStringLiteral("Picture ratio is not 2:1 <p> this is not a panorama </p>")};
}

MessageText PlanFiles::unreadableBackground(const QString& path)
{
    // The message contains markup, so the path is escaped; a "<" or "&" in a file name would
    // otherwise be read as part of it.
    return MessageText{QStringLiteral("Warning"), QStringLiteral("Picture could not be read! <p> ") + path.toHtmlEscaped()
                                                      + QStringLiteral(" is not an image this program can decode </p>")};
}
