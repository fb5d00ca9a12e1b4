// `zorvane import` against the window's "Create XML from Exif...": the same folder
// read from the state the window starts in gives the documents Save XML and Save SVG
// write; a card's pano folders each give their own.
#include "cli_fixture.h"
#include "coverage.h"
#include "file_names.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Holds raw bytes rather than parsed documents, because the command's files are compared with them
// byte for byte. pto stays empty unless the caller gives a path for it.
struct WindowImport {
    QByteArray xml;
    QByteArray svg;
    QByteArray pto;  // saved at the path asked for, since it names its images relative to itself
    QByteArray coverage;
};

// The folder imported by a window just started, then saved.
WindowImport importInTheWindow(const QString& folder, bool aeb = false, const QString& ptoPath = QString())
{
    // A new fixture per call gives a window in its start-up state, so settings left by an earlier
    // import cannot colour the documents.
    CliFixture f;
    MainWindow& w = f.app.w();
    form(w).checkBox_AEB->setChecked(aeb);
    // The folder is queued before the command is triggered, since the folder dialog takes its
    // answer while trigger() runs.
    f.app.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    // Braced initialisers run from left to right, so the XML is saved first, then the SVG, and
    // then the coverage is computed from the planner state those two were saved from. That state
    // has to be read here, because the window goes away with f on return.
    WindowImport saved{f.windowSaves(form(w).actionSave_XML, QStringLiteral("window.xml")),
        f.windowSaves(form(w).actionSave_SVG, QStringLiteral("window.svg")), QByteArray(),
        coverageDocumentsOf(w.planner().state(), *f.app.services.clock).json};
    // The project is written to the caller's own path and not into this fixture's home, which is a
    // different folder from the one the command writes to. Image names relative to the two places
    // would differ.
    if (!ptoPath.isEmpty()) {
        f.app.dialogs.fileAnswers.push_back(ptoPath);
        form(w).actionSave_Hugin->trigger();
        saved.pto = CliFixture::readFile(ptoPath);
    }
    return saved;
}

// Sorted by name, so that a result can be compared with a literal list. Folders are listed beside
// files, which exposes a stray subfolder too; a folder that does not exist gives an empty list.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Keeps the images in a temporary folder apart from the home folder of f, where the outputs go, so
// a listing of one does not show the other. Googletest builds a new fixture for each test, hence
// no test sees another's files.
class ImportCommand : public ::testing::Test {
protected:
    // Creates missing parent folders as well, so a whole card layout such as
    // card/DCIM/PANORAMA/100_0002 takes one call. A folder that already exists is returned as it
    // is.
    QString make(const QString& relative) const
    {
        const QString path = images.path() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }
    QTemporaryDir images;
    CliFixture f;
};

