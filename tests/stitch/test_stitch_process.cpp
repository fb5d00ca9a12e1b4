// The stitch as a process among others: the tools it needs and names when they are
// missing, and Ctrl-C, which must take its tools down with it and leave no file.
#include "card_fixture.h"
#include "stitch_run.h"
#include "stitch_card.h"
#include "stitch_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using namespace stitchrun;

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// A search path holding links to the installed tools, all but `left out`.
QString pathWithout(const QString& folder, const QStringList& leftOut)
{
    // The links go by the stitch's own list of tools, so a tool added there is linked here too.
    // One that is not installed is passed over in silence, and looks to the stitch just like one
    // left out. As the folder becomes the whole of PATH, no other program can be found by its bare
    // name.
    for (const StitchTool& tool : stitchTools()) {
        const QString name = QLatin1String(tool.program);
        const QString installed = QStandardPaths::findExecutable(name);
        if (!leftOut.contains(name) && !installed.isEmpty())
            QFile::link(installed, folder + QLatin1Char('/') + name);
    }
    return folder;
}

// The processes whose parent is `parent`, from /proc.
QList<qint64> childrenOf(qint64 parent)
{
    // Direct children only; a tool's own children are not followed.
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // /proc also holds directories that are not processes, so an entry counts only when its
        // whole name is a number.
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open, which is no error here.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children.append(pid);
    }
    return children;
}

// A process that has ended but has not been collected by its parent still has an entry in /proc,
// in state Z. It counts as dead here, since it runs no more code.
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) != "Z";
}

}  // namespace

