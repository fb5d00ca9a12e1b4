// Tools that fail as they do in the field, tried through stand-ins on PATH: a blender
// that crashes, hangs, writes half a panorama or runs into a full disk, a cleaner that
// leaves an empty project. Each folder so hit ends with a line that names what
// happened, nothing under its panorama's name and no tool left running, while the
// other folders of the card are stitched.
#include "card_fixture.h"
#include "fake_tools.h"
#include "stitch_run.h"
#include "work_folders.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

using namespace stitchrun;

namespace {

std::string str(const QString& s) { return s.toStdString(); }

bool blendersInstalled()
{
    return huginfix::toolsInstalled() && !QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("verdandi")).isEmpty();
}

// A card of two small pano folders, a row of eight pictures each.
class BadTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!blendersInstalled())
            GTEST_SKIP() << "hugin-tools and enblend are not installed";
        const QImage source = cardfix::texturedPanorama();
        for (const char* name : {"100_0001", "100_0002"}) {
            cardfix::FolderSpec spec;
            spec.path = card() + QStringLiteral("/DCIM/PANORAMA/") + QLatin1String(name);
            spec.positions = 8;
            cardfix::writeFolder(source, spec);
        }
        QDir().mkpath(dir_.path() + QStringLiteral("/bin"));
        // A whole panorama of the size asked for, for stand-ins to write parts of.
        QImage(kWidth, kWidth / 2, QImage::Format_RGB32).save(dir_.path() + QStringLiteral("/bin/whole.jpg"), "JPG");
    }
    void TearDown() override
    {
        // Whatever a failing test left running is ended: only the test's own stand-ins.
        if (bin_)
            for (qint64 pid : bin_->started())
                if (faketools::alive(pid))
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
    }

    static constexpr int kWidth = 256;
    QString card() const { return dir_.path() + QStringLiteral("/card"); }
    QString out() const { return dir_.path() + QStringLiteral("/out"); }
    QString whole() const { return dir_.path() + QStringLiteral("/bin/whole.jpg"); }

    faketools::Bin& bin()
    {
        if (!bin_)
            bin_ = std::make_unique<faketools::Bin>(dir_.path() + QStringLiteral("/bin"));
        return *bin_;
    }

    QProcessEnvironment environment()
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // The stand-ins first; the shell's own tools after them.
        e.insert(QStringLiteral("PATH"), bin().folder() + QStringLiteral(":/usr/bin:/bin"));
        return e;
    }

    QStringList arguments(const QStringList& more = {}) const
    {
        return QStringList{card(), QStringLiteral("--output-dir"), out(), QStringLiteral("--width"),
                           QString::number(kWidth)}
            + more;
    }

    QTemporaryDir dir_;
    std::unique_ptr<faketools::Bin> bin_;
};

QStringList workFolders(const QString& out)
{
    return QDir(out).entryList({QStringLiteral(".stitch-*")}, QDir::Dirs | QDir::Hidden);
}

}  // namespace