// Runs the same folder through the window and through the command and demands equal bytes for XML,
// SVG, Hugin project and coverage. The cases vary the camera model, bracketing and whether an
// image can be read.
TEST_F(ImportCommand, WritesWhatTheWindowSavesForTheSameFolder)
{
    struct FolderCase {
        const char* name;
        QString folder;
        bool aeb;
        int status;
        const char* line;
    };
    // Three good images are written first and the second is then overwritten with text. The folder
    // still counts 3 images, 1 of them unreadable, and the command ends with status 1 although its
    // documents are written and must equal the window's.
    const QString broken = writePanoFolder(make(QStringLiteral("broken")), 3);
    fixture::writeFile(broken + QStringLiteral("/DJI_0002.JPG"), QByteArray("not a picture"));
    const std::vector<FolderCase> cases{
        {"an aircraft camera", writePanoFolder(make(QStringLiteral("air2s")), 9), false, 0,
            "air2s: 9 images, FC3411 \u2192 "},
        {"a gimbal camera with brackets", writePanoFolder(make(QStringLiteral("m2p")), 6, QStringLiteral("L1D-20c")),
            true, 0, "m2p: 6 images, L1D-20c \u2192 "},
        {"a camera without a catalogue row", writePanoFolder(make(QStringLiteral("p4p")), 2, QStringLiteral("FC6310")),
            false, 0, "p4p: 2 images, FC6310 \u2192 "},
        {"an image that cannot be read", broken, false, 1, "broken: 3 images (1 unreadable), FC3411 \u2192 "},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // window.pto lies in the same folder as cli.pto below, so image names relative to the
        // project come out the same in both files.
        const WindowImport window = importInTheWindow(c.folder, c.aeb, f.path(QStringLiteral("window.pto")));
        ASSERT_TRUE(window.xml.startsWith("<?xml")) << window.xml.left(300).constData();

        const QString xml = f.path(QStringLiteral("cli.xml"));
        const QString svg = f.path(QStringLiteral("cli.svg"));
        const QString pto = f.path(QStringLiteral("cli.pto"));
        const QString json = f.path(QStringLiteral("cli.json"));
        QStringList line{QStringLiteral("import"), QStringLiteral("--xml"), xml, QStringLiteral("--svg"), svg,
            QStringLiteral("--pto"), pto, QStringLiteral("--coverage-json"), json, c.folder};
        // Index 1 is the place right after the word import; index 0 would push the command name
        // itself out of first position.
        if (c.aeb)
            line.insert(1, QStringLiteral("--aeb"));
        const CliResult r = f.run(line);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        EXPECT_EQ(CliFixture::readFile(xml), window.xml);
        EXPECT_EQ(CliFixture::readFile(svg), window.svg);
        EXPECT_EQ(CliFixture::readFile(pto), window.pto);
        EXPECT_EQ(CliFixture::readFile(json), window.coverage);
        // Compares the end of the text, not the whole, because findings such as the unreadable
        // image are told before the summary. The summary names the outputs in the order XML, SVG,
        // project, coverage. The expected text is a UTF-8 literal, hence fromUtf8 for the arrow.
        EXPECT_TRUE(r.err.endsWith(QString::fromUtf8(c.line) + xml + QStringLiteral(", ") + svg + QStringLiteral(", ")
                                   + pto + QStringLiteral(", ") + json + QLatin1Char('\n')))
            << r.err.toStdString();
        // With each document sent to a file, standard output has to stay empty, so that a pipe
        // never receives stray messages.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// A file name of "-" sends the document to standard output. The summary goes to standard error,
// which keeps the piped bytes identical to the file the window saves.
TEST_F(ImportCommand, TheXmlGoesToStandardOutput)
{
    const QString folder = writePanoFolder(make(QStringLiteral("100_0007")), 4);
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--xml"), QStringLiteral("-"), folder});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, importInTheWindow(folder).xml);
    EXPECT_EQ(r.err, QStringLiteral("100_0007: 4 images, FC3411 \u2192 standard output\n"));
}

TEST_F(ImportCommand, ACardStandsForItsPanoFoldersInNameOrder)
{
    // The aircraft's own layout: pano folders under DCIM/PANORAMA, its stitched
    // results in DCIM/100MEDIA; a second card whose PANORAMA lies at the top.
    writePanoFolder(make(QStringLiteral("card/DCIM/PANORAMA/100_0002")), 3);
    // Created after 100_0002 but expected before it, so the order of the report cannot come from
    // the order of creation. Its different camera model also shows that the model is determined
    // per folder.
    writePanoFolder(make(QStringLiteral("card/DCIM/PANORAMA/100_0001")), 2, QStringLiteral("FC8282"));
    writePanoFolder(make(QStringLiteral("card/DCIM/PANORAMA/100_0010")), 2);
    // Holds valid images, as 100MEDIA does, but is expected to be passed over: its name is not of
    // the 100_0001 kind, and 100MEDIA lies outside PANORAMA. The plain file 100_0003 has a fitting
    // name but is no folder.
    writePanoFolder(make(QStringLiteral("card/DCIM/PANORAMA/edited")), 2);
    writePanoFolder(make(QStringLiteral("card/DCIM/100MEDIA")), 2);
    fixture::writeFile(images.path() + QStringLiteral("/card/DCIM/PANORAMA/100_0003"), QByteArray("a file"));
    writePanoFolder(make(QStringLiteral("copy/PANORAMA/101_0001")), 5, QStringLiteral("L1D-20c"));

    const QString out = f.path(QStringLiteral("out"));
    // Asks for svg alone, yet an XML is expected for each pano folder as well: with an output
    // folder the XML is written whether or not it is named.
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--output-dir"), out, QStringLiteral("--formats"),
        QStringLiteral("svg"), images.path() + QStringLiteral("/card"), images.path() + QStringLiteral("/copy")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString at = QStringLiteral(" \u2192 ") + out + QLatin1Char('/');
    // One summary line per pano folder and no line for what was passed over. The image counts 2,
    // 3, 2 and 5 are those given to writePanoFolder, which ties each line to its folder.
    EXPECT_EQ(r.err,
        QStringLiteral("100_0001: 2 images, FC8282") + at + QStringLiteral("100_0001.xml, ") + out +
            QStringLiteral("/100_0001.svg\n") + QStringLiteral("100_0002: 3 images, FC3411") + at +
            QStringLiteral("100_0002.xml, ") + out + QStringLiteral("/100_0002.svg\n") +
            QStringLiteral("100_0010: 2 images, FC3411") + at + QStringLiteral("100_0010.xml, ") + out +
            QStringLiteral("/100_0010.svg\n") + QStringLiteral("101_0001: 5 images, L1D-20c") + at +
            QStringLiteral("101_0001.xml, ") + out + QStringLiteral("/101_0001.svg\n"));
    // The complete listing, four pano folders with two documents apiece, so a document made from
    // edited, 100MEDIA or the plain file would show up here.
    EXPECT_EQ(entriesOf(out),
        (QStringList{QStringLiteral("100_0001.svg"), QStringLiteral("100_0001.xml"), QStringLiteral("100_0002.svg"),
            QStringLiteral("100_0002.xml"), QStringLiteral("100_0010.svg"), QStringLiteral("100_0010.xml"),
            QStringLiteral("101_0001.svg"), QStringLiteral("101_0001.xml")}));
    // One pano folder from each card is checked against the window. The window is given the pano
    // folder itself, since that is the unit a document is made from.
    for (const QString& pano :
        {QStringLiteral("card/DCIM/PANORAMA/100_0002"), QStringLiteral("copy/PANORAMA/101_0001")}) {
        SCOPED_TRACE(pano.toStdString());
        const WindowImport window = importInTheWindow(images.path() + QLatin1Char('/') + pano);
        const QString name = QFileInfo(pano).fileName();
        EXPECT_EQ(CliFixture::readFile(out + QLatin1Char('/') + name + QStringLiteral(".xml")), window.xml);
        EXPECT_EQ(CliFixture::readFile(out + QLatin1Char('/') + name + QStringLiteral(".svg")), window.svg);
    }

    // The PANORAMA folder itself stands for its pano folders as well.
    const CliResult one = f.run({QStringLiteral("import"), QStringLiteral("--xml"), QStringLiteral("-"),
        images.path() + QStringLiteral("/copy/PANORAMA")});
    // Standard output works here because this PANORAMA holds a single pano folder. With two, the
    // command refuses and asks for --output-dir, as the usage errors further down show.
    EXPECT_EQ(one.status, 0) << one.err.toStdString();
    EXPECT_TRUE(one.err.startsWith(QStringLiteral("101_0001: 5 images"))) << one.err.toStdString();
}

// Mixes good folders with several kinds of bad ones in one run. A bad folder costs its own
// documents and sets the status to 1, while folders after it are still imported.
TEST_F(ImportCommand, FailuresAreReportedOneLineEachAndTheOtherFoldersAreWritten)
{
    writePanoFolder(make(QStringLiteral("card/DCIM/PANORAMA/100_0001")), 3);
    make(QStringLiteral("card/DCIM/PANORAMA/100_0002"));  // an empty pano folder
    writePanoFolder(make(QStringLiteral("card/DCIM/PANORAMA/100_0003")), 1);
    writePanoFolder(make(QStringLiteral("single")), 2);
    const QString notes = make(QStringLiteral("notes"));
    fixture::writeFile(notes + QStringLiteral("/notes.txt"), QByteArray("no pictures here"));
    // An intact card layout without any pano folder in it. It is reported differently from a
    // folder without images, naming the PANORAMA folder that was searched.
    make(QStringLiteral("empty card/DCIM/PANORAMA"));
    const QString cloud = makeCloudFolder(f.app.home, QStringLiteral("cloud"));
    const QString missing = images.path() + QStringLiteral("/missing");

    const QString out = f.path(QStringLiteral("out"));
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--output-dir"), out,
        images.path() + QStringLiteral("/card"), missing, notes, images.path() + QStringLiteral("/empty card"), cloud,
        images.path() + QStringLiteral("/single")});
    // Status 1 stands for a run that did its work with failures; a command line that is refused
    // outright gives 2.
    EXPECT_EQ(r.status, 1);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Eight lines for six arguments, because the card expands into its three pano folders. They
    // follow the order of the arguments, with the single folder last, written despite the failures
    // before it. A folder that was found is led by its short name, whereas the missing folder and
    // the card without pano folders are shown with their full path.
    const QStringList expected{
        QStringLiteral("100_0001: 3 images, FC3411 \u2192 ") + out + QStringLiteral("/100_0001.xml"),
        QStringLiteral("100_0002: no images, nothing written"),
        QStringLiteral("100_0003: only 1 image, a panorama needs two, nothing written"),
        missing + QStringLiteral(": no such folder, nothing written"),
        QStringLiteral("notes: no images, nothing written"),
        images.path() + QStringLiteral("/empty card: ") + images.path() +
            QStringLiteral("/empty card/DCIM/PANORAMA holds no pano folders, nothing written"),
        QStringLiteral(
            "cloud: images only stored in the cloud (DJI_0001.JPG), synchronise the folder first; nothing written"),
        QStringLiteral("single: 2 images, FC3411 \u2192 ") + out + QStringLiteral("/single.xml"),
    };
    EXPECT_EQ(lines, expected) << r.err.toStdString();
    // The complete listing shows that a failed folder leaves neither a document nor an empty file
    // behind.
    EXPECT_EQ(entriesOf(out), (QStringList{QStringLiteral("100_0001.xml"), QStringLiteral("single.xml")}));
}

