// `zorvane plan` against the window: the same choices made on the controls and
// "Create XML" give the documents the window's save commands write, byte for byte.
#include "cli_fixture.h"
#include "coverage.h"
#include "coverage_fill.h"
#include "positions.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One choice of plan, told twice: once as options for the command line and once as clicks on the
// window's controls. The parity test runs both sides and compares the documents, so a new case has
// to change the same settings in both, or the bytes differ.
struct PlanCase {
    // Holds only the choices. The test puts "plan" in front and adds the output options behind, so
    // a case must not name an output itself.
    const char* name;
    QStringList arguments;
    // What a user does in the window for the same plan, before "Create XML".
    std::function<void(MainWindow&)> user;
    // A text the plan's XML holds, so that a case shows what it is about.
    const char* title;
};

// Turns plain literals into the QStringList that the command line takes. The texts are read as
// UTF-8, and each literal becomes exactly one argument, so "mAVIC  pro" stays a single value with
// both its spaces.
QStringList args(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* a : list)
        out << QString::fromUtf8(a);
    return out;
}

// The table of the parity test. It is built once, at the first call, and handed out by reference.
// The lambdas capture nothing and act only on the window they are given, so no case depends on
// another.
const std::vector<PlanCase>& planCases()
{
    static const std::vector<PlanCase> cases{
        {"start-up", {}, [](MainWindow&) {}, "tarvioSpherical X3 6x3 + 1 Nadir 0 Zenith"},
        {"Mavic Pro by index", args({"--camera", "5"}), [](MainWindow& w) { form(w).comboBox_D->setCurrentIndex(5); },
            "tarvioSpherical MAV 8x4"},
        {"Mavic Pro by its name in the list, in any case", args({"--camera", "mAVIC  pro"}),
            [](MainWindow& w) { form(w).comboBox_D->setCurrentIndex(5); }, "tarvioSpherical MAV 8x4"},
        {"Mavic Pro by its images' model", args({"--camera", "fc220"}),
            [](MainWindow& w) { form(w).comboBox_D->setCurrentIndex(5); }, "tarvioSpherical MAV 8x4"},
        {"Mavic 4 Pro 70mm by its second model, mode 4", args({"--camera", "FC4382", "--mode", "4"}),
            [](MainWindow& w) {
                form(w).comboBox_D->setCurrentIndex(21);
                form(w).comboBox_P->setCurrentIndex(4);
            },
            "tarvioSpherical M4PT"},
        {"camera code, Litchi up-down, 5 zenith shots", args({"--zenith", "5", "--mode", "0", "--camera", "ais"}),
            [](MainWindow& w) {
                // The window side picks the camera first although the command line names it last,
                // so this case also shows that the order of the options does not change the plan.
                form(w).comboBox_D->setCurrentIndex(13);
                form(w).comboBox_P->setCurrentIndex(0);
                // The list is addressed by position, the option by number of shots: index 2 stands
                // for --zenith 5, and index 3, used in the last case, for --zenith 9.
                form(w).comboBox_Z->setCurrentIndex(2);
            },
            "Litchi AIS"},
        {"X5 with the 45 mm lens, Litchi left-right", args({"--camera", "X5", "--zoom", "45", "--mode", "1"}),
            [](MainWindow& w) {
                form(w).comboBox_D->setCurrentIndex(2);
                form(w).comboBox_P->setCurrentIndex(1);
                // For this camera --zoom 45 picks an entry of the lens list, here index 4. The ZOO
                // case below gives its --zoom 48 to a slider instead.
                form(w).comboBox_F->setCurrentIndex(4);
            },
            "Litchi X5"},
        {"zoom on the hand-held gimbal", args({"--camera", "ZOO", "--mode", "2", "--zoom", "48", "--osmo"}),
            [](MainWindow& w) {
                form(w).comboBox_D->setCurrentIndex(8);
                form(w).comboBox_P->setCurrentIndex(2);
                form(w).verticalSlider_ZO->setValue(48);
                form(w).checkBox_O->setChecked(true);
            },
            "tarvioLinear ZOO"},
        {"portrait keeps the landscape estimate, AEB", args({"--camera", "MAV", "--portrait", "--aeb"}),
            [](MainWindow& w) {
                form(w).comboBox_D->setCurrentIndex(5);
                // The expected title has the same 8x4 as the plain Mavic Pro cases: turning the
                // camera to portrait does not change the number of columns and rows.
                form(w).checkBox_MavP->setChecked(true);
                form(w).checkBox_AEB->setChecked(true);
            },
            "tarvioSpherical MAV 8x4"},
        {"distortion, no nadir, overlap re-estimates",
            args({"--camera", "HAS", "--distortion", "--no-nadir", "--overlap", "25"}),
            [](MainWindow& w) {
                form(w).comboBox_D->setCurrentIndex(7);
                form(w).checkBox_dis->setChecked(true);
                form(w).checkBox_nadir->setChecked(false);
                form(w).spinBoxCut->setValue(25);
                // --overlap stands for two steps in the window: setting the value and then
                // pressing Optimize, which estimates the columns and rows anew. Setting the spin
                // box alone would not be the same choice.
                form(w).pushButtonOpt->click();
            },
            "tarvioSpherical HAS"},
        {"tilt over the camera's own", args({"--max-tilt", "50"}),
            [](MainWindow& w) { form(w).verticalSlider_MG->setValue(50); }, "tarvioSpherical X3"},
        {"columns and rows in the split mode", args({"--rows", "7", "--columns", "12", "--mode", "4"}),
            [](MainWindow& w) {
                form(w).comboBox_P->setCurrentIndex(4);
                // --columns goes to the horizontal slider and --rows to the vertical one, and the
                // title writes columns before rows: 12x7, although the arguments give --rows
                // first.
                form(w).horizontalSlider_H->setValue(12);
                form(w).verticalSlider_V->setValue(7);
            },
            "tarvioSpherical X3 12x7"},
        {"estimate clamped by both sliders", args({"--camera", "X5", "--zoom", "45", "--overlap", "40"}),
            [](MainWindow& w) {
                form(w).comboBox_D->setCurrentIndex(2);
                form(w).comboBox_F->setCurrentIndex(4);
                form(w).spinBoxCut->setValue(40);
                // The estimate ends at the top of both sliders: 25 columns and 12 rows are the
                // upper ends of the ranges that the refusals further down quote, 6 to 25 and 3 to
                // 12.
                form(w).pushButtonOpt->click();
            },
            "tarvioSpherical X5 25x12"},
        {"Spark rows clamped at 20 %", args({"--camera", "SPA", "--overlap", "20"}),
            [](MainWindow& w) {
                form(w).comboBox_D->setCurrentIndex(9);
                form(w).spinBoxCut->setValue(20);
                // Here the rows end at 3, the bottom of the row slider's range. The expected text
                // starts at "x3", so it pins the rows and leaves the number of columns open.
                form(w).pushButtonOpt->click();
            },
            "x3 + 1 Nadir"},
        {"Linear in an up-down mode", args({"--mode", "2", "--linear"}),
            [](MainWindow& w) {
                form(w).comboBox_P->setCurrentIndex(2);
                form(w).checkBox_lin->setChecked(true);
            },
            "tarvioLinear X3"},
        {"everything at once",
            args({"--camera", "M4PT", "--mode", "4", "--zenith", "9", "--aeb", "--no-nadir", "--overlap", "22",
                "--columns", "20", "--rows", "11"}),
            [](MainWindow& w) {
                form(w).comboBox_D->setCurrentIndex(21);
                form(w).comboBox_P->setCurrentIndex(4);
                form(w).comboBox_Z->setCurrentIndex(3);
                form(w).checkBox_AEB->setChecked(true);
                form(w).checkBox_nadir->setChecked(false);
                form(w).spinBoxCut->setValue(22);
                form(w).pushButtonOpt->click();
                // The sliders have to move after Optimize, because the estimate sets them. The
                // title's 20x11 shows that on the command line, too, --columns and --rows win over
                // the estimate of --overlap.
                form(w).horizontalSlider_H->setValue(20);
                form(w).verticalSlider_V->setValue(11);
            },
            "tarvioSpherical M4PT 20x11"},
    };
    return cases;
}

