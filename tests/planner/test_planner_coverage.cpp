// The coverage, its extra shots and the comparison with a plan as the planner's
// operations: what "Show coverage", "Save extra shots" and "Compare with plan" get from
// it, and when a new plan drops what they showed.
#include "planner_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Without a file the shot is a bare direction. With one it also gets a focal length and a pixel
// size, as a picture would bring them; the search-grid test passes no file and sets the lens on
// the plan instead.
Shot shotAt(double yaw, double pitch, const QString& file = QString())
{
    Shot s;
    s.yaw = yaw;
    s.pitch = pitch;
    s.file = file;
    if (!file.isEmpty()) {
        s.focal35 = 24;
        s.width = 4000;
        s.height = 3000;
    }
    return s;
}

// Three imported images of a row at pitch -10, as a folder 100_0001 gives them.
Plan importedRow()
{
    // The yaws are 0, 60 and 120 and the files DJI_0001.JPG to DJI_0003.JPG. The tests below
    // choose planned shots to hit or miss these three directions.
    Plan plan;
    for (int i = 0; i < 3; ++i)
        plan.shots.append(shotAt(60 * i, -10, QStringLiteral("/card/100_0001/DJI_000%1.JPG").arg(i + 1)));
    return plan;
}

// "Compare with plan" as the window runs it, its middle step in this thread.
ComparisonReport compare(Planner& p, const QString& path)
{
    // The middle step gets just the path and the images, and the plan's number travels beside it,
    // so that the last step can tell whether the plan is still the one compared.
    CoverageCheck& check = p.coverageCheck();
    const std::optional<ComparisonReport> report =
        check.comparisonMade(check.planNumber(), CoverageCheck::comparedWith(path, check.comparedImages()));
    EXPECT_TRUE(report.has_value());
    // The expectation above doesn't end the function, so an empty result is turned into a default
    // report instead of being dereferenced.
    return report.value_or(ComparisonReport{});
}

// True means that the file opened and took every byte. The file closes when f goes out of scope,
// so the text is complete on disk before the caller has it read.
bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Writes the planned shots as a Papywizard document, one pict to a line. The ids are the caller's,
// and the comparison reports a missing shot by that id.
QByteArray papywizard(const QVector<PlannedShot>& shots)
{
    QByteArray picts;
    for (const PlannedShot& s : shots)
        picts += QStringLiteral("<pict id=\"%1\" bracket=\"1\"><position yaw=\"%2\" pitch=\"%3\"/></pict>\n")
                     .arg(s.id)
                     .arg(s.yaw)
                     .arg(s.pitch)
                     .toUtf8();
    return "<?xml version=\"1.0\"?>\n<papywizard version=\"c\">\n<shoot>\n" + picts + "</shoot>\n</papywizard>\n";
}

TEST(PlannerCoverage, SaveExtraShotsIsOfferedWhileTheCoverageShownHasSome)
{
    PlannerFixture f;
    f.started();
    // A tele camera's grid in four rows with 9 zenith shots: holes between the rows,
    // within the camera's reach.
    f.p().setValue(Control::Camera, 19);
    f.p().setValue(Control::Zenith, 3);
    f.p().setValue(Control::Rows, 4);
    f.p().createXml();
    // A plan alone is not enough: until the coverage is switched on there is no shown coverage,
    // and so nothing to save.
    EXPECT_FALSE(f.p().isEnabled(Control::SaveExtraShots));
    EXPECT_EQ(f.p().coverageCheck().shown(), nullptr);

    f.p().coverageCheck().show(true);
    // This has to be an ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(f.p().coverageCheck().shown(), nullptr);
    // The setup must really leave holes that extra shots can fill, or the enabled save would prove
    // nothing.
    ASSERT_FALSE(f.p().coverageCheck().shown()->fill.shots.isEmpty());
    EXPECT_TRUE(f.p().isEnabled(Control::SaveExtraShots));
    // What the save writes is the coverage shown, worked out as the planner's coverage.
    const PlanCoverage counted = f.p().coverageCheck().coverage();
    // counted is held by value, so the four-row plan's holes can still be compared after createXml
    // has replaced that plan.
    EXPECT_EQ(f.p().coverageCheck().shown()->fill.shots.size(), counted.fill.shots.size());
    EXPECT_EQ(f.p().files().shownExtraShotsBytes(ExtraShotsFormat::Csv),
              f.p().files().extraShotsBytes(counted.fill, ExtraShotsFormat::Csv));
    EXPECT_TRUE(f.p().files().shownExtraShotsBytes(ExtraShotsFormat::Xml).contains("<pict "));

    // More rows close what lies between them: the coverage shown follows the new plan.
    f.p().setValue(Control::Rows, 8);
    f.p().createXml();
    ASSERT_NE(f.p().coverageCheck().shown(), nullptr);
    EXPECT_LT(f.p().coverageCheck().shown()->coverage.holes.size(), counted.coverage.holes.size());

    // Hiding withdraws the shown coverage, the save and its bytes together, although the plan
    // itself stays.
    f.p().coverageCheck().show(false);
    EXPECT_EQ(f.p().coverageCheck().shown(), nullptr);
    EXPECT_FALSE(f.p().isEnabled(Control::SaveExtraShots));
    EXPECT_TRUE(f.p().files().shownExtraShotsBytes(ExtraShotsFormat::Csv).isEmpty());
}