TEST_F(BadTools, AFailingToolIsNamedAndTheOtherFoldersGoOn)
{
    const struct {
        const char* name;
        QStringList tools;      // replaced, each by the same behaviour
        const char* behaviour;  // shell; $out is the tool's output file, WHOLE a whole panorama
        QStringList more;       // arguments
        const char* says;       // in 100_0001's line
    } cases[] = {
        {"a blender that crashes", {"enblend", "verdandi"}, "ulimit -c 0; kill -SEGV $$", {},
            "crashed (SIGSEGV) while blending 100_0001"},
        {"a blender that hangs", {"enblend", "verdandi"}, "exec sleep 600",
            {"--time-limit", "10"}, "was stopped at the time limit of 10 s per folder while blending 100_0001"},
        {"a blender that writes half a panorama", {"enblend", "verdandi"}, "head -c -20 WHOLE > \"$out\"", {},
            "wrote an unusable panorama: it ends inside its image data"},
        {"a blender on a full disk", {"enblend", "verdandi"},
            "head -c 600 WHOLE > \"$out\"; echo \"error writing $out: No space left on device\"; exit 1", {},
            "No space left on device"},
        {"a checker that crashes", {"checkpto"}, "ulimit -c 0; kill -SEGV $$", {},
            "checkpto crashed (SIGSEGV) while optimising 100_0001"},
        {"a cleaner that removes every point", {"cpclean"}, "grep -v '^c ' cp.pto > \"$out\"", {},
            "control points cpfind found"},
        {"a cleaner that leaves an empty project", {"cpclean"}, ": > \"$out\"", {},
            "cpclean wrote an empty clean.pto while cleaning 100_0001"},
        {"a matcher that leaves half a project", {"cpfind"},
            "head -c 300 meta.pto > \"$out\"", {}, "cpfind wrote an incomplete cp.pto (1 of 8 pictures) while "
                                                   "matching 100_0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out()).removeRecursively();
        for (const QString& tool : c.tools)
            bin().replace(tool, QString::fromLatin1(c.behaviour).replace(QLatin1String("WHOLE"), "'" + whole() + "'"),
                          {QStringLiteral("100_0002")});
        const Result r = stitch(arguments(c.more), environment());
        EXPECT_EQ(r.status, 1) << str(r.err);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << str(r.err);
        EXPECT_FALSE(r.err.contains(QStringLiteral("found no control points"))) << str(r.err);
        const QStringList lines = r.err.split(QLatin1Char('\n')).filter(QStringLiteral("100_0001: "));
        std::cout << c.name << ": " << str(lines.value(lines.size() - 1)) << "\n";
        // Nothing under the failed folder's panorama's name; the other one stitched.
        EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/100_0001.jpg")));
        EXPECT_FALSE(QImage(out() + QStringLiteral("/100_0002.jpg")).isNull()) << str(r.err);
        EXPECT_TRUE(r.err.contains(QStringLiteral("100_0002: 8 images, "))) << str(r.err);
        EXPECT_EQ(workFolders(out()), QStringList());
        // The stand-ins started, and none runs any more.
        EXPECT_FALSE(bin().started().isEmpty());
        EXPECT_TRUE(faketools::allEnd(bin().started(), 0));
        for (const QString& tool : c.tools) {
            QFile::remove(bin().path(tool));
            QFile::link(QStandardPaths::findExecutable(tool), bin().path(tool));
        }
    }
}

TEST_F(BadTools, ToolOutputReachesTheReportAsShortValidText)
{
    // Bytes that are no UTF-8, a terminal's escape and a line of 5000 characters.
    bin().replace(QStringLiteral("enblend"),
                  QStringLiteral("printf 'bad \\377\\376 bytes \\033[31mred\\n'; printf '%5000s' '' | tr ' ' x; "
                                 "echo; exit 3"));
    bin().replace(QStringLiteral("verdandi"), QStringLiteral("exit 3"));
    const Result r = stitch(arguments(), environment());
    EXPECT_EQ(r.status, 1) << str(r.err);
    QFile report(out() + QStringLiteral("/stitch-report.json"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray bytes = report.readAll();
    // Valid UTF-8 throughout: it decodes and encodes back to the same bytes.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
    const QString error = QJsonDocument::fromJson(bytes)
                              .object()
                              .value(QStringLiteral("panoramas"))
                              .toArray()[0]
                              .toObject()
                              .value(QStringLiteral("error"))
                              .toString();
    EXPECT_TRUE(error.contains(QStringLiteral("bad \uFFFD\uFFFD bytes [31mred"))) << str(error);
    EXPECT_FALSE(error.contains(QChar(0x1B)));
    EXPECT_TRUE(error.contains(QString(kToolLineLength, QLatin1Char('x')) + QChar(0x2026))) << str(error);
    EXPECT_FALSE(error.contains(QString(kToolLineLength + 1, QLatin1Char('x'))));
    EXPECT_FALSE(r.err.contains(QChar(0x1B))) << str(r.err);
    EXPECT_EQ(QString::fromUtf8(r.err.toUtf8()), r.err);
}

TEST_F(BadTools, AKilledStitchTakesItsToolAlongAndARerunClearsItsWorkFolder)
{
    bin().replace(QStringLiteral("verdandi"), QStringLiteral("exec sleep 600"));
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral(ZORVANE_EXECUTABLE), QStringList{QStringLiteral("stitch")} + arguments());
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (bin().started().isEmpty() && waited.elapsed() < 120000 && p.state() == QProcess::Running)
        p.waitForFinished(50);
    const QList<qint64> hanging = bin().started();
    ASSERT_FALSE(hanging.isEmpty()) << p.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_TRUE(faketools::allEnd(hanging, 5000)) << "the blender outlives the stitch";
    // The killed stitch's work folder stays behind: the next stitch removes it.
    ASSERT_FALSE(workFolders(out()).isEmpty());
    QFile::remove(bin().path(QStringLiteral("verdandi")));
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("verdandi")), bin().path(QStringLiteral("verdandi")));
    const Result again = stitch(arguments(), environment());
    EXPECT_EQ(again.status, 0) << str(again.err);
    EXPECT_EQ(workFolders(out()), QStringList());
}