// Reads the camera table out of the help text and checks four rows of it, among them a camera
// without image models and two cameras with two models each.
TEST(PlanCommand, HelpListsEveryCameraWithItsNameCodeAndImageModels)
{
    CliFixture f;
    const CliResult r = f.run({QStringLiteral("plan"), QStringLiteral("--help")});
    ASSERT_EQ(r.status, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    const struct {
        const char* name;
        const char* code;
        const char* models;
    } rows[] = {
        {"Mavic Pro", "MAV", "FC220"},
        {"Mavic Air", "AIR", ""},
        {"Mini 4, 5 Pro", "MMI4", "FC8482, FC9313"},
        {"Mavic 4 Pro 70mm", "M4PT", "FC9284, FC4382"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList found;
        for (const QString& line : lines) {
            // Two spaces part the columns, while names such as "Mini 4, 5 Pro" and lists such as
            // "FC8482, FC9313" hold only single ones and stay whole. An odd run of spaces leaves
            // one at the edge of a field, which the trimming below takes off.
            QStringList fields = line.split(QStringLiteral("  "), Qt::SkipEmptyParts);
            for (QString& field : fields)
                field = field.trimmed();
            // Field 1 is the name. value() gives an empty string for a line with fewer fields, so
            // headings and running text need no check of their own.
            if (fields.value(1) == QString::fromUtf8(row.name))
                found = fields;
        }
        ASSERT_FALSE(found.isEmpty()) << r.out.constData();
        QStringList expected{QString::fromUtf8(row.code)};
        if (*row.models)
            expected << QString::fromUtf8(row.models);
        // Everything after the name is compared as a whole list. For the Mavic Air that is just
        // {"AIR"}, so an empty or stray models field would fail the test.
        EXPECT_EQ(found.mid(2), expected);
    }
}

// Plays each case in the window first and keeps the saved bytes, then runs the command line for
// the same choices and compares file by file. The coverage documents come straight from the
// planner's state instead of a save command.
TEST(PlanCommand, WritesWhatTheWindowSavesForTheSameChoices)
{
    for (const PlanCase& c : planCases()) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case gives a window at its start-up settings and an empty place
        // for the files, so choices do not carry over from one case to the next.
        CliFixture f;
        MainWindow& w = f.app.w();
        c.user(w);
        form(w).actionCreate_XML->trigger();
        // Read after "Create XML", when the plan is there. The JavaScript document exists only for
        // some modes, and the command refuses --js for the others, so both the window's save and
        // the option depend on this flag.
        const bool js = form(w).actionSave_JavaScript->isEnabled();
        const QByteArray xml = f.windowSaves(form(w).actionSave_XML, QStringLiteral("window.xml"));
        const QByteArray csv = f.windowSaves(form(w).actionSave_CSV, QStringLiteral("window.csv"));
        const QByteArray svg = f.windowSaves(form(w).actionSave_SVG, QStringLiteral("window.svg"));
        const QByteArray javaScript =
            js ? f.windowSaves(form(w).actionSave_JavaScript, QStringLiteral("window.js")) : QByteArray();
        const QByteArray pto = f.windowSaves(form(w).actionSave_Hugin, QStringLiteral("window.pto"));
        // Takes the clock of the same fixture, so that the expected documents do not depend on the
        // time at which the test runs.
        const CoverageDocuments coverage = coverageDocumentsOf(w.planner().state(), *f.app.services.clock);
        // Stops the case before the comparisons if the window saved nothing usable. Otherwise two
        // equally empty documents could pass as equal.
        ASSERT_TRUE(xml.startsWith("<?xml")) << xml.left(200).constData();
        // Equal bytes alone would also come from a case whose choices had no effect on either
        // side. The title ties the plan to the camera, mode or size the case is about.
        EXPECT_TRUE(xml.contains(c.title)) << xml.left(400).constData();

        QStringList line = c.arguments;
        line << QStringLiteral("--xml") << f.path(QStringLiteral("cli.xml")) << QStringLiteral("--csv")
             << f.path(QStringLiteral("cli.csv")) << QStringLiteral("--svg") << f.path(QStringLiteral("cli.svg"));
        if (js)
            line << QStringLiteral("--js") << f.path(QStringLiteral("cli.js"));
        line << QStringLiteral("--pto") << f.path(QStringLiteral("cli.pto")) << QStringLiteral("--coverage-json")
             << f.path(QStringLiteral("cli.json")) << QStringLiteral("--fill-csv")
             << f.path(QStringLiteral("cli.fill.csv")) << QStringLiteral("--fill-xml")
             << f.path(QStringLiteral("cli.fill.xml"));
        const CliResult r = f.run(QStringList{QStringLiteral("plan")} + line);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("cli.xml"))), xml);
        EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("cli.csv"))), csv);
        EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("cli.svg"))), svg);
        if (js) {
            EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("cli.js"))), javaScript);
        }
        EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("cli.pto"))), pto);
        EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("cli.json"))), coverage.json);
        EXPECT_TRUE(coverage.json.contains("\"fill_shots\"") && coverage.json.contains("\"unreachable_percent\""));
        EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("cli.fill.csv"))), coverage.fillCsv);
        EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("cli.fill.xml"))), coverage.fillXml);
        // Every document has a file of its own here, so standard output has to stay empty. What
        // the command tells the user goes to standard error.
        EXPECT_TRUE(r.out.isEmpty());
        // One line for the plan, and where a hole reaches beyond the tilt the line that
        // says what would close it.
        QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Works out from the window's plan whether a line about the open sky is due, with the same
        // tilt limit the plan itself reaches, so the table needs no column for it.
        const Plan counted = coveragePlanOf(w.planner().state().plan);
        if (fillShots(counted, highestTilt(counted)).openSkyPercent > 0) {
            // The line about the sky comes last and is taken off the list, so that exactly the
            // plan's line is left for the check below. The size is asserted first, because with a
            // single line takeLast() would remove the plan's line itself.
            ASSERT_GE(lines.size(), 2) << r.err.toStdString();
            const QString sky = lines.takeLast();
            EXPECT_TRUE(sky.startsWith(QStringLiteral("plan: open sky "))) << sky.toStdString();
            EXPECT_TRUE(sky.contains(QStringLiteral(" cannot be reached with this camera: add zenith shots")))
                << sky.toStdString();
        }
        ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("plan: ") + w.planner().state().CAMERA + QLatin1Char(' ')))
            << r.err.toStdString();
    }
}

