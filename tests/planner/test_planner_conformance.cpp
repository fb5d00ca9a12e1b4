// The planner read as the window's users see it: which handlers a choice runs and in
// which order (told by the status messages each run reports), and the enabled states
// that follow from camera, app mode and GO4 entries.
#include "camera.h"
#include "numbers.h"
#include "planner_fixture.h"
#include "preview.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Makes one choice at a time and compares the ordered list of status texts, which tells which
// handlers ran and how they nested. A read-out reports "CAM ...", an estimate "Optimize ...", and
// a creation "Create file...", "XML file created ..." and "Simulate ...". When a run moves the
// linear box or the column or row slider, that control's own read-out reports before the outer run
// goes on. The tests clear the fixture's events just before the choice they study, so that the
// set-up adds nothing to the list. The later tests follow the enabled states and what creation
// does in each mode word.
const QString kCamX3 = QStringLiteral("CAM X3 APP tarvioSpherical GIMBAL drone ZENITH 0");
// The size depends on the fields of view, not on the mode, so one text serves all app modes on
// this camera. It fits 360 / 83.97 × 4000 = 17148.98 by 180 / 67.14 × 3000 = 8042.9, cut to whole
// numbers.
const QString kOptX3 = QStringLiteral("Optimize camera X3, estimated size 17148x8042, FOH 83.97° FOV 67.14°");
// This text and the next are reported even when the mode word has no generator, so seeing them
// does not prove that a new plan was made.
const QString kCreate = QStringLiteral("Create file...");
const QString kCreated = QStringLiteral("XML file created in your home folder");

// The status one read-out reports. For example, X5S with Litchi gives "CAM X5S APP Litchi GIMBAL
// drone ZENITH 0".
QString cam(const QString& code, const QString& mode, const QString& gimbal = QStringLiteral("drone"), int zenith = 0)
{
    return QStringLiteral("CAM ") + code + QStringLiteral(" APP ") + mode + QStringLiteral(" GIMBAL ") + gimbal
        + QStringLiteral(" ZENITH ") + num::intText(zenith);
}

// Nested read-outs report the same text as the outer one, so a cascade is told by how often the
// text repeats. Zero gives an empty list.
QStringList repeated(const QString& text, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << text;
    return out;
}

// Indexed by the entry of the app list. The words of 0 and 1 are the same, and so are those of 3
// and 4, so a status alone cannot tell these pairs apart.
const char* const kModeWord[] = {"Litchi", "Litchi", "tarvioLinear", "tarvioSpherical", "tarvioSpherical"};
// The two modes that plan column by column; the linear box must be ticked in exactly these.
bool linearMode(int app) { return app == 0 || app == 2; }

// The plan's preview points, the preview's corner at (0, 0); without a plan the one point (0, 0).
QVector<ShotPoint> shown(const Planner& p) { return windowPoints(p.state().plan, 0, 0); }

}  // namespace

// ---- app modes -----------------------------------------------------------------

TEST(ConformanceAppModes, EveryTransitionForcesTheLinearBoxOnlyWhenItMustFlip)
{
    PlannerFixture f;
    f.started();
    for (int from = 0; from < 5; ++from) {
        for (int to = 0; to < 5; ++to) {
            if (from == to)
                continue;
            // Does nothing when the mode is already the wanted one, as on the first step after 3
            // in some rounds, so the assertion below makes sure of the starting point.
            f.p().setValue(Control::App, from);
            ASSERT_EQ(f.p().isChecked(Control::Linear), linearMode(from));
            f.events.clear();
            
            f.p().setValue(Control::App, to);

            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            // From 0 to 2 both modes are linear and one read-out runs; from 0 to 3 the box has to
            // flip, and its change runs a second read-out inside the first.
            const bool flips = linearMode(from) != linearMode(to);
            EXPECT_EQ(f.changesOf(Control::Linear), flips ? 1 : 0);
            EXPECT_EQ(f.p().isChecked(Control::Linear), linearMode(to));
            const QString word = QString::fromLatin1(kModeWord[to]);
            // get [nested get when the box flips]; optimize (X3: no slider moves); create.
            QStringList expected = repeated(cam(QStringLiteral("X3"), word), flips ? 2 : 1);
            expected << kOptX3 << kCreate << kCreated
                     << QStringLiteral("Simulate camera X3 ") + word + QStringLiteral(" No AEB");
            // Comparing the whole list also proves that nothing else ran, above all no read-out
            // from a slider.
            EXPECT_EQ(f.statuses(), expected);
            EXPECT_TRUE(f.p().isEnabled(Control::Tilt));
        }
    }
}

