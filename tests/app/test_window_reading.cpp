// The window program reads the images of "Create XML from Exif..." and of its stitch
// through helper processes: an image that crashes exiv2 costs that image, named in the
// window's message or the stitch's failure, and the window goes on; no helper
// outlives it.
#include "import/dji_fixture.h"
#include "import/hostile_images.h"
#include "import/processes.h"

#include "folder_stitcher.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>

namespace {

#ifdef ZORVANE_WINDOW_IMPORT
// Three DJI pictures in CARD/100_0001, the second a CRW heap that overflows exiv2's stack.
QString folderWithACrashingImage(const QString& card, QString& bad)
{
    const QString folder = card + QStringLiteral("/100_0001");
    QDir().mkpath(folder);
    for (int i : {1, 2, 3})
        fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i),
            fixture::djiShot(QStringLiteral("FC3411"), QStringLiteral("2026:05:01 10:00:0%1").arg(i),
                QStringLiteral("+%1.00").arg(i * 90), QStringLiteral("-10.00"), QStringLiteral("+0.00"),
                QStringLiteral("+0.00"), QStringLiteral("+50.20")));
    bad = folder + QStringLiteral("/DJI_0002.JPG");
    hostile::writeCrwHeap(bad);
    return folder;
}

TEST(WindowReading, AnImageThatCrashesTheReaderIsNamedAndTheWindowGoesOn)
{
    ASSERT_TRUE(processes::adoptOrphans());
    QTemporaryDir home, card;
    QString bad;
    const QString folder = folderWithACrashingImage(card.path(), bad);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(QStringLiteral(ZORVANE_WINDOW_IMPORT), {folder});
    const bool ended = window.waitForFinished(120000);
    if (!ended)
        window.kill();
    ASSERT_TRUE(ended);
    const QString out = QString::fromUtf8(window.readAllStandardOutput());
    ASSERT_EQ(window.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("box Images not read\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(
        QStringLiteral("\nDJI_0002.JPG: %1: the metadata reader crashed on this image (SIGSEGV)\n").arg(bad)))
        << out.toStdString();
    // The other two images are in the document.
    const QString document = out.mid(out.indexOf(QStringLiteral("imported\n")));
    EXPECT_TRUE(document.contains(QStringLiteral(" 2 pictures<"))) << out.toStdString();
    EXPECT_TRUE(processes::leftRunning().empty());
}

// The window's stitch (File, Stitch with Hugin) fails on the folder, naming the image,
// before any tool runs; the window's process lives on.
TEST(WindowReading, TheStitchOfAFolderWithAnImageThatCrashesTheReaderFailsNamingIt)
{
    ASSERT_TRUE(processes::adoptOrphans());
    QTemporaryDir card, out;
    QString bad;
    const QString folder = folderWithACrashingImage(card.path(), bad);
    const HuginStitcher stitcher(qEnvironmentVariable("PATH"), QStringLiteral(ZORVANE_WINDOW_IMPORT));
    const std::atomic<bool> cancel{false};
    const FolderReport report = stitcher.stitch({folder, out.path(), false}, cancel, [](StitchStage) {});
    EXPECT_EQ(report.outcome, FolderOutcome::Failed);
    EXPECT_EQ(report.error,
        QStringLiteral("unreadable image DJI_0002.JPG: %1: the metadata reader crashed on this image (SIGSEGV)").arg(bad));
    // No work folder left, and no panorama.
    const QStringList left = QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : left)
        EXPECT_TRUE(name.endsWith(QLatin1String(".json"))) << name.toStdString();
    EXPECT_TRUE(processes::leftRunning().empty());
}
#endif

}  // namespace