// Each case hides some tools and checks both sides: the messages that must appear and the ones
// that must not, because enfuse, jpegtran and tiffcrop are needed only under certain options.
TEST(StitchTools, AMissingToolIsNamedWithTheDebianPackageThatBringsIt)
{
    const struct {
        const char* name;
        QStringList leftOut;
        QStringList extra;  // arguments
        QStringList named;
        // Kept to fragments that the expected messages do not contain: "enblend is" rather than
        // "enblend", for instance, matches the complaint about enblend itself.
        QStringList notNamed;
    } cases[] = {
        {"nothing installed", {"cpfind", "cpclean", "geocpset", "pto_var", "autooptimiser", "checkpto", "pano_modify",
             "nona", "verdandi", "enblend", "enfuse"}, {},
            {"cpfind is not installed (Debian package hugin-tools)", "nona is not installed (Debian package hugin-tools)",
                "enblend is not installed (Debian package enblend)"},
            {"enfuse"}},
        {"Hugin's tools without enblend", {"enblend", "enfuse"}, {},
            {"enblend is not installed (Debian package enblend)"}, {"hugin-tools", "enfuse"}},
        {"brackets without enfuse", {"enfuse"}, {"--aeb"}, {"enfuse is not installed (Debian package enfuse)"},
            {"hugin-tools", "enblend is"}},
        {"a JPEG without jpegtran", {"jpegtran", "tiffcrop"}, {},
            {"jpegtran is not installed (Debian package libjpeg-turbo-progs)"}, {"tiffcrop", "hugin-tools"}},
        {"a TIFF without tiffcrop", {"jpegtran", "tiffcrop"}, {"--format", "tif"},
            {"tiffcrop is not installed (Debian package libtiff-tools)"}, {"jpegtran", "hugin-tools"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The card stays empty, so the missing tool has to be reported without any picture to
        // stitch.
        QTemporaryDir bin, card;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only PATH is replaced; the rest of the environment passes through, so the runs differ in
        // the tools they can find and nothing else.
        environment.insert(QStringLiteral("PATH"), pathWithout(bin.path(), c.leftOut));
        const Result r = stitch(QStringList{card.path(), QStringLiteral("--output-dir"), card.path() + "/out"} + c.extra,
            environment);
        EXPECT_EQ(r.status, 1) << str(r.err);
        for (const QString& text : c.named)
            EXPECT_TRUE(r.err.contains(text)) << str(text) << "\n" << str(r.err);
        for (const QString& text : c.notNamed)
            EXPECT_FALSE(r.err.contains(text)) << str(text) << "\n" << str(r.err);
        // The stitch must give up before it creates the output folder.
        EXPECT_FALSE(QFileInfo::exists(card.path() + "/out"));
    }
}

// Each crop tool is needed only by the panoramas it cuts: without the other, or
// without both for the whole sphere, the stitch goes on and makes its panorama.
TEST(StitchTools, ACropToolIsNeededOnlyForTheFormatItCuts)
{
    // The cases hide one tool at a time from a complete set. On a machine without the others a
    // failure would say nothing about the hidden one, so the test is skipped.
    if (!huginfix::toolsInstalled() || QStandardPaths::findExecutable(QStringLiteral("verdandi")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("jpegtran")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("tiffcrop")).isEmpty())
        GTEST_SKIP() << "hugin-tools, jpegtran (libjpeg-turbo-progs) or tiffcrop (libtiff-tools) are not installed";
    const struct {
        const char* name;
        QStringList leftOut;
        QStringList more;       // arguments
        const char* panorama;   // in the output folder
        bool cropped;           // to the rows a row of pictures at the horizon reaches
    } cases[] = {
        {"a JPEG without tiffcrop", {"tiffcrop"}, {}, "100_0001.jpg", true},
        {"a TIFF without jpegtran", {"jpegtran"}, {"--format", "tif"}, "100_0001.tif", true},
        {"the whole sphere without either", {"jpegtran", "tiffcrop"}, {"--full-sphere"}, "100_0001.jpg", false},
    };
    QTemporaryDir dir;
    cardfix::FolderSpec spec;
    spec.path = dir.path() + QStringLiteral("/100_0001");
    // One row of eight pictures leaves the sky and the ground uncovered, which gives the crop
    // something to cut.
    spec.positions = 8;
    cardfix::writeFolder(cardfix::texturedPanorama(), spec);
    std::vector<QStringList> runs;
    std::vector<QProcessEnvironment> environments;
    // Each run has its own tool folder, environment and output folder, so the batch shares nothing
    // but the pictures it reads. `runs` and `environments` are filled in step, since entry i of
    // one belongs to entry i of the other.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString bin = dir.path() + QStringLiteral("/bin%1").arg(i);
        QDir().mkpath(bin);
        environments.push_back(QProcessEnvironment::systemEnvironment());
        environments.back().insert(QStringLiteral("PATH"), pathWithout(bin, cases[i].leftOut));
        runs.push_back(QStringList{spec.path, QStringLiteral("--output-dir"), dir.path() + QStringLiteral("/out%1").arg(i),
                                   QStringLiteral("--width"), QStringLiteral("256"), QStringLiteral("--no-html")}
                       + cases[i].more);
    }
    const std::vector<Result> results = stitchAll(runs, environments);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Result& r = results[i];
        EXPECT_EQ(r.status, 0) << str(r.err);
        EXPECT_FALSE(r.err.contains(QStringLiteral("not installed"))) << str(r.err);
        const QString panorama = dir.path() + QStringLiteral("/out%1/").arg(i) + QLatin1String(cases[i].panorama);
        // The panorama's path must end the output, so a message printed after it would fail here
        // as well.
        EXPECT_TRUE(r.err.endsWith(QStringLiteral(" → ") + panorama + QLatin1Char('\n'))) << str(r.err);
        const QSize size = QImageReader(panorama).size();
        // The whole sphere is twice as wide as it is high, so a width of 256 gives a height of
        // 128. A cropped panorama keeps the width and loses rows, hence anything below 128; the
        // uncropped one must have all of them.
        EXPECT_EQ(size.width(), 256) << str(panorama);
        if (cases[i].cropped)
            EXPECT_LT(size.height(), 128) << str(panorama);
        else
            EXPECT_EQ(size.height(), 128) << str(panorama);
    }
}

