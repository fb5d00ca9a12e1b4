// The missions of `zorvane plan` and `zorvane import`, flown back with the readers of
// the planning tests: they photograph the shots the coverage report names (the plan's,
// its extra shots, the planned shots a folder lacks) from --at or from where the
// images were taken, and what cannot be flown is refused.
#include "cli_fixture.h"
#include "planning/mission_replay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <random>

namespace {

// A viewing direction in degrees, kept just as the report's JSON gives it. The yaw is not
// normalised here, so compare it around the circle and not by plain subtraction.
struct Direction {
    double yaw, pitch;
};

// The directions a coverage report lists under `key` ("shots", "fill_shots",
// "missing_planned"), in its order.
std::vector<Direction> reported(const QByteArray& json, const char* key)
{
    // Bytes that are not JSON, or a key the report lacks, give an empty list and no error. flies()
    // refuses an empty list, so a misspelt key fails the test instead of passing with nothing
    // compared. A yaw or pitch that is missing reads as 0.
    std::vector<Direction> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(json).object().value(QLatin1String(key)).toArray())
        out.push_back({v.toObject().value(QLatin1String("yaw")).toDouble(), v.toObject().value(QLatin1String("pitch")).toDouble()});
    return out;
}

::testing::AssertionResult flies(const replay::Flight& flight, const std::vector<Direction>& shots, double lat,
                                 double lon, double lowest, double highest)
{
    // What the replay itself complains about comes first, as it tells more than the differences in
    // count or direction that may follow from it.
    if (!flight.problems.isEmpty())
        return ::testing::AssertionFailure() << flight.problems.join(QLatin1String("; ")).toStdString();
    // This has to precede the loop, which indexes the photos by shot number. The test for an empty
    // list keeps a mission without photos from matching a report without shots.
    if (flight.photos.size() != shots.size() || shots.empty())
        return ::testing::AssertionFailure() << flight.photos.size() << " photos for " << shots.size() << " shots";
    // Photo i has to be shot i. The lists are neither sorted nor searched, so a mission that takes
    // the right photos in another order fails.
    for (size_t i = 0; i < shots.size(); ++i) {
        const replay::Photo& p = flight.photos[i];
        // Each comparison is written as "not within" so that a NaN fails: NaN <= 1e-6 is false,
        // and its negation reports the photo. The 1e-8 degrees of latitude are about a millimetre
        // on the ground. The height may lie anywhere from lowest to highest, with 1e-9 for
        // rounding.
        if (!(replay::circularGap(p.heading, shots[i].yaw) <= 1e-6) || !(std::fabs(p.pitch - shots[i].pitch) <= 1e-6)
            || !(std::fabs(p.latitude - lat) <= 1e-8) || !(std::fabs(p.longitude - lon) <= 1e-8)
            || !(p.height >= lowest - 1e-9 && p.height <= highest + 1e-9))
            return ::testing::AssertionFailure() << "photo " << i + 1 << " at " << p.latitude << "," << p.longitude << ","
                                                 << p.height << " looks at " << p.heading << "/" << p.pitch
                                                 << ", its shot at " << shots[i].yaw << "/" << shots[i].pitch;
    }
    return ::testing::AssertionSuccess();
}