TEST(PlannerComparison, TheBoxListsTenMissingShotsKeepsThemAllAndANewPlanDropsThem)
{
    QTemporaryDir home;
    PlannerFixture f;
    f.started();
    // The plan is put straight into the state, so the test needs no image files and no import.
    f.s().plan = importedRow();
    EXPECT_TRUE(f.p().coverageCheck().offersComparison());
    // The row the images took, and twelve shots above it that no image took.
    QVector<PlannedShot> planned;
    for (int i = 0; i < 3; ++i)
        planned.append({i + 1, 60.0 * i, -10.0});
    // Ids 4 to 15 at yaw -180 to 150. At pitch 60 they lie 70 degrees above the images, far
    // outside the pairing radius.
    for (int i = 0; i < 12; ++i)
        planned.append({i + 4, 30.0 * i - 180, 60.0});
    const QString path = home.filePath(QStringLiteral("plan.xml"));
    ASSERT_TRUE(writeText(path, papywizard(planned)));

    const ComparisonReport report = compare(f.p(), path);
    EXPECT_TRUE(report.made);
    EXPECT_EQ(report.box.title, QStringLiteral("Compare with plan"));
    // 3 taken and 12 missing make the 15 planned. The box names ten, ids 4 to 13, and sums up 14
    // and 15 as "and 2 more".
    EXPECT_EQ(report.box.text.toStdString(),
              "100_0001: 3 of 15 planned shots taken, 12 missing, 0 images far from every planned shot\n"
              "missing planned shot 4: yaw -180 pitch 60\n"
              "missing planned shot 5: yaw -150 pitch 60\n"
              "missing planned shot 6: yaw -120 pitch 60\n"
              "missing planned shot 7: yaw -90 pitch 60\n"
              "missing planned shot 8: yaw -60 pitch 60\n"
              "missing planned shot 9: yaw -30 pitch 60\n"
              "missing planned shot 10: yaw 0 pitch 60\n"
              "missing planned shot 11: yaw 30 pitch 60\n"
              "missing planned shot 12: yaw 60 pitch 60\n"
              "missing planned shot 13: yaw 90 pitch 60\n"
              "and 2 more");
    // The cut at ten belongs to the box's text; the list behind it keeps all twelve. The size is
    // asserted first because front() and back() need a list that isn't empty.
    ASSERT_EQ(f.p().coverageCheck().missingShots().size(), 12);
    EXPECT_EQ(f.p().coverageCheck().missingShots().front().id, 4);
    EXPECT_EQ(f.p().coverageCheck().missingShots().back().id, 15);
    // The coverage view asks for them while they last.
    f.p().coverageCheck().show(true);
    EXPECT_EQ(f.p().coverageCheck().missingShots().size(), 12);

    // The marks belong to the images that were compared, so a plan made from the grid clears them.
    f.p().createXml();
    EXPECT_TRUE(f.p().coverageCheck().missingShots().isEmpty());
    EXPECT_FALSE(f.p().coverageCheck().offersComparison()) << "a plan's shots are no images to compare";
}

