// The program as a user runs it from a shell on a machine without a display: no
// DISPLAY, no platform chosen in the environment.
#include "cli_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds what one run left behind. The defaults double as the failure value: zorvane() hands them
// back untouched when the program does not end normally, and -1 then matches none of the exit
// codes 0, 1 and 2 that these tests expect.
struct ProcessResult {
    int status = -1;
    // Kept as raw bytes, so that a comparison with the in-process output also notices a difference
    // in encoding. The messages in err are decoded from UTF-8 to be compared with QString texts.
    QByteArray out;
    QString err;
};

// Runs the built executable to its end and collects its exit code and both streams. An empty
// workingDir leaves the child in the test's own directory; an empty platform leaves
// QT_QPA_PLATFORM unset instead of setting it to nothing.
ProcessResult zorvane(const QStringList& arguments, const QString& workingDir = QString(),
                      const QString& platform = QString())
{
    // Starts from the test's own environment, so that search paths and the like survive, and takes
    // out the three variables through which a developer's desktop session would lend the program a
    // display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(QStringLiteral(ZORVANE_EXECUTABLE), arguments);
    ProcessResult r;
    // exitStatus() is needed as well, because waitForFinished() also returns true for a child that
    // crashed. A program that could not be started ends up here too. After a timeout the
    // destructor of p kills the child that still runs.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    // QProcess has emptied both pipes into its buffers while waiting, so a long output cannot
    // stall the child and the two streams may be read in either order.
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(Program, VersionAndHelpWithoutADisplay)
{
    const ProcessResult version = zorvane({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    // Compares the whole output, so a second line or a missing newline fails as well. The number
    // comes from PlanState and needs no edit here when it changes.
    EXPECT_EQ(version.out, "zorvane " + PlanState().VERSION.toUtf8() + "\n");
    EXPECT_EQ(version.err, QString());

    // Pairs a command line with the start of its usage text. In the last row -h stands before an
    // unknown option, and the run must still print the help with status 0 instead of complaining
    // about --bogus.
    const struct {
        QStringList arguments;
        const char* start;
    } helps[] = {
        {{QStringLiteral("--help")}, "Usage: zorvane "},
        {{QStringLiteral("plan"), QStringLiteral("--help")}, "Usage: zorvane plan "},
        {{QStringLiteral("import"), QStringLiteral("-h"), QStringLiteral("--bogus")}, "Usage: zorvane import "},
    };
    for (const auto& help : helps) {
        SCOPED_TRACE(help.start);
        const ProcessResult r = zorvane(help.arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.startsWith(help.start)) << r.out.constData();
        EXPECT_EQ(r.err, QString());
    }
}

// Without a display the window would abort: a mistyped command must never get there.
TEST(Program, AMistypedFirstArgumentIsAUsageErrorWithoutADisplay)
{
    for (const char* first : {"--verison", "improt"}) {
        SCOPED_TRACE(first);
        const ProcessResult r = zorvane({QString::fromLatin1(first)});
        // Status 2 means the command line itself was refused; status 1 is what an import gives
        // that ran but met a broken image, as in the card test below.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("zorvane: unknown command or option '%1'\n").arg(first)))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("zorvane import"))) << r.err.toStdString();
    }
}

// The program's own arguments keep their bytes, from the shell to the file system.
TEST(Program, WritesAnOutputUnderTheBytesItWasNamed)
{
    QTemporaryDir dir;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // A shell starts the program because QProcess takes arguments as QString, which cannot carry a
    // lone byte 0xFF. printf makes it from the octal escape 377, which is 255; "$0" receives the
    // executable's path, and exec puts the program in the shell's place.
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
        QStringLiteral("exec \"$0\" plan --xml \"$(printf 'out-\\377.xml')\""), QStringLiteral(ZORVANE_EXECUTABLE)});
    ASSERT_TRUE(p.waitForFinished(60000));
    // The operand after << is evaluated only when the check fails, so on success the error stream
    // is still unread for the next line.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // The message shows U+FFFD where the byte cannot be decoded; only the display may change, not
    // the name of the file.
    EXPECT_TRUE(p.readAllStandardError().endsWith(QStringLiteral("\u2192 out-\uFFFD.xml\n").toUtf8()));
    // Joined as bytes and passed to stat() directly, since a detour through QString would lose
    // 0xFF. The hex escape ends at the dot, which is no hex digit.
    const QByteArray name = QFile::encodeName(dir.path()) + "/out-\xff.xml";
    struct stat st {};
    EXPECT_EQ(::stat(name.constData(), &st), 0) << "no file under the argument's own bytes";
    EXPECT_GT(st.st_size, 0);
    // A file under this name would show that the argument had been decoded and encoded again on
    // its way to the file system.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/out-\uFFFD.xml")));
    ::unlink(name.constData());
}

// The metadata helpers reach a folder whose name does not decode as the program does.
TEST(Program, ImportsAFolderWhoseNameIsNotUtf8ThroughItsHelpers)
{
    QTemporaryDir dir;
    const QString plain = writePanoFolder(dir.path() + QStringLiteral("/plain"), 3);
    const QByteArray folder = QFile::encodeName(dir.path()) + "/h\xff";
    // rename() works on bytes and so gives the folder a name that no QString path leads to. Where
    // the file system refuses such a name, the test stops here.
    ASSERT_EQ(::rename(QFile::encodeName(plain).constData(), folder.constData()), 0);
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
        QStringLiteral("exec \"$0\" import --xml out.xml \"$(printf 'h\\377')\""), QStringLiteral(ZORVANE_EXECUTABLE)});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    // Compares all of the error stream, so a stray warning from a helper would fail too. The
    // folder was given relative to the working directory, which keeps the temporary path out of
    // the line.
    EXPECT_EQ(err, QStringLiteral("h\uFFFD: 3 images, FC3411 \u2192 out.xml\n"));
    EXPECT_EQ(CliFixture::readFile(dir.path() + QStringLiteral("/out.xml")).count("<pict "), 3);
    // Removed through its bytes, because the QString paths that QTemporaryDir works with do not
    // reach this folder. The images go first, as rmdir() takes only an empty one.
    for (const char* name : {"/DJI_0001.JPG", "/DJI_0002.JPG", "/DJI_0003.JPG"})
        ::unlink((folder + name).constData());
    ::rmdir(folder.constData());
}

