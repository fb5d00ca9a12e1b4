// The coverage drawn over the preview: the extra shots and the missing planned shots
// in colours of their own, the figure lines, and an outdated plan's coverage dimmed
// under a note that reads at a glance.
#include "coverage_overlay.h"
#include "preview.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The four faces of a cube around the horizon: the top and bottom faces are open.
Plan cubeRing()
{
    Plan p;
    p.lens = Lens{90, 90, 4000, 3000};
    for (double yaw : {0.0, 90.0, 180.0, 270.0}) {
        Shot s;
        s.pictures = {Picture{static_cast<int>(p.shots.size()) + 1, 1}};
        s.yaw = yaw;
        p.shots.append(s);
    }
    return p;
}

QImage drawn(const CoverageView& view, bool outdated)
{
    QImage img(preview::kWidth, preview::kHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintCoverageOverlay(p, view, 0, 0, outdated);
    return img;
}

// Preview pixel of a direction.
QPoint at(double yaw, double pitch) { return QPoint(int((yaw + 180) * 1.5), int((90 - pitch) * 1.5)); }

TEST(CoverageOverlay, ExtraShotsAndMissingPlannedShotsInColoursOfTheirOwn)
{
    CoverageView view = coverageViewOf(cubeRing(), 90);
    ASSERT_EQ(view.fill.shots.size(), 2) << "one straight up, one straight down";
    view.missing = {PlannedShot{7, -90, 30}};
    const QImage img = drawn(view, false);
    // The disc of the first extra shot beside its number, at the top edge it is held to.
    const FillShot& first = view.fill.shots[0];
    const QPoint centre = at(first.yaw, 88);
    const QPoint disc = centre + QPoint(centre.x() < 8 ? 5 : -5, 0);
    EXPECT_EQ(QColor(img.pixel(disc)).rgb(), coverage_overlay::kFillMarker.rgb());
    // The missing shot's crossed square: its colour on the square's left edge.
    const QPoint edge = at(-90, 30) + QPoint(-6, 3);
    EXPECT_EQ(QColor(img.pixel(edge)).rgb(), coverage_overlay::kMissingMarker.rgb());

    const QStringList lines = coverageLines(view);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1].toStdString(), "2 extra shots close 33.3 %");
    EXPECT_EQ(lines[2].toStdString(), "1 planned shot missing");
}

TEST(CoverageOverlay, AnOutdatedPlansCoverageIsDimmedUnderALargeNote)
{
    const CoverageView view = coverageViewOf(cubeRing(), 90);
    const QImage plain = drawn(view, false);
    const QImage outdated = drawn(view, true);
    // A direction in the open top face, clear of marks and labels.
    const QPoint hole = at(90, 60);
    EXPECT_LT(qAlpha(outdated.pixel(hole)), qAlpha(plain.pixel(hole)));
    EXPECT_GT(qAlpha(plain.pixel(hole)), 0);
    // The note's band covers the top of the left half, opaque over the small note beneath.
    for (const QPoint& p : {QPoint(3, 3), QPoint(260, 32)})
        EXPECT_EQ(qAlpha(outdated.pixel(p)), 255) << p.x() << "," << p.y();
}

TEST(CoverageOverlay, AClosedSphereSaysSoAndMarksNothing)
{
    Plan closed = cubeRing();
    for (double pitch : {90.0, -90.0}) {
        Shot s;
        s.pictures = {Picture{static_cast<int>(closed.shots.size()) + 1, 1}};
        s.pitch = pitch;
        closed.shots.append(s);
    }
    const CoverageView view = coverageViewOf(closed);
    EXPECT_TRUE(view.fill.shots.isEmpty());
    EXPECT_EQ(coverageLines(view).value(1).toStdString(), "no holes: the sphere is closed");
    const QImage img = drawn(view, false);
    // Above the figure lines (and the warnings of pictures that only touch).
    const int figures = preview::kHeight - 16 * coverageLines(view).size() - 8;
    int marked = 0;
    for (int y = 0; y < figures; ++y)
        for (int x = 0; x < img.width(); ++x)
            marked += qAlpha(img.pixel(x, y)) > 0;
    EXPECT_EQ(marked, 0) << "only the figure lines at the bottom";
}

TEST(CoverageOverlay, AnImportCountsEachPositionOnceWithItsImagesLens)
{
    // The cube ring imported as RAW+JPEG pairs from a 26 mm lens; the plan's own lens,
    // from the camera list, would be another.
    Plan imported;
    imported.lens = Lens{90, 90, 4000, 3000};
    for (double yaw : {0.0, 90.0, 180.0, 270.0})
        for (const char* extension : {"DNG", "JPG"}) {
            Shot s;
            s.pictures = {Picture{static_cast<int>(imported.shots.size()) + 1, 1}};
            s.yaw = yaw;
            s.file = QStringLiteral("/card/100_0001/DJI_%1.%2").arg(int(yaw) / 90 + 1, 4, 10, QLatin1Char('0')).arg(QLatin1String(extension));
            s.width = 4000;
            s.height = 3000;
            s.focal35 = 26.0;
            imported.shots.append(s);
        }
    // The RAW file of the first pair was read without angles.
    imported.shots[0].noAngles = QStringLiteral("XMP Toolkit error 201");

    const CoverageView view = coverageViewOf(imported);
    ASSERT_EQ(view.coverage.shots.size(), 4) << "one image per position";
    EXPECT_NEAR(view.coverage.hfov, 67.30, 0.01) << "the images' 26 mm, not the plan's lens";
    // The warnings still name the image read without angles, though the count leaves it out.
    ASSERT_FALSE(view.warnings.isEmpty());
    EXPECT_TRUE(view.warnings.front().contains(QStringLiteral("DJI_0001.DNG"))) << view.warnings.front().toStdString();
    // A 67-degree ring leaves the poles open and joined by the seams: one hole that
    // reaches beyond the tilt of 0, left to zenith shots.
    EXPECT_NEAR(view.fill.reachPitch, view.coverage.vfov / 2, 1e-9);
    EXPECT_GT(view.fill.openSkyPercent, 20);
    EXPECT_TRUE(view.fill.shots.isEmpty());
}

}  // namespace