TEST(ConformanceAppModes, ClickingTheLinearBoxRunsTheReadOutTwiceAndChangesNothingElse)
{
    PlannerFixture f;
    f.started();
    for (int app = 0; app < 5; ++app) {
        f.p().setValue(Control::App, app);
        const QString doc = f.s().XMLTEXT;
        f.events.clear();
        
        f.p().setChecked(Control::Linear, !f.p().isChecked(Control::Linear));
        SCOPED_TRACE(app);
        // The first change is the click itself, the second the read-out putting the box back. Each
        // change runs one read-out, hence two statuses as well.
        EXPECT_EQ(f.changesOf(Control::Linear), 2);
        EXPECT_EQ(f.p().isChecked(Control::Linear), linearMode(app));
        EXPECT_EQ(f.statuses(), repeated(cam(QStringLiteral("X3"), QString::fromLatin1(kModeWord[app])), 2));
        // The click ends with the read-outs: no estimate and no new plan.
        EXPECT_EQ(f.s().XMLTEXT, doc);
    }
}

// ---- cascades ------------------------------------------------------------------

TEST(ConformanceCascades, CameraChangeNestsTheReadOutsInSliderOrderThenTheTilt)
{
    PlannerFixture f;
    f.started();
    f.p().createXml();  // a plan on the preview
    ASSERT_FALSE(f.s().plan.shots.isEmpty());
    const QString doc = f.p().document().text;

    // Which slider moved, and what the planner holds once the run that the move
    // started has reported (the read-outs report a status; the tilt's override none,
    // so Optimize's own status follows it).
    QStringList seen;
    // The slider that moved last and whose run has not reported yet; empty when there is none.
    QString moved;
    // A second watch beside the fixture's own, which goes on collecting. It looks at the state
    // while the cascade is still running, which the collected events can no longer show. It is
    // declared after the variables it captures, so it is destroyed before them.
    const PlannerWatch watch(f.p(), [&](const PlannerEvent& e) {
        if (e.kind == PlannerEvent::Kind::ControlChanged) {
            const std::map<Control, QString> sliders{
                {Control::Columns, QStringLiteral("H")}, {Control::Rows, QStringLiteral("V")},
                {Control::Tilt, QStringLiteral("MG")}};
            const auto slider = sliders.find(e.control);
            // Labels change between a slider's move and its status. They are not in the map, so
            // they leave the remembered slider alone.
            if (slider != sliders.end())
                moved = slider->second;
        } else if (e.kind == PlannerEvent::Kind::Status && !moved.isEmpty()) {
            // The camera change's own read-out reports before any slider has moved, so it is not
            // recorded.
            seen << moved + QStringLiteral(" AHO=%1 AVE=%2 OVER=%3 MG=%4")
                                .arg(f.s().COLUMNS)
                                .arg(f.s().ROWS)
                                .arg(f.s().TILT_OVERRIDE)
                                .arg(f.p().control(Control::TiltLabel).text);
            moved.clear();
        }
    });
    f.events.clear();
    f.p().setValue(Control::Camera, 5);  // Mavic Pro

    // At the first stop the columns are already 8 while the rows are still 3, and the override is
    // 20 although the tilt label says 30°. So the override is set before the sliders move, and the
    // label follows only when the tilt slider itself moves, last.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("H AHO=8 AVE=3 OVER=20 MG=30°"), QStringLiteral("V AHO=8 AVE=4 OVER=20 MG=30°"),
                                 QStringLiteral("MG AHO=8 AVE=4 OVER=20 MG=20°")}));
    const QString camMav = cam(QStringLiteral("MAV"), QStringLiteral("tarvioSpherical"));
    // One read-out for the camera, one for the columns and one for the rows. The tilt adds no
    // status.
    EXPECT_EQ(f.statuses(), (QStringList{camMav, camMav, camMav,
                                         QStringLiteral("Optimize camera MAV, estimated size 21994x10644, FOH 65.47° FOV 50.73°")}));
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    EXPECT_EQ(f.p().document().text, doc);
}

