/*
 * Turns the FolderReport of a stitch into the plain text and flags the window shows. stitchEnd
 * picks the box, the status line and the leading sentence by the report's outcome, then appends
 * what figuresText and warningsText build. Each of those blocks brings its own blank line in front
 * or is empty, so they are joined without checks.
 */
#include "stitch_messages.h"

#include "stitch_card.h"

#include <QDir>
#include <QStringList>

namespace {

QString warningsText(const FolderReport& report)
{
    return report.warnings.isEmpty() ? QString() : QStringLiteral("\n\n") + report.warnings.join(QLatin1Char('\n'));
}

// What the stitch measured, and where its report lies.
QString figuresText(const FolderReport& report)
{
    QStringList lines;
    // The measured figures are given for a stitched folder alone. The kept work and the report are
    // named whenever their paths are set, which is how a failure shows them too.
    if (report.outcome == FolderOutcome::Stitched)
        lines << stitchFiguresText(report);
    if (!report.kept.isEmpty())
        lines << QStringLiteral("Its project and the tools' log: ") + QDir::toNativeSeparators(report.kept);
    if (!report.reportFile.isEmpty())
        lines << QStringLiteral("Report: ") + QDir::toNativeSeparators(report.reportFile);
    return lines.isEmpty() ? QString() : QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

}  // namespace

QString stitchTitle() { return QStringLiteral("Stitch with Hugin"); }

QString stitchStageText(const QString& name, StitchStage stage)
{
    return QStringLiteral("Stitching %1: %2 ...").arg(name, QLatin1String(stageName(stage)));
}

QString stitchMissingToolsText(const QString& missing)
{
    return QStringLiteral("The stitch needs tools that are not installed:\n") + missing;
}

StitchEnd stitchEnd(const QString& name, const FolderReport& report)
{
    StitchEnd end;
    end.title = stitchTitle();
    switch (report.outcome) {
    case FolderOutcome::Stitched:
    case FolderOutcome::Skipped: {
        const QString output = QDir::toNativeSeparators(report.output);
        end.showsPanorama = true;
        end.status = QStringLiteral("Panorama ") + output;
        end.box = StitchEndBox::Offer;
        const QString text = report.outcome == FolderOutcome::Stitched
            ? QStringLiteral("The panorama of %1 is %2").arg(name, output)
            : QStringLiteral("The panorama of %1 is newer than its images and was kept: %2").arg(name, output);
        end.text = text + figuresText(report) + warningsText(report);
        end.acceptText = QStringLiteral("Open panorama");
        // Built from the report's own path, not from the text's converted separators.
        end.accepted = QUrl::fromLocalFile(report.output);
        break;
    }
    case FolderOutcome::Failed:
        // The status stays empty here, which leaves the window's status line as it is.
        end.box = StitchEndBox::Warning;
        end.text = QStringLiteral("The stitch of %1 failed: %2").arg(name, report.error) + figuresText(report)
            + warningsText(report);
        break;
    case FolderOutcome::Cancelled:
        // The box keeps its default, None, so a cancellation interrupts nobody.
        end.status = QStringLiteral("Stitch of ") + name + QStringLiteral(" cancelled");
        break;
    }
    return end;
}
