/*
 * Builds the index.html of an output folder: a page with one card per pano folder, showing its
 * thumbnail, outcome, figures, errors and warnings. Control starts in writeCardOverview, which
 * takes the folder list from the stitch report on disk, or from the caller's reports when that
 * yields none, and points every panorama into the output folder. It then gathers an OverviewEntry
 * per folder, reading picture facts and a thumbnail only where a panorama is expected.
 * cardOverviewHtml turns the entries into HTML through the small helpers, which escape names and
 * messages. A picture that cannot be read becomes an error on its card and does not stop the page.
 */
#include "card_overview.h"

#include "panorama_facts.h"
#include "panorama_images.h"
#include "save_file.h"
#include "stitch_card.h"
#include "viewer_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

using pagetext::escaped;

// The outcome classes must be spelled as outcomeText returns them, since card() uses that text as
// the class. The 480 x 240 box has the 2:1 shape of a whole sphere, so the percentages set by
// sphere() place the image by latitude. Converted as Latin-1, so keep it to plain ASCII.
const char* const kStyle = R"(
body { margin: 0; padding: 16px; background: #f4f4f2; color: #222; font: 15px/1.4 sans-serif; }
h1 { margin: 0 0 12px; font-size: 22px; }
.cards { display: flex; flex-wrap: wrap; gap: 16px; }
.card { width: 480px; background: #fff; border-radius: 8px; box-shadow: 0 1px 3px rgba(0, 0, 0, 0.25);
  overflow: hidden; }
.sphere { position: relative; width: 480px; height: 240px; background: #30343a; display: block; }
.sphere img { position: absolute; left: 0; width: 100%; }
.sphere .none { position: absolute; top: 45%; width: 100%; text-align: center; color: #ccc; }
.body { padding: 8px 12px 12px; }
.card h2 { margin: 0 0 4px; font-size: 17px; overflow-wrap: anywhere; }
.card h2 a { color: inherit; }
.figures { margin: 4px 0; }
.outcome { display: inline-block; padding: 0 6px; border-radius: 4px; color: #fff; font-size: 13px; }
.stitched { background: #2e7d32; } .skipped { background: #546e7a; }
.failed { background: #c62828; } .cancelled { background: #757575; }
.warning { margin: 4px 0; padding: 2px 6px; background: #fff3cd; color: #7a4b00; border-left: 4px solid #e0a000; }
.error { margin: 4px 0; padding: 2px 6px; background: #fdecea; color: #8e1c1c; border-left: 4px solid #c62828; }
)";

// One word serves three uses: the label on the card, its CSS class and the name outcomeNamed
// matches in the report. Changing one here means changing the style, and reports already written
// with the old word would read as failed.
QString outcomeText(FolderOutcome outcome)
{
    switch (outcome) {
    case FolderOutcome::Stitched:
        return QStringLiteral("stitched");
    case FolderOutcome::Skipped:
        return QStringLiteral("skipped");
    case FolderOutcome::Failed:
        return QStringLiteral("failed");
    case FolderOutcome::Cancelled:
        return QStringLiteral("cancelled");
    }
    return QStringLiteral("failed");
}

// Skipped counts too, because its panorama is kept from an earlier stitch.
bool hasPanorama(const FolderReport& r)
{
    return r.outcome == FolderOutcome::Stitched || r.outcome == FolderOutcome::Skipped;
}

// The inverse of outcomeText. "failed", a missing outcome and an unknown word all end as Failed,
// so no panorama is looked for on the strength of a name not understood.
FolderOutcome outcomeNamed(const QString& name)
{
    for (FolderOutcome o : {FolderOutcome::Stitched, FolderOutcome::Skipped, FolderOutcome::Cancelled})
        if (name == outcomeText(o))
            return o;
    return FolderOutcome::Failed;
}

double number(const QJsonValue& value)
{
    return value.isDouble() ? value.toDouble() : std::nan("");
}

// For example, 12.34 with one place gives "12.3"; NaN or infinity gives "?".
QString figure(double value, int places)
{
    return std::isfinite(value) ? QString::number(value, 'f', places) : QStringLiteral("?");
}

// The thumbnail where it lies on the whole sphere: what the panorama leaves out
// stays dark.
QString sphere(const OverviewEntry& e, const QString& pageLink)
{
    QString inner;
    // An empty full size would also mean dividing by zero below.
    if (!e.thumbnail.isEmpty() && !e.fullSize.isEmpty()) {
        // With a full sphere of 4000 x 2000, an image 1500 high and 300 rows cropped above it, top
        // is 15% and height 75%: 36 and 180 of the box's 240 pixels.
        const double top = 100.0 * e.croppedTop / e.fullSize.height();
        const double height = 100.0 * e.imageSize.height() / e.fullSize.height();
        inner = QStringLiteral("<img alt=\"\" style=\"top: %1%; height: %2%\" src=\"data:image/jpeg;base64,%3\">")
                    .arg(top, 0, 'f', 3)
                    .arg(height, 0, 'f', 3)
                    .arg(QString::fromLatin1(e.thumbnail.toBase64()));
    } else {
        inner = QStringLiteral("<span class=\"none\">No panorama</span>");
    }
    // The link is inserted as it stands; card() has already escaped it.
    if (pageLink.isEmpty())
        return QStringLiteral("<div class=\"sphere\">") + inner + QStringLiteral("</div>");
    return QStringLiteral("<a class=\"sphere\" href=\"") + pageLink + QStringLiteral("\">") + inner
        + QStringLiteral("</a>");
}

QString figures(const FolderReport& r)
{
    const QString kept = r.outcome == FolderOutcome::Skipped
        ? QStringLiteral("<p class=\"figures\">Up to date: kept from an earlier stitch</p>")
        : QString();
    // No picture count, as when the report lacks one, means there are no measurements to show, so
    // the line is left out rather than filled with zeros.
    if (!hasPanorama(r) || r.images == 0)
        return kept;
    // The arg() calls bind to the literal before the +, so they never touch `kept`. The five texts
    // go in with a single call, filling %3 to %7 in order.
    return kept + QStringLiteral("<p class=\"figures\">%1 pictures, %2 control points (mean %3 px)<br>"
                          "metadata off by %4° (largest %5°)<br>covered %6 % of the sphere, %7 s</p>")
        .arg(r.images)
        .arg(r.controlPoints)
        .arg(figure(r.meanControlPointError, 2), figure(r.medianMetadataError, 2), figure(r.largestMetadataError, 2),
             figure(r.coveredPercent, 1), figure(r.seconds, 1));
}

QString card(const OverviewEntry& e)
{
    const FolderReport& r = e.report;
    // Only the file name is linked, so it resolves beside the overview and still works when the
    // whole folder is moved. An empty `page` means no link, both on the picture and on the
    // heading.
    const QString page = e.viewerPage ? escaped(pagetext::link(QFileInfo(viewerPagePath(r.output)).fileName()))
                                      : QString();
    QString html = QStringLiteral("<div class=\"card\">") + sphere(e, page) + QStringLiteral("<div class=\"body\"><h2>");
    // + binds tighter than ?:, so the whole anchor is the second branch.
    html += page.isEmpty() ? escaped(r.name)
                           : QStringLiteral("<a href=\"") + page + QStringLiteral("\">") + escaped(r.name)
            + QStringLiteral("</a>");
    // One arg() fills both %1: the class and the visible label.
    html += QStringLiteral(" <span class=\"outcome %1\">%1</span></h2>").arg(outcomeText(r.outcome));
    html += figures(r);
    if (!r.error.isEmpty())
        html += QStringLiteral("<p class=\"error\">") + escaped(r.error) + QStringLiteral("</p>");
    if (!e.thumbnailError.isEmpty())
        html += QStringLiteral("<p class=\"error\">") + escaped(e.thumbnailError) + QStringLiteral("</p>");
    for (const QString& w : r.warnings)
        html += QStringLiteral("<p class=\"warning\">") + escaped(w) + QStringLiteral("</p>");
    return html + QStringLiteral("</div></div>\n");
}

}  // namespace

QByteArray cardOverviewHtml(const std::vector<OverviewEntry>& entries)
{
    // Kept panoramas count as well: three stitched, one skipped and one failed folder read "4 of 5
    // folders".
    int stitched = 0;
    for (const OverviewEntry& e : entries)
        stitched += hasPanorama(e.report) ? 1 : 0;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                                  "<title>Panoramas</title>\n<style>")
        + QLatin1String(kStyle) + QStringLiteral("</style>\n</head>\n<body>\n");
    html += QStringLiteral("<h1>Panoramas: %1 of %2 folders</h1>\n<div class=\"cards\">\n")
                .arg(stitched)
                .arg(entries.size());
    for (const OverviewEntry& e : entries)
        html += card(e);
    html += QStringLiteral("</div>\n</body>\n</html>\n");
    return html.toUtf8();
}

// Text that is not valid JSON, or has no "panoramas" array, gives an empty list and no error;
// writeCardOverview then uses its caller's reports.
std::vector<FolderReport> reportedFolders(const QByteArray& reportJson)
{
    std::vector<FolderReport> folders;
    for (const QJsonValue& v : QJsonDocument::fromJson(reportJson).object().value(QStringLiteral("panoramas")).toArray()) {
        const QJsonObject o = v.toObject();
        FolderReport r;
        r.folder = o.value(QStringLiteral("folder")).toString();
        r.output = o.value(QStringLiteral("panorama")).toString();
        // The name comes from the folder and the picture from the output, so an entry lacking
        // either cannot make a card.
        if (r.folder.isEmpty() || r.output.isEmpty())
            continue;
        r.name = panoFolderName(r.folder);
        r.outcome = outcomeNamed(o.value(QStringLiteral("outcome")).toString());
        r.error = o.value(QStringLiteral("error")).toString();
        for (const QJsonValue& w : o.value(QStringLiteral("warnings")).toArray())
            r.warnings << w.toString();
        // Missing counts become 0, and 0 images makes figures() drop the whole line.
        r.images = o.value(QStringLiteral("images")).toInt();
        r.controlPoints = o.value(QStringLiteral("control_points")).toInt();
        r.meanControlPointError = number(o.value(QStringLiteral("mean_control_point_error_px")));
        const QJsonObject metadata = o.value(QStringLiteral("metadata_error_deg")).toObject();
        r.medianMetadataError = number(metadata.value(QStringLiteral("median")));
        r.largestMetadataError = number(metadata.value(QStringLiteral("largest")));
        r.coveredPercent = number(o.value(QStringLiteral("covered_percent")));
        r.seconds = number(o.value(QStringLiteral("seconds")));
        folders.push_back(r);
    }
    return folders;
}

// Returns an empty string on success, otherwise the message to show. The report must already be on
// disk for its folders to be listed.
QString writeCardOverview(const QString& outputDir, const std::vector<FolderReport>& reports)
{
    QFile reportFile(stitchReportPath(outputDir));
    std::vector<FolderReport> listed;
    if (reportFile.open(QIODevice::ReadOnly))
        listed = reportedFolders(reportFile.readAll());
    // Reached with an empty list when the report cannot be opened, cannot be parsed or names no
    // usable folder.
    if (listed.empty())
        listed = reports;
    // Every panorama lies in the output folder, whichever folder an earlier run was
    // started from.
    for (FolderReport& r : listed)
        r.output = QDir(outputDir).filePath(QFileInfo(r.output).fileName());
    std::vector<OverviewEntry> entries;
    for (const FolderReport& r : listed) {
        OverviewEntry e;
        e.report = r;
        if (hasPanorama(r)) {
            QString error;
            // On failure the sizes stay empty, so sphere() draws "No panorama" and the card
            // carries the reason.
            if (const std::optional<PanoramaFacts> facts = readPanoramaFacts(r.output, &error)) {
                e.fullSize = facts->fullSize;
                e.imageSize = facts->imageSize;
                e.croppedTop = facts->croppedTop;
                const ScaledPicture thumb = scaledJpeg(r.output, QSize(kThumbnailWidth, kThumbnailWidth / 2), 85);
                e.thumbnail = thumb.jpeg;
                e.thumbnailError = thumb.error;
            } else {
                e.thumbnailError = error;
            }
            // Linked only if the page exists, so that a card never leads to a missing file. This
            // is asked even when the panorama's facts could not be read.
            e.viewerPage = QFileInfo(viewerPagePath(r.output)).isFile();
        }
        entries.push_back(e);
    }
    // The check below compares strings, so this path is built from outputDir in the same way as
    // each r.output above.
    const QString path = QDir(outputDir).filePath(QStringLiteral("index.html"));
    // A pano folder named "index" has its viewer page there: the panorama's own page
    // is not replaced by the overview.
    for (const FolderReport& r : listed)
        if (hasPanorama(r) && viewerPagePath(r.output) == path)
            return QStringLiteral("cannot write %1: it is the viewer page of %2").arg(path, r.name);
    QString error;
    if (!writeFileAtomically(path, cardOverviewHtml(entries), &error))
        return QStringLiteral("cannot write %1: %2").arg(path, error);
    return QString();
}
