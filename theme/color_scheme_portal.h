#pragma once
// The colour scheme the desktop publishes through the XDG desktop portal's Settings
// interface (namespace org.freedesktop.appearance, key color-scheme).
#include <QtGlobal>

#include <optional>

class QDBusConnection;

// How long the start-up waits for the portal before it lets the clock decide.
constexpr int kPortalTimeoutMs = 250;

// The preference as the portal states it: 0 none, 1 dark, 2 light (other numbers are
// passed on). Asks ReadOne first and, where the portal does not know it, the older Read,
// which wraps the value in one more variant. nullopt when the bus is not connected,
// nobody owns the portal's name, the call fails, takes longer than timeoutMs or answers
// with something other than a number.
std::optional<quint32> readPortalColorScheme(const QDBusConnection& bus, int timeoutMs);