TEST(ConformanceCascades, TheDistortionBoxResetsThePreviewAndReEstimatesWithoutAPlan)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Camera, 5);
    f.p().createXml();
    ASSERT_FALSE(f.s().plan.shots.isEmpty());
    const QString doc = f.s().XMLTEXT;

    f.events.clear();
    f.p().setChecked(Control::Distortion, true);  // MAV 1:1: 8 -> 10 columns, rows stay 4
    const QString camMav = cam(QStringLiteral("MAV"), QStringLiteral("tarvioSpherical"));
    // Two read-outs, the box's own and that of the columns; the rows stay at 4 and add none. Only
    // the width of the size grows, from 21994 to 28385, as the field narrows from 65.47° to 50.73°
    // and the height keeps its field.
    EXPECT_EQ(f.statuses(), (QStringList{camMav, camMav,
                                         QStringLiteral("Optimize camera MAV, estimated size 28385x10644, FOH 50.73° FOV 50.73°")}));
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_EQ(f.p().value(Control::Columns), 10);
    EXPECT_EQ(f.p().value(Control::Rows), 4);
}

TEST(ConformanceCascades, LensZenithAndZoomRunReadOutEstimateAndPlan)
{
    struct Case {
        const char* what;
        int camera;
        std::function<void(Planner&)> change;
        const char* code;
        int zenith;
        double focal, foh, fov;
    };
    const Case cases[] = {
        {"zenith combo", 0, [](Planner& p) { p.setValue(Control::Zenith, 1); }, "X3", 1, 3.428, 83.97, 67.14},
        {"lens combo", 2, [](Planner& p) { p.setValue(Control::Lens, 4); }, "X5", 0, 45.0, 21.76, 16.44},
        {"zoom slider on ZOO", 8, [](Planner& p) { p.setValue(Control::Zoom, 48); }, "ZOO", 0, 8.226, 41.12, 30.92},
        {"zoom slider on FUL", 10, [](Planner& p) { p.setValue(Control::Zoom, 75); }, "FUL", 0, 75.0, 26.99, 18.18},
        {"zoom slider on X7", 4, [](Planner& p) { p.setValue(Control::Zoom, 60); }, "X7", 0, 39.19, 33.41, 22.61},
    };
    for (const Case& c : cases) {
        PlannerFixture f;
        f.started();
        // A GO4 entry leaves the tilt disabled; the camera change keeps it so, only the
        // re-planning choices free it.
        f.p().loadGo4(Go4Entry::MavicPro);
        // Selecting the camera before the change under test lets the table's choice act on the
        // right lens. For the entry with camera 0 this is a real change too, since the GO4 entry
        // has selected the Mavic Pro.
        f.p().setValue(Control::Camera, c.camera);
        ASSERT_FALSE(f.p().isEnabled(Control::Tilt));
        // Kept to find out afterwards how many of the two sliders the estimate moved.
        const int h0 = f.p().value(Control::Columns);
        const int v0 = f.p().value(Control::Rows);
        f.events.clear();
        c.change(f.p());
        SCOPED_TRACE(c.what);
        const QString code = QString::fromLatin1(c.code);
        // Each comparison counts as 0 or 1, so this is the number of nested read-outs, from 0 to
        // 2.
        const int nested = (f.p().value(Control::Columns) != h0) + (f.p().value(Control::Rows) != v0);
        const QString readOut = cam(code, QStringLiteral("tarvioSpherical"), QStringLiteral("drone"), c.zenith);
        // The shortest run has one read-out, one estimate and the three texts of a creation. The
        // check also keeps the index below, at most 3, inside the list.
        ASSERT_GE(f.statuses().size(), 5);
        EXPECT_EQ(f.statuses().mid(0, 1 + nested), repeated(readOut, 1 + nested));
        EXPECT_TRUE(f.statuses()[1 + nested].startsWith(QStringLiteral("Optimize camera ") + code + QStringLiteral(", ")));
        // Everything after the estimate up to the end of the list. If one slider moved, 0 and 1
        // are read-outs, 2 is the estimate and 3 to 5 are the creation.
        EXPECT_EQ(f.statuses().mid(2 + nested),
                  (QStringList{kCreate, kCreated, QStringLiteral("Simulate camera ") + code + QStringLiteral(" tarvioSpherical No AEB")}));
        EXPECT_TRUE(f.p().isEnabled(Control::Tilt));
        EXPECT_EQ(gridDirectionWord(f.s().GRID_DIRECTION), QStringLiteral("tarvioSpherical"));
        EXPECT_TRUE(f.p().isEnabled(Control::SaveJavaScript));
        // The plan's own lens derivation leaves the focal length the estimate used.
        EXPECT_EQ(f.s().FOCAL, c.focal);
        EXPECT_EQ(f.s().HFOV, c.foh);
        EXPECT_EQ(f.s().VFOV, c.fov);
    }
}

