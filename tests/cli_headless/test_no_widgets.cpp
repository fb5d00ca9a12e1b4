// The command line builds no widget: this program is a GUI application, not a widget
// one, so constructing any widget on the command line's path ends it at once (Qt
// refuses a widget without a QApplication). Plans with every output, the preview's SVG
// included, and an import of a pano folder run here as they do in the program.
#include "cli.h"
#include "clock.h"
#include "folderscan.h"
#include "import/dji_fixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Runs the plan and import commands inside this process through runCli, under the one
// QGuiApplication that main creates. The Headless fixture gives each test its own temporary home,
// a fixed clock and the services that refer to them; run returns the status and the error text as
// a Ran. The tests then ask whether the documents have content and whether a window exists. A
// widget built on the way ends the whole process, so that failure shows as an aborted run and not
// as a failed expectation.
struct Ran {
    int status = -1;
    std::string err;
};

class Headless : public ::testing::Test {
protected:
    Headless() : clock(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9))), facts(QStringLiteral("Linux"))
    {
        sv.program.clock = &clock;
        sv.program.facts.platformName = QStringLiteral("Linux");
        sv.program.facts.homeDir = home.path();
        sv.program.documentsFolder = home.path() + QStringLiteral("/Documents/zorvane");
        sv.program.fileFacts = &facts;
        sv.cores = 2;
    }

    Ran run(const QStringList& arguments)
    {
        std::ostringstream out, err;
        // out and err are locals, so the stream pointers in sv hold only during this call; each
        // run sets them anew before runCli.
        sv.out = &out;
        sv.err = &err;
        Ran r;
        r.status = runCli(QStringList{QStringLiteral("zorvane")} + arguments, sv);
        r.err = err.str();
        return r;
    }

    QString path(const QString& name) const { return home.path() + QLatin1Char('/') + name; }

    // sv keeps the addresses of clock and facts, so it is declared after them and destroyed before
    // them.
    QTemporaryDir home;
    FixedClock clock;
    SystemFileFacts facts;
    CliServices sv;
};

TEST_F(Headless, APlanWithEveryOutputBuildsNoWidget)
{
    const Ran r = run({QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("MAV"),
                       QStringLiteral("--xml"), path(QStringLiteral("p.xml")), QStringLiteral("--csv"),
                       path(QStringLiteral("p.csv")), QStringLiteral("--js"), path(QStringLiteral("p.js")),
                       QStringLiteral("--svg"), path(QStringLiteral("p.svg")), QStringLiteral("--pto"),
                       path(QStringLiteral("p.pto")), QStringLiteral("--coverage-json"),
                       path(QStringLiteral("p.json"))});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : {"p.xml", "p.csv", "p.js", "p.svg", "p.pto", "p.json"})
        EXPECT_GT(QFile(path(QString::fromLatin1(name))).size(), 0) << name;
    EXPECT_TRUE(QGuiApplication::allWindows().isEmpty());
}

TEST_F(Headless, AnImportBuildsNoWidget)
{
    const QString folder = path(QStringLiteral("DCIM/PANORAMA/100_0001"));
    QDir().mkpath(folder);
    // The loop index gives the seconds and one varying value per shot: -120.00, 0.00 and 120.00.
    // The seconds field has room for one digit only.
    for (int i = 0; i < 3; ++i) {
        const fixture::Tags tags = fixture::djiShot(QStringLiteral("FC3411"), QStringLiteral("2026:05:01 10:00:0%1").arg(i),
                                                    QStringLiteral("%1.00").arg(-120 + 120 * i), QStringLiteral("-30.00"),
                                                    QStringLiteral("+1.00"), QStringLiteral("+0.00"),
                                                    QStringLiteral("+50.20"));
        ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i + 1), tags));
    }
    // The whole home is searched, and the documents take the name of the pano folder found below
    // it. The XML is expected although --formats names only svg and pto.
    const Ran r = run({QStringLiteral("import"), QStringLiteral("--output-dir"), path(QStringLiteral("out")),
                       QStringLiteral("--formats"), QStringLiteral("svg,pto"), home.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* name : {"out/100_0001.xml", "out/100_0001.svg", "out/100_0001.pto"})
        EXPECT_GT(QFile(path(QString::fromLatin1(name))).size(), 0) << name;
    EXPECT_TRUE(QGuiApplication::allWindows().isEmpty());
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, whose constructor loads the platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
