#include "plan_files.h"

#include "coverage_fill.h"
#include "document_names.h"
#include "papywizard.h"
#include "planner.h"
#include "text_file.h"

#include <QFileInfo>

bool PlanFiles::crlf() const { return planner_.services_.facts.platformName == QLatin1String("Windows"); }

QString PlanFiles::startFolder() const
{
    const PlanState& s = planner_.state();
    if (!s.LASTFILE.isEmpty() && QFileInfo::exists(s.LASTFILE))
        return s.LASTFILE;
    return planner_.services_.facts.homeDir;
}

QString PlanFiles::proposedPath(SavedText which) const
{
    const PlanState& s = planner_.state();
    switch (which) {
    case SavedText::Xml:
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
    if (!images.isEmpty())
        return images + QLatin1Char('/') + QFileInfo(images).fileName() + QStringLiteral(".pto");
    const PlanState& s = planner_.state();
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

std::optional<Question> PlanFiles::questionBeforeSaving(SavedText which, const QString& shown) const
{
    // A text that is no plan is not the plan shown either: one question is enough.
    if (which == SavedText::Xml && !isPapywizardDocument(shown))
        return Question{QStringLiteral("No plan in the text area"),
                        QStringLiteral("The text area holds no Papywizard plan, only other text such as the help "
                                       "text. Saved as XML, this text replaces the content of the file you choose."),
                        QStringLiteral("Save anyway")};
    const QString outdated = planner_.outdatedPlanQuestionText();
    if (outdated.isEmpty())
        return std::nullopt;
    return Question{QStringLiteral("Settings changed"), outdated, QStringLiteral("Save anyway")};
}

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

QByteArray PlanFiles::shownExtraShotsBytes(ExtraShotsFormat format) const
{
    const PlanCoverage* shown = planner_.coverageCheck().shown();
    return shown ? extraShotsBytes(shown->fill, format) : QByteArray();
}

PtoProject PlanFiles::huginProject(const QString& path, const ImageSizeOf& sizeOf) const
{
    const Plan& plan = planner_.state().plan;
    // Imported shots name their images; planned ones become a template for the flight's pictures.
    const bool imported = !plan.shots.isEmpty() && !plan.shots.front().file.isEmpty();
    return imported ? ptoProject(plan, path, sizeOf) : ptoTemplate(plan);
}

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
    if (target.isEmpty())
        return QString();
    for (const Shot& shot : planner_.state().plan.shots)
        if (!shot.file.isEmpty() && QFileInfo(shot.file).canonicalFilePath() == target)
            return shot.file;
    return QString();
}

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

std::optional<MessageText> PlanFiles::backgroundRefusal(const QSize& size)
{
    if (size.width() == 2 * size.height())
        return std::nullopt;
    return MessageText{QStringLiteral("Warning"), QStringLiteral("Picture ratio is not 2:1 <p> this is not a panorama </p>")};
}

MessageText PlanFiles::unreadableBackground(const QString& path)
{
    return MessageText{QStringLiteral("Warning"), QStringLiteral("Picture could not be read! <p> ") + path.toHtmlEscaped()
                                                      + QStringLiteral(" is not an image this program can decode </p>")};
}
