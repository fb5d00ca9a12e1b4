// The planner without a window: its choices behave as the controls did, its handlers
// nest in the order the window's signals ran them, and it reports as data.
#include "help.h"
#include "import/fakes.h"
#include "planner_fixture.h"

#include <gtest/gtest.h>

namespace {

const QString kCamX3 = QStringLiteral("status CAM X3 APP tarvioSpherical GIMBAL drone ZENITH 0");
const QString kCamMav = QStringLiteral("status CAM MAV APP tarvioSpherical GIMBAL drone ZENITH 0");

std::string lines(const QStringList& list) { return list.join(QLatin1Char('\n')).toStdString(); }

TEST(Planner, StartsAsTheWindowDoes)
{
    PlannerFixture f;
    f.p().start();
    // The overlap re-plans nothing; its change only marks the preview.
    EXPECT_EQ(f.take(), lines(QStringList{QStringLiteral("document"), QStringLiteral("spinBoxCut"),
                                          QStringLiteral("preview"),
                                          // the read-out: the lens list, the portrait box and the
                                          // zoom's label go off, the rows' label says 3
                                          QStringLiteral("comboBox_F"), QStringLiteral("checkBox_MavP"),
                                          QStringLiteral("label_ZO"), QStringLiteral("label_V"),
                                          QStringLiteral("repaint"), kCamX3,
                                          // the estimate leaves the sliders where they are
                                          QStringLiteral("repaint"),
                                          QStringLiteral("status Optimize camera X3, estimated size 17148x8042, "
                                                         "FOH 83.97° FOV 67.14°")}));
    EXPECT_EQ(f.p().document().text, helpText());
    EXPECT_EQ(f.p().document().fontFamily, QStringLiteral("Arial"));
    EXPECT_EQ(f.p().document().fontPoints, 13);
    EXPECT_EQ(f.p().value(Control::Overlap), 30);
    EXPECT_EQ(f.p().value(Control::Columns), 6);
    EXPECT_EQ(f.p().value(Control::Rows), 3);
    EXPECT_EQ(f.p().control(Control::RowsLabel).text, QStringLiteral("3"));
    EXPECT_FALSE(f.p().isEnabled(Control::Zoom));
    EXPECT_FALSE(f.p().isEnabled(Control::ZoomLabel));
    EXPECT_FALSE(f.p().isEnabled(Control::Lens));
    EXPECT_FALSE(f.p().isEnabled(Control::SaveJavaScript));
    EXPECT_FALSE(f.p().isEnabled(Control::SaveHugin));
}

TEST(Planner, ChoicesBehaveAsTheirControls)
{
    PlannerFixture f;
    f.p().start();
    f.take();

    // Clamped into the range, and only a real change is reported and runs its handler.
    f.p().setValue(Control::Columns, 100);
    EXPECT_EQ(f.p().value(Control::Columns), 25);
    EXPECT_EQ(f.take(), lines(QStringList{QStringLiteral("horizontalSlider_H"), QStringLiteral("label_H"),
                                     QStringLiteral("repaint"), kCamX3}));
    f.p().setValue(Control::Columns, 30);
    f.p().setValue(Control::Columns, 25);
    EXPECT_EQ(f.take(), "");

    // A box set to the state it has does nothing; one that flips runs the read-out.
    f.p().setChecked(Control::Nadir, true);
    EXPECT_EQ(f.take(), "");
    f.p().setChecked(Control::Nadir, false);
    EXPECT_EQ(f.take(), lines(QStringList{QStringLiteral("checkBox_nadir"), QStringLiteral("repaint"), kCamX3}));
    EXPECT_FALSE(f.p().state().NADIR);

    // A range that leaves the value inside only says so; one that moves it runs the
    // change of the value too.
    PlannerInternals::setRange(f.p(), Control::Columns, 6, 30);
    EXPECT_EQ(f.take(), "horizontalSlider_H");
    PlannerInternals::setRange(f.p(), Control::Columns, 6, 20);
    EXPECT_EQ(f.p().value(Control::Columns), 20);
    EXPECT_EQ(f.p().control(Control::Columns).maximum, 20);
    EXPECT_EQ(f.take(), lines(QStringList{QStringLiteral("horizontalSlider_H"), QStringLiteral("label_H"),
                                     QStringLiteral("repaint"), kCamX3}));
    EXPECT_EQ(f.p().state().COLUMNS, 20);

    // A list index without an item leaves none current.
    f.p().setValue(Control::Zenith, 7);
    EXPECT_EQ(f.p().value(Control::Zenith), -1);
    EXPECT_EQ(f.p().currentText(Control::Zenith), QString());
}

TEST(Planner, AChangeAsAUserAsksForItIsMadeOrRefusedWithItsReason)
{
    PlannerFixture f;
    f.p().start();
    struct Case {
        Control control;
        int value;
        const char* typed;
        const char* refusal;  // empty: made
    };
    const Case cases[] = {
        {Control::Columns, 26, "26", "26 lies outside the column slider's range, 6 to 25"},
        {Control::Overlap, 19, "019", "019 lies outside the overlap's range, 20 to 40"},
        {Control::Camera, 22, "22", "22 lies outside the camera list's range, 0 to 21"},
        {Control::Portrait, 1, "", "the Portrait box cannot be changed now"},  // X3: no portrait
        {Control::Zoom, 40, "40", "the zoom's cannot be changed now"},        // X3: fixed lens
        {Control::Rows, 7, "7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(controlObjectName(c.control));
        const int before = f.p().value(c.control);
        EXPECT_EQ(f.p().change(c.control, c.value, QString::fromLatin1(c.typed)), QString::fromUtf8(c.refusal));
        EXPECT_EQ(f.p().value(c.control), *c.refusal ? before : c.value);
    }
    // After a GO4 entry the tilt is the pattern's.
    f.p().loadGo4(Go4Entry::MavicPro);
    EXPECT_EQ(f.p().change(Control::Tilt, 40, QStringLiteral("40")),
              QStringLiteral("the tilt slider's cannot be changed now"));
}

TEST(Planner, ACameraChangeNestsTheReadOutsOfTheSlidersItMovesThenTheTilt)
{
    PlannerFixture f;
    f.p().start();
    f.p().createXml();
    ASSERT_FALSE(f.p().state().plan.shots.isEmpty());
    f.take();

    f.p().setValue(Control::Camera, 5);
    EXPECT_EQ(f.take(), lines(QStringList{QStringLiteral("comboBox_D"), QStringLiteral("actionSave_Hugin"), QStringLiteral("plan"),
                           QStringLiteral("checkBox_MavP"), QStringLiteral("repaint"), kCamMav,
                           // Optimize moves the columns: a read-out inside it
                           QStringLiteral("horizontalSlider_H"), QStringLiteral("label_H"),
                           QStringLiteral("repaint"), kCamMav,
                           // then the rows
                           QStringLiteral("verticalSlider_V"), QStringLiteral("label_V"), QStringLiteral("repaint"),
                           kCamMav,
                           // then the tilt, whose override reports no status
                           QStringLiteral("verticalSlider_MG"), QStringLiteral("preview"), QStringLiteral("label_MG"), QStringLiteral("repaint"),
                           QStringLiteral("status Optimize camera MAV, estimated size 21994x10644, FOH 65.47° "
                                          "FOV 50.73°")}));
    EXPECT_TRUE(f.p().state().plan.shots.isEmpty());
    EXPECT_EQ(f.p().state().TILT_OVERRIDE, 20);
}

TEST(Planner, CreateXmlWithTheHandHeldGimbalInARowWiseModeIsAMessageNotAPlan)
{
    PlannerFixture f;
    f.p().start();
    f.p().setChecked(Control::Osmo, true);
    f.take();
    f.p().createXml();
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].kind, PlannerEvent::Kind::Information);
    EXPECT_EQ(f.events[0].title, QStringLiteral("Create XML"));
    EXPECT_TRUE(f.events[0].text.contains(QStringLiteral("previous plan is unchanged")));
    EXPECT_TRUE(f.p().state().plan.shots.isEmpty());
}