// Covers two failures: an output folder that cannot be created, and one output of two that cannot
// be opened. The second must not take the other output with it.
TEST_F(ImportCommand, AnOutputThatCannotBeWrittenIsAFailureOfItsFolder)
{
    const QString folder = writePanoFolder(make(QStringLiteral("100_0001")), 2);
    const QString file = f.path(QStringLiteral("a file"));
    fixture::writeFile(file, QByteArray("x"));

    // A path below a regular file can never become a folder, whoever runs the test. Permission
    // bits would not do, since root ignores them.
    const CliResult underFile =
        f.run({QStringLiteral("import"), QStringLiteral("--output-dir"), file + QStringLiteral("/out"), folder});
    EXPECT_EQ(underFile.status, 1);
    EXPECT_TRUE(
        underFile.err.contains(QStringLiteral("cannot create the output folder ") + file + QStringLiteral("/out")))
        << underFile.err.toStdString();

    const QString target = f.path(QStringLiteral("no such folder/plan.xml"));
    const QString svg = f.path(QStringLiteral("plan.svg"));
    // The XML goes into a folder that does not exist, and the command does not create it for a
    // single output file. The SVG beside it is still expected, with content.
    const CliResult r =
        f.run({QStringLiteral("import"), QStringLiteral("--xml"), target, QStringLiteral("--svg"), svg, folder});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(svg).size() > 0);
    // What was written comes first and the failure follows after a semicolon on the same line. The
    // text after the last colon is left open, as it is the reason for the failure and not fixed
    // here.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("100_0001: 2 images, FC3411 \u2192 ") + svg +
        QStringLiteral("; cannot write ") + target + QStringLiteral(": ")))
        << r.err.toStdString();
}

// Imports the same card with one job and with eight, and requires the same messages in the same
// order as well as the same documents. The result must not depend on which image happens to be
// read first.
TEST_F(ImportCommand, ThreadsReadingAheadDoNotChangeTheDocuments)
{
    // Gives folders of 17, 24 and 31 images, so the threads have uneven amounts of work and could
    // finish out of order.
    for (int i = 1; i <= 3; ++i)
        writePanoFolder(make(QStringLiteral("card/PANORAMA/100_000%1").arg(i)), 10 + 7 * i);
    // One unreadable image in the middle folder puts a finding between the summaries, which makes
    // a wrong order of messages visible. It is also why both runs end with status 1.
    fixture::writeFile(images.path() + QStringLiteral("/card/PANORAMA/100_0002/DJI_0005.JPG"), QByteArray("broken"));
    CliResult runs[2];
    const char* jobs[2] = {"1", "8"};
    for (int i = 0; i < 2; ++i) {
        const QString out = f.path(QStringLiteral("out%1").arg(i));
        runs[i] = f.run({QStringLiteral("import"), QStringLiteral("--jobs"), QString::fromLatin1(jobs[i]),
            QStringLiteral("--svg"), QStringLiteral("--output-dir"), out, images.path() + QStringLiteral("/card")});
        // The two runs write to out0 and out1, and the summaries contain those paths. Replacing
        // them with one word leaves differences that matter.
        runs[i].err.replace(out, QStringLiteral("OUT"));
    }
    EXPECT_EQ(runs[0].status, 1);
    EXPECT_EQ(runs[1].status, 1);
    EXPECT_EQ(runs[0].err, runs[1].err);
    EXPECT_TRUE(runs[0].err.contains(QStringLiteral("100_0002: DJI_0005.JPG: "))) << runs[0].err.toStdString();
    const QStringList files = entriesOf(f.path(QStringLiteral("out0")));
    // Three pano folders with an XML and an SVG each. The fixed number keeps the comparison below
    // from passing on two empty folders.
    ASSERT_EQ(files.size(), 6);
    EXPECT_EQ(entriesOf(f.path(QStringLiteral("out1"))), files);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(CliFixture::readFile(f.path(QStringLiteral("out0/")) + file),
            CliFixture::readFile(f.path(QStringLiteral("out1/")) + file));
    }
}

