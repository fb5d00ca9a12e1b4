#include "color_scheme_portal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

QDBusMessage callSettings(const QDBusConnection& bus, const QString& method, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call << kNamespace << kKey;
    return bus.call(call, QDBus::Block, timeoutMs);
}

// A portal that is there but slow would only be slow again; one that does not know
// ReadOne, or answers it with an error, may still know Read.
bool worthAskingRead(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QString error = reply.errorName();
    return error != QLatin1String("org.freedesktop.DBus.Error.NoReply")
           && error != QLatin1String("org.freedesktop.DBus.Error.Timeout")
           && error != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
}

std::optional<quint32> numberIn(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().constFirst();
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    switch (value.userType()) {
    case QMetaType::UInt:
        return value.toUInt();
    case QMetaType::Int:
        if (value.toInt() >= 0)
            return static_cast<quint32>(value.toInt());
        break;
    default:
        break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<quint32> readPortalColorScheme(const QDBusConnection& bus, int timeoutMs)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage reply = callSettings(bus, QStringLiteral("ReadOne"), timeoutMs);
    if (worthAskingRead(reply))
        reply = callSettings(bus, QStringLiteral("Read"), timeoutMs);
    return numberIn(reply);
}