// Each of the three missions in `prefix`.litchi.csv (or its numbered parts), .kmz and
// .plan photographs `shots` from the place.
void expectMissions(const QString& prefix, const std::vector<Direction>& shots, double lat, double lon, double height)
{
    // The unnumbered file and the numbered parts are both collected, the parts in the order of
    // their numbers, up to the first number that is absent. Files that an earlier run left under
    // the same prefix would therefore be flown too.
    QVector<QByteArray> uploads;
    if (QFile::exists(prefix + QStringLiteral(".litchi.csv")))
        uploads.append(CliFixture::readFile(prefix + QStringLiteral(".litchi.csv")));
    for (int k = 1; QFile::exists(prefix + QStringLiteral(".litchi-%1.csv").arg(k)); ++k)
        uploads.append(CliFixture::readFile(prefix + QStringLiteral(".litchi-%1.csv").arg(k)));
    // The Litchi photos may be up to 0.7 above the requested height: for 45.5, from 45.5 to 46.2.
    // The other two formats must keep the height itself.
    EXPECT_TRUE(flies(replay::flyLitchi(uploads, false, 1000), shots, lat, lon, height, height + 0.7)) << "Litchi";

    QString error;
    const auto entries = replay::unzip(CliFixture::readFile(prefix + QStringLiteral(".kmz")), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    replay::Node root;
    // The count is tested first because at() throws for an entry that is not there. As these are
    // EXPECTs, a broken archive is reported and the remaining formats are still examined.
    EXPECT_TRUE(entries.count("wpmz/waylines.wpml")
                && replay::parseXml(entries.at("wpmz/waylines.wpml"), &root, &error))
        << error.toStdString();
    EXPECT_TRUE(flies(replay::flyWpml(root, true, 1.0), shots, lat, lon, height, height)) << "KMZ";

    const QByteArray plan = CliFixture::readFile(prefix + QStringLiteral(".plan"));
    EXPECT_TRUE(flies(replay::flyQgc(plan, true, 1.0), shots, lat, lon, height, height)) << "QGC plan";
}

// The coverage report is requested in the same run as the missions, since the tests take the
// expected shots from it. The prefix must be the one later given to expectMissions(), which
// rebuilds these file names.
QStringList missionOutputs(const QString& prefix)
{
    return {QStringLiteral("--litchi"), prefix + QStringLiteral(".litchi.csv"), QStringLiteral("--kmz"),
            prefix + QStringLiteral(".kmz"), QStringLiteral("--qgc-plan"), prefix + QStringLiteral(".plan"),
            QStringLiteral("--coverage-json"), prefix + QStringLiteral(".json")};
}

TEST(CliMissions, APlanAndItsExtraShotsAreFlownFromTheGivenPlace)
{
    // `of` is the value for --mission-of, and `key` the list of the report that this choice should
    // fly: "fill" goes with "fill_shots", "plan" with "shots".
    struct Case {
        QStringList settings;
        const char* of;
        const char* key;
    };
    const Case cases[] = {
        {{QStringLiteral("--camera"), QStringLiteral("MAV"), QStringLiteral("--mode"), QStringLiteral("0")}, "plan", "shots"},
        {{QStringLiteral("--camera"), QStringLiteral("X3"), QStringLiteral("--mode"), QStringLiteral("4")}, "plan", "shots"},
        {{QStringLiteral("--camera"), QStringLiteral("MMI4"), QStringLiteral("--no-nadir")}, "fill", "fill_shots"},
    };
    CliFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.join(QLatin1Char(' ')).toStdString() + " " + c.of);
        // All cases write to the same names, each run replacing the files of the one before.
        const QString prefix = f.path(QStringLiteral("sphere"));
        const CliResult r = f.run(QStringList{QStringLiteral("plan")} + c.settings +
                                  QStringList{QStringLiteral("--at"), QStringLiteral("-33.8568,151.2153,45.5"),
                                              QStringLiteral("--mission-of"), QLatin1String(c.of)} +
                                  missionOutputs(prefix));
        // This must be an ASSERT: after a failed run the files of the previous case may still be
        // there and would be compared in its place.
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const std::vector<Direction> shots = reported(CliFixture::readFile(prefix + QStringLiteral(".json")), c.key);
        expectMissions(prefix, shots, -33.8568, 151.2153, 45.5);
    }
}

