// The window's waypoint missions: File's three save commands fly what the window shows
// (the plan, the extra shots while the coverage is shown, the missing planned shots
// after a comparison) from the place the user confirms, an import's proposed from
// where its images were taken.
#include "app_fixture.h"
#include "coverage_overlay.h"
#include "import/dji_fixture.h"
#include "planning/mission_replay.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Plays the three mission save commands through scripted dialogs, then flies the written file in a
// replay and compares its photos with the shots the window held. Answers are queued before a
// command is triggered, places in textAnswers and paths in fileAnswers. Imports go the same way:
// importedFolder writes tagged JPEGs, queues their folder and triggers the Exif command. The last
// two tests cover missions that must be refused and commands that stay disabled until there is a
// plan.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The KMZ's route as the aircraft flies it.
replay::Flight flownKmz(const QString& path)
{
    QString error;
    const auto entries = replay::unzip(readAll(path), &error);
    replay::Node root;
    // count comes first because at throws for a missing key. On failure the reason travels as a
    // problem of an otherwise empty flight, which photographs then prints.
    if (!entries.count("wpmz/waylines.wpml") || !replay::parseXml(entries.at("wpmz/waylines.wpml"), &root, &error)) {
        replay::Flight none;
        none.problems << QStringLiteral("no waylines: ") + error;
        return none;
    }
    return replay::flyWpml(root, true, 1.0);
}

::testing::AssertionResult photographs(const replay::Flight& flight, const QVector<MissionShot>& shots, double lat,
                                       double lon, double height)
{
    if (!flight.problems.isEmpty())
        return ::testing::AssertionFailure() << flight.problems.join(QLatin1String("; ")).toStdString();
    // An empty shot list fails as well, otherwise a mission with nothing in it would pass against
    // an expectation of nothing.
    if (int(flight.photos.size()) != shots.size() || shots.isEmpty())
        return ::testing::AssertionFailure() << flight.photos.size() << " photos for " << shots.size() << " shots";
    for (int i = 0; i < shots.size(); ++i) {
        const replay::Photo& p = flight.photos[size_t(i)];
        // Each check is a negated <= so that a NaN, for which the comparison is false, counts as a
        // mismatch. The place must agree to 1e-8 degrees, about a millimetre of latitude, while
        // the height may lie up to 0.7 above the one asked for: 40 accepts 40 to 40.7.
        if (!(replay::circularGap(p.heading, shots[i].yaw) <= 1e-6) || !(std::fabs(p.pitch - shots[i].pitch) <= 1e-6)
            || !(std::fabs(p.latitude - lat) <= 1e-8) || !(std::fabs(p.longitude - lon) <= 1e-8)
            || !(p.height >= height - 1e-9 && p.height <= height + 0.7 + 1e-9))
            return ::testing::AssertionFailure() << "photo " << i + 1 << " looks at " << p.heading << "/" << p.pitch
                                                 << " from " << p.latitude << "," << p.longitude << "," << p.height;
    }
    return ::testing::AssertionSuccess();
}