// The work kept of a failed folder (--keep-project) is stale once a rerun has made
// its panorama, and goes; a folder of that name that also holds a file of the user's
// is never removed, neither then nor when the folder fails again.
TEST_F(BadTools, ARerunThatStitchesRemovesTheWorkKeptOfTheFailureButNoUsersFolder)
{
    const QStringList blenders{QStringLiteral("verdandi"), QStringLiteral("enblend")};
    const auto refusing = [&] {
        for (const QString& blender : blenders)
            bin().replace(blender, QStringLiteral("echo refusing; exit 1"));
    };
    refusing();
    const Result failed = stitch(arguments({QStringLiteral("--keep-project")}), environment());
    EXPECT_EQ(failed.status, 1) << str(failed.err);
    const QString kept1 = out() + QStringLiteral("/100_0001-failed");
    const QString kept2 = out() + QStringLiteral("/100_0002-failed");
    ASSERT_TRUE(QFileInfo::exists(kept1 + QStringLiteral("/meta.pto"))) << str(failed.err);
    ASSERT_TRUE(QFileInfo::exists(kept2 + QStringLiteral("/meta.pto"))) << str(failed.err);
    ASSERT_TRUE(huginfix::writeBytes(kept2 + QStringLiteral("/notes.txt"), "the user's own"));
    const QStringList userFolder = entries(kept2);

    for (const QString& blender : blenders) {
        QFile::remove(bin().path(blender));
        QFile::link(QStandardPaths::findExecutable(blender), bin().path(blender));
    }
    const Result stitched = stitch(arguments(), environment());
    EXPECT_EQ(stitched.status, 0) << str(stitched.err);
    EXPECT_EQ(str(entries(out()).join(QLatin1Char(' '))),
              "100_0001.html 100_0001.jpg 100_0002-failed 100_0002.html 100_0002.jpg index.html stitch-report.json");
    EXPECT_EQ(entries(kept2), userFolder);

    // Failing again, the folder is not kept over the user's.
    refusing();
    const Result again = stitch(arguments({QStringLiteral("--keep-project"), QStringLiteral("--force")}), environment());
    EXPECT_EQ(again.status, 1) << str(again.err);
    EXPECT_TRUE(again.err.contains(QStringLiteral("100_0002: warning: cannot keep the failed work in ") + kept2))
        << str(again.err);
    EXPECT_EQ(entries(kept2), userFolder);
    EXPECT_TRUE(QFileInfo::exists(kept1 + QStringLiteral("/meta.pto"))) << str(again.err);
    EXPECT_EQ(workFolders(out()), QStringList());
}

