// Folder names that Hugin's tools cannot take as they stand: a double quote (with a
// blank or without), a line break, letters beyond ASCII, in the pictures' path and in
// the output folder's. The tools are only ever given names of the program's own
// making, so every one of these folders is stitched as a plain one is, and what is
// kept of it still opens in Hugin's tools.
#include "card_fixture.h"
#include "fake_tools.h"
#include "stitch_run.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace stitchrun;

namespace {

std::string str(const QString& s) { return s.toStdString(); }
std::string str(const QStringList& l) { return l.join(QStringLiteral(" | ")).toStdString(); }

bool blendersInstalled()
{
    return huginfix::toolsInstalled() && !QStandardPaths::findExecutable(QStringLiteral("enblend")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("verdandi")).isEmpty();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The image names of a project, as written.
QStringList imageNames(const QString& pto)
{
    QStringList names;
    for (const QByteArray& line : readAll(pto).split('\n'))
        if (line.startsWith("i "))
            names << QString::fromUtf8(line.mid(line.lastIndexOf(" n") + 2));
    return names;
}

// The names of the project `pto` that lead to no picture from its folder.
QStringList lost(const QString& pto)
{
    QStringList lost;
    for (QString name : imageNames(pto)) {
        name = name.mid(1, name.size() - 2);
        if (QImageReader(QFileInfo(pto).dir().filePath(name)).size() != QSize(320, 240))
            lost << name;
    }
    return lost;
}

// checkpto on a project, given by a name that holds no part of its folder's: Hugin's
// tools themselves fail on a project in a folder whose path has a double quote.
huginfix::Check checkKept(const QString& pto)
{
    const huginfix::ToolRun r = huginfix::run(QStringLiteral("checkpto"),
        {QStringLiteral("/proc/self/cwd/") + QFileInfo(pto).fileName()}, QFileInfo(pto).path());
    return huginfix::Check{r.exitCode, huginfix::countBefore(r.output, QStringLiteral("images")), -1, -1,
                           r.output.toStdString()};
}

// One rendered pano folder of 26 pictures, copied under each odd name.
class OddNames : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!blendersInstalled())
            return;
        source_ = new QTemporaryDir;
        cardfix::FolderSpec wide;
        wide.path = source();
        wide.layout = cardfix::positions26();
        wide.focal35 = 21.0;
        cardfix::writeFolder(cardfix::texturedPanorama(), wide);
    }
    static void TearDownTestSuite()
    {
        delete source_;
        source_ = nullptr;
    }
    void SetUp() override
    {
        if (!blendersInstalled())
            GTEST_SKIP() << "hugin-tools and enblend are not installed";
    }

    static QString source() { return source_->path() + QStringLiteral("/100_0001"); }

    // The source's pictures as the pano folder `path`, the first named `first` where given.
    static void copyPictures(const QString& path, const char* first = nullptr)
    {
        QDir().mkpath(path);
        const QStringList names = pictures(first);
        const QStringList rendered = QDir(source()).entryList(QDir::Files);
        for (int i = 0; i < rendered.size(); ++i)
            QFile::copy(source() + QLatin1Char('/') + rendered[i], path + QLatin1Char('/') + names[i]);
    }

    static QStringList pictures(const char* first = nullptr)
    {
        QStringList names = QDir(source()).entryList(QDir::Files);
        if (first)
            names[0] = QString::fromUtf8(first);
        return names;
    }

    QString at(const char* name) const { return dir_.path() + QLatin1Char('/') + QString::fromUtf8(name); }

    static QTemporaryDir* source_;
    QTemporaryDir dir_;
};

QTemporaryDir* OddNames::source_ = nullptr;