// Each command line has one mistake, and the message must name the option and repeat the value it
// was given. Status 2 sets these apart from a missing tool, which ends with status 1.
TEST(StitchTools, UsageErrorsNameTheOption)
{
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"/card"}, "--output-dir DIR is needed"},
        {{"--output-dir", "/o"}, "no CARD or FOLDER given"},
        {{"/card", "--output-dir", "/o", "--format", "png"}, "--format takes jpg or tif, not 'png'"},
        {{"/card", "--output-dir", "/o", "--width", "0"}, "--width takes a number of pixels from 2 to 65536, not '0'"},
        {{"/card", "--output-dir", "/o", "--jobs", "many"}, "--jobs takes a number above 0, not 'many'"},
        {{"/card", "--output-dir", "/o", "--time-limit", "0"}, "--time-limit takes a number of seconds above 0, not '0'"},
        {{"/card", "--output-dir", "/o", "--speed"}, "unknown option '--speed'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = stitch(c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << str(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Try 'zorvane stitch --help'."))) << str(r.err);
    }
}

TEST(StitchInterrupt, CtrlCStopsTheToolsAndLeavesNoFile)
{
    REQUIRE_HUGIN_TOOLS();
    if (QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty())
        GTEST_SKIP() << "enblend is not installed";
    QTemporaryDir dir;
    cardfix::FolderSpec spec;
    spec.path = dir.path() + QStringLiteral("/100_0001");
    cardfix::writeFolder(cardfix::texturedPanorama(), spec);
    const QString out = dir.path() + QStringLiteral("/out");

    // Started by hand rather than through stitch(), as the test needs the process id and has to
    // act while the stitch is still running.
    QProcess p;
    p.start(QStringLiteral(ZORVANE_EXECUTABLE),
        {QStringLiteral("stitch"), spec.path, QStringLiteral("--output-dir"), out, QStringLiteral("--width"),
            QStringLiteral("1024")});
    ASSERT_TRUE(p.waitForStarted());
    // Until the matcher runs: a tool of the stitch is working.
    QByteArray err;
    QList<qint64> tools;
    QElapsedTimer waited;
    waited.start();
    // Bounded by two minutes and by the stitch's own end, so a run that never reaches the matcher
    // fails at the assertion below instead of hanging.
    while (waited.elapsed() < 120000 && p.state() == QProcess::Running) {
        // The short wait both paces the loop and collects output. The pieces are added up because
        // the message may arrive split over two reads.
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
        if (err.contains("100_0001: matching")) {
            // The message can come before the tool has been started, so an empty list means
            // looking again on the next round.
            tools = childrenOf(p.processId());
            if (!tools.isEmpty())
                break;
        }
    }
    // Without a tool process on record the checks at the end would pass with nothing to check. The
    // signal then goes to the stitch alone, not to its process group as a terminal would send it,
    // so the tools end only if the stitch ends them.
    ASSERT_FALSE(tools.isEmpty()) << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(60000));
    err += p.readAllStandardError();
    // A normal exit shows that the stitch caught the signal and finished by itself; one killed by
    // it would count as a crash. The code is the shell's convention, 128 + 2 for SIGINT.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains("100_0001: cancelled, nothing written")) << err.toStdString();
    // These ids were noted before the signal and are looked up after the stitch has finished, so a
    // tool left behind without its parent is still found.
    for (qint64 pid : tools)
        EXPECT_FALSE(alive(pid)) << "tool process " << pid << " still runs";
    // The report of what happened, written whole, and nothing else.
    EXPECT_EQ(entries(out), QStringList{QStringLiteral("stitch-report.json")});
}