// Each command line must be refused with status 2, a message led by the command's name, and
// nothing created at the output path.
TEST_F(ImportCommand, UsageErrorsNameTheProblemAndReadNothing)
{
    // Two pano folders are needed: with them a single --xml file is ambiguous, and naming the card
    // twice makes two folders claim the name 100_0001.
    writePanoFolder(make(QStringLiteral("card/PANORAMA/100_0001")), 2);
    writePanoFolder(make(QStringLiteral("card/PANORAMA/100_0002")), 2);
    const QString card = images.path() + QStringLiteral("/card");
    const QString out = f.path(QStringLiteral("out"));
    struct Usage {
        QStringList arguments;
        QString named;
    };
    // The expected text is a part of the message, chosen to show which rule caught the line. For
    // example, "--jobs 0" has a proper number that lies outside 1 to 1024, while "--jobs=many" is
    // no number at all.
    const std::vector<Usage> usages{
        {{QStringLiteral("--xml"), out}, QStringLiteral("no FOLDER given")},
        {{card}, QStringLiteral("nothing to write: give --xml, --svg, --pto, --coverage-json, --fill-csv, --fill-xml, --litchi, --kmz, --qgc-plan or --output-dir")},
        {{QStringLiteral("--xml"), out, card}, QStringLiteral("2 pano folders to import: give --output-dir DIR")},
        {{QStringLiteral("--output-dir"), out, card, card}, QStringLiteral("would both be written as 100_0001")},
        {{QStringLiteral("--csv"), out, card}, QStringLiteral("unknown option '--csv'")},
        {{QStringLiteral("--js"), out, card}, QStringLiteral("unknown option '--js'")},
        {{QStringLiteral("--camera"), QStringLiteral("MAV"), QStringLiteral("--output-dir"), out, card},
            QStringLiteral("unknown option '--camera'")},
        {{QStringLiteral("--jobs"), QStringLiteral("0"), QStringLiteral("--output-dir"), out, card},
            QStringLiteral("--jobs: '0' is not a number of threads from 1 to 1024")},
        {{QStringLiteral("--jobs=many"), QStringLiteral("--output-dir"), out, card}, QStringLiteral("--jobs: 'many'")},
        {{QStringLiteral("--output-dir"), card, QStringLiteral("--output-dir"), out},
            QStringLiteral("--output-dir given twice")},
        {{card, QStringLiteral("--output-dir")}, QStringLiteral("--output-dir: missing value")},
        {{QStringLiteral("--output-dir"), out, QStringLiteral("--xml=") + out, card},
            QStringLiteral("--xml takes no value")},
        {{QStringLiteral("--aeb"), QStringLiteral("--aeb"), QStringLiteral("--output-dir"), out, card},
            QStringLiteral("--aeb given twice")},
    };
    for (const Usage& usage : usages) {
        SCOPED_TRACE(usage.arguments.join(QLatin1Char(' ')).toStdString());
        const CliResult r = f.run(QStringList{QStringLiteral("import")} + usage.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("zorvane import: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(usage.named)) << r.err.toStdString();
        // out serves as a file in some lines and as a folder in others. That it exists as neither
        // shows the refusal came before any output was made.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// What the window's "Import warnings" box says is told on standard error, one line per
// kind of finding; an image placed at 0/0 for want of angles fails its folder.
TEST_F(ImportCommand, TellsWhatTheImportFoundBesideTheDocument)
{
    // Builds a folder with several findings at once: three ordinary images, one from another
    // camera, one without angles and one link to nowhere.
    const QString folder = writePanoFolder(make(QStringLiteral("mixed")), 3);
    writeShot(folder, QStringLiteral("DJI_0004.JPG"), QStringLiteral("L1D-20c"), 4, 90.5, 0.0);
    // Carries a model and a time but no angle tags, so the image is imported and counted, yet has
    // no direction of its own.
    ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_0005.JPG"),
        {{QStringLiteral("Exif.Image.Model"), QStringLiteral("FC3411")},
            {QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2026:05:01 10:00:05")}}));
    // The first argument is the target and the second the link. gone.JPG does not exist, so
    // DJI_0006.JPG is a dangling link that shows up in the folder but cannot be opened.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/gone.JPG"), folder + QStringLiteral("/DJI_0006.JPG")));

    CliFixture window;
    window.app.dialogs.fileAnswers.push_back(folder);
    form(window.app.w()).actionCreate_XML_from_Exif->trigger();
    // A reference into the state of the window, which stays valid because the fixture lives to the
    // end of the test.
    const ImportFindings& findings = window.app.w().planner().state().importFindings;
    ASSERT_EQ(findings.withoutAngles.size(), 1);
    ASSERT_EQ(findings.leftOut.size(), 1);
    ASSERT_EQ(findings.models.size(), 2);

    const QString xml = f.path(QStringLiteral("mixed.xml"));
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--xml"), xml, folder});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    QStringList expected;
    // The expected lines are built from the window's own findings with the shared text function,
    // so the command has to find the same things and word them the same way, led by the folder's
    // name.
    for (const QString& finding : findingtext::lines(findings))
        expected << QStringLiteral("mixed: ") + finding;
    // Five images, being the three ordinary ones, the other camera's and the one without angles;
    // the dangling link is left out of the count. The summary names the folder's main model.
    expected << QStringLiteral("mixed: 5 images, FC3411 \u2192 ") + xml;
    EXPECT_EQ(r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected) << r.err.toStdString();
    // Checks the names literally as well, since the lines above would agree even if the shared
    // text function dropped them. FC3411 counts 4 images: the first three and DJI_0005.JPG, which
    // has a model though no angles.
    for (const char* named : {"DJI_0005.JPG (", "DJI_0006.JPG (", "L1D-20c (1 image)", "FC3411 (4 images)"})
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(named))) << named;
    EXPECT_TRUE(QFileInfo::exists(xml));
}

// Standard error holds one line per finding, each led by its folder: a file name with a
// line break, or a camera model holding a terminal's escapes (ESC, CSI as U+009B, BEL),
// shows those as U+FFFD, as bytes that do not decode are shown; the documents keep
// the names as they are.
TEST_F(ImportCommand, ControlCharactersInNamesAndModelsDoNotReachTheTerminal)
{
    const QString folder = make(QStringLiteral("hostile"));
    // Holds three control characters: ESC before the bracket, BEL after the title and U+009B
    // before 2J. The summary line is expected to show exactly three replacement characters in
    // those places.
    const QString model = QStringLiteral("FC3411\x1b]0;title\x07\u009b2J");
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i),
            fixture::djiShot(model, QStringLiteral("2026:05:01 10:00:0%1").arg(i), QStringLiteral("+0.0"),
                QStringLiteral("-10.0"), QStringLiteral("+%1.0").arg(i * 40), QStringLiteral("0"),
                QStringLiteral("+30.0"))));
    // A line break directly followed by ESC gives two replacement characters in a row. The content
    // is no picture, so that the name is bound to appear in a finding.
    const QString broken = QStringLiteral("DJI_0000\n\x1b[31m.JPG");
    ASSERT_TRUE(fixture::writeFile(folder + QLatin1Char('/') + broken, "not a picture"));
    const QString xml = f.path(QStringLiteral("hostile.xml"));
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--xml"), xml, folder});
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    const QString fffd(QChar::ReplacementCharacter);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One finding and one summary. A line break let through from the file name would split the
    // finding and give three lines.
    ASSERT_EQ(lines.size(), 2) << r.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("hostile: DJI_0000") + fffd + fffd + QStringLiteral("[31m.JPG: ")))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("hostile: 3 images (1 unreadable), FC3411") + fffd + QStringLiteral("]0;title") +
            fffd + fffd + QStringLiteral("2J \u2192 ") + xml);
    // Sweeps the whole output for control characters: those below U+0020 except the line break
    // that ends a line, and the range U+007F to U+009F, which holds DEL and the C1 controls such
    // as U+009B.
    for (const QChar c : r.err)
        EXPECT_FALSE(c != QLatin1Char('\n') && (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f)))
            << "U+" << std::hex << c.unicode();
    EXPECT_TRUE(CliFixture::readFile(xml).contains("FC3411"));
}

