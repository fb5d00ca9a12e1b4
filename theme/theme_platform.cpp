/*
 * Answers the theme's questions about the running system and passes title-bar attributes to its
 * window manager. The registry, portal and "defaults" queries compile their real body on one
 * system each and elsewhere return an empty result, so callers need no conditional code. Portal
 * work is handed to color_scheme_portal, and the macOS query runs a child process through
 * exitStatusOf. The objects keep no state of their own.
 */
#include "theme_platform.h"

#include "color_scheme_portal.h"
#include "platform_name.h"

#include <QObject>
#include <QProcess>
#include <QWidget>
#if defined(Q_OS_WIN)
#include <QLibrary>
#include <QSettings>
#endif

std::unique_ptr<QObject> ThemePlatform::followPortalColorScheme(std::function<void(quint32)>) const
{
    return nullptr;
}

QString SystemThemePlatform::platformName() const { return runningPlatformName(); }

std::optional<quint32> SystemThemePlatform::appsUseLightTheme() const
{
#if defined(Q_OS_WIN)
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant value = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // A value that is no number also converts to 0, so only ok tells it from a stored 0.
    const uint word = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<quint32>(word);
#else
    return std::nullopt;
#endif
}

std::optional<int> SystemThemePlatform::runDefaultsReadAppleInterfaceStyle() const
{
#if defined(Q_OS_MACOS)
    return exitStatusOf(QStringLiteral("defaults"),
                        {QStringLiteral("read"), QStringLiteral("-g"), QStringLiteral("AppleInterfaceStyle")});
#else
    return std::nullopt;
#endif
}

std::optional<quint32> SystemThemePlatform::portalColorScheme() const
{
#if defined(Q_OS_LINUX)
    // Blocks the caller for about 275 ms at worst: the 250 ms limit plus the 25 ms askWithin
    // allows for a late answer.
    return readPortalColorScheme(sessionBusAddress(), kPortalTimeoutMs);
#else
    return std::nullopt;
#endif
}

std::unique_ptr<QObject> SystemThemePlatform::followPortalColorScheme(std::function<void(quint32)> changed) const
{
#if defined(Q_OS_LINUX)
    auto watcher = std::make_unique<PortalColorSchemeWatcher>(QDBusConnection::sessionBus(), std::move(changed));
    // A refused subscription destroys the watcher on return; an accepted one lasts until the
    // caller drops the pointer, whose destructor disconnects the signal.
    if (watcher->watching())
        return watcher;
#else
    Q_UNUSED(changed)
#endif
    return nullptr;
}

bool SystemThemePlatform::nativeWindowHandle(QWidget* window, quintptr& handle) const
{
    // Here handle keeps whatever the caller had in it.
    if (!window)
        return false;
    // winId() makes the widget native if it is not yet.
    handle = static_cast<quintptr>(window->winId());
    return handle != 0;
}

void SystemThemePlatform::setWindowAttribute(quintptr handle, int attribute, const qint32* value, int size) const
{
#if defined(Q_OS_WIN)
    // Looked up at run time so that this one call needs no SDK header or import
    // library; when it cannot be found the title bar stays as the system draws it.
    using SetAttribute = long(__stdcall*)(void*, unsigned long, const void*, unsigned long);
    // The cast checks nothing, so the hand-written signature and calling convention must match the
    // system function exactly.
    const auto call = reinterpret_cast<SetAttribute>(QLibrary::resolve(QStringLiteral("dwmapi"), "DwmSetWindowAttribute"));
    if (call)
        call(reinterpret_cast<void*>(handle), static_cast<unsigned long>(attribute), value, static_cast<unsigned long>(size));
#else
    Q_UNUSED(handle)
    Q_UNUSED(attribute)
    Q_UNUSED(value)
    Q_UNUSED(size)
#endif
}

std::optional<int> exitStatusOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return std::nullopt;
    // -1 means no time limit, so a program that hangs holds the caller too.
    process.waitForFinished(-1);
    // Tested first because exitCode() is only valid after a normal exit.
    if (process.exitStatus() == QProcess::CrashExit)
        return -1;
    return process.exitCode();
}