// Runs the same command line inside this process through CliFixture and as a separate program, and
// demands equal results from both.
TEST(Program, PlansAsInThisProcessApartFromTheTimeStamps)
{
    CliFixture f;
    const QStringList plan{QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("MAV"),
        QStringLiteral("--mode"), QStringLiteral("4"), QStringLiteral("--aeb"), QStringLiteral("--xml"),
        QStringLiteral("-")};
    const CliResult here = f.run(plan);
    ASSERT_EQ(here.status, 0) << here.err.toStdString();

    const ProcessResult r = zorvane(plan);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(withoutTimeStamps(r.out), withoutTimeStamps(here.out));
    // Keeps the comparison above from passing on two empty outputs.
    EXPECT_TRUE(withoutTimeStamps(r.out).contains("<stamp>"));
    // Nothing but the plan's line: the toolkit's remarks about the missing desktop stay out.
    EXPECT_EQ(r.err, here.err);

    // The program loads none of the window's icons, only the preview background.
    const QStringList svg{QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("AIS"),
        QStringLiteral("--svg"), QStringLiteral("-")};
    const CliResult svgHere = f.run(svg);
    ASSERT_EQ(svgHere.status, 0) << svgHere.err.toStdString();
    ASSERT_TRUE(svgHere.out.contains("<image "));
    // Compared without removing anything: the SVG must be the same byte for byte in both runs.
    EXPECT_EQ(zorvane(svg).out, svgHere.out);

    // The error must leave standard output empty even though "--xml -" asks for the document
    // there, or a pipe would receive half a result.
    const ProcessResult bad = zorvane({QStringLiteral("plan"), QStringLiteral("--mode"), QStringLiteral("9"),
        QStringLiteral("--xml"), QStringLiteral("-")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.startsWith(QStringLiteral("zorvane plan: --mode: 9 lies outside"))) << bad.err.toStdString();
}

TEST(Program, ImportsACardAsInThisProcessApartFromTheTimeStamps)
{
    CliFixture f;
    QTemporaryDir card;
    writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0001"), 5);
    writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0002"), 3, QStringLiteral("L1D-20c"));
    // Enough images for several reading processes, one of them unreadable.
    writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0003"), 300);
    // Written after the folder, so that it replaces one of the images made there.
    fixture::writeFile(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0003/DJI_0150.JPG"), QByteArray("broken"));
    const QStringList names{
        QStringLiteral("100_0001.xml"), QStringLiteral("100_0002.xml"), QStringLiteral("100_0003.xml")};

    // This run gets an absolute output folder, as it shares the test's working directory. The
    // programs below get a relative one and the fixture's home to resolve it in.
    const CliResult here =
        f.run({QStringLiteral("import"), QStringLiteral("--output-dir"), f.path(QStringLiteral("here")), card.path()});
    ASSERT_EQ(here.status, 1) << here.err.toStdString();
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const QString there = QStringLiteral("there") + QLatin1String(jobs);
        const ProcessResult r =
            zorvane({QStringLiteral("import"), QStringLiteral("--jobs"), QLatin1String(jobs),
                        QStringLiteral("--output-dir"), there, card.path(), QStringLiteral("missing")},
                f.app.home.path());
        EXPECT_EQ(r.status, 1);
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray mine = CliFixture::readFile(f.path(QStringLiteral("here/")) + name);
            const QByteArray theirs = CliFixture::readFile(f.path(there + QLatin1Char('/')) + name);
            // Without this, two files that are both missing or empty would count as equal.
            ASSERT_TRUE(mine.startsWith("<?xml"));
            EXPECT_EQ(withoutTimeStamps(theirs), withoutTimeStamps(mine));
        }
        // Derives the expected messages from the in-process run: the extra folder was the last
        // argument, so its line comes last, and the absolute output path becomes the relative
        // name, "there4" for four jobs.
        QString expected = here.err + QStringLiteral("missing: no such folder, nothing written\n");
        expected.replace(f.path(QStringLiteral("here")), there);
        EXPECT_EQ(r.err, expected);
    }
    EXPECT_TRUE(here.err.contains(QStringLiteral("100_0003: DJI_0150.JPG: "))) << here.err.toStdString();
}