// With "-" as its file a document goes to standard output and nothing else does, so the bytes
// there must equal the window's CSV even while a second document goes to a file.
TEST(PlanCommand, OneDocumentGoesToStandardOutput)
{
    CliFixture f;
    form(f.app.w()).comboBox_D->setCurrentIndex(5);
    form(f.app.w()).actionCreate_XML->trigger();
    const QByteArray csv = f.windowSaves(form(f.app.w()).actionSave_CSV, QStringLiteral("window.csv"));

    // "x.xml" is only a placeholder for the real path in the fixture's folder, which is not a
    // literal and so cannot stand in the args() list.
    const CliResult r = f.run(args({"plan", "--camera", "MAV", "--csv", "-", "--xml", "x.xml"})
                                  .replaceInStrings(QStringLiteral("x.xml"), f.path(QStringLiteral("cli.xml"))));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, csv);
    // The summary names the XML file before standard output, although --csv - was given first on
    // the line.
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("\u2192 ") + f.path(QStringLiteral("cli.xml")) + QStringLiteral(", standard output\n")))
        << r.err.toStdString();
}

// Checks when the line about the open sky appears: with either form of the extra shots if sky
// stays open, but not when zenith shots cover it, nor when only the coverage report is asked for.
TEST(PlanCommand, TheExtraShotsLeaveTheSkyBeyondTheTiltAndSayWhatWouldCloseIt)
{
    struct Case {
        const char* name;
        QStringList arguments;
        const char* skyLine;  // nullptr: none
    };
    const Case cases[] = {
        {"every hole opens into the sky", args({"--camera", "MAV", "--overlap", "25", "--fill-csv", "-"}),
         "plan: open sky 15.0 % above pitch 42 \u00b7 the sky above pitch 45 cannot be reached with this camera: "
         "add zenith shots (--zenith 2) or a higher tilt"},
        {"the same as a Papywizard document", args({"--camera", "MAV", "--overlap", "25", "--fill-xml", "-"}),
         "plan: open sky 15.0 % above pitch 42 \u00b7 the sky above pitch 45 cannot be reached with this camera: "
         "add zenith shots (--zenith 2) or a higher tilt"},
        {"zenith shots reach the sky", args({"--camera", "MAV", "--zenith", "5", "--fill-csv", "-"}), nullptr},
        {"no extra shots asked for", args({"--camera", "MAV", "--overlap", "25", "--coverage-json", "-"}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliFixture f;
        const CliResult r = f.run(QStringList{QStringLiteral("plan")} + c.arguments);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The plan's own line is always expected, and the line about the sky is the second one.
        // The assertion also keeps lines[1] below within the list.
        ASSERT_EQ(lines.size(), c.skyLine ? 2 : 1) << r.err.toStdString();
        if (c.skyLine) {
            EXPECT_EQ(lines[1].toStdString(), c.skyLine);
        }
    }
    // Not one extra shot chases the notches under the open sky.
    CliFixture f;
    const CliResult r = f.run(args({"plan", "--camera", "MAV", "--overlap", "25", "--fill-csv", "-"}));
    // Drops the title line and joins the rest again. "title\nYAW;PITCH\n" splits into three parts,
    // the last one empty, and that empty part gives back the final line break. Any extra shot
    // would stand after the heading and break the equality.
    EXPECT_EQ(r.out.split('\n').mid(1).join('\n'), QByteArray("YAW;PITCH\n")) << r.out.constData();
    EXPECT_TRUE(r.out.startsWith("tarvioSpherical MAV 7x3 25% 28mm 0 extra shots;")) << r.out.constData();
}

// Sums of a fractional step can carry long tails of binary rounding, and a yaw can be written a
// full turn away. Both documents must give short decimals and yaws above -180 and up to 180.
TEST(PlanCommand, TheHuginTemplateAndTheCoverageReportWriteAnglesAsPeopleWriteThem)
{
    // Seven columns: the generator's sums of a step of 51.43 degrees.
    CliFixture f;
    const CliResult pto = f.run(args({"plan", "--camera", "MAV", "--overlap", "25", "--pto", "-"}));
    ASSERT_EQ(pto.status, 0) << pto.err.toStdString();
    // Matches the y, p and r values of an image line. The space in front keeps out names that
    // merely end in one of these letters.
    const QRegularExpression angle(QStringLiteral(" ([ypr])(-?[0-9.e+-]+)"));
    int yaws = 0;
    for (const QByteArray& line : pto.out.split('\n')) {
        if (!line.startsWith("i "))
            continue;
        for (auto m = angle.globalMatch(QString::fromLatin1(line)); m.hasNext();) {
            const QRegularExpressionMatch a = m.next();
            // section() takes what follows the decimal point and is empty for a whole number, so
            // an angle without decimals passes. Nine decimals are the most allowed.
            EXPECT_LE(a.captured(2).section(QLatin1Char('.'), 1).size(), 9) << line.constData();
            if (a.captured(1) == QLatin1String("y")) {
                ++yaws;
                // The range is open at -180 and closed at 180, so the direction that both numbers
                // describe has one spelling only.
                EXPECT_GT(a.captured(2).toDouble(), -180) << line.constData();
                EXPECT_LE(a.captured(2).toDouble(), 180) << line.constData();
            }
        }
    }
    // Without this count the loop would pass on a template with no image lines, or on one the
    // pattern no longer matches.
    EXPECT_GT(yaws, 10);
    // Five steps of 51.43 make 257.15, and 257.15 - 360 = -102.85. The sign depends on which way
    // the template counts, so either one will do, but the number must end right after the two
    // decimals.
    EXPECT_TRUE(pto.out.contains(" y102.85 ") || pto.out.contains(" y-102.85 ")) << pto.out.constData();

    const CliResult json = f.run(args({"plan", "--camera", "MAV", "--overlap", "25", "--coverage-json", "-"}));
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    // Ten or more digits after a point anywhere in the report fail, the same limit of nine
    // decimals as for the template, here applied to all its numbers and not just to the angles.
    EXPECT_FALSE(QString::fromUtf8(json.out).contains(QRegularExpression(QStringLiteral("[0-9]\\.[0-9]{10,}"))))
        << json.out.constData();
    for (const QJsonValue& shot : QJsonDocument::fromJson(json.out).object().value(QStringLiteral("shots")).toArray()) {
        const double yaw = shot.toObject().value(QStringLiteral("yaw")).toDouble();
        EXPECT_TRUE(yaw > -180 && yaw <= 180) << yaw;
    }
}

// A choice the window would not take, or an output the plan cannot have: the message
// names the option, the status is 2, and no file is written.
TEST(PlanCommand, RefusesWhatTheWindowWouldNotTake)
{
    // OUT in the arguments stands for a file in the fixture's folder. The named text has to occur
    // in the message, so it may be just the part that identifies the option and the reason.
    struct Refusal {
        QStringList arguments;
        const char* named;
    };
    // Where a range has an end, the value lies one step past it: 22 after the last camera index
    // 21, 71 above a tilt of 70, 19 and 41 around 20 to 40. "-1" is read as a value and reported
    // as out of range, while "--aeb" after --camera is not taken for one.
    const std::vector<Refusal> refusals{
        {args({"--bogus"}), "'--bogus'"},
        {args({"-x"}), "'-x'"},
        {args({"--camera"}), "--camera: missing value"},
        {args({"--camera", "--aeb"}), "--camera: missing value"},
        {args({"--camera="}), "--camera: empty value"},
        {args({"--camera", "22"}), "--camera: 22 lies outside"},
        {args({"--camera", "-1"}), "--camera: -1 lies outside"},
        {args({"--camera", "P4"}), "--camera: 'P4' is neither"},
        {args({"--camera", "Mavic"}), "--camera: 'Mavic' is neither"},
        {args({"--camera", "FC220X"}), "--camera: 'FC220X' is neither"},
        {args({"--camera", "1", "--camera", "2"}), "--camera given twice"},
        {args({"--mode", "5"}), "--mode: 5 lies outside"},
        {args({"--mode", "two"}), "--mode: 'two' is not a whole number"},
        {args({"--zenith", "3"}), "--zenith: '3' is not one of"},
        {args({"--zoom", "24"}), "--zoom: the Phantom 3 Pro, X3 has a fixed lens"},
        {args({"--camera", "X5S", "--zoom", "30"}), "--zoom: the Inspire 2 / Matrice X5S takes the lenses"},
        {args({"--camera", "ZOO", "--zoom", "80"}), "--zoom: 80 lies outside the zoom's range, 24 to 75"},
        {args({"--osmo"}), "--osmo: app mode 3 (tarvio left right spherical) makes no plan"},
        {args({"--mode", "1", "--osmo"}), "--osmo: app mode 1"},
        {args({"--osmo=yes", "--mode", "0"}), "--osmo takes no value"},
        {args({"--linear"}), "--linear: app mode 3"},
        {args({"--mode", "4", "--linear"}), "--linear: app mode 4"},
        {args({"--camera", "AIR", "--portrait"}), "--portrait: the Mavic Air has no portrait mode"},
        {args({"--max-tilt", "71"}), "--max-tilt: 71 lies outside the tilt slider's range, 0 to 70"},
        {args({"--max-tilt", "2.5"}), "--max-tilt: '2.5' is not a whole number"},
        {args({"--overlap", "19"}), "--overlap: 19 lies outside the overlap's range, 20 to 40"},
        {args({"--overlap", "41"}), "--overlap: 41"},
        // The Optimize of the overlap sets the tilt back to the camera's own.
        {args({"--overlap", "35", "--max-tilt", "50"}),
            "--max-tilt and --overlap: the Optimize of --overlap sets the tilt back to the camera's own, so "
            "--max-tilt would be lost; give one of them\n"},
        {args({"--max-tilt", "71", "--overlap", "35"}), "--max-tilt: 71 lies outside"},
        {args({"--columns", "5"}), "--columns: 5 lies outside the column slider's range, 6 to 25"},
        {args({"--rows", "13"}), "--rows: 13 lies outside the row slider's range, 3 to 12"},
        {args({"--mode", "0", "--js", "OUT"}), "--js: only the tarvio spherical modes"},
        {args({"--mode", "2", "--osmo", "--js", "OUT"}), "--js: only"},
        {args({"--xml", "-", "--csv", "-"}), "--xml and --csv both ask for standard output"},
        {args({"--xml", "OUT", "--svg", "OUT"}), "--xml and --svg both name the file"},
        {args({"--xml", "OUT", "--xml", "OUT"}), "--xml given twice"},
        {args({"--output-dir", "OUT"}), "unknown option '--output-dir'"},
        {args({"--jobs", "2"}), "unknown option '--jobs'"},
        {args({"folder"}), "unexpected argument 'folder'"},
        {args({"--camera", "MAV"}), "nothing to write: give --xml, --csv, --js, --svg, --pto, --coverage-json, --fill-csv, --fill-xml, --litchi, --kmz or --qgc-plan\n"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.arguments.join(QLatin1Char(' ')).toStdString());
        CliFixture f;
        const QString out = f.path(QStringLiteral("never.xml"));
        QStringList line = QStringList{QStringLiteral("plan")} + refusal.arguments;
        line.replaceInStrings(QStringLiteral("OUT"), out);
        // A line without an output gets one, so that the lack of it cannot be the reason for the
        // refusal and there is a file that could wrongly appear. Only the case about having
        // nothing to write goes without.
        if (!line.contains(QStringLiteral("--xml")) && !line.contains(QStringLiteral("--js")) &&
            !QString::fromUtf8(refusal.named).startsWith(QLatin1String("nothing to write")))
            line << QStringLiteral("--xml") << out;
        const CliResult r = f.run(line);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("zorvane plan: ")));
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(refusal.named))) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QStringLiteral("Try 'zorvane plan --help'.\n")));
        EXPECT_TRUE(r.out.isEmpty());
        // Holds for each refusal, including those where OUT is named by two options: the whole
        // line is judged before the first document is written.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// A line without an output that also holds a wrong value: the value is what to mend