namespace {

// A blender on PATH that does what `script` says, in place of the real one.
void fakeTool(const QString& folder, const QString& name, const QByteArray& script)
{
    const QString path = folder + QLatin1Char('/') + name;
    // Should the path be a link to the installed tool, opening it for writing would follow the
    // link to the real program. Removing it first makes sure a new file is created.
    QFile::remove(path);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + script);
    f.close();
    // A newly created file has no execute permission, and without it the stitch could not start
    // the script.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The first panorama of the report, which is enough for runs on one folder. A report that is
// absent, broken or empty gives an empty object, so the caller's comparisons fail with a message
// instead of stopping here.
QJsonObject reportOf(const QString& out)
{
    QFile file(out + QStringLiteral("/stitch-report.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object().value("panoramas").toArray().at(0).toObject();
}

}  // namespace

// Verdandi is replaced by a script in each case and enblend in the last, so the order of blenders
// is tested from both ends: the next one takes over, or none is left and the stitch fails.
TEST(StitchBlenders, ABlenderThatCrashesRefusesOrSmearsGivesWayToTheNext)
{
    REQUIRE_HUGIN_TOOLS();
    if (QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty())
        GTEST_SKIP() << "enblend is not installed";
    QTemporaryDir dir;
    // A ring of eight pictures around the horizon: quick to match, easy to blend.
    cardfix::FolderSpec spec;
    spec.path = dir.path() + QStringLiteral("/100_0001");
    spec.positions = 8;
    cardfix::writeFolder(cardfix::texturedPanorama(), spec);
    // A smooth grey within the pictures' band, black above and below it as where
    // there is nothing: what a blender that smears writes.
    const QString grey = dir.path() + QStringLiteral("/grey.jpg");
    // 512 x 256 is the size the stitch is asked for below, so the picture cannot be turned down
    // for its dimensions and has to be caught by its colours.
    QImage flat(512, 256, QImage::Format_RGB32);
    flat.fill(qRgb(0, 0, 0));
    // The 56 grey rows around the horizon span about 39 degrees of the 180. Keeping them inside
    // the pictures' band makes the verdict the smear, and not colour where no picture was.
    for (int y = 100; y < 156; ++y)
        for (int x = 0; x < 512; ++x)
            flat.setPixel(x, y, qRgb(128, 128, 128));
    ASSERT_TRUE(flat.save(grey));
    // The shell signals itself, so the stitch sees a process ended by SIGSEGV rather than one that
    // returned an error status.
    const QByteArray crash = "kill -SEGV $$\n";
    // Two lines go to standard error because the failure must quote both, joined by " / ".
    const QByteArray refuse = "echo 'info: loading layer_0003.tif' >&2\necho 'cannot blend these layers' >&2\nexit 1\n";
    // The script serves for either blender: it looks for verdandi's `--output=FILE` first and,
    // failing that, shifts up to enblend's `-o` and takes the argument after it. cp is called by
    // its full path, since PATH holds nothing but the stitch's tools.
    const QByteArray smear = "for a in \"$@\"; do case \"$a\" in --output=*) out=\"${a#--output=}\";; esac; done\n"
                             "[ -n \"$out\" ] || { while [ \"$1\" != -o ]; do shift; done; out=\"$2\"; }\n"
                             "/bin/cp '" + QFile::encodeName(grey) + "' \"$out\"\n";
    const struct {
        const char* name;
        QByteArray verdandi, enblend;  // empty: the real one
        int status;
        const char* blender;  // that made the panorama; "" none
        // Each is the start of a message, in the order the blenders were tried. Those about a
        // smear end in a blank because a measure follows.
        QStringList failures;
    } cases[] = {
        {"verdandi crashes", crash, {}, 0, "enblend", {"verdandi crashed (SIGSEGV) while blending 100_0001"}},
        {"verdandi refuses", refuse, {}, 0, "enblend", {"verdandi: info: loading layer_0003.tif / cannot blend these layers"}},
        {"verdandi smears", smear, {}, 0, "enblend", {"verdandi's panorama: a smear unlike the pictures on "}},
        {"enblend smears after verdandi crashed", crash, smear, 1, "",
            {"verdandi crashed (SIGSEGV) while blending 100_0001", "enblend's panorama: a smear unlike the pictures on "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin;
        QStringList fakes;
        if (!c.verdandi.isEmpty())
            fakes << QStringLiteral("verdandi");
        if (!c.enblend.isEmpty())
            fakes << QStringLiteral("enblend");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The replaced tools are left out of the links, which keeps their names free for the
        // scripts written next.
        environment.insert(QStringLiteral("PATH"), pathWithout(bin.path(), fakes));
        if (!c.verdandi.isEmpty())
            fakeTool(bin.path(), QStringLiteral("verdandi"), c.verdandi);
        if (!c.enblend.isEmpty())
            fakeTool(bin.path(), QStringLiteral("enblend"), c.enblend);
        // The case's position in the table gives each run its own output folder, out-0 to out-3,
        // so no panorama or report of an earlier case is found there.
        const QString out = dir.path() + QStringLiteral("/out-") + QString::number(&c - cases);
        // The blenders are looked at here, not the pages.
        const Result r = stitch({spec.path, QStringLiteral("--output-dir"), out, QStringLiteral("--width"),
            QStringLiteral("512"), QStringLiteral("--no-html")}, environment);
        EXPECT_EQ(r.status, c.status) << str(r.err);
        const QJsonObject report = reportOf(out);
        EXPECT_EQ(str(report.value("blender").toString()), c.blender);
        const QJsonArray failures = report.value("blender_failures").toArray();
        // The loop below indexes the expected list by the reported one's length, so a difference
        // in length has to stop the test here.
        ASSERT_EQ(failures.size(), c.failures.size()) << str(r.err);
        for (int i = 0; i < failures.size(); ++i)
            EXPECT_TRUE(failures[i].toString().startsWith(c.failures[i])) << str(failures[i].toString());
        if (*c.blender) {
            // The warning repeats the failure and then names the blender that took over. Where the
            // expected text breaks off before a measure, the ending cannot directly follow it and
            // is left out of the comparison.
            EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: warning: ") + c.failures.front()
                                       + (c.failures.front().endsWith(QLatin1Char(' ')) ? QString() : QStringLiteral("; blended with enblend"))
                                       )) << str(r.err);
            EXPECT_TRUE(r.err.contains(QStringLiteral(", blended by enblend, "))) << str(r.err);
            // The rejected attempt leaves nothing behind: the folder holds the accepted panorama
            // and the report.
            EXPECT_EQ(entries(out), QStringList({"100_0001.jpg", "stitch-report.json"}));
        } else {
            EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: no blender made the panorama: verdandi crashed (SIGSEGV) "
                                                      "while blending 100_0001; enblend's panorama: a smear")))
                << str(r.err);
            // With no blender left there is no panorama, but the report is still written, as it
            // holds the reasons.
            EXPECT_EQ(entries(out), QStringList{QStringLiteral("stitch-report.json")});
        }
    }
}