TEST(Program, PlansAndImportsWithoutAnyPlatformPlugin)
{
    // A platform that no plugin provides ends any GUI application at its start; the
    // documents without a preview need none.
    const QString none = QStringLiteral("no-such-platform");
    CliFixture f;
    const ProcessResult plan = zorvane({QStringLiteral("plan"), QStringLiteral("--camera"), QStringLiteral("MAV"),
                                        QStringLiteral("--xml"), QStringLiteral("-"), QStringLiteral("--pto"),
                                        f.path(QStringLiteral("p.pto"))},
                                       QString(), none);
    EXPECT_EQ(plan.status, 0) << plan.err.toStdString();
    EXPECT_TRUE(plan.out.startsWith("<?xml"));

    QTemporaryDir card;
    writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0001"), 4);
    const ProcessResult import = zorvane({QStringLiteral("import"), QStringLiteral("--xml"), QStringLiteral("-"),
                                          QStringLiteral("--coverage-json"), f.path(QStringLiteral("c.json")),
                                          card.path()},
                                         QString(), none);
    EXPECT_EQ(import.status, 0) << import.err.toStdString();
    EXPECT_TRUE(import.out.contains("GENERIC"));

    // The preview's SVG lays out text in fonts: it still finds them without a display.
    const ProcessResult svg =
        zorvane({QStringLiteral("plan"), QStringLiteral("--svg"), QStringLiteral("-")}, QString(), none);
    EXPECT_EQ(svg.status, 0) << svg.err.toStdString();
    EXPECT_TRUE(svg.out.contains("<svg"));
}

}  // namespace