TEST(WorkFolders, OnlyThoseWhoseOwnerIsGoneAreRemoved)
{
    QTemporaryDir out;
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QByteArray mine = ownerRecord();
    QByteArray gone = mine;
    gone.replace(QByteArray("pid ") + QByteArray::number(QCoreApplication::applicationPid()),
                 QByteArray("pid ") + QByteArray::number(endedPid));
    QByteArray rebooted = mine;
    rebooted.replace("boot ", "boot x");
    QByteArray reused = mine;  // this process's pid, but another start time: another process
    reused.replace("start ", "start 1");
    QByteArray elsewhere = mine;
    elsewhere.replace("host ", "host another-");
    const struct {
        const char* folder;
        const char* record;  // null: none
        bool removed;
    } cases[] = {
        {".stitch-100_0001-aaaaaa", mine.constData(), false},
        {".stitch-100_0001-bbbbbb", gone.constData(), true},
        {".stitch-100_0001-cccccc", rebooted.constData(), true},
        {".stitch-100_0001-dddddd", reused.constData(), true},
        {".stitch-100_0001-eeeeee", elsewhere.constData(), false},
        {".stitch-100_0001-ffffff", nullptr, false},
        {".stitch-100_0002-gggggg", gone.constData(), false},  // another folder's
        {".stitch-100_0001-extra-hhhhhh", gone.constData(), false},
    };
    for (const auto& c : cases) {
        QDir().mkpath(out.path() + QLatin1Char('/') + c.folder + QStringLiteral("/layers"));
        if (c.record) {
            QFile f(out.path() + QLatin1Char('/') + c.folder + QLatin1Char('/') + QLatin1String(kWorkOwnerFile));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.record);
        }
    }
    const QStringList removed = removeAbandonedWorkFolders(out.path(), QStringLiteral("100_0001"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString path = out.path() + QLatin1Char('/') + c.folder;
        EXPECT_EQ(QFileInfo::exists(path), !c.removed);
        EXPECT_EQ(removed.contains(path), c.removed);
    }
}

TEST_F(BadTools, AFullDiskIsNamedAsTheReasonAtTheStageItStops)
{
    // The output folder on a file system of its own, a few pages large, in a mount
    // namespace of the stitch's own.
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()
        || QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespaces here";
    // From a disk too small for the first project to one that takes the layers but not
    // both folders' work: each stops at another stage.
    for (const char* size : {"8k", "16k", "32k", "64k", "128k"}) {
        SCOPED_TRACE(size);
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        QProcess p;
        p.start(QStringLiteral("unshare"),
                QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount -t tmpfs -o size=%1 none \"$0\" && exec \"$@\"").arg(QLatin1String(size)),
                            out(), QStringLiteral(ZORVANE_EXECUTABLE), QStringLiteral("stitch")}
                    + arguments());
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << str(err);
        EXPECT_FALSE(err.contains(QStringLiteral("found no control points"))) << str(err);
        for (const char* folder : {"100_0001", "100_0002"}) {
            SCOPED_TRACE(folder);
            const QStringList lines = err.split(QLatin1Char('\n')).filter(QLatin1String(folder) + QStringLiteral(": "));
            ASSERT_FALSE(lines.isEmpty()) << str(err);
            const QString last = lines.back();
            std::cout << size << ": " << str(last) << "\n";
            EXPECT_TRUE(last.endsWith(QStringLiteral(", nothing written"))) << str(last);
            EXPECT_TRUE(last.contains(QStringLiteral("the disk is full"))
                        || last.contains(QStringLiteral("No space left on device")))
                << str(last);
            EXPECT_FALSE(QFileInfo::exists(out() + QLatin1Char('/') + QLatin1String(folder) + QStringLiteral(".jpg")));
        }
    }
}
