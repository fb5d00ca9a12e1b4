/*
 * Chooses a dark or a light look and puts it on the running application: style, palette, tooltip
 * sheet, tool bar overflow pictures and the Windows title bar. A decision goes from the platform's
 * reading to an Appearance, then to darkFor, which falls back to the hour when the system gives no
 * answer, and applyDark carries out the result. On Linux a portal that has answered is also
 * watched, and its later announcements pass through a single-shot timer into the same two steps.
 * Registering a window only stores it, so it has to be registered before the theme is applied for
 * its title bar to be coloured.
 */
#include "app_theme.h"

#include "clock.h"
#include "theme_style.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QWidget>

namespace {

// Built on first use and kept until the program ends, which meets the rule that the platform must
// outlive a theme holding it by reference.
const ThemePlatform& systemPlatform()
{
    static const SystemThemePlatform platform;
    return platform;
}

const Clock& systemClock()
{
    static const SystemClock clock;
    return clock;
}

// A default-constructed palette starts from the application's current one, so roles
// left out here keep whatever the style and system gave the application.
QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(46, 47, 48, 255));
    p.setColor(QPalette::WindowText, QColor(208, 208, 208, 255));
    p.setColor(QPalette::Light, QColor(255, 255, 255, 255));
    p.setColor(QPalette::Midlight, QColor(227, 227, 227, 255));
    p.setColor(QPalette::Dark, QColor(64, 66, 68, 255));
    p.setColor(QPalette::Mid, QColor(160, 160, 160, 255));
    p.setColor(QPalette::Text, QColor(208, 208, 208, 255));
    p.setColor(QPalette::BrightText, QColor(255, 51, 51, 255));
    p.setColor(QPalette::Button, QColor(64, 66, 68, 255));
    p.setColor(QPalette::ButtonText, QColor(208, 208, 208, 255));
    p.setColor(QPalette::Base, QColor(46, 47, 48, 255));
    p.setColor(QPalette::Shadow, QColor(105, 105, 105, 255));
    p.setColor(QPalette::Highlight, QColor(0, 0, 0, 102));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255, 255));
    p.setColor(QPalette::Link, QColor(0, 122, 244, 255));
    p.setColor(QPalette::LinkVisited, QColor(165, 122, 255, 255));
    p.setColor(QPalette::AlternateBase, QColor(53, 54, 55, 255));
    p.setColor(QPalette::NoRole, QColor(0, 0, 0, 255));
    p.setColor(QPalette::ToolTipBase, QColor(0, 0, 0, 102));
    p.setColor(QPalette::ToolTipText, QColor(208, 208, 208, 255));

    // The calls without a group set a role for all groups at once, so the Disabled entries have to
    // come after them or they would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Window, QColor(68, 68, 68, 255));
    // Disabled text is etched in Light: white would outshine the enabled entries. A
    // disabled field sinks into the window instead of standing out lighter than it.
    p.setColor(QPalette::Disabled, QPalette::Light, QColor(46, 47, 48, 255));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(164, 166, 168, 96));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(164, 166, 168, 96));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(164, 166, 168, 96));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(46, 47, 48, 255));
    p.setColor(QPalette::Disabled, QPalette::Shadow, QColor(0, 0, 0, 255));
    return p;
}

// Light, Midlight, Dark, Mid and NoRole stay as they were on purpose.
QPalette lightPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(240, 240, 240, 255));
    p.setColor(QPalette::WindowText, QColor(0, 0, 0, 255));
    p.setColor(QPalette::Base, QColor(255, 255, 255, 255));
    p.setColor(QPalette::AlternateBase, QColor(245, 245, 245, 255));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220, 255));
    p.setColor(QPalette::ToolTipText, QColor(0, 0, 0, 255));
    p.setColor(QPalette::Text, QColor(0, 0, 0, 255));
    p.setColor(QPalette::Button, QColor(240, 240, 240, 255));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0, 255));
    p.setColor(QPalette::BrightText, QColor(255, 0, 0, 255));
    p.setColor(QPalette::Highlight, QColor(0, 120, 215, 255));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255, 255));
    p.setColor(QPalette::Link, QColor(0, 102, 204, 255));
    p.setColor(QPalette::LinkVisited, QColor(128, 0, 128, 255));
    p.setColor(QPalette::Shadow, QColor(160, 160, 160, 255));

    p.setColor(QPalette::Disabled, QPalette::Window, QColor(230, 230, 230, 255));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120, 255));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(230, 230, 230, 255));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120, 255));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120, 255));
    return p;
}

