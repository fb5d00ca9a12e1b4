#pragma once
// The window follows the system's dark or light appearance where it can be read, and
// the time of day otherwise. Decided and applied at start-up; on Linux a change of the
// desktop's preference is applied again while the program runs.
#include "theme_platform.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <memory>
#include <optional>

class Clock;
class QApplication;
class QWidget;

// The moment within which the desktop's announcements are applied together.
constexpr int kPortalSettleMs = 100;

// What a detection step found out.
enum class Appearance { Dark, Light, Undecided };

class AppTheme {
public:
    // The running system and its local clock.
    AppTheme();
    // Both must outlive the theme object.
    AppTheme(const ThemePlatform& platform, const Clock& clock);

    // The window whose title bar follows the theme; it may be destroyed before the theme.
    void registerWindow(QWidget* window);

    // Decides and applies: style, palette, tooltip sheet, title bar. Does nothing
    // without a QApplication. On Linux, once the desktop portal has answered, every
    // preference it announces later is applied the same way (no preference: the clock
    // decides at that moment).
    void applyTimeTheme();

    // true for dark.
    bool shouldUseDark() const;
    Appearance systemAppearance() const;
    Appearance windowsAppearance() const;
    Appearance macosAppearance() const;
    // The desktop portal's colour-scheme preference; "no preference" is undecided.
    Appearance linuxAppearance() const;
    // What a colour-scheme value says: 1 dark, 2 light, anything else undecided.
    static Appearance colorSchemeAppearance(std::optional<quint32> scheme);
    // Dark from 17:00 to 07:59 on the local clock.
    bool isDarkTime() const;

    // Style Fusion (as ThemeStyle draws it) and the dark or light palette.
    static void setDark(QApplication& app);
    static void setLight(QApplication& app);
    // Gives the window's tool bar overflow buttons the picture of the style now set.
    static void refreshToolbarChevrons(QWidget& window);
    // Replace the application's whole style sheet with the tooltip rule.
    static void nightCSS(QApplication& app);
    static void dayCSS(QApplication& app);

    // Colours the registered window's title bar; only Windows has anything to do.
    void applyNativeTitleBar(bool dark) const;
    void setWindowsDarkTitleBar(quintptr handle, bool dark) const;

    // DWMWA_USE_IMMERSIVE_DARK_MODE
    static constexpr int kImmersiveDarkModeAttribute = 20;

private:
    // The system's answer where it has one, else the clock.
    bool darkFor(Appearance system) const;
    void applyDark(bool dark);
    void followPortal();

    const ThemePlatform& platform_;
    const Clock& clock_;
    QPointer<QWidget> window_;
    // A desktop may announce its preference faster than a palette can be applied: the
    // announcements of a moment are applied once, by the last of them.
    std::unique_ptr<QTimer> portalPending_;
    quint32 portalLatest_ = 0;
    std::unique_ptr<QObject> portalWatch_;
};
