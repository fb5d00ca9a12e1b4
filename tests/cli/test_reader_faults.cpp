// The import as a user runs it on a card holding images that crash or hang exiv2:
// each costs itself, named, and the program, the card's other folders and Ctrl-C
// work as ever; no helper outlives the run.
#include "cli_fixture.h"
#include "import/hostile_images.h"
#include "import/processes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

#ifdef ZORVANE_EXECUTABLE
struct ImportRun {
    bool finished = false;
    QProcess::ExitStatus exit = QProcess::NormalExit;
    int status = -1;
    QString err;
};

ImportRun import(const QStringList& arguments, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    int seconds = 120)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(ZORVANE_EXECUTABLE), QStringList{QStringLiteral("import")} + arguments);
    ImportRun r;
    r.finished = p.waitForFinished(seconds * 1000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.exit = p.exitStatus();
    r.status = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The image exiv2 overflows its stack on, first or later in its folder, is reported
// with the reason; its folder and the card's later folders are written.
TEST(ReaderFaults, AnImageThatCrashesTheReaderCostsThatImageOnly)
{
    ASSERT_TRUE(processes::adoptOrphans());
    for (const char* crashing : {"DJI_0001.JPG", "DJI_0004.JPG"}) {
        SCOPED_TRACE(crashing);
        QTemporaryDir card, out;
        const QString first = writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0001"), 5);
        writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0002"), 3);
        const QString bad = first + QLatin1Char('/') + QLatin1String(crashing);
        ASSERT_TRUE(hostile::writeCrwHeap(bad));

        const ImportRun r = import({QStringLiteral("--output-dir"), out.path(), card.path()});
        ASSERT_TRUE(r.finished);
        ASSERT_EQ(r.exit, QProcess::NormalExit) << r.err.toStdString();
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: %1: %2: the metadata reader crashed on this image (SIGSEGV)\n")
                                       .arg(QLatin1String(crashing), bad)))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("100_0001: 5 images (1 unreadable)"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("100_0002: 3 images"))) << r.err.toStdString();
        for (const char* document : {"/100_0001.xml", "/100_0002.xml"})
            EXPECT_TRUE(CliFixture::readFile(out.path() + QLatin1String(document)).startsWith("<?xml")) << document;
        EXPECT_TRUE(processes::leftRunning().empty());
    }
}

#ifdef ZORVANE_CUT_UNDER_MAPPING
// A DNG cut short right after exiv2 mapped it (a card copied again over the folder)
// ends the reader with SIGBUS: the image is named, the import and its other folders
// go on.
TEST(ReaderFaults, AnImageCutShortUnderTheReadersMappingCostsThatImageOnly)
{
    ASSERT_TRUE(processes::adoptOrphans());
    QTemporaryDir card, out;
    const QString first = writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0001"), 4);
    writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0002"), 3);
    const QString dng = first + QStringLiteral("/DJI_0005.DNG");
    fixture::writeFile(dng, hostile::tinyTiff());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZORVANE_CUT_UNDER_MAPPING));
    env.insert(QStringLiteral("CUT_UNDER_MAPPING"), QFileInfo(dng).canonicalFilePath());

    const ImportRun r = import({QStringLiteral("--output-dir"), out.path(), card.path()}, env);
    ASSERT_TRUE(r.finished);
    ASSERT_EQ(r.exit, QProcess::NormalExit) << r.err.toStdString();
    EXPECT_EQ(r.status, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("100_0001: DJI_0005.DNG: %1: the metadata reader crashed on this image (SIGBUS)\n").arg(dng)))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("100_0002: 3 images"))) << r.err.toStdString();
    for (const char* document : {"/100_0001.xml", "/100_0002.xml"})
        EXPECT_TRUE(CliFixture::readFile(out.path() + QLatin1String(document)).startsWith("<?xml")) << document;
    EXPECT_TRUE(processes::leftRunning().empty());
}
#endif

// A sparse 1 TB "JPEG", whose zeros exiv2 would scan for hours: Ctrl-C and SIGTERM
// end the import while a helper is at it, and the helpers end with it.
TEST(ReaderFaults, ASignalEndsAnImportThatReadsAHugeSparseImage)
{
    ASSERT_TRUE(processes::adoptOrphans());
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QTemporaryDir card, out;
        const QString folder = writePanoFolder(card.path() + QStringLiteral("/DCIM/PANORAMA/100_0001"), 3);
        ASSERT_TRUE(hostile::writeSparseJpeg(folder + QStringLiteral("/DJI_0002.JPG")));
        QProcess p;
        p.start(QStringLiteral(ZORVANE_EXECUTABLE),
            {QStringLiteral("import"), QStringLiteral("--output-dir"), out.path(), card.path()});
        ASSERT_TRUE(p.waitForStarted());
        // Long enough for a helper to be deep in the zeros.
        ASSERT_FALSE(p.waitForFinished(1500));
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(p.processId()), signal);
        const bool ended = p.waitForFinished(10000);
        if (!ended)
            p.kill();
        EXPECT_TRUE(ended);
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_TRUE(processes::leftRunning().empty());
    }
}
#endif

}  // namespace