TEST(PlannerComparison, APlanThatCameInWhileTheComparisonRanTakesNoMarks)
{
    QTemporaryDir home;
    PlannerFixture f;
    f.started();
    f.s().plan = importedRow();
    const QString path = home.filePath(QStringLiteral("plan.xml"));
    // Shot 1 falls on the first image. Shot 2 at yaw 180 is about 59 degrees from the nearest
    // image, at yaw 120, so it is missing.
    ASSERT_TRUE(writeText(path, papywizard({{1, 0, -10}, {2, 180, -10}})));
    // The number must be read before the other plan loads; it is what makes the result
    // recognisable as stale.
    const unsigned before = f.p().coverageCheck().planNumber();
    const PlanCompared compared = CoverageCheck::comparedWith(path, f.p().coverageCheck().comparedImages());
    // One shot is missing in the result itself, so the empty list further down shows that the
    // result was turned away, not that it had nothing to mark.
    ASSERT_EQ(compared.comparison.missing.size(), 1);
    f.p().loadGo4(Go4Entry::MavicPro);
    // Drops the events of loading the plan, so that the last check sees just what the refused
    // result sends: nothing.
    f.events.clear();
    EXPECT_FALSE(f.p().coverageCheck().comparisonMade(before, compared).has_value());
    EXPECT_TRUE(f.p().coverageCheck().missingShots().isEmpty());
    EXPECT_TRUE(f.events.empty());
}

TEST(PlannerComparison, APlanThatCannotBeReadIsAWarningAndKeepsTheEarlierMarks)
{
    QTemporaryDir home;
    PlannerFixture f;
    f.started();
    f.s().plan = importedRow();
    const QString good = home.filePath(QStringLiteral("good.xml"));
    ASSERT_TRUE(writeText(good, papywizard({{1, 0, -10}, {2, 180, -10}})));
    ASSERT_TRUE(compare(f.p(), good).made);
    // This one mark is what both failures below must leave in place.
    ASSERT_EQ(f.p().coverageCheck().missingShots().size(), 1);

    const QString bad = home.filePath(QStringLiteral("bad.xml"));
    ASSERT_TRUE(writeText(bad, "<papywizard>\n<shoot>\n  <pict id=\"1\"><position yaw=\"east\" pitch=\"0\"/></pict>\n"));
    // This file is not written, so it fails on opening, where the other fails on its content.
    const QString gone = home.filePath(QStringLiteral("gone.xml"));
    const struct {
        QString path;
        QString starts;
        QString holds;
    } cases[] = {
        {bad, QStringLiteral("Not a plan to compare with: ") + bad + QStringLiteral(", "), QStringLiteral("line 3, column ")},
        {gone, QStringLiteral("Could not read the plan ") + gone + QStringLiteral(": "), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ComparisonReport report = compare(f.p(), c.path);
        EXPECT_FALSE(report.made);
        EXPECT_EQ(report.box.title, QStringLiteral("Warning"));
        EXPECT_TRUE(report.box.text.startsWith(c.starts)) << report.box.text.toStdString();
        // The wording of the reason is left open; the text just has to go on after the fixed
        // beginning.
        EXPECT_GT(report.box.text.size(), c.starts.size()) << "the reason follows";
        EXPECT_TRUE(report.box.text.contains(c.holds)) << report.box.text.toStdString();
        EXPECT_EQ(f.p().coverageCheck().missingShots().size(), 1);
    }
}

// The images are looked up in rows of the pairing radius's height: a planned shot and
// its image on either side of a row's edge, or across yaw ±180, are still one pair.
TEST(PlannerComparison, AMatchAcrossARowOfTheSearchGridIsFound)
{
    PlannerFixture f;
    f.started();
    // Rows of 10 degrees from pitch -90: the radius is a quarter of the 40 degrees.
    Plan plan;
    // 40 / 4 gives the radius of 10, which is asserted for each case below because the rows depend
    // on it.
    plan.lens = Lens{40, 40, 4000, 4000};
    // A row is the whole part of (pitch + 90) / 10: pitch 9.9 is in row 9 and 10.1 in row 10,
    // though just 0.2 degrees apart. Distance is measured on the sphere: at pitch 80, 30 degrees
    // of yaw are only about 5 degrees, and two shots at 89.5 on opposite sides of the pole are 1
    // degree apart. Pitch 10.5 is in the row next to pitch 0 and still too far.
    const struct {
        double plannedYaw, plannedPitch, imageYaw, imagePitch;
        bool paired;
        const char* what;
    } cases[] = {
        {0, 5, 1, 5, true, "one row"},
        {0, 9.9, 0, 10.1, true, "the image a row above"},
        {0, 10.1, 0, 9.9, true, "the image a row below"},
        {45, -50.2, 44, -49.6, true, "below the horizon"},
        {179.8, -0.1, -179.8, 0.1, true, "a row and yaw 180 apart"},
        {0, 79.9, 30, 80.1, true, "near the pole, yaw 30 apart"},
        {0, 89.5, 180, 89.5, true, "over the pole"},
        {0, 0, 0, 10.5, false, "beyond the radius"},
        {0, -5, 0, 14, false, "two rows apart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plan.shots = {shotAt(c.imageYaw, c.imagePitch)};
        f.s().plan = plan;
        const PlanComparison comparison = f.p().coverageCheck().comparisonWith({{7, c.plannedYaw, c.plannedPitch}});
        ASSERT_EQ(comparison.radius, 10);
        // takenBy is indexed by the planned shot's position and holds the image's index, -1 for
        // none. With one shot and one image a pair gives 0, whatever the planned id 7.
        EXPECT_EQ(comparison.takenBy.value(0), c.paired ? 0 : -1);
        EXPECT_EQ(comparison.missing.size(), c.paired ? 0 : 1);
    }
}

TEST(PlannerRules, ABackgroundIsTwiceAsWideAsHigh)
{
    const struct {
        QSize size;
        bool refused;
    } cases[] = {
        {{4000, 2000}, false}, {{540, 270}, false}, {{4000, 2001}, true}, {{2000, 2000}, true}, {{3000, 2000}, true},
    };
    // The ratio is exact: 4000 x 2001 is refused for a single pixel row, while a size as small as
    // 540 x 270 passes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        const std::optional<MessageText> refusal = PlanFiles::backgroundRefusal(c.size);
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->text, QStringLiteral("Picture ratio is not 2:1 <p> this is not a panorama </p>"));
        }
    }
    // The box text carries markup, so angle brackets in a path must be escaped to appear as they
    // are.
    EXPECT_EQ(PlanFiles::unreadableBackground(QStringLiteral("/a/<b>.jpg")).text,
              QStringLiteral("Picture could not be read! <p> /a/&lt;b&gt;.jpg is not an image this program can decode </p>"));
}

