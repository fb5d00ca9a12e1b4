#include "color_scheme_portal.h"

#include <QDBusVariant>
#include <QString>
#include <QVariant>

#include <dbus/dbus.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

const char* const kServiceName = "org.freedesktop.portal.Desktop";
const char* const kPathName = "/org/freedesktop/portal/desktop";
const char* const kInterfaceName = "org.freedesktop.portal.Settings";
const char* const kNamespaceName = "org.freedesktop.appearance";
const char* const kKeyName = "color-scheme";

// A connect() the system holds on to (a listening socket whose queue is full, a TCP host
// that never answers) is the one step the question cannot cut short; the caller stops
// waiting this long after the limit and leaves the thread to end once the system lets go.
constexpr int kLateAnswerMs = 25;

const char* const kUnreachableBus = "unreachable:";

using SteadyClock = std::chrono::steady_clock;

struct ConnectionCloser {
    void operator()(DBusConnection* c) const
    {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
struct PendingCancel {
    void operator()(DBusPendingCall* p) const
    {
        dbus_pending_call_cancel(p);
        dbus_pending_call_unref(p);
    }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;
using Pending = std::unique_ptr<DBusPendingCall, PendingCancel>;

int millisecondsLeft(SteadyClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

Connection connectTo(const std::string& address)
{
    DBusError error;
    dbus_error_init(&error);
    Connection connection(dbus_connection_open_private(address.c_str(), &error));
    dbus_error_free(&error);
    if (connection)
        dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
    return connection;
}

// The answer to `call`, or nothing when none came before the deadline. Reading and
// writing only as far as the deadline allows also covers the authentication, which
// libdbus's blocking calls would wait for without end.
Message answerBefore(DBusConnection* connection, DBusMessage* call, SteadyClock::time_point deadline)
{
    DBusPendingCall* sent = nullptr;
    if (!call || !dbus_connection_send_with_reply(connection, call, &sent, DBUS_TIMEOUT_INFINITE) || !sent)
        return nullptr;
    const Pending pending(sent);
    for (;;) {
        if (dbus_pending_call_get_completed(sent))
            return Message(dbus_pending_call_steal_reply(sent));
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return nullptr;
        if (!dbus_connection_read_write_dispatch(connection, left))
            return dbus_pending_call_get_completed(sent) ? Message(dbus_pending_call_steal_reply(sent)) : nullptr;
    }
}

Message settingsCall(const char* method)
{
    Message call(dbus_message_new_method_call(kServiceName, kPathName, kInterfaceName, method));
    if (call && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &kNamespaceName, DBUS_TYPE_STRING, &kKeyName,
                                          DBUS_TYPE_INVALID))
        call.reset();
    return call;
}

bool isError(const Message& reply)
{
    return reply && dbus_message_get_type(reply.get()) == DBUS_MESSAGE_TYPE_ERROR;
}

// A portal that is there but slow would only be slow again; one that does not know
// ReadOne, or answers it with an error, may still know Read.
bool worthAskingRead(const Message& reply)
{
    if (!isError(reply))
        return false;
    const char* error = dbus_message_get_error_name(reply.get());
    const std::string name = error ? error : "";
    return name != DBUS_ERROR_NO_REPLY && name != DBUS_ERROR_TIMEOUT && name != DBUS_ERROR_SERVICE_UNKNOWN;
}

std::optional<quint32> numberIn(const Message& reply)
{
    if (!reply || dbus_message_get_type(reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN)
        return std::nullopt;
    DBusMessageIter value;
    if (!dbus_message_iter_init(reply.get(), &value))
        return std::nullopt;
    while (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&value, &inner);
        value = inner;
    }
    switch (dbus_message_iter_get_arg_type(&value)) {
    case DBUS_TYPE_UINT32: {
        dbus_uint32_t number = 0;
        dbus_message_iter_get_basic(&value, &number);
        return static_cast<quint32>(number);
    }
    case DBUS_TYPE_INT32: {
        dbus_int32_t number = 0;
        dbus_message_iter_get_basic(&value, &number);
        if (number >= 0)
            return static_cast<quint32>(number);
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// A connection the bus has greeted before the deadline; `state` tells why there is none.
Connection greetedConnection(const std::string& address, SteadyClock::time_point deadline, BusState& state)
{
    state = BusState::Absent;
    Connection connection = connectTo(address);
    if (!connection)
        return nullptr;
    // A bus takes no other call before its greeting; a refused greeting ends the connection.
    const Message hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    const Message welcome = answerBefore(connection.get(), hello.get(), deadline);
    if (!welcome) {
        state = dbus_connection_get_is_connected(connection.get()) ? BusState::Silent : BusState::Absent;
        return nullptr;
    }
    if (isError(welcome))
        return nullptr;
    state = BusState::Answers;
    return connection;
}

std::optional<quint32> askPortal(const std::string& address, SteadyClock::time_point deadline)
{
    BusState state = BusState::Absent;
    const Connection connection = greetedConnection(address, deadline, state);
    if (!connection)
        return std::nullopt;
    Message reply = answerBefore(connection.get(), settingsCall("ReadOne").get(), deadline);
    if (worthAskingRead(reply))
        reply = answerBefore(connection.get(), settingsCall("Read").get(), deadline);
    return numberIn(reply);
}

// Runs `question` on a thread of its own so that the caller's wait ends at the limit
// whatever the system does with the connect; the thread owns all it uses and ends by
// itself. `otherwise` is the answer of a question that is late.
template <typename Answer, typename Question>
Answer askWithin(const QByteArray& busAddress, int timeoutMs, Answer otherwise, Question question)
{
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    auto answer = std::make_shared<std::promise<Answer>>();
    std::future<Answer> result = answer->get_future();
    std::thread([address = busAddress.toStdString(), deadline, answer, question] {
        answer->set_value(question(address, deadline));
    }).detach();
    if (result.wait_until(deadline + std::chrono::milliseconds(kLateAnswerMs)) != std::future_status::ready)
        return otherwise;
    return result.get();
}

std::optional<quint32> numberIn(QVariant value)
{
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

const QString kService = QString::fromLatin1(kServiceName);
const QString kPath = QString::fromLatin1(kPathName);
const QString kInterface = QString::fromLatin1(kInterfaceName);
const QString kSettingChanged = QStringLiteral("SettingChanged");
const char* const kSettingChangedSlot = SLOT(settingChanged(QString,QString,QDBusVariant));

}  // namespace

std::optional<quint32> readPortalColorScheme(const QByteArray& busAddress, int timeoutMs)
{
    if (busAddress.isEmpty())
        return std::nullopt;
    return askWithin(busAddress, timeoutMs, std::optional<quint32>(), askPortal);
}

BusState busStateAt(const QByteArray& busAddress, int timeoutMs)
{
    if (busAddress.isEmpty())
        return BusState::Absent;
    return askWithin(busAddress, timeoutMs, BusState::Silent, [](const std::string& address, SteadyClock::time_point deadline) {
        BusState state = BusState::Absent;
        greetedConnection(address, deadline, state);
        return state;
    });
}

bool keepQtOffASilentSessionBus(int timeoutMs)
{
    if (busStateAt(sessionBusAddress(), timeoutMs) != BusState::Silent)
        return true;
    // No transport has this name, so libdbus refuses it at once and looks nowhere else
    // (neither the runtime folder's socket nor a bus started on demand).
    qputenv("DBUS_SESSION_BUS_ADDRESS", kUnreachableBus);
    return false;
}

QByteArray sessionBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    if (runtimeDir.isEmpty())
        return QByteArray();
    const QByteArray socket = runtimeDir + "/bus";
    struct stat info {};
    if (::stat(socket.constData(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return QByteArray();
    char* escaped = dbus_address_escape_value(socket.constData());
    if (!escaped)
        return QByteArray();
    const QByteArray found = QByteArray("unix:path=").append(escaped);
    dbus_free(escaped);
    return found;
}

PortalColorSchemeWatcher::PortalColorSchemeWatcher(const QDBusConnection& bus, std::function<void(quint32)> changed)
    : bus_(bus), changed_(std::move(changed))
{
    // Qt 6 looks the slot's argument types up by name and refuses the subscription while
    // nothing in the process has used QDBusVariant yet.
    qRegisterMetaType<QDBusVariant>();
    watching_ = bus_.isConnected() && bus_.connect(kService, kPath, kInterface, kSettingChanged, this, kSettingChangedSlot);
}

PortalColorSchemeWatcher::~PortalColorSchemeWatcher()
{
    if (watching_)
        bus_.disconnect(kService, kPath, kInterface, kSettingChanged, this, kSettingChangedSlot);
}

void PortalColorSchemeWatcher::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    if (nameSpace != QLatin1String(kNamespaceName) || key != QLatin1String(kKeyName))
        return;
    const std::optional<quint32> scheme = numberIn(value.variant());
    if (scheme && changed_)
        changed_(*scheme);
}