// first, so it is the one told.
TEST(PlanCommand, ValuesAreCheckedBeforeTheLackOfAnOutput)
{
    // The told text begins with the command's prefix and is compared with the start of the
    // message, so it has to be the first thing reported and not merely one among several. The last
    // case shows that the lack of an output is told once the values are right.
    const struct {
        QStringList arguments;
        const char* told;
    } cases[] = {
        {args({"--camera", "Mavic"}), "zorvane plan: --camera: 'Mavic' is neither"},
        {args({"--zenith", "3"}), "zorvane plan: --zenith: '3' is not one of"},
        {args({"--camera", "MAV", "--max-tilt", "71"}), "zorvane plan: --max-tilt: 71 lies outside"},
        {args({"--camera", "MAV"}), "zorvane plan: nothing to write: give --xml,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        CliFixture f;
        const CliResult r = f.run(QStringList{QStringLiteral("plan")} + c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.told))) << r.err.toStdString();
    }
}

// Two outputs that are one file under two names: one document would be lost, so the
// line is refused before anything is written, whichever names them.
TEST(PlanCommand, TwoOutputsOntoOneFileAreRefusedByBothNames)
{
    CliFixture f;
    const QString kept = f.path(QStringLiteral("kept.xml"));
    // A file with content of its own, so that a write through either of its names would show.
    fixture::writeFile(kept, "a document of its own\n");
    ASSERT_TRUE(QFile::link(kept, f.path(QStringLiteral("link.svg"))));
    // The target does not exist yet. Writing through this link would create new.xml, so comparing
    // only files that already exist would miss that the two names meet.
    ASSERT_TRUE(QFile::link(f.path(QStringLiteral("new.xml")), f.path(QStringLiteral("dangling.csv"))));
    ASSERT_TRUE(QFile::link(f.app.home.path(), f.path(QStringLiteral("here"))));
    // Lets "sub/../a.xml" pass through a real folder, and gives the last run a place for a second
    // a.xml.
    ASSERT_TRUE(QDir().mkpath(f.path(QStringLiteral("sub"))));
    const struct {
        QStringList options;  // NEW stands for the home folder
        const char* first;
        const char* second;
    } cases[] = {
        {args({"--xml", "a.xml", "--svg", "./a.xml"}), "--xml a.xml", "--svg ./a.xml"},
        {args({"--xml", "NEW/a.xml", "--csv", "NEW/sub/../a.xml"}), "--xml NEW/a.xml", "--csv NEW/sub/../a.xml"},
        {args({"--xml", "NEW/kept.xml", "--svg", "NEW/link.svg"}), "--xml NEW/kept.xml", "--svg NEW/link.svg"},
        {args({"--xml", "NEW/new.xml", "--csv", "NEW/dangling.csv"}), "--xml NEW/new.xml", "--csv NEW/dangling.csv"},
        {args({"--csv", "NEW/here/b.csv", "--fill-csv", "NEW/b.csv"}), "--csv NEW/here/b.csv", "--fill-csv NEW/b.csv"},
    };
    const QString home = f.app.home.path();
    const QString before = QDir::currentPath();
    // The first case uses relative names, which resolve against the current folder of the process.
    // That folder is shared by all tests in this program, so it is put back after the loop.
    ASSERT_TRUE(QDir::setCurrent(home));
    for (const auto& c : cases) {
        QStringList line = QStringList{QStringLiteral("plan")} + c.options;
        line.replaceInStrings(QStringLiteral("NEW"), home);
        SCOPED_TRACE(line.join(QLatin1Char(' ')).toStdString());
        const CliResult r = f.run(line);
        EXPECT_EQ(r.status, 2);
        // The whole message is compared. Both names must appear as they were typed, not in their
        // resolved form, so that the user finds them again on the line.
        EXPECT_EQ(r.err.toStdString(),
            QStringLiteral("zorvane plan: %1 and %2 name the same file\nTry 'zorvane plan --help'.\n")
                .arg(QString::fromUtf8(c.first).replace(QStringLiteral("NEW"), home),
                    QString::fromUtf8(c.second).replace(QStringLiteral("NEW"), home))
                .toStdString());
        EXPECT_EQ(CliFixture::readFile(kept), QByteArray("a document of its own\n"));
        // These are the files the refused lines would have created, new.xml through the dangling
        // link among them.
        for (const char* name : {"a.xml", "new.xml", "b.csv"})
            EXPECT_FALSE(QFileInfo::exists(f.path(QString::fromUtf8(name)))) << name;
    }
    QDir::setCurrent(before);
    // Two names of two files are written as before.
    const CliResult r = f.run({QStringLiteral("plan"), QStringLiteral("--xml"), f.path(QStringLiteral("a.xml")),
        QStringLiteral("--svg"), f.path(QStringLiteral("sub/a.xml"))});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
}