TEST_F(OddNames, EveryFolderIsStitchedWhateverItsNameOrTheOutputFoldersName)
{
    const struct {
        const char* name;
        const char* folder;  // the pano folder, below the test's folder
        const char* outputDir;
        bool keepProject;
        const char* panorama;     // its name, in the output folder
        QStringList outputs;      // everything the output folder then holds
        const char* keptPicture;  // how the kept project names the first picture (relative to the output folder), or null
        const char* firstPicture = nullptr;  // the first picture's name; null: DJI_0001.JPG
    } cases[] = {
        {"a quote and a blank in the pictures' path, the output inside it", "pano \"best\" one/DCIM/PANORAMA/100_0001",
            "pano \"best\" one/out", false, "100_0001.jpg", {"100_0001.jpg", "stitch-report.json"}, nullptr},
        // Hugin cannot read the pictures' names from the output folder: the project
        // names links to them beside it.
        {"a quote and a blank in the pictures' path, the output elsewhere", "pano \"best\" one/DCIM/PANORAMA/100_0001",
            "out", true, "100_0001.jpg", {"100_0001-pictures", "100_0001.jpg", "100_0001.pto", "stitch-report.json"},
            "100_0001-pictures/DJI_0001.JPG"},
        {"quotes without a blank in both paths", "say\"hi\"/DCIM/100_0001", "o\"ut1", true, "100_0001.jpg",
            {"100_0001-pictures", "100_0001.jpg", "100_0001.pto", "stitch-report.json"},
            "100_0001-pictures/DJI_0001.JPG"},
        {"a blank in the pictures' path, a quote in the output's", "a b/DCIM/100_0001", "o\"ut0", false, "100_0001.jpg",
            {"100_0001.jpg", "stitch-report.json"}, nullptr},
        // The panorama is named as the folder; the kept project's links are named plain.
        {"a quote and a blank in the pano folder's own name", "card/cam \"2\"", "out2", true, "cam \"2\".jpg",
            {"cam \"2\".jpg", "cam \"2\".pto", "cam _2_-pictures", "stitch-report.json"},
            "cam _2_-pictures/DJI_0001.JPG"},
        {"a line break in the pictures' path, letters beyond ASCII in the output's", "line\nbreak/100_0001",
            "sortie é 日本", false, "100_0001.jpg", {"100_0001.jpg", "stitch-report.json"}, nullptr},
        {"letters beyond ASCII in the pictures' path, a line break in the output's", "été 日本/100_0001", "o\nut",
            true, "100_0001.jpg", {"100_0001.jpg", "100_0001.pto", "stitch-report.json"},
            "../été 日本/100_0001/DJI_0001.JPG"},
        // A picture's own name: its links are named by the program.
        {"a quote and a blank in a picture's name", "odd/100_0001", "out3", true, "100_0001.jpg",
            {"100_0001-pictures", "100_0001.jpg", "100_0001.pto", "stitch-report.json"},
            "100_0001-pictures/picture_0001.JPG", "DJI \"0001\".JPG"},
    };
    std::vector<QStringList> runs;
    for (const auto& c : cases) {
        if (!QFileInfo::exists(at(c.folder)))
            copyPictures(at(c.folder), c.firstPicture);
        runs.push_back({at(c.folder), QStringLiteral("--output-dir"), at(c.outputDir), QStringLiteral("--width"),
                        QStringLiteral("512"), QStringLiteral("--no-html")});
        if (c.keepProject)
            runs.back() << QStringLiteral("--keep-project");
    }
    const std::vector<Result> results = stitchAll(runs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const Result& r = results[i];
        const QString folder = at(c.folder);
        const QString out = at(c.outputDir);
        EXPECT_EQ(r.status, 0) << str(r.err);
        const QString panorama = out + QLatin1Char('/') + QString::fromUtf8(c.panorama);
        const QString name = QFileInfo(folder).fileName();
        EXPECT_TRUE(r.err.contains(name + QStringLiteral(": 26 images, "))) << str(r.err);
        EXPECT_TRUE(r.err.endsWith(QStringLiteral(" s → ") + panorama + QLatin1Char('\n'))) << str(r.err);
        EXPECT_EQ(QImageReader(panorama).size().width(), 512) << str(panorama);
        // No work folder left, nothing else written; every picture as it was.
        EXPECT_EQ(str(entries(out)), str(c.outputs));
        EXPECT_EQ(str(QDir(folder).entryList(QDir::Files)), str(pictures(c.firstPicture)));
        if (!c.keptPicture)
            continue;
        const QString project = out + QLatin1Char('/') + name + QStringLiteral(".pto");
        const QStringList names = imageNames(project);
        EXPECT_EQ(names.size(), 26);
        if (names.isEmpty())
            continue;
        EXPECT_EQ(str(names[0]), str(QLatin1Char('"') + QString::fromUtf8(c.keptPicture) + QLatin1Char('"')));
        // Hugin's tools open the kept project and find its pictures.
        EXPECT_EQ(str(lost(project)), "");
        const huginfix::Check check = checkKept(project);
        EXPECT_EQ(check.images, 26) << check.output;
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
}

// A failed folder's work, kept: its projects name the pictures where Hugin's tools
// read their names from there, else the links they were stitched through, kept in it.
TEST_F(OddNames, AFailedFoldersKeptProjectsStillFindThePictures)
{
    QDir().mkpath(at("bin"));
    faketools::Bin bin(at("bin"));
    for (const char* blender : {"verdandi", "enblend"})
        bin.replace(QLatin1String(blender), QStringLiteral("echo refusing; exit 1"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin.folder() + QStringLiteral(":/usr/bin:/bin"));
    const struct {
        const char* name;
        const char* folder;
        const char* outputDir;
        const char* keptPicture;  // how the kept projects name the first picture
        bool links;               // the links kept beside them
    } cases[] = {
        {"a quote and a blank in the output's path", "card/100_0001", "o \"ut\"", "../../card/100_0001/DJI_0001.JPG",
            false},
        {"a quote and a blank in the pictures' path", "pano \"best\" one/100_0001", "out", "pictures/DJI_0001.JPG", true},
    };
    std::vector<QStringList> runs;
    for (const auto& c : cases) {
        copyPictures(at(c.folder));
        runs.push_back({at(c.folder), QStringLiteral("--output-dir"), at(c.outputDir), QStringLiteral("--width"),
                        QStringLiteral("512"), QStringLiteral("--no-html"), QStringLiteral("--keep-project")});
    }
    const std::vector<Result> results = stitchAll(runs, std::vector<QProcessEnvironment>(runs.size(), environment));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const Result& r = results[i];
        const QString folder = at(c.folder);
        const QString out = at(c.outputDir);
        EXPECT_EQ(r.status, 1) << str(r.err);
        const QString kept = out + QStringLiteral("/100_0001-failed");
        EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: no blender made the panorama: verdandi: refusing; "
                                                  "enblend: refusing, no panorama; its project and the tools' log "
                                                  "kept in ")
                                   + kept + QLatin1Char('\n')))
            << str(r.err);
        EXPECT_EQ(str(entries(out)), "100_0001-failed | stitch-report.json");
        EXPECT_EQ(entries(kept).contains(QStringLiteral("pictures")), c.links);
        const QStringList projects = QDir(kept).entryList({QStringLiteral("*.pto")}, QDir::Files);
        EXPECT_EQ(str(projects), "check.pto | clean.pto | cp.pto | final.pto | geo.pto | meta.pto | opt.pto | var.pto");
        for (const QString& project : projects) {
            const QStringList names = imageNames(kept + QLatin1Char('/') + project);
            EXPECT_EQ(names.size(), 26) << str(project);
            if (names.isEmpty())
                continue;
            EXPECT_EQ(str(names[0]), str(QLatin1Char('"') + QString::fromUtf8(c.keptPicture) + QLatin1Char('"')))
                << str(project);
        }
        EXPECT_EQ(str(lost(kept + QStringLiteral("/opt.pto"))), "");
        const huginfix::Check check = checkKept(kept + QStringLiteral("/opt.pto"));
        EXPECT_EQ(check.images, 26) << check.output;
        EXPECT_EQ(check.exitCode, 0) << check.output;
        EXPECT_EQ(str(QDir(folder).entryList(QDir::Files)), str(pictures()));
    }
}

}  // namespace
