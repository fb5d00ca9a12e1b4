// The window keeps at least its start-up size: its controls sit at fixed places, so a
// smaller window would cover the status bar and the text area's scroll bars.
#include "app_fixture.h"

#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Bottom edge of a widget in the window's coordinates.
int bottomInWindow(const QWidget* widget, const QWidget* window)
{
    return widget->mapTo(window, QPoint(0, widget->height() - 1)).y();
}

int topInWindow(const QWidget* widget, const QWidget* window) { return widget->mapTo(window, QPoint(0, 0)).y(); }

TEST(WindowSize, CannotShrinkBelowItsStartUpSizeButCanGrow)
{
    for (const char* platform : {"Linux", "Windows"}) {
        SCOPED_TRACE(platform);
        AppFixture f(QString::fromLatin1(platform));
        MainWindow& w = f.w();
        const QSize startUp = w.size();
        EXPECT_EQ(startUp, QSize(830, 701));
        EXPECT_EQ(w.minimumSize(), startUp);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const int startUpStatusTop = topInWindow(form(w).statusbar, &w);
        const int startUpTextBottom = bottomInWindow(form(w).textEdit, &w);

        struct Attempt {
            QSize asked;
            QSize given;
        };
        const Attempt attempts[] = {
            {{400, 300}, startUp},
            {{829, 701}, startUp},
            {{830, 700}, startUp},
            {{200, 900}, {830, 900}},
            {{1000, 800}, {1000, 800}},
        };
        for (const Attempt& a : attempts) {
            SCOPED_TRACE(testing::Message() << a.asked.width() << "x" << a.asked.height());
            w.resize(a.asked);
            w.repaint();  // the text area follows the window's height when it paints
            EXPECT_EQ(w.size(), a.given);

            // The status bar never climbs over the preview or further over the text area
            // than at start-up.
            const int statusTop = topInWindow(form(w).statusbar, &w);
            EXPECT_GE(statusTop, startUpStatusTop);
            EXPECT_LE(bottomInWindow(form(w).widget, &w), statusTop);
            EXPECT_LE(bottomInWindow(form(w).textEdit, &w) - statusTop, startUpTextBottom - startUpStatusTop);
        }
        w.hide();
    }
}

}  // namespace
