// The coverage drawn over the preview: the extra shots and the missing planned shots
// in colours of their own, the figure lines, and an outdated plan's coverage dimmed
// under a note that reads at a glance.
#include "coverage_overlay.h"
#include "preview.h"

#include <QImage>
#include <QLineF>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

// A grid that lacks three of its shots, with those as missing planned shots and two
// more beside them: holes, their rings, extra shots and missing marks crowd together.
CoverageView crowdedView()
{
    Plan plan;
    plan.lens = Lens{60, 45, 4000, 3000};
    int id = 0;
    auto add = [&](double yaw, double pitch) {
        Shot s;
        s.pictures = {Picture{++id, 1}};
        s.yaw = yaw;
        s.pitch = pitch;
        plan.shots.append(s);
    };
    for (double pitch : {-60.0, -20.0, 20.0, 60.0})
        for (int column = 0; column < 9; ++column)
            add(column * 40.0 - 180, pitch);
    add(0, -90);
    add(0, 90);
    const QVector<int> gone{12, 14, 22};  // two apart in one row, one in the next
    QVector<PlannedShot> missing;
    for (int i = gone.size() - 1; i >= 0; --i) {
        const Shot& s = plan.shots[gone[i]];
        missing.prepend(PlannedShot{gone[i] + 1, s.yaw, s.pitch});
        plan.shots.remove(gone[i]);
    }
    CoverageView view = coverageViewOf(plan, 90);
    view.missing = missing;
    view.missing.append(PlannedShot{50, missing[0].yaw + 6, missing[0].pitch - 4});
    view.missing.append(PlannedShot{51, 179, 88});
    return view;
}

}  // namespace

TEST(CoverageOverlay, LabelsKeepOffEachOtherTheMarksAndTheDiscs)
{
    const CoverageView view = crowdedView();
    ASSERT_GE(view.coverage.holes.size(), 3);
    ASSERT_GE(view.fill.shots.size(), 3);
    const OverlayLayout layout = overlayLayout(view);
    const QRectF preview(0, 0, preview::kWidth, preview::kHeight);
    QVector<OverlayText> labels, fixed;
    for (const OverlayText& t : layout.texts)
        (t.kind == OverlayText::Kind::HoleLabel || t.kind == OverlayText::Kind::MissingLabel ? labels : fixed).append(t);
    ASSERT_EQ(labels.size(), 3 + view.missing.size());
    for (int i = 0; i < labels.size(); ++i) {
        const OverlayText& a = labels[i];
        EXPECT_TRUE(preview.contains(a.rect)) << a.text.toStdString();
        for (int j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(a.rect.intersects(labels[j].rect)) << a.text.toStdString() << " on " << labels[j].text.toStdString();
        for (const OverlayText& f : fixed)
            EXPECT_FALSE(a.rect.intersects(f.rect)) << a.text.toStdString() << " on " << f.text.toStdString();
        for (const QRectF& mark : layout.marks)
            EXPECT_FALSE(a.rect.intersects(mark)) << a.text.toStdString() << " on a mark";
        // Near what it names: within a few label heights of its mark.
        EXPECT_LT(QLineF(a.rect.center(), a.anchor).length(), 90) << a.text.toStdString();
    }
    // The extra shots are told apart from the shots' own numbers.
    int extra = 0;
    for (const OverlayText& t : fixed) {
        if (t.kind == OverlayText::Kind::ExtraShot) {
            EXPECT_EQ(t.text, extraShotLabel(extra++));
        }
    }
    EXPECT_EQ(extra, view.fill.shots.size());
    EXPECT_EQ(extraShotLabel(0).toStdString(), "E1");
    EXPECT_EQ(extraShotLabel(11).toStdString(), "E12");
}

TEST(CoverageOverlay, FigureLinesBreakBetweenTheirPartsAndStayLegible)
{
    CoverageView view = crowdedView();
    view.warnings = QStringList{
        QStringLiteral("Shot 60 shares only 0.0 % of its picture with the other shots: too little to be joined")};
    const OverlayLayout layout = overlayLayout(view);
    QStringList shown;
    for (const OverlayText& t : layout.texts)
        if (t.kind == OverlayText::Kind::Figures) {
            EXPECT_LE(t.rect.right(), preview::kWidth - 2) << t.text.toStdString();
            EXPECT_FALSE(t.text.contains(QStringLiteral("\u2026")) || t.text.endsWith(QStringLiteral("...")));
            shown << t.text;
        }
    // Every part of every line is there, in order.
    const QString all = coverageLines(view).join(QStringLiteral(" \u00b7 "));
    EXPECT_EQ(shown.join(QStringLiteral(" \u00b7 ")).toStdString(), all.toStdString());
    EXPECT_GT(shown.size(), coverageLines(view).size()) << "the coverage line is too long for one";

    // The figures and the hole labels: legible over the shading and the discs.
    const QImage img = drawn(view, false);
    for (const OverlayText& t : layout.texts) {
        if (t.kind != OverlayText::Kind::Figures && t.kind != OverlayText::Kind::HoleLabel)
            continue;
        // White letters in a dark rim, whatever lies beneath.
        int brightest = 0, darkest = 255;
        const QRect box = t.rect.toAlignedRect() & img.rect();
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = QColor::fromRgba(img.pixel(x, y));
                if (c.alpha() < 200)
                    continue;
                brightest = std::max(brightest, c.lightness());
                darkest = std::min(darkest, c.lightness());
            }
        EXPECT_GE(brightest, 230) << t.text.toStdString();
        EXPECT_LE(darkest, 80) << t.text.toStdString();
    }
    const OverlayText& first = *std::find_if(layout.texts.begin(), layout.texts.end(),
        [](const OverlayText& t) { return t.kind == OverlayText::Kind::Figures; });
    const QColor veil = QColor::fromRgba(img.pixel(int(first.rect.right()) - 1, int(first.rect.top()) + 1));
    EXPECT_GT(veil.alpha(), 100);
    EXPECT_LT(veil.lightness(), 80) << "a dark veil under the figures";
}