TEST(PlannerRules, ASaveThatFailedIsReportedAsAWarning)
{
    PlannerFixture f;
    f.started();
    f.p().files().saveFailed(QStringLiteral("/ro/plan.xml"), QStringLiteral("Permission denied"));
    // The count is asserted before boxes()[0] is read.
    ASSERT_EQ(f.boxes().size(), 1u);
    EXPECT_EQ(f.boxes()[0].kind, PlannerEvent::Kind::Warning);
    EXPECT_EQ(f.boxes()[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(f.boxes()[0].text, QStringLiteral("Could not save the file /ro/plan.xml: Permission denied"));
}

TEST(PlannerRules, TheOverlapAndTheTiltMarkThePreviewWithoutReplanning)
{
    PlannerFixture f;
    f.started();
    f.p().createXml();
    const int shots = f.s().plan.shots.size();
    // take() hands over the events so far and empties the list, so the later calls return just
    // what one setting caused.
    f.take();
    f.p().setValue(Control::Overlap, 35);
    EXPECT_EQ(f.take(), "spinBoxCut\npreview");
    f.p().setValue(Control::Tilt, 40);
    EXPECT_EQ(f.take(), "verticalSlider_MG\npreview\nlabel_MG");
    // The shots stay as they were, and the plan is flagged as outdated instead.
    EXPECT_EQ(f.s().plan.shots.size(), shots);
    EXPECT_TRUE(f.p().planOutdated());
}

}  // namespace

TEST(PlannerCoverage, ShownBeforeAnyPlanTheStatusAsksForOne)
{
    PlannerFixture f;
    f.started();
    ASSERT_TRUE(f.s().plan.shots.isEmpty());
    f.p().coverageCheck().show(true);
    EXPECT_EQ(f.take(), "status Create a plan or import a folder first");
    f.p().coverageCheck().show(false);
    // The earlier take() emptied the list, so this shows that hiding sends no event.
    EXPECT_EQ(f.take(), "");

    f.p().createXml();
    f.events.clear();
    f.p().coverageCheck().show(true);
    // With a plan in place, showing the coverage no longer asks for one.
    EXPECT_TRUE(f.statuses().isEmpty()) << f.take();
}