TEST(ConformanceCascades, AnAppChangeCanNestTheLinearBoxAndASliderInOneRun)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Camera, 3);  // X5S
    f.p().setValue(Control::Lens, 4);  // 45mm: 12 rows in the tarvio modes
    ASSERT_EQ(f.p().value(Control::Rows), 12);
    f.events.clear();
    f.p().setValue(Control::App, 0);  // Litchi: the box flips and the rows drop to 11
    const QString camLitchi = cam(QStringLiteral("X5S"), QStringLiteral("Litchi"));
    // Three read-outs (the app list's, the linear box's and the row slider's), then the estimate
    // and the three texts of the creation. The columns do not move, or there would be an eighth.
    ASSERT_EQ(f.statuses().size(), 7) << f.statuses().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(f.statuses().mid(0, 3), repeated(camLitchi, 3));
    EXPECT_TRUE(f.statuses()[3].startsWith(QStringLiteral("Optimize camera X5S, ")));
    EXPECT_EQ(f.statuses().mid(4), (QStringList{kCreate, kCreated, QStringLiteral("Simulate camera X5S Litchi No AEB")}));
    EXPECT_EQ(f.s().ROWS, 11);
    EXPECT_TRUE(f.p().isChecked(Control::Linear));
}

TEST(ConformanceCascades, PlainControlsRunOneReadOutAndTheTiltAndOverlapNone)
{
    PlannerFixture f;
    f.started();
    const QString doc = f.s().XMLTEXT;
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList expected;
    };
    // The changes add up on one planner, and the checks after the loop read their sum. OSMO comes
    // after the other choices that report, because from then on a read-out names that gimbal and
    // kCamX3 no longer fits.
    const Case cases[] = {
        {"column slider", [&] { f.p().setValue(Control::Columns, 9); }, {kCamX3}},
        {"row slider", [&] { f.p().setValue(Control::Rows, 5); }, {kCamX3}},
        {"nadir box", [&] { f.p().setChecked(Control::Nadir, false); }, {kCamX3}},
        {"AEB box", [&] { f.p().setChecked(Control::Aeb, true); }, {kCamX3}},
        {"portrait box", [&] { f.p().setChecked(Control::Portrait, true); }, {kCamX3}},
        {"OSMO box", [&] { f.p().setChecked(Control::Osmo, true); },
         {cam(QStringLiteral("X3"), QStringLiteral("tarvioSpherical"), QStringLiteral("osmo"))}},
        {"tilt slider", [&] { f.p().setValue(Control::Tilt, 45); }, {}},
        {"overlap box", [&] { f.p().setValue(Control::Overlap, 40); }, {}},
    };
    for (const Case& c : cases) {
        f.events.clear();
        c.change();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(f.statuses(), c.expected);
    }
    EXPECT_EQ(f.s().COLUMNS, 9);
    EXPECT_EQ(f.s().ROWS, 5);
    EXPECT_EQ(f.p().control(Control::ColumnsLabel).text, QStringLiteral("9"));
    EXPECT_EQ(f.p().control(Control::RowsLabel).text, QStringLiteral("5"));
    EXPECT_FALSE(f.s().NADIR);
    EXPECT_TRUE(f.s().AEB);
    EXPECT_TRUE(f.s().PORTRAIT);  // checked while disabled still counts
    EXPECT_EQ(f.s().ROLL, 90);
    EXPECT_EQ(gimbalWord(f.s().GIMBAL), QStringLiteral("osmo"));
    EXPECT_EQ(f.s().TILT_OVERRIDE, 45);
    EXPECT_EQ(f.s().MAX_TILT, 45);
    EXPECT_EQ(f.p().control(Control::TiltLabel).text, QStringLiteral("45°"));
    EXPECT_EQ(f.s().OVERLAP, 30.0);  // the overlap waits for the next calc or estimate
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_TRUE(f.s().plan.shots.isEmpty());

    // The next read-out takes the new overlap but keeps the sliders and the tilt.
    f.p().setValue(Control::Columns, 10);
    EXPECT_EQ(f.s().OVERLAP, 40.0);
    // A read-out keeps the tilt override; only an estimate replaces it with the camera's own tilt.
    EXPECT_EQ(f.s().MAX_TILT, 45);
    EXPECT_EQ(f.p().value(Control::Rows), 5);
}

