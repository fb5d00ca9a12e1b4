// What the themes make of disabled controls, as drawn: a disabled menu entry, check
// box or tool button must look fainter than an enabled one, in the dark theme as in the
// light one, and the controls' outlines must stand out from the window.
#include "app_theme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

int lightness(QRgb c) { return QColor(c).lightness(); }

// How far the brightest and darkest pixels of a region stray from the window colour.
int contrast(const QImage& img, const QRect& region, const QColor& window)
{
    int most = 0;
    const QRect r = region & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            most = std::max(most, std::abs(lightness(img.pixel(x, y)) - window.lightness()));
    return most;
}

int brightest(const QImage& img, const QRect& region)
{
    int most = 0;
    const QRect r = region & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            most = std::max(most, lightness(img.pixel(x, y)));
    return most;
}

struct Theme {
    const char* name;
    void (*apply)(QApplication&);
    void (*sheet)(QApplication&);
    bool dark;
};
const Theme kThemes[] = {
    {"dark", &AppTheme::setDark, &AppTheme::nightCSS, true},
    {"light", &AppTheme::setLight, &AppTheme::dayCSS, false},
};

class DisabledLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSheet_ = qApp->styleSheet();
        savedPalette_ = QApplication::palette();
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(savedPalette_);
        qApp->setStyleSheet(savedSheet_);
    }
    static void apply(const Theme& t)
    {
        t.apply(*qApp);
        t.sheet(*qApp);
    }

private:
    QString savedSheet_;
    QPalette savedPalette_;
};

TEST_F(DisabledLook, ADisabledMenuEntryIsFainterThanAnEnabledOne)
{
    for (const Theme& t : kThemes) {
        SCOPED_TRACE(t.name);
        apply(t);
        QMenu menu;
        QAction* on = menu.addAction(QStringLiteral("Save XML ..."));
        QAction* off = menu.addAction(QStringLiteral("Save XML ..."));
        off->setEnabled(false);
        menu.ensurePolished();
        menu.adjustSize();
        const QImage img = menu.grab().toImage();
        const QColor window = menu.palette().color(QPalette::Window);
        const QRect onRow = menu.actionGeometry(on), offRow = menu.actionGeometry(off);
        const int enabled = contrast(img, onRow, window), disabled = contrast(img, offRow, window);
        EXPECT_GT(enabled, 80);
        EXPECT_GT(disabled, 15) << "still there";
        EXPECT_LT(disabled, enabled * 2 / 3) << "enabled " << enabled << " disabled " << disabled;
        if (t.dark) {
            EXPECT_LT(brightest(img, offRow), brightest(img, onRow)) << "no brighter than an enabled entry";
        }
    }
}

// The indicator of a check box as drawn: its outline (the box's edge) and its inside.
struct BoxLook {
    int edge;    // the outline's strongest difference from the window
    int inside;  // how far the inside strays from the window
};

BoxLook boxLook(QCheckBox& box)
{
    box.ensurePolished();
    box.adjustSize();
    const QImage img = box.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    // What the box sits on: the window around it, which is not disabled.
    const QColor window = box.palette().color(QPalette::Active, QPalette::Window);
    int edge = 0;
    for (int x = indicator.left(); x <= indicator.right(); ++x)
        edge = std::max({edge, contrast(img, QRect(x, indicator.top(), 1, 2), window),
                         contrast(img, QRect(x, indicator.bottom() - 1, 1, 2), window)});
    return BoxLook{edge, contrast(img, indicator.adjusted(4, 4, -4, -4), window)};
}

TEST_F(DisabledLook, CheckBoxesShowTheirEdgeAndADisabledOneSinksIntoTheWindow)
{
    for (const Theme& t : kThemes) {
        SCOPED_TRACE(t.name);
        apply(t);
        QCheckBox on(QStringLiteral("Linear")), off(QStringLiteral("Portrait"));
        off.setEnabled(false);
        const BoxLook enabled = boxLook(on), disabled = boxLook(off);
        EXPECT_GE(enabled.edge, 40) << "an outline that shows";
        EXPECT_GT(disabled.edge, 10) << "a disabled box is still there";
        EXPECT_LT(disabled.edge, enabled.edge);
        EXPECT_LE(disabled.inside, enabled.inside + 2) << "no lighter than an enabled box";
    }
}

TEST_F(DisabledLook, TheToolBarsOverflowChevronShowsInBothThemesAndFollowsAChange)
{
    QMainWindow window;
    QToolBar* bar = window.addToolBar(QStringLiteral("tools"));
    for (int i = 0; i < 20; ++i)
        bar->addAction(QStringLiteral("Command %1").arg(i));
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    auto* chevron = window.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(chevron, nullptr);
    ASSERT_TRUE(chevron->isVisible()) << "twenty commands do not fit in 300 pixels";
    for (const Theme& t : kThemes) {
        SCOPED_TRACE(t.name);
        apply(t);
        AppTheme::refreshToolbarChevrons(window);
        QApplication::processEvents();
        const QImage img = chevron->grab().toImage();
        const QColor background = chevron->palette().color(QPalette::Button);
        EXPECT_GT(contrast(img, img.rect(), background), 100);
    }
}

}  // namespace