// An output may meet a picture by the same path, by a name that differs only in case, by another
// route to the folder or through a link. Each must be refused before anything is written, and the
// message must name both files.
TEST(StitchOutputs, NoOutputReplacesAPictureItStitches)
{
    QTemporaryDir dir;
    // Every tool present, none doing anything: the check comes before any of them.
    const QString bin = dir.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // The stubs exit with success and write nothing. That gets past the check for missing tools on
    // any machine, and a stitch that is not refused still cannot make a panorama.
    for (const StitchTool& tool : stitchTools()) {
        QFile f(bin + QLatin1Char('/') + QLatin1String(tool.program));
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin);
    const struct {
        const char* name;
        const char* folder;      // the pano folder, below the test's folder
        QStringList pictures;
        const char* outputDir;   // below the test's folder
        // The link bears the name of an output, so writing through it would change the picture in
        // another folder. The table covers the panorama, the report and the project, the last with
        // `--keep-project`.
        const char* link;        // an output made a link to the first picture, or null
        QStringList more;        // arguments
        const char* replaced;    // the picture named, or null: nothing refused
        // Spelled as the command line gave it: "card/../card/DJI_0001" stays so in the message
        // although the comparison must see through it.
        const char* output;      // the output named
    } cases[] = {
        {"the panorama in its own folder", "DJI_0001", {"DJI_0001.jpg", "DJI_0002.jpg"}, "DJI_0001", nullptr, {},
            "DJI_0001/DJI_0001.jpg", "DJI_0001/DJI_0001.jpg"},
        {"the same name but for case", "DJI_0001", {"DJI_0001.JPG", "DJI_0002.JPG"}, "DJI_0001", nullptr, {},
            "DJI_0001/DJI_0001.JPG", "DJI_0001/DJI_0001.jpg"},
        {"the same folder through another path", "card/DJI_0001", {"DJI_0001.JPG"}, "card/../card/DJI_0001", nullptr, {},
            "card/DJI_0001/DJI_0001.JPG", "card/../card/DJI_0001/DJI_0001.jpg"},
        {"a panorama that is a link to a picture", "100_0001", {"DJI_0001.JPG"}, "out", "100_0001.jpg", {},
            "100_0001/DJI_0001.JPG", "out/100_0001.jpg"},
        {"a kept project that is a link to a picture", "100_0001", {"DJI_0001.JPG"}, "out", "100_0001.pto",
            {"--keep-project"}, "100_0001/DJI_0001.JPG", "out/100_0001.pto"},
        {"the report that is a link to a picture", "100_0001", {"DJI_0001.JPG"}, "out", "stitch-report.json", {},
            "100_0001/DJI_0001.JPG", "out/stitch-report.json"},
        {"a folder of pictures beside the output", "DJI_0001", {"DJI_0002.JPG", "DJI_0003.JPG"}, "DJI_0001", nullptr,
            {}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        const QString folder = work.path() + QLatin1Char('/') + QLatin1String(c.folder);
        QDir().mkpath(folder);
        for (const QString& picture : c.pictures) {
            QFile f(folder + QLatin1Char('/') + picture);
            f.open(QIODevice::WriteOnly);
            // Each picture holds its own name, so one overwritten by another would show as well.
            // They are not real images, which the refused cases do not need: the names alone
            // decide.
            f.write("a picture " + picture.toUtf8());
        }
        const QString outDir = work.path() + QLatin1Char('/') + QLatin1String(c.outputDir);
        if (c.link) {
            // Made beforehand only where a link has to be put in it.
            QDir().mkpath(outDir);
            QFile::link(folder + QLatin1Char('/') + c.pictures[0], outDir + QLatin1Char('/') + QLatin1String(c.link));
        }
        const Result r = stitch(QStringList{folder, QStringLiteral("--output-dir"), outDir} + c.more, environment);
        if (c.replaced) {
            EXPECT_EQ(r.status, 2) << str(r.err);
            // The three texts are filled in by one call, so a percent sign inside a path is not
            // taken for a placeholder.
            EXPECT_TRUE(r.err.contains(QStringLiteral("zorvane stitch: %1/%2 would replace %1/%3, which this stitch reads")
                                           .arg(work.path(), QLatin1String(c.output), QLatin1String(c.replaced))))
                << str(r.err);
        } else {
            // A folder whose outputs clash with nothing must pass this check. It may still fail
            // later, the tools being stubs, so the test asks only that it was not refused.
            EXPECT_NE(r.status, 2) << str(r.err);
            EXPECT_FALSE(r.err.contains(QStringLiteral("would replace"))) << str(r.err);
        }
        // Every picture as it was.
        for (const QString& picture : c.pictures) {
            QFile f(folder + QLatin1Char('/') + picture);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "a picture " + picture.toUtf8());
        }
    }

    // The window's stitch goes through the folder's own check.
    QTemporaryDir work;
    const QString folder = work.path() + QStringLiteral("/DJI_0001");
    QDir().mkpath(folder);
    QFile picture(folder + QStringLiteral("/DJI_0001.JPG"));
    picture.open(QIODevice::WriteOnly);
    picture.write("a picture");
    picture.close();
    // The same clash, now through stitchFolders() instead of the command. There is no exit status
    // here, so the refusal has to arrive as a failed folder with the message as its error, without
    // the command's "zorvane stitch:" in front.
    StitchOptions options;
    options.outputDir = folder;
    const Exiv2MetadataReader reader;
    const SystemFileFacts facts;
    const SystemClock clock;
    const std::atomic<bool> cancel{false};
    const std::vector<FolderReport> reports
        = stitchFolders({folder}, options, 1, reader, facts, clock, cancel, CardEvents());
    // Stops before the first report is read if there is none.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].outcome, FolderOutcome::Failed);
    EXPECT_EQ(str(reports[0].error), str(folder + QStringLiteral("/DJI_0001.jpg would replace ") + folder
                                         + QStringLiteral("/DJI_0001.JPG, which this stitch reads")));
    // Neither a panorama nor a report has been put beside the picture.
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("DJI_0001.JPG")});
}
