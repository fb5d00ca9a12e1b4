// A waypoint mission's save as the planner leads it: what is flown (the missing planned
// shots after a comparison, else the extra shots of the coverage shown, else the plan),
// the place asked for and remembered, the refusals, and the report of a split mission.
#include "planner_fixture.h"

#include <gtest/gtest.h>

namespace {

// Cuts the question at its first colon, so the tests can check the shot count and wording without
// the explanation that follows; a text without a colon comes back whole.
QString question(const MissionSave& save) { return save.placeQuestion.text.section(QLatin1Char(':'), 0, 0); }

}  // namespace

// One planner runs through all three cases in rising priority, so each case needs the state the
// one before has left: first the bare plan, then a coverage with extra shots shown, then a
// comparison with missing shots.
TEST(PlannerMissions, FliesTheMissingShotsElseTheExtraShotsShownElseThePlan)
{
    PlannerFixture f;
    f.started();
    EXPECT_FALSE(f.p().files().missionSave(MissionFormat::Litchi)) << "nothing is flown without shots";

    f.p().createXml();
    const int planned = f.s().plan.shots.size();
    std::optional<MissionSave> save = f.p().files().missionSave(MissionFormat::Kmz);
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->refusal);
    EXPECT_EQ(save->mission.shots.size(), planned);
    EXPECT_EQ(question(*save), QStringLiteral("Where the aircraft takes the %1 shots of the plan").arg(planned));
    EXPECT_EQ(save->placeQuestion.title, QStringLiteral("Mission place"));
    EXPECT_EQ(save->dialogTitle, QStringLiteral("Save DJI waypoint mission"));
    EXPECT_EQ(save->filter, QStringLiteral("DJI waypoint mission (*.kmz)"));
    // chopped(4) removes a dot and a three-letter extension from the proposed Hugin path, so the
    // mission is proposed beside the project under the same base name.
    EXPECT_EQ(save->proposedPath, f.p().files().proposedHuginPath().chopped(4) + QStringLiteral(".kmz"));

    // A tele camera's grid in four rows with 9 zenith shots: holes between the rows.
    f.p().setValue(Control::Camera, 19);
    f.p().setValue(Control::Zenith, 3);
    f.p().setValue(Control::Rows, 4);
    // The plan has to be made again after the controls change, because the coverage is computed
    // from the plan and not from the controls.
    f.p().createXml();
    f.p().coverageCheck().show(true);
    const PlanCoverage* shown = f.p().coverageCheck().shown();
    // Stops here if the coverage has no extra shots, since the checks below would then say nothing
    // about which shots were chosen.
    ASSERT_TRUE(shown && !shown->fill.shots.isEmpty());
    save = f.p().files().missionSave(MissionFormat::Litchi);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->mission.shots.size(), shown->fill.shots.size());
    EXPECT_EQ(question(*save), QStringLiteral("Where the aircraft takes the %1 extra shots").arg(shown->fill.shots.size()));
    EXPECT_EQ(save->proposedPath, f.p().files().proposedHuginPath().chopped(4) + QStringLiteral(".litchi.csv"));

    PlanCompared compared;
    compared.comparison.status = CoverageStatus::Ok;
    // Each entry ends in yaw and pitch. The second one, with 135 and -30, must come out as
    // shots[1] of the mission below.
    compared.comparison.missing = {{3, 45.0, -30.0}, {8, 135.0, -30.0}};
    // The result is handed in under the current plan number, and the test goes on only if the
    // planner accepts it.
    ASSERT_TRUE(f.p().coverageCheck().comparisonMade(f.p().coverageCheck().planNumber(), compared));
    save = f.p().files().missionSave(MissionFormat::QgcPlan);
    ASSERT_TRUE(save);
    ASSERT_EQ(save->mission.shots.size(), 2);
    EXPECT_EQ(save->mission.shots[1].yaw, 135.0);
    EXPECT_EQ(save->mission.shots[1].pitch, -30.0);
    EXPECT_EQ(question(*save), QStringLiteral("Where the aircraft takes the 2 missing planned shots"));
    EXPECT_EQ(save->mission.camera, f.s().CAMERA);
    EXPECT_FALSE(save->mission.camera.isEmpty());
}