TEST(ConformanceCascades, OptimizeDropsTheTiltOverride)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Tilt, 55);
    f.p().setValue(Control::Overlap, 20);
    f.events.clear();
    // The estimate sets the override back to the camera's 30 as well as moving the slider. Were
    // only the slider moved, the next plan would still use 55.
    f.p().optimize();
    EXPECT_EQ(f.s().TILT_OVERRIDE, 30);
    EXPECT_EQ(f.s().MAX_TILT, 30);
    EXPECT_EQ(f.p().value(Control::Tilt), 30);
    EXPECT_EQ(f.p().control(Control::TiltLabel).text, QStringLiteral("30°"));
    EXPECT_EQ(f.s().OVERLAP, 20.0);
    // Stops the test here if nothing was reported, since last() needs a list that is not empty.
    ASSERT_FALSE(f.statuses().isEmpty());
    EXPECT_TRUE(f.statuses().last().startsWith(QStringLiteral("Optimize camera X3, ")));
    // Every message before the estimate's is a nested read-out of a moved slider.
    for (int i = 0; i + 1 < f.statuses().size(); ++i)
        EXPECT_EQ(f.statuses()[i], kCamX3);
}

TEST(ConformanceCascades, AGo4TiltOverrideReachesTheNextPlanMadeByCreateXml)
{
    PlannerFixture f;
    f.started();
    f.p().loadGo4(Go4Entry::MavicPro);  // MAV, tilt 15 (the camera's own is 20)
    // The GO4 entry leaves a mode word that has no generator, so createXml() would keep the
    // pattern's text. 9 differs from the 8 columns estimated for this camera, so the read-out
    // really runs; it brings the word back and keeps the override of 15.
    f.p().setValue(Control::Columns, 9);  // a read-out: the mode word comes back
    EXPECT_EQ(gridDirectionWord(f.s().GRID_DIRECTION), QStringLiteral("tarvioSpherical"));
    EXPECT_EQ(f.s().MAX_TILT, 15);
    f.p().createXml();
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<position pitch=\"15\" roll=\"0\" yaw=\"0\"/></pict>")));
    EXPECT_FALSE(f.s().XMLTEXT.contains(QStringLiteral("pitch=\"20\"")));
    EXPECT_FALSE(f.p().isEnabled(Control::Tilt));  // only a choice that re-plans frees it
}