TEST(Planner, AsksBeforeSavingWhatIsNoPlanOrAnOutdatedOne)
{
    PlannerFixture f;
    f.p().start();
    const auto xmlQuestion = [&] { return f.p().files().questionBeforeSaving(SavedText::Xml, f.p().documentAsShown()); };
    ASSERT_TRUE(xmlQuestion());
    EXPECT_EQ(xmlQuestion()->title, QStringLiteral("No plan in the text area"));
    EXPECT_FALSE(f.p().files().questionBeforeSaving(SavedText::Csv, QString()));

    f.p().createXml();
    EXPECT_FALSE(xmlQuestion());
    f.p().setValue(Control::Overlap, 35);  // no re-plan: the plan shown is now outdated
    for (SavedText which : {SavedText::Xml, SavedText::Csv, SavedText::JavaScript}) {
        const std::optional<Question> q = f.p().files().questionBeforeSaving(which, f.p().documentAsShown());
        ASSERT_TRUE(q);
        EXPECT_EQ(q->title, QStringLiteral("Settings changed"));
        EXPECT_TRUE(q->text.contains(QStringLiteral("overlap 30%")));
        EXPECT_TRUE(q->text.contains(QStringLiteral("overlap 35%")));
        EXPECT_EQ(q->acceptText, QStringLiteral("Save anyway"));
    }
    EXPECT_TRUE(f.p().planOutdated());

    // A GO4 pattern is not made from the settings.
    f.p().loadGo4(Go4Entry::MavicPro);
    EXPECT_FALSE(xmlQuestion());
}