const QString& nightStyleSheet()
{
    // Where a sheet sets tooltip colours they win over the palette's ToolTipBase and ToolTipText,
    // so a change of tooltip colours belongs here.
    static const QString sheet = QStringLiteral(
        "QToolTip {\n"
        "    color: #ffffff;\n"
        "    background-color: #2a82da;\n"
        "    border: 1px solid white;\n"
        "}\n");
    return sheet;
}

const QString& dayStyleSheet()
{
    static const QString sheet = QStringLiteral(
        "QToolTip {\n"
        "    color: #000000;\n"
        "    background-color: #f0f0f0;\n"
        "    border: 1px solid #888;\n"
        "}\n");
    return sheet;
}

Appearance appearanceOf(bool dark)
{
    return dark ? Appearance::Dark : Appearance::Light;
}

}  // namespace

AppTheme::AppTheme() : AppTheme(systemPlatform(), systemClock()) {}

AppTheme::AppTheme(const ThemePlatform& platform, const Clock& clock) : platform_(platform), clock_(clock) {}

void AppTheme::registerWindow(QWidget* window)
{
    window_ = window;
}

void AppTheme::applyTimeTheme()
{
    // The cast gives null both when no application exists and when it is a plain QCoreApplication,
    // which has no style or palette to set.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (platform_.platformName() != QLatin1String("Linux")) {
        applyDark(shouldUseDark());
        return;
    }
    // One reading serves both the choice of theme and the choice to follow; shouldUseDark would
    // ask the portal a second time.
    const std::optional<quint32> scheme = platform_.portalColorScheme();
    applyDark(darkFor(colorSchemeAppearance(scheme)));
    // This tests that an answer came, not its value: a 0 is undecided and leaves the theme to the
    // clock, yet the portal is still followed.
    if (scheme)
        followPortal();
}

void AppTheme::followPortal()
{
    // Applying the theme again must not subscribe a second time.
    if (portalWatch_)
        return;
    portalPending_ = std::make_unique<QTimer>();
    portalPending_->setSingleShot(true);
    portalPending_->setInterval(kPortalSettleMs);
    // The value is read when the timer fires, so the latest announcement counts, and an undecided
    // one is judged by the hour of that moment.
    QObject::connect(portalPending_.get(), &QTimer::timeout, portalPending_.get(),
                     [this] { applyDark(darkFor(colorSchemeAppearance(portalLatest_))); });
    // The watch is declared after the timer and so destroyed before it, which keeps this callback
    // from outliving the timer it uses.
    portalWatch_ = platform_.followPortalColorScheme([this](quint32 scheme) {
        portalLatest_ = scheme;
        // A running timer is not restarted, so a steady stream cannot put the change off:
        // announcements at 0, 40 and 90 ms are applied once at about 100 ms with the value from
        // 90, and one at 130 ms starts a new wait.
        if (!portalPending_->isActive())
            portalPending_->start();
    });
    // Without a subscription the timer has no use; with both pointers empty, a later call can try
    // again.
    if (!portalWatch_)
        portalPending_.reset();
}

void AppTheme::applyDark(bool dark)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // The style goes in first, because the overflow pictures below are taken from the
    // application's current style.
    if (dark) {
        setDark(*app);
        nightCSS(*app);
    } else {
        setLight(*app);
        dayCSS(*app);
    }
    if (window_)
        refreshToolbarChevrons(*window_);
    applyNativeTitleBar(dark);
}

bool AppTheme::shouldUseDark() const
{
    return darkFor(systemAppearance());
}

bool AppTheme::darkFor(Appearance system) const
{
    switch (system) {
    case Appearance::Dark:
        return true;
    case Appearance::Light:
        return false;
    case Appearance::Undecided:
        break;
    }
    return isDarkTime();
}