TEST(ConformanceCascades, AGo4EntryForAnotherCameraEstimatesFirstAndReportsLast)
{
    PlannerFixture f;
    f.started();
    f.events.clear();
    f.p().loadGo4(Go4Entry::MavicPro);
    const QString camMav = cam(QStringLiteral("MAV"), QStringLiteral("tarvioSpherical"));
    // The entry first selects its camera, which runs the whole cascade of a camera change, and
    // only then loads its pattern and reports it.
    EXPECT_EQ(f.statuses(), (QStringList{camMav, camMav, camMav,
                                         QStringLiteral("Optimize camera MAV, estimated size 21994x10644, FOH 65.47° FOV 50.73°"),
                                         QStringLiteral("DJI GO4")}));
    f.events.clear();
    // 20 columns is not what the estimate gives for this camera, so if the second load ran one,
    // the slider would return to 8.
    f.p().setValue(Control::Columns, 20);
    f.events.clear();
    f.p().loadGo4(Go4Entry::MavicPro);  // same camera: no read-out, no estimate
    EXPECT_EQ(f.statuses(), QStringList{QStringLiteral("DJI GO4")});
    EXPECT_EQ(f.p().value(Control::Columns), 20);
    // The pattern has its own shots, whatever the column slider says.
    EXPECT_EQ(f.s().plan.shots.size(), 34);
}

TEST(ConformanceCascades, Go4EntriesTakeZenithAndPortraitFromTheLastReadOut)
{
    PlannerFixture f;
    f.started();
    // The camera comes first: another camera would run a new estimate, and the two choices after
    // it are what the entry has to pick up.
    f.p().setValue(Control::Camera, 5);
    f.p().setChecked(Control::Portrait, true);
    f.p().setValue(Control::Zenith, 3);  // "9 Zenith": no points, yet in the name
    f.p().loadGo4(Go4Entry::MavicPro);
    EXPECT_EQ(f.s().XMLFILE, f.s().documentsFolder + QStringLiteral("/MAV-GO4-ZENITH-3.xml"));
    // 34 is the count without zenith shots too, so the zenith choice reaches the file name but
    // adds no picture. The roll below appears in all 34.
    EXPECT_EQ(f.s().XMLTEXT.count(QStringLiteral("<pict ")), 34);
    EXPECT_EQ(f.s().XMLTEXT.count(QStringLiteral(" roll=\"90\" ")), 34);
    // Stops before the points are read by index, up to 31.
    ASSERT_EQ(f.s().plan.shots.size(), 34);
    EXPECT_EQ(shown(f.p())[0], (ShotPoint{0, 270.0}));
    EXPECT_EQ(shown(f.p())[31], (ShotPoint{480.0, 175.5}));
}

// ---- enabled states ------------------------------------------------------------

TEST(ConformanceEnabled, LensControlsFollowTheSelectedCamera)
{
    PlannerFixture f;
    f.started();
    // The slider takes the value even while it is disabled. It shows later, when the first camera
    // with a zoom brings the label to 30mm.
    f.p().setValue(Control::Zoom, 30);  // on X3: the label keeps its text
    EXPECT_EQ(f.p().control(Control::ZoomLabel).text, QStringLiteral("24mm"));
    for (int i = 0; i < f.p().control(Control::Camera).items.size(); ++i) {
        f.p().setValue(Control::Camera, i);
        // The camera list and the catalogue must keep the same order, as the list's index is used
        // directly to find the code.
        const QString code = QString::fromLatin1(kCameras[static_cast<size_t>(i)].code);
        SCOPED_TRACE(code.toStdString());
        const bool lens = code == QLatin1String("X5") || code == QLatin1String("X5S");
        const bool zoom = code == QLatin1String("ZOO") || code == QLatin1String("FUL") || code == QLatin1String("X7");
        EXPECT_EQ(f.s().CAMERA, code);
        EXPECT_EQ(f.p().isEnabled(Control::Lens), lens);
        EXPECT_EQ(f.p().isEnabled(Control::Portrait), code == QLatin1String("MAV"));
        EXPECT_EQ(f.p().isEnabled(Control::Zoom), zoom);
        EXPECT_EQ(f.p().isEnabled(Control::ZoomLabel), zoom);
        // Other cameras leave the label's old text standing, so its text is only fixed for those
        // with a zoom.
        if (zoom) {
            EXPECT_EQ(f.p().control(Control::ZoomLabel).text, QStringLiteral("30mm"));
        }
        if (lens) {
            EXPECT_EQ(f.s().FOCAL, 12.0);
        }
    }
}