TEST(Planner, AnImportReportsWhatItLeftOutAsData)
{
    PlannerFixture f;
    FakeFacts facts(QStringLiteral("Linux"), QStringLiteral("/flights/f1"));
    MapReader reader;
    const auto image = [&](const QString& name, bool readable, const FakeEntry& entry = {}) {
        const QString path = facts.add(name, entry);
        FakeImage im;
        im.readable = readable;
        im.tags = TagMap{{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC220")},
                         {QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2024:06:01 12:00:00")},
                         {QStringLiteral("Xmp.drone-dji.GimbalYawDegree"), QStringLiteral("+10.00")},
                         {QStringLiteral("Xmp.drone-dji.GimbalPitchDegree"), QStringLiteral("-30.00")},
                         {QStringLiteral("Xmp.drone-dji.FlightYawDegree"), QStringLiteral("+10.00")}};
        reader.images.insert(path, im);
    };
    image(QStringLiteral("DJI_0001.JPG"), true);
    image(QStringLiteral("DJI_0002.JPG"), false);
    image(QStringLiteral("DJI_0003.JPG"), true);
    // An entry that is not on this device as a file yet: left out, with a warning.
    image(QStringLiteral("DJI_0004.JPG"), true, FakeEntry{false, std::nullopt, 0});
    image(QStringLiteral("DJI_0005.JPG"), false);
    f.services.fileFacts = &facts;
    Planner planner(f.services);
    planner.start();
    std::vector<PlannerEvent> events;
    const PlannerWatch watch(planner, [&](const PlannerEvent& e) { events.push_back(e); });

    const ImportReport report = planner.importFolder(facts.folder(), reader);
    EXPECT_EQ(report.outcome, ImportOutcome::Succeeded);
    ASSERT_EQ(report.unread.size(), 2);
    EXPECT_EQ(report.unread[0].name, QStringLiteral("DJI_0002.JPG"));
    EXPECT_EQ(report.unread[0].reason, QStringLiteral("cannot parse"));
    EXPECT_EQ(report.unread[1].name, QStringLiteral("DJI_0005.JPG"));
    EXPECT_TRUE(report.placeholdersLeftOut);
    EXPECT_EQ(planner.state().plan.shots.size(), 2);
    EXPECT_TRUE(planner.isEnabled(Control::SaveHugin));
    EXPECT_EQ(planner.document().fontFamily, QStringLiteral("Courier New"));
    EXPECT_TRUE(planner.document().text.contains(QStringLiteral("GENERIC")));
    // The mode word is only set while the import runs.
    EXPECT_EQ(planner.state().GRID_DIRECTION, GridDirection::None);

    // The same is also shown as the window shows it: the boxes, in order.
    QStringList boxes;
    for (const PlannerEvent& e : events)
        if (e.kind == PlannerEvent::Kind::Warning || e.kind == PlannerEvent::Kind::Information)
            boxes << e.title;
    // The left-out file and the images without gimbal angles are named in the last one.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Warning"), QStringLiteral("Images not read"),
                                  QStringLiteral("Import warnings")}));
}

}  // namespace