TEST(CliMissions, AFolderIsFlownFromWhereItsImagesWereTakenUnlessTheLineSaysWhere)
{
    CliFixture f;
    const QString folder = writePanoFolder(f.path(QStringLiteral("100_0001")), 8);
    const QString plan = f.path(QStringLiteral("plan.xml"));
    ASSERT_EQ(f.run({QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("AIS"), QStringLiteral("--xml"), plan}).status, 0);
    struct Case {
        QStringList options;
        const char* key;
        double lat, lon, height;
    };
    // The images lie at 47°22'30" N, 8°30' E, 50.2 m above the take-off point.
    const Case cases[] = {
        {{QStringLiteral("--against"), plan}, "missing_planned", 47.375, 8.5, 50.2},
        {{}, "fill_shots", 47.375, 8.5, 50.2},
        {{QStringLiteral("--mission-of"), QStringLiteral("plan")}, "shots", 47.375, 8.5, 50.2},
        {{QStringLiteral("--against"), plan, QStringLiteral("--at"), QStringLiteral("46.5,7.25")}, "missing_planned", 46.5, 7.25, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const QString prefix = f.path(QStringLiteral("again"));
        const CliResult r = f.run(QStringList{QStringLiteral("import")} + c.options + missionOutputs(prefix) + QStringList{folder});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const std::vector<Direction> shots = reported(CliFixture::readFile(prefix + QStringLiteral(".json")), c.key);
        expectMissions(prefix, shots, c.lat, c.lon, c.height);
    }

    // Into an output folder, each mission named after its pano folder.
    const QString out = f.path(QStringLiteral("out"));
    // Here --formats selects what is written and no file is named. The report then ends in
    // .coverage.json, not in the .json of missionOutputs(), so its name is spelt out below.
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--against"), plan, QStringLiteral("--output-dir"),
                               out, QStringLiteral("--formats"), QStringLiteral("litchi,kmz,qgc-plan,coverage-json"), folder});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString prefix = out + QStringLiteral("/100_0001");
    expectMissions(prefix, reported(CliFixture::readFile(prefix + QStringLiteral(".coverage.json")), "missing_planned"),
                   47.375, 8.5, 50.2);
}

TEST(CliMissions, WhatCannotBeFlownIsRefusedAndNothingOfItWritten)
{
    CliFixture f;
    // Images without any GPS position.
    const QString blind = f.path(QStringLiteral("blind"));
    QDir().mkpath(blind);
    // Four shots a quarter turn apart, at 0, 90, 180 and 270 degrees.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(fixture::writeDjiJpeg(blind + QStringLiteral("/DJI_000%1.JPG").arg(i + 1),
                                          fixture::djiShot(QStringLiteral("FC3411"), QStringLiteral("2026:05:01 10:00:0%1").arg(i),
                                                           QStringLiteral("%1").arg(i * 90), QStringLiteral("-30.00"),
                                                           QStringLiteral("%1").arg(i * 90), QStringLiteral("+0.00"),
                                                           QStringLiteral("+20.00"))));
    const QString plan = f.path(QStringLiteral("plan.xml"));
    ASSERT_EQ(f.run({QStringLiteral("plan"), QStringLiteral("--xml"), plan}).status, 0);
    const QString out = f.path(QStringLiteral("m.kmz"));
    struct Case {
        QStringList line;
        int status;
        QString err;  // contained in standard error
    };
    // Refusals of a plan, and of an output that would overwrite an input, end with status 2; a
    // folder whose images give no position ends with 1. In the first case --max-tilt 40 puts shot
    // 1 at +40, above the X3's +30.
    const Case cases[] = {
        {{QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("X3"), QStringLiteral("--max-tilt"),
          QStringLiteral("40"), QStringLiteral("--at"), QStringLiteral("47,8"), QStringLiteral("--kmz"), out},
         2, QStringLiteral("zorvane plan: --kmz: shot 1: pitch +40 is beyond this camera's +30\n")},
        {{QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("FUL"), QStringLiteral("--at"),
          QStringLiteral("47,8"), QStringLiteral("--kmz"), out},
         2, QStringLiteral("zorvane plan: --kmz: the camera FUL has no gimbal range of an aircraft: it is a hand-held gimbal\n")},
        {{QStringLiteral("plan"), QStringLiteral("--mode"), QStringLiteral("0"), QStringLiteral("--osmo"),
          QStringLiteral("--at"), QStringLiteral("47,8"),
          QStringLiteral("--kmz"), out},
         2, QStringLiteral("zorvane plan: --kmz: the plan is for the hand-held OSMO gimbal, which no aircraft flies\n")},
        {{QStringLiteral("import"), QStringLiteral("--kmz"), out, blind}, 1,
         QStringLiteral("blind: 4 images, FC3411; --kmz: the images have no GPS position: give --at LAT,LON[,HEIGHT]\n")},
        {{QStringLiteral("import"), QStringLiteral("--against"), plan, QStringLiteral("--kmz"), plan, blind}, 2,
         QStringLiteral("--kmz ") + plan + QStringLiteral(" would replace ") + plan + QStringLiteral(", which this import reads")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.join(QLatin1Char(' ')).toStdString());
        const CliResult r = f.run(c.line);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        // Checked after every line, as a refused mission must not leave a file behind. It also
        // ensures that the file found after the last run below was written by that run.
        EXPECT_FALSE(QFile::exists(out));
    }
    // Given the place, the same folder is flown.
    const CliResult placed = f.run({QStringLiteral("import"), QStringLiteral("--at"), QStringLiteral("47,8,12"),
                                    QStringLiteral("--kmz"), out, blind});
    EXPECT_EQ(placed.status, 0) << placed.err.toStdString();
    EXPECT_TRUE(QFile::exists(out));
}

