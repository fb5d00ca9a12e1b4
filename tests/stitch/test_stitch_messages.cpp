// What the window says about its stitch, read without a window: the end of each
// outcome with the figures, the kept work, the report and the warnings as they come.
#include "stitch_messages.h"

#include <gtest/gtest.h>

namespace {

// Checks the texts and the end-of-stitch description built from a folder report, comparing them
// word for word with literals. A base report with fixed figures is copied and altered into a table
// of cases, one row per ending, and a single loop passes each row's report to stitchEnd and
// compares the fields of the result. Separate tests cover percent signs and unusual paths, the
// line shown for each stage, and the missing tools message. The base figures appear again,
// formatted, in the expected texts, so a change to one needs a change to the other.
FolderReport measured(FolderOutcome outcome)
{
    FolderReport r;
    r.folder = QStringLiteral("/card/DCIM/PANORAMA/100_0001");
    r.name = QStringLiteral("100_0001");
    r.output = QStringLiteral("/out/100_0001.jpg");
    r.outcome = outcome;
    r.images = 21;
    r.controlPoints = 412;
    r.meanControlPointError = 0.26;
    r.medianMetadataError = 0.41;
    r.largestMetadataError = 1.2;
    r.coveredPercent = 71.3;
    r.seconds = 38.2;
    return r;
}

// One row of the table: a report and what stitchEnd must make of it. The accept button's text and
// link have no field here, because the loop derives them from box and report.output.
struct EndCase {
    // Only labels a failure through SCOPED_TRACE; it is not compared with anything.
    const char* what;
    FolderReport report;
    bool showsPanorama;
    const char* status;
    StitchEndBox box;
    const char* text;
};

std::vector<EndCase> endCases()
{
    // Takes the report by value, so each row alters its own copy and returns it, and no change
    // leaks into another row.
    const auto with = [](FolderReport r, auto&& change) {
        change(r);
        return r;
    };
    const QString report = QStringLiteral("/out/stitch-report.json");
    const QStringList warnings{QStringLiteral("DJI_0003.JPG has no gimbal angles"), QStringLiteral("2 images are dark")};
    return {
        {"stitched, its figures and report", with(measured(FolderOutcome::Stitched), [&](FolderReport& r) { r.reportFile = report; }),
         true, "Panorama /out/100_0001.jpg", StitchEndBox::Offer,
         "The panorama of 100_0001 is /out/100_0001.jpg\n\n21 images, 412 control points (mean 0.26 px), metadata off "
         "by 0.41° (largest 1.20°), covered 71.3 %, 38.2 s\nReport: /out/stitch-report.json"},
        {"stitched by a blender, with warnings and no report",
         with(measured(FolderOutcome::Stitched),
              [&](FolderReport& r) {
                  // The blender adds a part between the coverage and the seconds. The row before
                  // leaves it empty, and there 71.3 % is followed directly by 38.2 s.
                  r.blender = QStringLiteral("enblend");
                  r.warnings = warnings;
              }),
         true, "Panorama /out/100_0001.jpg", StitchEndBox::Offer,
         "The panorama of 100_0001 is /out/100_0001.jpg\n\n21 images, 412 control points (mean 0.26 px), metadata off "
         "by 0.41° (largest 1.20°), covered 71.3 %, blended by enblend, 38.2 s\n\nDJI_0003.JPG has no gimbal angles\n"
         "2 images are dark"},
        {"stitched, nothing measured beside it",
         with(FolderReport{}, [](FolderReport& r) {
             // Starts from a default report, whose name is not set, yet the text says 100_0001:
             // the name comes from stitchEnd's first argument. The figures print as zeros with
             // their usual decimals instead of being dropped.
             r.outcome = FolderOutcome::Stitched;
             r.output = QStringLiteral("/out/p.jpg");
         }),
         true, "Panorama /out/p.jpg", StitchEndBox::Offer,
         "The panorama of 100_0001 is /out/p.jpg\n\n0 images, 0 control points (mean 0.00 px), metadata off by 0.00° "
         "(largest 0.00°), covered 0.0 %, 0.0 s"},
        // An up-to-date panorama was not measured this time: no figures, even if the
        // report carries the earlier ones.
        {"skipped, its report and warnings",
         with(measured(FolderOutcome::Skipped),
              [&](FolderReport& r) {
                  // Without a line of figures to follow, the report forms its own paragraph after
                  // a blank line; after a stitched folder's figures it follows on the next line.
                  r.reportFile = report;
                  r.warnings = warnings;
              }),
         true, "Panorama /out/100_0001.jpg", StitchEndBox::Offer,
         "The panorama of 100_0001 is newer than its images and was kept: /out/100_0001.jpg\n\nReport: "
         "/out/stitch-report.json\n\nDJI_0003.JPG has no gimbal angles\n2 images are dark"},
        {"skipped alone", measured(FolderOutcome::Skipped), true, "Panorama /out/100_0001.jpg", StitchEndBox::Offer,
         "The panorama of 100_0001 is newer than its images and was kept: /out/100_0001.jpg"},
        {"failed, its work kept, its report and warnings",
         with(measured(FolderOutcome::Failed),
              [&](FolderReport& r) {
                  r.error = QStringLiteral("cpfind found no control points");
                  // The kept work opens the second paragraph and the report follows on the next
                  // line. The row below sets neither, so its text ends with the error.
                  r.kept = QStringLiteral("/out/100_0001.work");
                  r.reportFile = report;
                  r.warnings = warnings;
              }),
         false, "", StitchEndBox::Warning,
         "The stitch of 100_0001 failed: cpfind found no control points\n\nIts project and the tools' log: "
         "/out/100_0001.work\nReport: /out/stitch-report.json\n\nDJI_0003.JPG has no gimbal angles\n2 images are dark"},
        {"failed alone", with(measured(FolderOutcome::Failed), [](FolderReport& r) { r.error = QStringLiteral("enblend: out of memory"); }),
         false, "", StitchEndBox::Warning, "The stitch of 100_0001 failed: enblend: out of memory"},
        {"cancelled, whatever the report holds",
         with(measured(FolderOutcome::Cancelled),
              [&](FolderReport& r) {
                  // Both are filled in to show that they are ignored: a cancelled stitch sets only
                  // the status and has no box and no text.
                  r.reportFile = report;
                  r.warnings = warnings;
              }),
         false, "Stitch of 100_0001 cancelled", StitchEndBox::None, ""},
    };
}

}  // namespace

