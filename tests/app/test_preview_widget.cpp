// The preview as a widget of its own: where it sits in the window and what it shows.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app_fixture.h"
#include "preview.h"
#include "preview_widget.h"

namespace {

// The drawing as the window's surface has always received it, cut to the preview.
QImage drawnAtTheWindowsOffsets(MainWindow& w)
{
    QImage surface(w.size(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    {
        QPainter p(&surface);
        QBrush brush = w.brush;
        paintScreenPreview(p, w.state, PreviewFrame{w.xoffset, w.yoffset, w.fs}, w.grafik, w.pen, brush);
    }
    return surface.copy(w.xoffset, w.yoffset, preview::kWidth, preview::kHeight);
}

}  // namespace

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
        const QImage shown = w.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = drawnAtTheWindowsOffsets(w).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), drawn.size()) << what;
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += shown.pixel(x, y) != drawn.pixel(x, y);
        EXPECT_LE(differing, drawn.width() * drawn.height() / 1000) << what;
    };
    expectSame("no plan");
    w.create();
    expectSame("the start-up plan");
    w.comboBox_P->setCurrentIndex(3);
    expectSame("a row-wise plan");
    w.load_Spark();
    expectSame("a GO4 pattern");
}