TEST(ConformanceEnabled, TheTiltSliderStaysFixedAfterAGo4EntryUntilKamerachange)
{
    PlannerFixture f;
    f.started();
    f.p().loadGo4(Go4Entry::MavicPro);
    ASSERT_FALSE(f.p().isEnabled(Control::Tilt));
    f.p().setValue(Control::Camera, 0);  // drops the plan and re-estimates only
    EXPECT_FALSE(f.p().isEnabled(Control::Tilt));
    // A disabled slider can still be moved by the planner: the estimate takes it from the
    // pattern's tilt to the camera's 30.
    EXPECT_EQ(f.p().value(Control::Tilt), 30);
    // This estimate, a read-out, the distortion box and a creation in turn; none of them is a
    // choice that plans anew by itself, so the tilt stays locked through all four.
    f.p().optimize();
    f.p().setValue(Control::Columns, 12);
    f.p().setChecked(Control::Distortion, true);
    f.p().createXml();
    EXPECT_FALSE(f.p().isEnabled(Control::Tilt));
    // The slider's handler plans on any camera, also on X3 where the zoom is disabled, and that is
    // enough to free the tilt.
    f.p().setValue(Control::Zoom, 33);  // the zoom re-plans at once
    EXPECT_TRUE(f.p().isEnabled(Control::Tilt));

    // Mavic 2 Zoom: the zoom controls stay off until the next read-out.
    f.p().loadGo4(Go4Entry::Mavic2Zoom);
    EXPECT_FALSE(f.p().isEnabled(Control::Zoom));
    EXPECT_FALSE(f.p().isEnabled(Control::ZoomLabel));
    // A plain read-out: it opens the zoom controls because the camera has a zoom, but it does not
    // plan, so the tilt stays locked.
    f.p().setChecked(Control::Nadir, false);
    EXPECT_TRUE(f.p().isEnabled(Control::Zoom));
    EXPECT_TRUE(f.p().isEnabled(Control::ZoomLabel));
    EXPECT_FALSE(f.p().isEnabled(Control::Tilt));
}

// A creation first disables the button and enables it again only when it makes a plan in the
// tarvio spherical mode. Other runs leave it alone, so it may stay enabled after a camera change
// has dropped the plan's shots, and a GO4 entry does not touch it either.
TEST(ConformanceEnabled, SaveJsFollowsOnlyTheLastCreate)
{
    PlannerFixture f;
    f.started();
    EXPECT_FALSE(f.p().isEnabled(Control::SaveJavaScript));
    f.p().createXml();  // tarvio left right spherical, drone
    EXPECT_TRUE(f.p().isEnabled(Control::SaveJavaScript));
    f.p().setValue(Control::Camera, 5);  // no create
    EXPECT_TRUE(f.p().isEnabled(Control::SaveJavaScript));
    f.p().loadGo4(Go4Entry::MavicPro);
    EXPECT_TRUE(f.p().isEnabled(Control::SaveJavaScript));
    f.p().createXml();  // "DJI GO4": no generator, still disabled first
    EXPECT_FALSE(f.p().isEnabled(Control::SaveJavaScript));
    f.p().setValue(Control::Zenith, 1);  // a plan in the tarvio spherical mode again
    EXPECT_TRUE(f.p().isEnabled(Control::SaveJavaScript));
    f.p().setChecked(Control::Osmo, true);  // a read-out only
    EXPECT_TRUE(f.p().isEnabled(Control::SaveJavaScript));
    // The app change tries to plan and so disables the button, but with this gimbal no row-wise
    // plan follows to enable it again.
    f.p().setValue(Control::App, 4);  // osmo: no row-wise plan
    EXPECT_FALSE(f.p().isEnabled(Control::SaveJavaScript));
}


// ---- Create XML in every mode word ---------------------------------------------