TEST(CliMissions, FiveHundredMissingShotsAreSeveralNumberedLitchiMissions)
{
    CliFixture f;
    const QString folder = writePanoFolder(f.path(QStringLiteral("100_0001")), 4);
    // A planner's document of 500 shots the aircraft's gimbal reaches.
    std::mt19937 gen(3);
    // The pitch range stays within the gimbal's reach even after int() below, which cuts towards
    // zero: 29.7 becomes 29 and -89.6 becomes -89.
    std::uniform_real_distribution<double> yaw(-180, 180), pitch(-90, 30);
    QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<papywizard version=\"c\">\n<shoot>\n");
    for (int i = 1; i <= 500; ++i)
        xml += QStringLiteral("<pict bracket=\"1\" id=\"%1\"><position pitch=\"%2\" roll=\"0\" yaw=\"%3\"/></pict>\n")
                   .arg(i)
                   .arg(int(pitch(gen)))
                   .arg(int(yaw(gen)));
    xml += QStringLiteral("</shoot>\n</papywizard>\n");
    const QString plan = f.path(QStringLiteral("big.xml"));
    {
        // The block closes the file, and so flushes it, before the import reads it.
        QFile file(plan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
    }
    const QString prefix = f.path(QStringLiteral("again"));
    const CliResult r = f.run(QStringList{QStringLiteral("import"), QStringLiteral("--against"), plan} +
                              missionOutputs(prefix) + QStringList{folder});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Once the mission is split, the name given on the line is not used itself; only the numbered
    // names derived from it are.
    EXPECT_FALSE(QFile::exists(prefix + QStringLiteral(".litchi.csv")));
    EXPECT_TRUE(QFile::exists(prefix + QStringLiteral(".litchi-2.csv")));
    EXPECT_TRUE(r.err.contains(prefix + QStringLiteral(".litchi-1.csv, ") + prefix + QStringLiteral(".litchi-2.csv")))
        << r.err.toStdString();
    const std::vector<Direction> shots = reported(CliFixture::readFile(prefix + QStringLiteral(".json")), "missing_planned");
    // A lower bound and not 500, because the folder's own images may already cover some of the
    // random directions.
    EXPECT_GT(shots.size(), 450u);
    // The parts are replayed together against the whole list, so a shot lost or repeated where one
    // file ends and the next begins would show.
    expectMissions(prefix, shots, 47.375, 8.5, 50.2);

    // Several files cannot all be standard output.
    const CliResult piped =
        f.run({QStringLiteral("import"), QStringLiteral("--against"), plan, QStringLiteral("--litchi"), QStringLiteral("-"), folder});
    EXPECT_EQ(piped.status, 1);
    // The text stops before the last number, so the test does not depend on how many parts there
    // are. Standard output must stay empty: not even the first part may be printed before the
    // refusal.
    EXPECT_TRUE(piped.err.contains(QStringLiteral("numbered -1 to -")) ) << piped.err.toStdString();
    EXPECT_TRUE(piped.out.isEmpty());
}

}  // namespace
