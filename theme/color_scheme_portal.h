#pragma once
// The colour scheme the desktop publishes through the XDG desktop portal's Settings
// interface (namespace org.freedesktop.appearance, key color-scheme).
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <optional>

// How long the start-up waits for the portal before it lets the clock decide.
constexpr int kPortalTimeoutMs = 250;

// The preference as the portal states it: 0 none, 1 dark, 2 light (other numbers are
// passed on). Asks ReadOne first and, where the portal does not know it, the older Read,
// which wraps the value in one more variant. Connecting to the bus at `busAddress` (a
// D-Bus address list), the bus's greeting and both calls share the one limit of timeoutMs:
// a bus that takes the connection and then says nothing costs no more than a portal that
// is slow. nullopt when there is no address, the bus cannot be reached or does not answer
// in time, nobody owns the portal's name, the call fails or answers with something other
// than a number.
std::optional<quint32> readPortalColorScheme(const QByteArray& busAddress, int timeoutMs);

// What a bus does with a new connection within a limit: nobody takes it (no address,
// nothing listening, refused), it greets the newcomer, or it took the connection and
// said nothing in time.
enum class BusState { Absent, Answers, Silent };
BusState busStateAt(const QByteArray& busAddress, int timeoutMs);

// Qt's own users of the session bus (the X11 platform's accessibility bridge, the global
// menu) wait for its greeting without a limit, so a bus that takes the connection and
// never answers would stop the window before it shows. Run before the QApplication
// exists: when the session bus is silent for timeoutMs, this process and the programs it
// starts are given a bus address that fails at once, and false is returned.
bool keepQtOffASilentSessionBus(int timeoutMs);

// Where the session bus is, as libdbus finds it without starting one: the environment's
// DBUS_SESSION_BUS_ADDRESS, else the socket "bus" in XDG_RUNTIME_DIR; empty when neither.
QByteArray sessionBusAddress();

// Hands each colour-scheme preference the portal announces on `bus` (its SettingChanged
// signal for org.freedesktop.appearance color-scheme) to `changed`, for as long as it exists.
class PortalColorSchemeWatcher : public QObject {
    Q_OBJECT
public:
    PortalColorSchemeWatcher(const QDBusConnection& bus, std::function<void(quint32)> changed);
    ~PortalColorSchemeWatcher() override;

    // false when the bus would not take the subscription.
    bool watching() const { return watching_; }

private slots:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    QDBusConnection bus_;
    std::function<void(quint32)> changed_;
    bool watching_ = false;
};