TEST(ConformanceCreate, WhileTheWordIsGenericTheComboHandlersStayQuiet)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::App, 2);
    const auto pts = shown(f.p());
    const QString doc = f.s().XMLTEXT;
    // Set directly, as the word normally holds only while an import runs. It acts as a lock: the
    // choices below move their controls, but the handlers return without touching the state.
    f.s().GRID_DIRECTION = GridDirection::Generic;
    f.events.clear();
    f.p().setValue(Control::Camera, 2);
    f.p().setValue(Control::Lens, 3);
    f.p().setValue(Control::Zenith, 2);
    f.p().setValue(Control::App, 1);
    f.p().setChecked(Control::Distortion, true);
    f.p().setValue(Control::Zoom, 50);
    EXPECT_TRUE(f.statuses().isEmpty()) << f.statuses().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown(f.p()), pts);
    // The list now stands at entry 2 while the state keeps the old camera, which shows that no
    // read-out slipped through.
    EXPECT_EQ(f.s().CAMERA, QStringLiteral("X3"));
    EXPECT_EQ(gridDirectionWord(f.s().GRID_DIRECTION), QStringLiteral("GENERIC"));

    // Creation itself is not held back by the word. It reports its three texts, but with no
    // generator to run, the text and the points stay as they were.
    f.p().createXml();  // no generator for this word
    EXPECT_EQ(f.statuses(), (QStringList{kCreate, kCreated, QStringLiteral("Simulate camera X3 GENERIC No AEB")}));
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_EQ(shown(f.p()), pts);
}


TEST(ConformanceCreate, LeftRightModesWithTheOsmoGimbalKeepThePreviousPlan)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::App, 0);  // an up-down plan
    const auto pts = shown(f.p());
    const QString doc = f.s().XMLTEXT;
    const QString csv = f.s().CSVFILE;
    // Without a plan the preview still has one point, (0, 0), so only more than one proves that
    // there is a plan to keep.
    ASSERT_GT(pts.size(), 1);
    f.p().setChecked(Control::Osmo, true);
    for (int app : {1, 3, 4}) {
        f.p().setValue(Control::App, app);
        SCOPED_TRACE(app);
        EXPECT_EQ(shown(f.p()), pts);
        EXPECT_EQ(f.s().XMLTEXT, doc);
        // The file names must stay with the old plan too; otherwise its text would be saved under
        // the name of a plan that was never made.
        EXPECT_EQ(f.s().CSVFILE, csv);
        EXPECT_EQ(f.p().document().text, doc);
    }
    // This shows that the earlier choices were refused because of the row-wise modes, not because
    // of the gimbal alone.
    f.p().setValue(Control::App, 2);  // up-down modes plan with the osmo gimbal too
    EXPECT_NE(f.s().XMLTEXT, doc);
    EXPECT_TRUE(f.s().XMLFILE.contains(QStringLiteral("gimbal=osmo")));
}

TEST(ConformanceCreate, TheLensComboOfTheX5ReachesThePlan)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::Camera, 2);
    f.p().setValue(Control::Lens, 4);  // 45mm
    EXPECT_EQ(f.s().FOCAL, 45.0);
    EXPECT_EQ(f.s().CROP, 2.081);
    EXPECT_EQ(f.s().HFOV, 21.76);
    EXPECT_EQ(f.s().VFOV, 16.44);
    // At the overlap of 30 the estimate of 24 by 11 fits the sliders, so the file name carries the
    // estimate itself and not a clamped value. At 40 the same lens would ask for 27 by 13, beyond
    // both sliders.
    EXPECT_EQ(f.p().value(Control::Columns), 24);
    EXPECT_EQ(f.p().value(Control::Rows), 11);
    EXPECT_EQ(f.p().statusText(), QStringLiteral("Simulate camera X5 tarvioSpherical No AEB"));
    // The file name carries truncate(FOCAL x CROP) (45 x 2.081 = 93.645) and the row count.
    EXPECT_TRUE(f.s().XMLFILE.contains(QStringLiteral(" X5 93mm 24x11 "))) << f.s().XMLFILE.toStdString();
}