// One writable output stands between two that are not. The command has to go on after a failure,
// name each failed file and report the written one. Its status is then 1, unlike the 2 of a line
// that is refused.
TEST(PlanCommand, AnOutputThatCannotBeWrittenFailsAloneAndLeavesNoPartOfIt)
{
    CliFixture f;
    const QString blocked = f.path(QStringLiteral("no such folder/plan.xml"));
    const QString csv = f.path(QStringLiteral("plan.csv"));
    // A file that stands where a folder should be.
    const QString underFile = csv + QStringLiteral("/plan.svg");
    const CliResult r = f.run({QStringLiteral("plan"), QStringLiteral("--xml"), blocked, QStringLiteral("--csv"), csv,
        QStringLiteral("--svg"), underFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(QFileInfo::exists(blocked));
    EXPECT_FALSE(QFileInfo::exists(underFile));
    EXPECT_TRUE(CliFixture::readFile(csv).startsWith("tarvioSpherical X3"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write ") + blocked)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write ") + underFile)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("\u2192 ") + csv)) << r.err.toStdString();
}

}  // namespace

// The command line has no window to measure, so its preview frame must equal that of a window that
// was never shown. The second half shows that the frame does not change the SVG at all.
TEST(PlanCommand, ThePreviewIsAnchoredAsInAWindowThatIsNeverShown)
{
    AppFixture app;
    const PreviewFrame window = app.w().previewFrame();
    const PreviewFrame cli = commandLinePreviewFrame(app.w().planner());
    EXPECT_EQ(cli.xoffset, window.xoffset);
    EXPECT_EQ(cli.yoffset, window.yoffset);
    EXPECT_EQ(cli.fontIncrement, window.fontIncrement);

    // Where the window's menu bar (on Windows) and tool bar put the preview, which
    // depends on the style and the fonts, does not reach the SVG: the shots of plans,
    // GO4 patterns and imports lie on whole or half pixels.
    const QImage background(QStringLiteral(":/pano.jpg"));
    // Four ways to get shots into the planner: a spherical plan, the Mavic pattern, a plan in mode
    // 0 with the zenith list at index 2, and an import from images.
    const std::function<void(MainWindow&)> plans[] = {
        [](MainWindow& w) { form(w).actionCreate_XML->trigger(); },
        [](MainWindow& w) { form(w).actionMavic->trigger(); },
        [](MainWindow& w) {
            form(w).comboBox_P->setCurrentIndex(0);
            form(w).comboBox_Z->setCurrentIndex(2);
        },
        [](MainWindow& w) { form(w).actionCreate_XML_from_Exif->trigger(); },
    };
    for (const auto& plan : plans) {
        AppFixture f;
        // The answer is queued before the plan runs, so that the import gets its folder of nine
        // images without a real dialog. The other plans get it as well, which keeps the loop the
        // same for all.
        f.dialogs.fileAnswers.push_back(writePanoFolder(f.home.path() + QStringLiteral("/100_0001"), 9));
        plan(f.w());
        const PlanState& s = f.w().planner().state();
        // Without shots there would be nothing whose position could move, and the comparison below
        // would prove nothing.
        ASSERT_FALSE(s.plan.shots.isEmpty());
        const QByteArray svg = svgPreviewBytes(s, cli, background);
        // The frames vary both offsets and the font increment, together and apart. Their vertical
        // offsets all differ, so the number printed on failure tells which frame it was.
        for (const PreviewFrame other : {PreviewFrame{20, 149, 0}, PreviewFrame{20, 156, 0}, PreviewFrame{0, 0, 4},
                                         PreviewFrame{33, 171, 4}})
            EXPECT_EQ(svgPreviewBytes(s, other, background), svg) << other.yoffset;
    }
}
