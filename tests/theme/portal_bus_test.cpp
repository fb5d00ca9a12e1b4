// The colour-scheme read against a real bus: the test starts its own dbus-daemon and
// puts a small portal of its own on it, so no desktop and no real portal take part.
#include "color_scheme_portal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

// A bus of the test's own, with nothing to activate and everyone allowed everything.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !dir_.isValid())
            return;
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:dir=" + dir_.path().toUtf8() + "</listen>\n"
                   "  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n");
        file.close();
        daemon_.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10000))
            return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }

    ~PrivateBus()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000))
                daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }

    const QString& address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// How the fake portal answers.
enum class Portal {
    Current,      // ReadOne and Read
    Old,          // only Read; ReadOne is an unknown method
    WithoutKey,   // knows both methods but not the appearance namespace
    Silent,       // takes the call and never answers
    NotANumber,   // answers with a text
};

// Answers the Settings calls on the portal's object path. It lives on a thread of its
// own, so that it answers while the test's thread waits in its blocking call.
class FakePortal : public QDBusVirtualObject {
public:
    FakePortal(Portal kind, quint32 value) : kind_(kind), value_(value) {}

    QString introspect(const QString&) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != kSettings)
            return false;
        {
            QMutexLocker lock(&mutex_);
            QStringList call{message.member()};
            for (const QVariant& a : message.arguments())
                call << a.toString();
            calls_ << call.join(QLatin1Char(' '));
        }
        const QString method = message.member();
        const bool known = method == QLatin1String("Read") || (method == QLatin1String("ReadOne") && kind_ != Portal::Old);
        if (!known) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No such method ") + method));
            return true;
        }
        if (kind_ == Portal::Silent)
            return true;
        const QVariantList args = message.arguments();
        if (kind_ == Portal::WithoutKey || args.size() != 2 || args[0].toString() != QLatin1String("org.freedesktop.appearance")
            || args[1].toString() != QLatin1String("color-scheme")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        QVariant value = kind_ == Portal::NotANumber ? QVariant(QStringLiteral("dark")) : QVariant(value_);
        QDBusVariant answer(value);
        // Read predates ReadOne and wraps the value once more.
        if (method == QLatin1String("Read"))
            answer = QDBusVariant(QVariant::fromValue(answer));
        connection.send(message.createReply(QVariant::fromValue(answer)));
        return true;
    }

    QStringList calls() const
    {
        QMutexLocker lock(&mutex_);
        return calls_;
    }

private:
    const Portal kind_;
    const quint32 value_;
    mutable QMutex mutex_;
    QStringList calls_;
};

// The fake portal owning the portal's name on the bus for as long as it exists.
class PortalOnBus {
public:
    PortalOnBus(const QString& address, Portal kind, quint32 value = 0)
        : name_(QStringLiteral("portal-%1").arg(++count_)), portal_(kind, value)
    {
        thread_.start();
        portal_.moveToThread(&thread_);
        QDBusConnection bus = QDBusConnection::connectToBus(address, name_);
        registered_ = bus.isConnected() && bus.registerService(kPortalService)
                      && bus.registerVirtualObject(kPortalPath, &portal_, QDBusConnection::SingleNode);
    }

    ~PortalOnBus()
    {
        QDBusConnection bus(name_);
        bus.unregisterObject(kPortalPath);
        bus.unregisterService(kPortalService);
        QDBusConnection::disconnectFromBus(name_);
        thread_.quit();
        thread_.wait();
    }

    bool registered() const { return registered_; }
    QStringList calls() const { return portal_.calls(); }

private:
    static inline int count_ = 0;
    QString name_;
    QThread thread_;
    FakePortal portal_;
    bool registered_ = false;
};

class PortalOnSessionBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bus_ = std::make_unique<PrivateBus>(); }
    static void TearDownTestSuite()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
        bus_.reset();
    }

    void SetUp() override
    {
        if (bus_->address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    }

    static QString address() { return bus_->address(); }
    static QDBusConnection reader() { return QDBusConnection::connectToBus(address(), QStringLiteral("reader")); }

private:
    static inline std::unique_ptr<PrivateBus> bus_;
};

const QString kReadOne = QStringLiteral("ReadOne org.freedesktop.appearance color-scheme");
const QString kRead = QStringLiteral("Read org.freedesktop.appearance color-scheme");

TEST_F(PortalOnSessionBus, CurrentAndOldPortalsGiveThePreference)
{
    struct Case {
        const char* what;
        Portal kind;
        quint32 value;
        QStringList calls;
    };
    const Case cases[] = {
        {"dark", Portal::Current, 1u, {kReadOne}},
        {"light", Portal::Current, 2u, {kReadOne}},
        {"no preference", Portal::Current, 0u, {kReadOne}},
        {"old portal, dark", Portal::Old, 1u, {kReadOne, kRead}},
        {"old portal, light", Portal::Old, 2u, {kReadOne, kRead}},
        {"old portal, no preference", Portal::Old, 0u, {kReadOne, kRead}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortalOnBus portal(address(), c.kind, c.value);
        ASSERT_TRUE(portal.registered());
        EXPECT_EQ(readPortalColorScheme(reader(), kPortalTimeoutMs), c.value);
        EXPECT_EQ(portal.calls(), c.calls);
    }
}

TEST_F(PortalOnSessionBus, NoAnswerWithoutPortalOrSetting)
{
    struct Case {
        const char* what;
        Portal kind;
        QStringList calls;
    };
    const Case cases[] = {
        {"setting unknown to both methods", Portal::WithoutKey, {kReadOne, kRead}},
        {"portal that never answers", Portal::Silent, {kReadOne}},
        {"answer is no number", Portal::NotANumber, {kReadOne}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortalOnBus portal(address(), c.kind, 1u);
        ASSERT_TRUE(portal.registered());
        EXPECT_EQ(readPortalColorScheme(reader(), kPortalTimeoutMs), std::nullopt);
        EXPECT_EQ(portal.calls(), c.calls);
    }

    // Nobody owns the portal's name.
    EXPECT_EQ(readPortalColorScheme(reader(), kPortalTimeoutMs), std::nullopt);
}

TEST(PortalWithoutBus, NoConnectionGivesNoAnswer)
{
    const QString name = QStringLiteral("nowhere");
    const QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/zorvane-bus"), name);
    EXPECT_FALSE(bus.isConnected());
    EXPECT_EQ(readPortalColorScheme(bus, kPortalTimeoutMs), std::nullopt);
    QDBusConnection::disconnectFromBus(name);
}

}  // namespace