// The images against the plan they were shot from: what no image took, what no plan
// asked for, before the stitch.
TEST_F(ImportCommand, ComparesEachFolderWithThePlanItWasShotFrom)
{
    // Images at yaw -179.5, -134.5, -89.5 and -44.5 on the horizon.
    const QString folder = writePanoFolder(make(QStringLiteral("100_0001")), 4);
    // Shots 1 to 3 at yaw -180, -135 and -90 are each matched by an image half a degree away. The
    // image at -44.5 is 45.5 degrees from shot 3, its nearest in yaw on the horizon, so it counts
    // as unplanned. Nothing was taken near shots 4 and 5, which are reported missing.
    const QString plan = f.path(QStringLiteral("plan.xml"));
    fixture::writeFile(plan,
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<papywizard version=\"c\">\n<shoot>\n"
        "<pict id=\"1\" bracket=\"1\"><position yaw=\"-180\" pitch=\"0\"/></pict>\n"
        "<pict id=\"2\" bracket=\"1\"><position yaw=\"-135\" pitch=\"0\"/></pict>\n"
        "<pict id=\"3\" bracket=\"1\"><position yaw=\"-90\" pitch=\"0\"/></pict>\n"
        "<pict id=\"4\" bracket=\"1\"><position yaw=\"90\" pitch=\"-60\"/></pict>\n"
        "<pict id=\"5\" bracket=\"1\"><position yaw=\"45\" pitch=\"30\"/></pict>\n"
        "</shoot>\n</papywizard>\n");
    const QString json = f.path(QStringLiteral("cov.json"));
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--against"), plan,
        QStringLiteral("--coverage-json"), json, folder});
    // Missing shots are a result and not a failure, so the status stays 0.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One summary, one line of counts and one line for each of the two missing shots.
    ASSERT_EQ(lines.size(), 4) << r.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("100_0001: 4 images, FC3411 \u2192 ") + json));
    EXPECT_EQ(lines[1], QStringLiteral("100_0001: 3 of 5 planned shots taken, 2 missing, 1 image far from every planned shot"));
    EXPECT_EQ(lines[2], QStringLiteral("100_0001: missing planned shot 4: yaw 90 pitch -60"));
    EXPECT_EQ(lines[3], QStringLiteral("100_0001: missing planned shot 5: yaw 45 pitch 30"));

    // The coverage document carries the same comparison for programs: missing shots by the id of
    // the plan, unplanned images by file. DJI_0004.JPG is the image at yaw -44.5.
    const QJsonObject report = QJsonDocument::fromJson(CliFixture::readFile(json)).object();
    const QJsonArray missing = report.value(QStringLiteral("missing_planned")).toArray();
    ASSERT_EQ(missing.size(), 2);
    EXPECT_EQ(missing[0].toObject().value(QStringLiteral("id")).toInt(), 4);
    const QJsonArray unplanned = report.value(QStringLiteral("unplanned_images")).toArray();
    ASSERT_EQ(unplanned.size(), 1);
    EXPECT_TRUE(unplanned[0].toObject().value(QStringLiteral("file")).toString().endsWith(QStringLiteral("DJI_0004.JPG")));
}