// Images of an Air 2S at 47°22'30" S, 8°30' W, 50.2 m up, at these gimbal angles.
QString importedFolder(AppFixture& f, const std::vector<std::pair<double, double>>& angles)
{
    const QString folder = makeFolder(f.home, QStringLiteral("100_0001"));
    for (size_t i = 0; i < angles.size(); ++i) {
        // In each pair first is the yaw and second the pitch. The index fills the seconds, so
        // index 7 is stamped 10:00:07 and the times stay distinct and rising; more than 60 images
        // would run past the last valid second.
        fixture::Tags tags = fixture::djiShot(
            QStringLiteral("FC3411"), QStringLiteral("2026:05:01 10:00:%1").arg(i, 2, 10, QLatin1Char('0')), QString::number(angles[i].first, 'f', 2),
            QString::number(angles[i].second, 'f', 2), QString::number(angles[i].first, 'f', 2), QStringLiteral("+0.00"),
            QStringLiteral("+50.20"));
        // 47 + 22/60 + 30/3600 = 47.375, negative for S; with 8 + 30/60 = 8.5 west this gives the
        // -47.375,-8.5 expected as the proposed place.
        tags.append({QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1")});
        tags.append({QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("S")});
        tags.append({QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1")});
        tags.append({QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("W")});
        fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), tags);
    }
    f.dialogs.fileAnswers.push_back(folder);
    form(f.w()).actionCreate_XML_from_Exif->trigger();
    return folder;
}

// Searches from the newest box back, so repeated saves give the latest one, and returns null if no
// box of that kind was recorded. The pointer goes into the fixture's own record, so read it before
// the boxes are cleared.
const FakeDialogs::Box* lastBox(const AppFixture& f, const char* kind)
{
    for (auto it = f.dialogs.boxes.rbegin(); it != f.dialogs.boxes.rend(); ++it)
        if (it->kind == QLatin1String(kind))
            return &*it;
    return nullptr;
}

}  // namespace

// Saves one plan in two formats; the second prompt must offer the place typed for the first, so
// the place is shared between the commands.
TEST(MissionWindow, APlanIsFlownFromThePlaceTypedAndTheNextMissionProposesIt)
{
    AppFixture f;
    f.w().planner().createXml();
    const QVector<MissionShot> shots = missionShotsOf(f.s().plan);
    ASSERT_FALSE(shots.isEmpty());

    const QString kmz = f.home.filePath(QStringLiteral("sphere.kmz"));
    f.dialogs.textAnswers.push_back(QStringLiteral("46.5, 7.25, 40"));
    f.dialogs.fileAnswers.push_back(kmz);
    form(f.w()).actionSave_KMZ->trigger();
    const FakeDialogs::Box* asked = lastBox(f, "text");
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->title, QStringLiteral("Mission place"));
    EXPECT_TRUE(asked->text.startsWith(QStringLiteral("Where the aircraft takes the %1 shots of the plan:\n").arg(shots.size())))
        << asked->text.toStdString();
    EXPECT_TRUE(asked->acceptText.isEmpty());
    EXPECT_TRUE(f.dialogs.fileProposals.back().endsWith(QStringLiteral(".kmz"))) << f.dialogs.fileProposals.back().toStdString();
    EXPECT_TRUE(photographs(flownKmz(kmz), shots, 46.5, 7.25, 40));

    const QString plan = f.home.filePath(QStringLiteral("sphere.plan"));
    f.dialogs.textAnswers.push_back(QStringLiteral("46.5, 7.25, 40"));
    f.dialogs.fileAnswers.push_back(plan);
    form(f.w()).actionSave_QGC->trigger();
    EXPECT_EQ(lastBox(f, "text")->acceptText, QStringLiteral("46.5, 7.25, 40"));
    EXPECT_TRUE(photographs(replay::flyQgc(readAll(plan), true, 1.0), shots, 46.5, 7.25, 40));
}

// One window goes through three states, and the same command must export a different set of shots
// in each: all imported ones, the coverage's extra ones, then the planned ones the images lack.
TEST(MissionWindow, AnImportIsFlownFromWhereItsImagesWereTakenWithItsExtraOrMissingShots)
{
    AppFixture f;
    // Rows every 45 degrees from the camera's top tilt down, and the nadir; one picture
    // of the horizon's row is missing, a hole within reach.
    std::vector<std::pair<double, double>> angles;
    // Four rows of eight make 32; leaving out yaw 90 at pitch 0 gives 31, and the nadir brings it
    // back to 32 images.
    for (double pitch : {30.0, 0.0, -30.0, -60.0})
        for (int i = 0; i < 8; ++i)
            if (!(pitch == 0.0 && i == 2))
                angles.push_back({i * 45.0, pitch});
    angles.push_back({0, -90});
    importedFolder(f, angles);
    ASSERT_EQ(f.s().plan.shots.size(), int(angles.size()));
    const QString csv = f.home.filePath(QStringLiteral("again.csv"));

    // The images' own positions, the proposal taken as it is.
    f.dialogs.textAnswers.push_back(QStringLiteral("-47.375,-8.5,50.2"));
    f.dialogs.fileAnswers.push_back(csv);
    form(f.w()).actionSave_Litchi->trigger();
    EXPECT_EQ(lastBox(f, "text")->acceptText, QStringLiteral("-47.375,-8.5,50.2"));
    EXPECT_TRUE(photographs(replay::flyLitchi({readAll(csv)}, false, 1000), missionShotsOf(f.s().plan), -47.375,
                            -8.5, 50.2));

    // While the coverage is shown: its extra shots.
    form(f.w()).actionShow_coverage->trigger();
    ASSERT_NE(f.w().coverageShown(), nullptr);
    const QVector<MissionShot> extra = missionShotsOf(f.w().coverageShown()->fill);
    ASSERT_FALSE(extra.isEmpty());
    f.dialogs.textAnswers.push_back(QStringLiteral("-47.375,-8.5,50.2"));
    f.dialogs.fileAnswers.push_back(csv);
    form(f.w()).actionSave_Litchi->trigger();
    EXPECT_TRUE(lastBox(f, "text")->text.contains(QStringLiteral("the %1 extra shots").arg(extra.size())));
    EXPECT_TRUE(photographs(replay::flyLitchi({readAll(csv)}, false, 1000), extra, -47.375, -8.5, 50.2));

    // After a comparison with a plan: the planned shots the images lack.
    const QString planned = f.home.filePath(QStringLiteral("planned.xml"));
    {
        // The inner block closes the file, and so flushes it, before the comparison opens it.
        QFile file(planned);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Yaw 0 pitch 0 and yaw 45 pitch -30 have a matching image. Yaw 90 pitch 0 is the picture
        // left out above and yaw 90 pitch 10 lies on no row, so two shots are missing.
        file.write("<papywizard version=\"c\"><shoot>"
                   "<pict bracket=\"1\" id=\"1\"><position pitch=\"0\" roll=\"0\" yaw=\"0\"/></pict>"
                   "<pict bracket=\"1\" id=\"2\"><position pitch=\"0\" roll=\"0\" yaw=\"90\"/></pict>"
                   "<pict bracket=\"1\" id=\"3\"><position pitch=\"-30\" roll=\"0\" yaw=\"45\"/></pict>"
                   "<pict bracket=\"1\" id=\"4\"><position pitch=\"10\" roll=\"0\" yaw=\"90\"/></pict>"
                   "</shoot></papywizard>");
    }
    f.dialogs.fileAnswers.push_back(planned);
    form(f.w()).actionCompare_plan->trigger();
    // The comparison can go on after the trigger returns, so the event loop runs until it ends,
    // for 20 seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.w().comparingWithPlan(); }, 20000));
    f.dialogs.textAnswers.push_back(QStringLiteral("-47.375,-8.5,50.2"));
    f.dialogs.fileAnswers.push_back(csv);
    form(f.w()).actionSave_Litchi->trigger();
    EXPECT_TRUE(lastBox(f, "text")->text.contains(QStringLiteral("the 2 missing planned shots")));
    // The expected pairs are yaw first, then pitch, the reverse of the XML's attribute order, and
    // photographs compares them in sequence.
    EXPECT_TRUE(photographs(replay::flyLitchi({readAll(csv)}, false, 1000), {{90, 0}, {90, 10}}, -47.375, -8.5, 50.2));
}