// Follows a typed place from the first empty proposal, through a text that cannot be read, to one
// that becomes the next proposal.
TEST(PlannerMissions, ThePlaceTypedIsRememberedOnceItReadsAsAPlace)
{
    PlannerFixture f;
    f.started();
    f.p().createXml();
    PlanFiles& files = f.p().files();
    std::optional<MissionSave> save = files.missionSave(MissionFormat::Kmz);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->proposedPlace, QString());

    const std::optional<MessageText> unread = files.missionPlaceTyped(*save, QStringLiteral("north of here"));
    ASSERT_TRUE(unread);
    EXPECT_EQ(unread->title, QStringLiteral("Warning"));
    EXPECT_TRUE(unread->text.startsWith(QStringLiteral("No place to fly from: "))) << unread->text.toStdString();
    // A new save is asked for because the proposal is read from the save it came with; the unread
    // text must not turn up in it.
    EXPECT_EQ(files.missionSave(MissionFormat::Kmz)->proposedPlace, QString());

    // No message means the place was read. The call also writes it into the save passed in, as the
    // next three checks show.
    EXPECT_FALSE(files.missionPlaceTyped(*save, QStringLiteral("  46.5, 7.25, 40 ")));
    EXPECT_EQ(save->mission.place.latitude, 46.5);
    EXPECT_EQ(save->mission.place.longitude, 7.25);
    EXPECT_EQ(save->mission.place.height, 40.0);
    // The outer blanks are gone but the inner ones stay. The place was typed for a KMZ save and is
    // proposed for a Litchi one, so the memory is shared between formats.
    EXPECT_EQ(files.missionSave(MissionFormat::Litchi)->proposedPlace, QStringLiteral("46.5, 7.25, 40"));
}

// A refusal can come at two points: with the save itself, before a place is asked for, or after
// the place is typed, when the shots are checked.
TEST(PlannerMissions, WhatNoAircraftFliesIsRefusedWithItsReason)
{
    PlannerFixture f;
    f.started();
    f.p().createXml();
    f.s().GIMBAL = Gimbal::Osmo;
    std::optional<MissionSave> save = f.p().files().missionSave(MissionFormat::Litchi);
    ASSERT_TRUE(save && save->refusal);
    EXPECT_EQ(save->refusal->title, QStringLiteral("Warning"));
    EXPECT_EQ(save->refusal->text, QStringLiteral("The plan is for the hand-held OSMO gimbal, which no aircraft flies."));

    // A shot the camera cannot tilt to: the place read is still the next proposal.
    f.s().GIMBAL = Gimbal::Drone;
    save = f.p().files().missionSave(MissionFormat::Kmz);
    ASSERT_TRUE(save && !save->refusal);
    // Only this save's copy of the shot is changed, after missionSave has let it through, so the
    // refusal must come from missionPlaceTyped.
    save->mission.shots[0].pitch = 80;
    const std::optional<MessageText> refusal = f.p().files().missionPlaceTyped(*save, QStringLiteral("10,20"));
    ASSERT_TRUE(refusal);
    // Shots are counted from 1 in the message: the changed shots[0] is named as shot 1.
    EXPECT_TRUE(refusal->text.startsWith(QStringLiteral("The mission cannot be flown: shot 1: "))) << refusal->text.toStdString();
    // The text returns as typed, without a blank after the comma, so it is not rebuilt from the
    // numbers read.
    EXPECT_EQ(f.p().files().missionSave(MissionFormat::Kmz)->proposedPlace, QStringLiteral("10,20"));
}

TEST(PlannerMissions, ASavedMissionIsReportedAndOneOfSeveralUploadsNamesThemAll)
{
    PlannerFixture f;
    f.started();
    f.p().createXml();
    const std::optional<MissionSave> save = f.p().files().missionSave(MissionFormat::Litchi);
    ASSERT_TRUE(save);
    // Drops the events of starting and planning, so that the next take() holds only what
    // missionSaved reports.
    f.events.clear();

    MissionOutput one;
    one.files = {{QStringLiteral("/m/a.litchi.csv"), "x"}};
    // A single file gives no message to show; the status line alone tells of it.
    EXPECT_FALSE(f.p().files().missionSaved(*save, one, QStringLiteral("/m/a.litchi.csv")));
    EXPECT_EQ(f.take(), "status File /m/a.litchi.csvsaved");

    MissionOutput three;
    for (int i = 1; i <= 3; ++i)
        three.files.append({QStringLiteral("/m/a-%1.litchi.csv").arg(i), "x"});
    const std::optional<MessageText> listed = f.p().files().missionSaved(*save, three, QStringLiteral("/m/a.litchi.csv"));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->title, QStringLiteral("Save Litchi mission"));
    // The parts are listed by file name without their folder, and the chosen a.litchi.csv is not
    // among them because the mission went into the numbered files.
    EXPECT_EQ(listed->text, QStringLiteral("The mission is longer than one Litchi upload of 99 waypoints; fly these 3 "
                                           "missions one after the other: a-1.litchi.csv, a-2.litchi.csv, a-3.litchi.csv"));
    EXPECT_EQ(PlanFiles::missionNotSaved(QStringLiteral("disk full")).text,
              QStringLiteral("The mission was not saved: disk full"));
}
