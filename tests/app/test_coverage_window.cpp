// "Show coverage" in the window: the holes of the plan shown, following every new plan,
// and nothing of it while it is off.
#include "app_fixture.h"
#include "coverage_overlay.h"
#include "import/dji_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage previewPixels(MainWindow& w) { return form(w).widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A shaded pixel leans to the magenta of the uncovered sky.
bool shaded(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return c.red() > c.green() + 60 && c.blue() > c.green() + 40;
}

}  // namespace

TEST(CoverageWindow, OffAtStartAndLeavesThePreviewAsItWas)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    EXPECT_TRUE(form(w).actionShow_coverage->isCheckable());
    EXPECT_FALSE(form(w).actionShow_coverage->isChecked());
    w.planner().createXml();
    const QImage before = previewPixels(w);
    form(w).actionShow_coverage->trigger();
    EXPECT_NE(previewPixels(w), before);
    form(w).actionShow_coverage->trigger();
    EXPECT_EQ(w.coverageShown(), nullptr);
    EXPECT_EQ(previewPixels(w), before);
}

TEST(CoverageWindow, TheZenithShotsCloseTheHoleAtTheTop)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    form(w).actionShow_coverage->trigger();
    form(w).comboBox_Z->setCurrentIndex(0);  // X3, tarvio left right spherical, no zenith shots
    w.planner().createXml();
    ASSERT_NE(w.coverageShown(), nullptr);
    ASSERT_FALSE(w.coverageShown()->coverage.holes.isEmpty());
    EXPECT_GT(w.coverageShown()->coverage.holes.front().pitch, 80) << "the largest hole is the open top";
    EXPECT_TRUE(shaded(previewPixels(w), 100, 2)) << "the sky above the top row is shaded";
    EXPECT_TRUE(coverageFigures(w.coverageShown()->coverage).startsWith(QStringLiteral("covered ")));

    form(w).comboBox_Z->setCurrentIndex(3);  // 9 zenith shots: the camera handler makes the plan anew
    ASSERT_NE(w.coverageShown(), nullptr);
    for (const CoverageHole& hole : w.coverageShown()->coverage.holes)
        EXPECT_LT(hole.pitch, 60) << "no hole left at the top, " << hole.areaPercent << " % at pitch " << hole.pitch;
    EXPECT_FALSE(shaded(previewPixels(w), 100, 2));
}

TEST(CoverageWindow, ImportedImagesWithoutAnglesAreNamed)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeFolder(f.home, QStringLiteral("flight"));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i),
                                          fixture::djiShot(QStringLiteral("FC3411"), QStringLiteral("2026:05:01 10:00:00"),
                                                           QStringLiteral("+0.00"), QStringLiteral("+0.00"),
                                                           QStringLiteral("+0.00"), QStringLiteral("+0.00"),
                                                           QStringLiteral("+50.00"))));
    form(w).actionShow_coverage->trigger();
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_NE(w.coverageShown(), nullptr);
    ASSERT_EQ(w.coverageShown()->warnings.size(), 1);
    EXPECT_TRUE(w.coverageShown()->warnings.front().contains(QStringLiteral("firmware fault")));
}