// The comparison's lines are what `--against` asks for: with no document beside them
// they are the result, for each pano folder of a card.
TEST_F(ImportCommand, TheComparisonAloneIsAResult)
{
    // Four images at yaw -179.5, -134.5, -89.5 and -44.5, and two in the next folder at the first
    // two of these. Both folders match the planned shot at -180 with their first image, which
    // leaves 3 and 1 images far from the plan.
    writePanoFolder(make(QStringLiteral("card/PANORAMA/100_0001")), 4);
    writePanoFolder(make(QStringLiteral("card/PANORAMA/100_0002")), 2);
    const QString plan = f.path(QStringLiteral("plan.xml"));
    fixture::writeFile(plan,
        "<papywizard><shoot><pict id=\"1\"><position yaw=\"-180\" pitch=\"0\"/></pict>"
        "<pict id=\"2\"><position yaw=\"90\" pitch=\"-60\"/></pict></shoot></papywizard>\n");
    // Taken after the plan was written, so that the plan belongs to the listing and a file added
    // by the run would stand out.
    const QStringList before = entriesOf(f.app.home.path());
    const CliResult r = f.run(
        {QStringLiteral("import"), QStringLiteral("--against"), plan, images.path() + QStringLiteral("/card")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The summaries have no arrow and no file names, as no document was asked for. Each folder is
    // compared with the whole plan separately, hence shot 2 is missing twice.
    EXPECT_EQ(lines,
        (QStringList{QStringLiteral("100_0001: 4 images, FC3411"),
            QStringLiteral("100_0001: 1 of 2 planned shots taken, 1 missing, 3 images far from every planned shot"),
            QStringLiteral("100_0001: missing planned shot 2: yaw 90 pitch -60"),
            QStringLiteral("100_0002: 2 images, FC3411"),
            QStringLiteral("100_0002: 1 of 2 planned shots taken, 1 missing, 1 image far from every planned shot"),
            QStringLiteral("100_0002: missing planned shot 2: yaw 90 pitch -60")}))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(entriesOf(f.app.home.path()), before) << "nothing written";
}

// A bad plan stops the run with status 2 before a document is written, and the message says which
// file and, where the content is at fault, the line and column.
TEST_F(ImportCommand, APlanThatCannotBeReadIsRefusedWithWhereBeforeAnyImage)
{
    const QString folder = writePanoFolder(make(QStringLiteral("100_0001")), 2);
    const QString plan = f.path(QStringLiteral("plan.xml"));
    fixture::writeFile(plan, "<papywizard>\n<shoot>\n<pict id=\"1\"><position yaw=\"x\" pitch=\"0\"/></pict>\n");
    const QString xml = f.path(QStringLiteral("out.xml"));
    const QString far = f.path(QStringLiteral("far.xml"));
    // 3e9 is a valid number, so the file parses, but it lies outside -360 to 360. Column 44 is the
    // end of the position tag: 13 characters for the pict tag and 31 for the position.
    fixture::writeFile(far, "<papywizard><shoot>\n<pict id=\"1\"><position yaw=\"3e9\" pitch=\"0\"/></pict>\n");
    const QString id = f.path(QStringLiteral("id.xml"));
    // 4294967297 is 2 to the power of 32 plus 1, which would silently become 1 if cut to 32 bits.
    // It is refused with the largest allowed value, 2147483647, named. Column 22 is the end of the
    // pict tag.
    fixture::writeFile(id, "<papywizard><shoot>\n<pict id=\"4294967297\"><position yaw=\"0\" pitch=\"0\"/></pict>\n");
    // Larger than any plan, and sparse: only the part up to the limit is read.
    const QString huge = f.path(QStringLiteral("huge.xml"));
    {
        // One byte over the limit is enough to be refused, and resize() reaches that size without
        // writing the content. The block closes the file before the command opens it.
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kLargestPlanBytes + 1));
    }
    const struct {
        QString against;
        QString named;
    } cases[] = {
        {plan, QStringLiteral("--against ") + plan + QStringLiteral(": line 3, column ")},
        {f.path(QStringLiteral("none.xml")), QStringLiteral("--against ") + f.path(QStringLiteral("none.xml")) + QStringLiteral(": ")},
        {far, QStringLiteral("--against ") + far + QStringLiteral(": line 2, column 44: the position's yaw 3e9 lies outside -360 to 360\n")},
        {id, QStringLiteral("--against ") + id + QStringLiteral(": line 2, column 22: the pict's id '4294967297' is no whole number up to 2147483647\n")},
        {huge, QStringLiteral("--against ") + huge + QStringLiteral(": the file is larger than 256 MB\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.against.toStdString());
        const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--against"), c.against,
            QStringLiteral("--xml"), xml, folder});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("zorvane import: ") + c.named)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(xml));
    }
}

// An output named like an image the import reads, directly, through a link or a
// second name, or the plan it compares with: nothing is written, nothing replaced.
TEST_F(ImportCommand, RefusesAnOutputThatWouldReplaceAFileItReads)
{
    // The output must be recognised as an input by the file it leads to and not by its spelling.
    // The cases use the plain path, a detour through the parent folder, a symbolic link, a hard
    // link and the plan itself.
    const QString folder = writePanoFolder(make(QStringLiteral("100_0001")), 2);
    const QString image = folder + QStringLiteral("/DJI_0001.JPG");
    const QByteArray before = CliFixture::readFile(image);
    const QString link = f.path(QStringLiteral("link.xml"));
    ASSERT_TRUE(QFile::link(image, link));
    const QString second = f.path(QStringLiteral("second.pto"));
    // A hard link is a second name of equal standing: resolving the path does not lead back to the
    // image, so the two can be matched only by the file's identity. The link needs both temporary
    // folders on one file system.
    ASSERT_EQ(::link(QFile::encodeName(image).constData(), QFile::encodeName(second).constData()), 0);
    const QString plan = f.path(QStringLiteral("plan.xml"));
    fixture::writeFile(plan, "<papywizard><shoot/></papywizard>\n");
    const QString other = f.path(QStringLiteral("other.svg"));
    // output is the option with its path as typed, input the path the import reads. other.svg is a
    // harmless second output that must not appear either, which shows the whole run is refused and
    // not just the one file.
    const struct {
        QStringList options;
        QString output;
        QString input;
    } cases[] = {
        {{QStringLiteral("--xml"), image}, QStringLiteral("--xml ") + image, image},
        {{QStringLiteral("--svg"), other, QStringLiteral("--xml"), folder + QStringLiteral("/../100_0001/DJI_0001.JPG")},
            QStringLiteral("--xml ") + folder + QStringLiteral("/../100_0001/DJI_0001.JPG"), image},
        {{QStringLiteral("--xml"), link, QStringLiteral("--svg"), other}, QStringLiteral("--xml ") + link, image},
        {{QStringLiteral("--pto"), second, QStringLiteral("--svg"), other}, QStringLiteral("--pto ") + second, image},
        {{QStringLiteral("--against"), plan, QStringLiteral("--coverage-json"), plan, QStringLiteral("--svg"), other},
            QStringLiteral("--coverage-json ") + plan, plan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        const CliResult r = f.run(QStringList{QStringLiteral("import")} + c.options + QStringList{folder});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("zorvane import: ") + c.output + QStringLiteral(" would replace ")
                                     + c.input + QStringLiteral(", which this import reads\n")))
            << r.err.toStdString();
        // Read through the image's own name after each case, so damage done through the link, the
        // hard link or the detour would be seen here.
        EXPECT_EQ(CliFixture::readFile(image), before);
        EXPECT_FALSE(QFileInfo::exists(other));
    }
    EXPECT_EQ(CliFixture::readFile(plan), QByteArray("<papywizard><shoot/></papywizard>\n"));
}

// The file does not exist yet, so the two outputs have to be recognised as one from their paths,
// without a file to compare.
TEST_F(ImportCommand, TwoOutputsOntoOneFileAreRefusedBeforeAnyImage)
{
    const QString folder = writePanoFolder(make(QStringLiteral("100_0001")), 2);
    const QString same = f.path(QStringLiteral("same.csv"));
    // The extra "./" makes the two arguments differ as text while they lead to the same file.
    const QString again = f.path(QStringLiteral("./same.csv"));
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--fill-csv"), same,
        QStringLiteral("--coverage-json"), again, folder});
    EXPECT_EQ(r.status, 2);
    // The message keeps both paths as typed. Both are filled in by one arg() call, so a path that
    // held a percent sign and a digit would not be taken for a placeholder.
    EXPECT_EQ(r.err.toStdString(), QStringLiteral("zorvane import: --coverage-json %1 and --fill-csv %2 name the "
                                                  "same file\nTry 'zorvane import --help'.\n")
                                       .arg(again, same)
                                       .toStdString());
    EXPECT_FALSE(QFileInfo::exists(same));
}