TEST(MissionWindow, WhatCannotBeFlownIsRefusedAndNothingWritten)
{
    AppFixture f;
    // The Air 2S tilts up to +30.
    const QString folder = importedFolder(f, {{0, 45}, {90, 0}});
    const QString kmz = f.home.filePath(QStringLiteral("m.kmz"));
    struct Case {
        std::optional<QString> place;  // none: the place dialog is cancelled
        QString warning;               // none: no box
    };
    const Case cases[] = {
        {std::nullopt, QString()},
        {QStringLiteral("95,8"), QStringLiteral("No place to fly from: the latitude 95 is outside -90..90")},
        {QStringLiteral("somewhere"), QStringLiteral("No place to fly from: the place \"somewhere\" is not LAT,LON or LAT,LON,HEIGHT")},
        {QStringLiteral("47,8"), QStringLiteral("The mission cannot be flown: shot 1: pitch +45 is beyond this camera's +30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place.value_or(QStringLiteral("(cancelled)")).toStdString());
        // Old boxes would let lastBox return the previous case's warning, and old proposals would
        // look like a save dialog.
        f.dialogs.boxes.clear();
        f.dialogs.fileProposals.clear();
        // With no answer queued the place dialog counts as cancelled, which must end the command
        // without a warning.
        if (c.place)
            f.dialogs.textAnswers.push_back(*c.place);
        form(f.w()).actionSave_KMZ->trigger();
        const FakeDialogs::Box* warned = lastBox(f, "warning");
        EXPECT_EQ(warned ? warned->text : QString(), c.warning);
        EXPECT_TRUE(f.dialogs.fileProposals.isEmpty());  // no save dialog
        EXPECT_FALSE(QFile::exists(kmz));
    }

    // A mission saved over an image of the import is refused like every save.
    AppFixture g;
    // Both pitches are within the +30 limit, so the mission itself can be flown and only the
    // chosen target is left as a reason to refuse.
    const QString images = importedFolder(g, {{0, -30}, {90, 0}});
    const QString image = images + QStringLiteral("/DJI_0001.JPG");
    const QByteArray before = readAll(image);
    g.dialogs.textAnswers.push_back(QStringLiteral("47,8"));
    g.dialogs.fileAnswers.push_back(image);
    form(g.w()).actionSave_QGC->trigger();
    EXPECT_NE(lastBox(g, "warning"), nullptr);
    EXPECT_EQ(readAll(image), before);
}

TEST(MissionWindow, AMissionIsOfferedWhereAHuginProjectIs)
{
    AppFixture f;
    const Form& ui = form(f.w());
    // Reads the actions anew at each call, so one helper serves before and after the plan is made.
    const auto offered = [&ui] {
        std::vector<bool> on;
        for (const QAction* a : {ui.actionSave_Litchi, ui.actionSave_KMZ, ui.actionSave_QGC})
            on.push_back(a->isEnabled());
        return on;
    };
    // No plan at start-up: nothing to fly.
    ASSERT_FALSE(ui.actionSave_Hugin->isEnabled());
    EXPECT_EQ(offered(), std::vector<bool>({false, false, false}));
    f.w().planner().createXml();
    ASSERT_TRUE(ui.actionSave_Hugin->isEnabled());
    EXPECT_EQ(offered(), std::vector<bool>({true, true, true}));
}
