// The preview as a widget of its own: where it sits in the window and what it shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <functional>

#include "app_fixture.h"
#include "preview.h"
#include "preview_widget.h"

TEST(PreviewWidget, SitsOnItsRectangleBelowTheMenuAndToolBar)
{
    for (const char* platform : {"Linux", "Windows"}) {
        SCOPED_TRACE(platform);
        AppFixture f(QString::fromLatin1(platform));
        MainWindow& w = f.w();
        w.show();
        const QPoint corner = form(w).widget->mapTo(&w, QPoint(0, 0));
        EXPECT_EQ(corner, QPoint(20, form(w).menubar->height() + form(w).toolBar->height() + 100));
        EXPECT_EQ(form(w).widget->size(), QSize(540, 270));
        // The column slider right above it is no longer covered.
        EXPECT_FALSE(form(w).widget->geometry().intersects(form(w).horizontalSlider_H->geometry()));
    }
}

// Polygons that reach far outside the device are clipped to it before they are
// filled, so an edge pixel may come out one step off on a device of another size;
// everything else is the window's drawing as it was.
TEST(PreviewWidget, ShowsTheWindowsDrawingForEveryKindOfPlan)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    const auto expectSame = [&w](const char* what) {
        const QImage shown = shownPreview(w);
        const QImage drawn = drawnAtTheWindowsOffsets(w, w.planner().state());
        ASSERT_EQ(shown.size(), drawn.size()) << what;
        EXPECT_LE(differingPixels(shown, drawn), drawn.width() * drawn.height() / 1000) << what;
    };
    expectSame("no plan");
    w.planner().createXml();
    expectSame("the start-up plan");
    form(w).comboBox_P->setCurrentIndex(3);
    expectSame("a row-wise plan");
    form(w).actionSpark->trigger();
    expectSame("a GO4 pattern");
}

namespace {

// The rows and columns of the preview's top right, beside the central meridian, where
// pixels of the given kind lie.
struct Ink {
    QVector<int> rows;  // sorted
    int right = -1;     // rightmost column
};

Ink inkOfFigures(const QImage& shown, const std::function<bool(const QColor&)>& isInk)
{
    Ink ink;
    for (int y = 0; y < 60; ++y) {
        bool any = false;
        for (int x = 273; x < shown.width(); ++x) {
            if (isInk(shown.pixelColor(x, y))) {
                any = true;
                ink.right = std::max(ink.right, x);
            }
        }
        if (any)
            ink.rows.append(y);
    }
    return ink;
}

// Runs of consecutive rows.
int bands(const QVector<int>& rows)
{
    int n = 0;
    for (int i = 0; i < rows.size(); ++i)
        n += i == 0 || rows[i] != rows[i - 1] + 1;
    return n;
}

}  // namespace

// The two lines of plan figures, on the platform with the larger fonts too, stay
// apart, inside the preview, and readable on a white sky as on a black one.
TEST(PreviewWidget, PlanFiguresAreTwoLinesInsideThePreviewOnBrightAndDarkSkies)
{
    for (const char* platform : {"Linux", "Windows"}) {
        AppFixture f(QString::fromLatin1(platform));
        MainWindow& w = f.w();
        form(w).comboBox_D->setCurrentIndex(21);  // M4PT, a long lens: 21x12, the longest figures
        form(w).spinBoxCut->setValue(40);
        w.planner().optimize();
        w.show();
        const struct {
            const char* sky;
            QColor colour;
            std::function<bool(const QColor&)> isInk;  // the text's own colour or its outline's
        } skies[] = {
            {"white", Qt::white, [](const QColor& c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }},
            {"black", Qt::black, [](const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }},
        };
        for (const auto& sky : skies) {
            SCOPED_TRACE(std::string(platform) + ", " + sky.sky + " sky");
            const QString path = f.home.path() + QStringLiteral("/") + QString::fromLatin1(sky.sky) + QStringLiteral(".png");
            QImage picture(540, 270, QImage::Format_RGB32);
            picture.fill(sky.colour);
            ASSERT_TRUE(picture.save(path));
            f.dialogs.fileAnswers.push_back(path);
            form(w).actionLoad_Pano->trigger();

            const Ink ink = inkOfFigures(shownPreview(w), sky.isInk);
            EXPECT_FALSE(ink.rows.isEmpty()) << "the figures cannot be seen";
            EXPECT_EQ(bands(ink.rows), 2) << "two lines, apart from each other";
            EXPECT_LT(ink.rows.last(), 30) << "at the top";
            EXPECT_LE(ink.right, 537) << "inside the right edge";
        }
    }
}