// An output option takes its FILE with --output-dir as without it, so a FILE there is
// refused rather than read as a folder; --formats names the documents, and the old
// switch form still works where nothing but an option or the end follows it.
TEST_F(ImportCommand, OutputsKeepTheirArityWithAnOutputFolder)
{
    // First an output option with a file beside --output-dir, then the accepted ways to ask for
    // documents, and last the refused combinations.
    const QString folder = writePanoFolder(make(QStringLiteral("100_0001")), 2);
    const QString out = f.path(QStringLiteral("out"));
    const QString pto = f.path(QStringLiteral("x.pto"));
    const CliResult withFile =
        f.run({QStringLiteral("import"), QStringLiteral("--output-dir"), out, QStringLiteral("--pto"), pto, folder});
    EXPECT_EQ(withFile.status, 2);
    EXPECT_TRUE(withFile.err.startsWith(QStringLiteral("zorvane import: --pto ") + pto +
                                        QStringLiteral(": with --output-dir the documents are named after their pano "
                                                       "folders; ask for them with --formats (e.g. --formats pto)\n")))
        << withFile.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(pto));

    // Four ways to ask for the same three documents. The XML comes even where it is not named. In
    // the third form --pto and --fill-csv are each followed by an option, and in the last
    // --fill-csv ends the line, so they are read as switches without a file.
    const QStringList forms[] = {
        {QStringLiteral("--output-dir"), out, QStringLiteral("--formats"), QStringLiteral("pto,fill-csv"), folder},
        {QStringLiteral("--output-dir=") + out, QStringLiteral("--formats=fill-csv,pto,xml"), folder},
        {QStringLiteral("--pto"), QStringLiteral("--fill-csv"), QStringLiteral("--output-dir"), out, folder},
        {QStringLiteral("--output-dir"), out, folder, QStringLiteral("--pto"), QStringLiteral("--fill-csv")},
    };
    for (const QStringList& form : forms) {
        SCOPED_TRACE(form.join(QLatin1Char(' ')).toStdString());
        // Emptied before each form, as documents left by the form before would make the listing
        // right even if this one wrote nothing.
        QDir(out).removeRecursively();
        const CliResult r = f.run(QStringList{QStringLiteral("import")} + form);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(entriesOf(out), (QStringList{QStringLiteral("100_0001.fill.csv"), QStringLiteral("100_0001.pto"),
                                      QStringLiteral("100_0001.xml")}));
    }

    // The last case names svg twice, once by the switch and once in the list. Both count as the
    // same request, so the refusal is worded as for a repeated option.
    const struct {
        QStringList arguments;
        QString named;
    } refusals[] = {
        {{QStringLiteral("--formats"), QStringLiteral("svg"), QStringLiteral("--xml"), QStringLiteral("-"), folder},
            QStringLiteral("--formats names the documents written into --output-dir; give that too")},
        {{QStringLiteral("--output-dir"), out, QStringLiteral("--formats"), QStringLiteral("svg,csv"), folder},
            QStringLiteral("--formats: 'csv' is none of xml,svg,pto,coverage-json,fill-csv,fill-xml,litchi,kmz,qgc-plan")},
        {{QStringLiteral("--output-dir"), out, QStringLiteral("--svg"), QStringLiteral("--formats"),
             QStringLiteral("svg"), folder},
            QStringLiteral("--svg given twice")},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.named.toStdString());
        // Without this the folder left by the accepted forms would still exist and the check at
        // the end of the loop would fail.
        QDir(out).removeRecursively();
        const CliResult r = f.run(QStringList{QStringLiteral("import")} + refusal.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.contains(refusal.named)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// Names are the file system's bytes: a folder and outputs whose names do not decode
// are read and written under the same bytes, and messages show them decoded.
TEST_F(ImportCommand, NamesThatAreNotUtf8ReachTheFileSystemAsTheSameBytes)
{
    const QByteArray base = QFile::encodeName(images.path());
    // The byte 0xFF never occurs in UTF-8, so this name cannot be decoded. System calls are used
    // here and below because a QString holding the decoded name would lose the byte.
    const QByteArray folderBytes = base + "/h\xff";
    ASSERT_EQ(::mkdir(folderBytes.constData(), 0700), 0);
    // The helper takes a QString path and so cannot write into the oddly named folder. The images
    // are made in a plain folder and then moved over by their bytes.
    const QString plain = writePanoFolder(make(QStringLiteral("plain")), 3);
    for (const char* name : {"/DJI_0001.JPG", "/DJI_0002.JPG", "/DJI_0003.JPG"})
        ASSERT_EQ(::rename(QFile::encodeName(plain + QLatin1String(name)).constData(), (folderBytes + name).constData()), 0);
    const QByteArray xmlBytes = base + "/out-\xff.xml";
    const QByteArray dirBytes = base + "/docs-\xfe";
    // Qt's temporary folder cannot remove what it cannot name.
    struct Removal {
        // Lists what has to be deleted by bytes. Files come before folders, because rmdir removes
        // empty folders only.
        std::vector<QByteArray> files, folders;
        // Runs on an early return from a failed ASSERT as well, and before the fixture's temporary
        // folder is removed, since a local object is destroyed ahead of the fixture's members.
        // Entries that were never created make unlink or rmdir fail, which is ignored.
        ~Removal()
        {
            for (const QByteArray& file : files)
                ::unlink(file.constData());
            for (const QByteArray& folder : folders)
                ::rmdir(folder.constData());
        }
    } removal{{folderBytes + "/DJI_0001.JPG", folderBytes + "/DJI_0002.JPG", folderBytes + "/DJI_0003.JPG", xmlBytes,
                  dirBytes + "/h\xff.xml"},
        {folderBytes, dirBytes}};

    // Decodes the bytes the way the command's arguments are decoded, in a form that
    // fileSystemName() can turn back into bytes. The assertion below makes sure that the name
    // really is one Qt's own encoding gets wrong.
    const QString folder = decodeArgument(folderBytes);
    const QString xml = decodeArgument(xmlBytes);
    ASSERT_NE(fileSystemName(folder), QFile::encodeName(folder));  // Qt's own decoding would lose the byte
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--xml"), xml, folder});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // In messages the byte appears as U+FFFD, both in the folder's name and in the output's path.
    EXPECT_EQ(r.err, QStringLiteral("h\uFFFD: 3 images, FC3411 \u2192 ") + shownName(xml) + QLatin1Char('\n'));
    struct stat st {};
    ASSERT_EQ(::stat(xmlBytes.constData(), &st), 0) << "no file under the argument's own bytes";
    // A lossy conversion would have created a file whose name contains a real U+FFFD, so its
    // absence is checked as well.
    EXPECT_FALSE(QFileInfo::exists(images.path() + QStringLiteral("/out-\uFFFD.xml")));
    QFile written;
    // QFile cannot be given this name, so the file is opened by its bytes and the descriptor is
    // handed over. AutoCloseHandle makes the QFile close it.
    const int fd = ::open(xmlBytes.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(written.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const QByteArray document = written.readAll();
    EXPECT_TRUE(document.contains("<papywizard")) << document.left(200).constData();
    // One pict element for each of the three images. The space in the pattern keeps longer element
    // names out of the count.
    EXPECT_EQ(document.count("<pict "), 3);

    // With --output-dir, made where it is missing, the document takes the folder's own bytes.
    const CliResult inDir = f.run({QStringLiteral("import"), QStringLiteral("--output-dir"),
        decodeArgument(dirBytes), folder});
    EXPECT_EQ(inDir.status, 0) << inDir.err.toStdString();
    // The document's name is the folder's byte h plus 0xFF with .xml added, inside an output
    // folder whose own name holds 0xFE. Both have to survive unchanged.
    EXPECT_EQ(::stat((dirBytes + "/h\xff.xml").constData(), &st), 0) << inDir.err.toStdString();

    // A Hugin project inside the folder names its images from there, as for any folder;
    // elsewhere it would need bytes its text cannot hold, and says so.
    const QByteArray ptoBytes = folderBytes + "/p.pto";
    // Registered before the run, because a project left in the folder would keep rmdir from
    // removing it.
    removal.files.push_back(ptoBytes);
    const CliResult pto = f.run({QStringLiteral("import"), QStringLiteral("--pto"), decodeArgument(ptoBytes),
        QStringLiteral("--svg"), f.path(QStringLiteral("h.svg")), folder});
    EXPECT_EQ(pto.status, 0) << pto.err.toStdString();
    const int ptoFd = ::open(ptoBytes.constData(), O_RDONLY);
    ASSERT_GE(ptoFd, 0);
    QFile project;
    ASSERT_TRUE(project.open(ptoFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    const QByteArray projectText = project.readAll();
    // A project lying beside its images names them by file name alone, so the undecodable folder
    // name is not needed in its text.
    EXPECT_TRUE(projectText.contains("n\"DJI_0001.JPG\"")) << projectText.constData();
    EXPECT_FALSE(projectText.contains("proc")) << projectText.constData();
    const CliResult ptoElsewhere = f.run(
        {QStringLiteral("import"), QStringLiteral("--pto"), f.path(QStringLiteral("p.pto")), folder});
    // Status 1 and not 2: the command line is fine, but this document cannot be written. No
    // partial project may be left behind.
    EXPECT_EQ(ptoElsewhere.status, 1);
    EXPECT_TRUE(ptoElsewhere.err.contains(QStringLiteral("--pto: the folder's name is not valid in the system's encoding")))
        << ptoElsewhere.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.path(QStringLiteral("p.pto"))));

    // The plan it is compared with, so named, too.
    const QByteArray planBytes = base + "/plan-\xff.xml";
    removal.files.push_back(planBytes);
    // Written by bytes for the same reason as the folder. Its one shot looks straight up at pitch
    // 90 while the three images lie on the horizon, so it is certain to be reported missing.
    ASSERT_TRUE(writeFileAtomicallyAt(planBytes,
        "<papywizard><shoot><pict id=\"1\"><position yaw=\"0\" pitch=\"90\"/></pict></shoot></papywizard>\n",
        nullptr));
    // h.svg exists from the run before and is simply replaced. Existing outputs are no obstacle as
    // long as the import does not read them.
    const CliResult against = f.run({QStringLiteral("import"), QStringLiteral("--against"), decodeArgument(planBytes),
        QStringLiteral("--svg"), f.path(QStringLiteral("h.svg")), folder});
    EXPECT_EQ(against.status, 0) << against.err.toStdString();
    EXPECT_TRUE(against.err.contains(QStringLiteral("h\uFFFD: missing planned shot 1: yaw 0 pitch 90")))
        << against.err.toStdString();

    const CliResult missing =
        f.run({QStringLiteral("import"), QStringLiteral("--xml"), xml, decodeArgument(base + "/g\xff")});
    EXPECT_EQ(missing.status, 1);
    // No file is involved here, only the message: a folder that is not there is shown by its full
    // path, with U+FFFD for the byte.
    EXPECT_EQ(missing.err, images.path() + QStringLiteral("/g\uFFFD: no such folder, nothing written\n"));
}

// The coverage counts one image per camera position, as the stitch does: a RAW file
// beside its JPEG is no shot of its own.
TEST_F(ImportCommand, TheCoverageCountsOneImagePerPosition)
{
    // Four images at four different yaws, hence four camera positions.
    const QString folder = writePanoFolder(make(QStringLiteral("pairs")), 4);
    // A byte copy under the RAW extension has the same tags, time and angles as its JPEG, which
    // makes the two a pair for one position.
    for (const char* name : {"DJI_0001", "DJI_0002", "DJI_0003", "DJI_0004"})
        ASSERT_TRUE(QFile::copy(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".JPG"),
            folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".DNG")));
    const QString json = f.path(QStringLiteral("pairs.json"));
    const CliResult r = f.run({QStringLiteral("import"), QStringLiteral("--coverage-json"), json, folder});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The summary counts files, 4 JPEG and 4 DNG, while the coverage counts positions. Counting 8
    // shots there would make the panorama look covered twice over.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("pairs: 8 images"))) << r.err.toStdString();
    const QJsonArray shots = QJsonDocument::fromJson(CliFixture::readFile(json)).object().value(QStringLiteral("shots")).toArray();
    EXPECT_EQ(shots.size(), 4) << CliFixture::readFile(json).left(400).constData();
}

}  // namespace
