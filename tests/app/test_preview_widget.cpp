// The preview as a widget of its own: where it sits in the window and what it shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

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
        const QPoint corner = w.widget->mapTo(&w, QPoint(0, 0));
        EXPECT_EQ(corner, QPoint(20, w.menubar->height() + w.toolBar->height() + 100));
        EXPECT_EQ(w.widget->size(), QSize(540, 270));
        // The column slider right above it is no longer covered.
        EXPECT_FALSE(w.widget->geometry().intersects(w.horizontalSlider_H->geometry()));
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
        const QImage drawn = drawnAtTheWindowsOffsets(w, w.state);
        ASSERT_EQ(shown.size(), drawn.size()) << what;
        EXPECT_LE(differingPixels(shown, drawn), drawn.width() * drawn.height() / 1000) << what;
    };
    expectSame("no plan");
    w.create();
    expectSame("the start-up plan");
    w.comboBox_P->setCurrentIndex(3);
    expectSame("a row-wise plan");
    w.load_Spark();
    expectSame("a GO4 pattern");
}
