#pragma once
// What the theme needs to know from the operating system, behind one seam: the real
// answers differ per system and the tests put their own in.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

class ThemePlatform {
public:
    virtual ~ThemePlatform() = default;

    // "Windows", "Darwin", "Linux", ... as the running system names itself.
    virtual QString platformName() const = 0;

    // The current user's AppsUseLightTheme value under
    // Software\Microsoft\Windows\CurrentVersion\Themes\Personalize; nullopt on any
    // failure (no such key or value, no access, no registry at all).
    virtual std::optional<quint32> appsUseLightTheme() const = 0;

    // Exit status of "defaults read -g AppleInterfaceStyle"; nullopt when the
    // program cannot be run.
    virtual std::optional<int> runDefaultsReadAppleInterfaceStyle() const = 0;

    // The desktop's colour-scheme preference from the XDG desktop portal: 0 none, 1 dark,
    // 2 light; nullopt when there is no session bus or portal or the read fails.
    virtual std::optional<quint32> portalColorScheme() const = 0;

    // Follows that preference while the program runs: `changed` gets each value the portal
    // announces, for as long as the returned object lives. Asked only after the portal has
    // answered a read, so a bus that took too long is never waited for again; nullptr
    // where nothing can be followed (the default).
    virtual std::unique_ptr<QObject> followPortalColorScheme(std::function<void(quint32)> changed) const;

    // The native handle of the window, created on demand; false when there is none.
    virtual bool nativeWindowHandle(QWidget* window, quintptr& handle) const = 0;

    // DwmSetWindowAttribute(handle, attribute, value, size); the result does not matter.
    virtual void setWindowAttribute(quintptr handle, int attribute, const qint32* value, int size) const = 0;
};

// The running system. Registry and window-manager calls are only made on Windows, the
// "defaults" program is only run on macOS and the portal is only asked on Linux;
// elsewhere those answer as failures.
class SystemThemePlatform : public ThemePlatform {
public:
    QString platformName() const override;
    std::optional<quint32> appsUseLightTheme() const override;
    std::optional<int> runDefaultsReadAppleInterfaceStyle() const override;
    std::optional<quint32> portalColorScheme() const override;
    std::unique_ptr<QObject> followPortalColorScheme(std::function<void(quint32)> changed) const override;
    bool nativeWindowHandle(QWidget* window, quintptr& handle) const override;
    void setWindowAttribute(quintptr handle, int attribute, const qint32* value, int size) const override;
};

// Runs a program to its end with its output and error output thrown away. Gives its
// exit status, -1 when it crashed, nullopt when it could not be started.
std::optional<int> exitStatusOf(const QString& program, const QStringList& arguments);