Appearance AppTheme::systemAppearance() const
{
    const QString name = platform_.platformName();
    if (name == QLatin1String("Windows"))
        return windowsAppearance();
    if (name == QLatin1String("Darwin"))
        return macosAppearance();
    if (name == QLatin1String("Linux"))
        return linuxAppearance();
    return Appearance::Undecided;
}

Appearance AppTheme::windowsAppearance() const
{
    // A stored 0 means dark and any other number light; a value that could not be read leaves the
    // choice to the clock.
    const std::optional<quint32> lightTheme = platform_.appsUseLightTheme();
    if (!lightTheme)
        return Appearance::Undecided;
    return appearanceOf(*lightTheme == 0);
}

Appearance AppTheme::macosAppearance() const
{
    // The key only exists while the dark appearance is on, so the read fails in light.
    const std::optional<int> status = platform_.runDefaultsReadAppleInterfaceStyle();
    if (!status)
        return Appearance::Undecided;
    // The number is the command's exit status: 0 means the key was found, so dark, and anything
    // else means light.
    return appearanceOf(*status == 0);
}

Appearance AppTheme::linuxAppearance() const
{
    return colorSchemeAppearance(platform_.portalColorScheme());
}

Appearance AppTheme::colorSchemeAppearance(std::optional<quint32> scheme)
{
    // An empty optional equals no number, so a missing answer falls through both tests to
    // Undecided, as 0 or 3 does.
    if (scheme == 1u)
        return Appearance::Dark;
    if (scheme == 2u)
        return Appearance::Light;
    return Appearance::Undecided;
}

bool AppTheme::isDarkTime() const
{
    const int hour = clock_.now().time().hour();
    // The dark span crosses midnight, hence "or": 16:59 has hour 16 and is light, 17:00 and 03:00
    // are dark, 07:59 has hour 7 and is still dark, 08:00 is light.
    return hour >= 17 || hour < 8;
}

void AppTheme::setDark(QApplication& app)
{
    // The application takes ownership of the style and deletes it when another is set, so each
    // switch needs a new object.
    app.setStyle(new ThemeStyle);
    app.setPalette(darkPalette());
}

void AppTheme::setLight(QApplication& app)
{
    app.setStyle(new ThemeStyle);
    app.setPalette(lightPalette());
}

void AppTheme::refreshToolbarChevrons(QWidget& window)
{
    // A tool bar's overflow button takes its picture when it is made, under the style
    // of that moment.
    for (QToolButton* button : window.findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        const auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
        // A button whose parent is not a tool bar gets the horizontal picture.
        const bool vertical = bar && bar->orientation() == Qt::Vertical;
        button->setIcon(QApplication::style()->standardIcon(
            vertical ? QStyle::SP_ToolBarVerticalExtensionButton : QStyle::SP_ToolBarHorizontalExtensionButton,
            nullptr, button));
    }
}

void AppTheme::nightCSS(QApplication& app)
{
    app.setStyleSheet(nightStyleSheet());
}

void AppTheme::dayCSS(QApplication& app)
{
    app.setStyleSheet(dayStyleSheet());
}

void AppTheme::applyNativeTitleBar(bool dark) const
{
    if (!window_)
        return;
    if (platform_.platformName() != QLatin1String("Windows"))
        return;
    // A title bar left as the system draws it is no reason to stop the start-up.
    try {
        quintptr handle = 0;
        if (!platform_.nativeWindowHandle(window_.data(), handle))
            return;
        setWindowsDarkTitleBar(handle, dark);
    } catch (...) {
    }
}

void AppTheme::setWindowsDarkTitleBar(quintptr handle, bool dark) const
{
    // The attribute is passed as a pointer and a size, here a 32-bit number of 4 bytes; light
    // writes 0 explicitly, so a title bar darkened earlier is switched back.
    const qint32 value = dark ? 1 : 0;
    platform_.setWindowAttribute(handle, kImmersiveDarkModeAttribute, &value, static_cast<int>(sizeof value));
}