TEST(StitchMessages, TheEndOfEachOutcome)
{
    for (const EndCase& c : endCases()) {
        SCOPED_TRACE(c.what);
        const StitchEnd end = stitchEnd(QStringLiteral("100_0001"), c.report);
        EXPECT_EQ(end.showsPanorama, c.showsPanorama);
        // toStdString gives UTF-8, so signs such as ° are compared as the bytes of the table's
        // literals.
        EXPECT_EQ(end.status.toStdString(), c.status);
        EXPECT_EQ(end.box, c.box);
        EXPECT_EQ(end.text.toStdString(), c.text);
        EXPECT_EQ(end.title, QStringLiteral("Stitch with Hugin"));
        // Only an offer has something to open; for a warning or no box, the button text and the
        // link must both be empty.
        const bool offer = c.box == StitchEndBox::Offer;
        EXPECT_EQ(end.acceptText, offer ? QStringLiteral("Open panorama") : QString());
        EXPECT_EQ(end.accepted, offer ? QUrl::fromLocalFile(c.report.output) : QUrl());
    }
}

TEST(StitchMessages, TheFolderNamedIsTheOneGivenAndPathsStayAsTheyAre)
{
    // The window names the folder it imported; a name or an error with a percent sign
    // is not taken for a place holder.
    FolderReport r = measured(FolderOutcome::Failed);
    // With chained QString::arg calls, a %2 inside the inserted name would be filled by the next
    // call, putting the error into the folder's name. Both inserted texts hold such a marker, so
    // either order of filling would show.
    r.error = QStringLiteral("cannot read %1 of 100%");
    EXPECT_EQ(stitchEnd(QStringLiteral("pano %2"), r).text,
              QStringLiteral("The stitch of pano %2 failed: cannot read %1 of 100%"));
    r = measured(FolderOutcome::Skipped);
    // The blank and the ü must read as typed in the status, and must come back unchanged when the
    // link is turned into a local path.
    r.output = QStringLiteral("/out/a b/ü.jpg");
    const StitchEnd end = stitchEnd(QStringLiteral("100_0001"), r);
    EXPECT_EQ(end.status, QStringLiteral("Panorama /out/a b/ü.jpg"));
    EXPECT_EQ(end.accepted.toLocalFile(), QStringLiteral("/out/a b/ü.jpg"));
}

TEST(StitchMessages, StagesAndMissingTools)
{
    const std::vector<std::pair<StitchStage, const char*>> stages = {
        {StitchStage::Reading, "Stitching 100_0001: reading ..."},
        {StitchStage::Fusing, "Stitching 100_0001: fusing ..."},
        {StitchStage::Matching, "Stitching 100_0001: matching ..."},
        {StitchStage::Cleaning, "Stitching 100_0001: cleaning ..."},
        {StitchStage::Optimising, "Stitching 100_0001: optimising ..."},
        {StitchStage::Remapping, "Stitching 100_0001: remapping ..."},
        {StitchStage::Blending, "Stitching 100_0001: blending ..."},
        {StitchStage::Tagging, "Stitching 100_0001: tagging ..."},
    };
    // Ties the table to kStitchStages: raising that count without adding a row here stops the test
    // before the loop.
    ASSERT_EQ(static_cast<int>(stages.size()), kStitchStages);
    for (const auto& [stage, text] : stages)
        EXPECT_EQ(stitchStageText(QStringLiteral("100_0001"), stage).toStdString(), text);
    // The tools arrive as one text of two lines, which must follow the heading with its line break
    // intact.
    EXPECT_EQ(stitchMissingToolsText(QStringLiteral("cpfind is not installed (Debian package hugin-tools)\n"
                                                    "enblend is not installed (Debian package enblend)")),
              QStringLiteral("The stitch needs tools that are not installed:\ncpfind is not installed (Debian package "
                             "hugin-tools)\nenblend is not installed (Debian package enblend)"));
    EXPECT_EQ(stitchTitle(), QStringLiteral("Stitch with Hugin"));
}
