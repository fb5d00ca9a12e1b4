// The colour-scheme read against a real bus: the test starts its own dbus-daemon and
// puts a small portal of its own on it, so no desktop and no real portal take part.
#include "app_theme.h"
#include "clock.h"
#include "color_scheme_portal.h"
#include "silent_bus.h"
#include "theme_platform.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
    // Its connection's name, for sending as the portal.
    QString name() const { return name_; }

    // The portal's SettingChanged signal, as the portal's own connection sends it.
    void announce(const QString& nameSpace, const QString& key, const QVariant& value) const
    {
        announceFrom(QDBusConnection(name_), nameSpace, key, value);
    }

    static void announceFrom(QDBusConnection bus, const QString& nameSpace, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, kSettings, QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        bus.send(signal);
        // The bus passes on what one connection sent in order; once it has answered a
        // call sent after the signal, the signal is on its way to every subscriber.
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    }

private:
    static inline int count_ = 0;
    QString name_;
    QThread thread_;
    FakePortal portal_;
    bool registered_ = false;
};

// Runs the event loop until `done` holds or five seconds have passed.
template <typename Done>
bool processEventsUntil(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Runs the current test again, alone, in a process of its own, and tells whether this is
// that process. Following the portal needs both: Qt 6 refuses a subscription while nothing
// in the process has used the D-Bus types, as in the program, where the watcher is the
// first; and a process keeps the session bus it first connected to.
bool inAProcessOfItsOwn()
{
    if (qEnvironmentVariableIsSet("ZORVANE_PORTAL_CHILD"))
        return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZORVANE_PORTAL_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    const bool ended = child.waitForFinished(60000);
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return false;
}

class PortalOnSessionBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bus_ = std::make_unique<PrivateBus>(); }
    static void TearDownTestSuite()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("watcher"));
        QDBusConnection::disconnectFromBus(QStringLiteral("bystander"));
        bus_.reset();
    }

    void SetUp() override
    {
        if (bus_->address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    }

    static QString address() { return bus_->address(); }
    static QByteArray busAddress() { return bus_->address().toUtf8(); }
    static QDBusConnection connection(const QString& name) { return QDBusConnection::connectToBus(address(), name); }

private:
    static inline std::unique_ptr<PrivateBus> bus_;
};

const QString kReadOne = QStringLiteral("ReadOne org.freedesktop.appearance color-scheme");
const QString kRead = QStringLiteral("Read org.freedesktop.appearance color-scheme");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");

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
        EXPECT_EQ(readPortalColorScheme(busAddress(), kPortalTimeoutMs), c.value);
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
        EXPECT_EQ(readPortalColorScheme(busAddress(), kPortalTimeoutMs), std::nullopt);
        EXPECT_EQ(portal.calls(), c.calls);
    }

    // Nobody owns the portal's name.
    EXPECT_EQ(readPortalColorScheme(busAddress(), kPortalTimeoutMs), std::nullopt);
}

// The bound is far above the limit and only tells a question that ends from one that
// waits for the bus without end.
constexpr qint64 kEndsWellWithinMs = 3000;

TEST(PortalWithoutBus, NoConnectionOrASilentBusGivesNoAnswer)
{
    const SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    SilentBus full;
    ASSERT_FALSE(full.address().isEmpty());
    ASSERT_TRUE(full.fillQueue());
    struct Case {
        const char* what;
        QByteArray address;
    };
    const Case cases[] = {
        {"no address", QByteArray()},
        {"nothing at the address", "unix:path=/nonexistent/zorvane-bus"},
        {"no valid address", "no-such-transport:x=1"},
        {"bus takes the connection and never answers", silent.address()},
        {"the same bus, listed before one that is not there", silent.address() + ";unix:path=/nonexistent/zorvane-bus"},
        {"a bus whose queue is full, so that connecting itself waits", full.address()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(readPortalColorScheme(c.address, kPortalTimeoutMs), std::nullopt);
        EXPECT_LT(took.elapsed(), kEndsWellWithinMs);
    }
}

TEST(PortalWithoutBus, SystemPlatformOnASilentSessionBusLetsTheClockDecide)
{
    const SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    ScopedEnvironment environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", silent.address());

    const QPalette savedPalette = QApplication::palette();
    const QString savedSheet = qApp->styleSheet();

    const SystemThemePlatform platform;
    const FixedClock evening(QDateTime(QDate(2026, 3, 1), QTime(20, 0)));
    AppTheme theme(platform, evening);
    QElapsedTimer took;
    took.start();
    theme.applyTimeTheme();
    EXPECT_LT(took.elapsed(), kEndsWellWithinMs);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(46, 47, 48));

    QApplication::setPalette(savedPalette);
    qApp->setStyleSheet(savedSheet);
}

TEST_F(PortalOnSessionBus, BusStateTellsASilentBusFromAnAbsentOne)
{
    const SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    SilentBus full;
    ASSERT_FALSE(full.address().isEmpty());
    ASSERT_TRUE(full.fillQueue());
    struct Case {
        const char* what;
        QByteArray address;
        BusState state;
    };
    const Case cases[] = {
        {"a bus that greets", busAddress(), BusState::Answers},
        {"a bus that takes the connection and says nothing", silent.address(), BusState::Silent},
        {"a bus whose connect waits", full.address(), BusState::Silent},
        {"nothing at the address", "unix:path=/nonexistent/zorvane-bus", BusState::Absent},
        {"no address", QByteArray(), BusState::Absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(busStateAt(c.address, kPortalTimeoutMs), c.state);
        EXPECT_LT(took.elapsed(), kEndsWellWithinMs);
    }
}

TEST_F(PortalOnSessionBus, OnlyASilentSessionBusIsKeptFromQt)
{
    const SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    struct Case {
        const char* what;
        QByteArray address;
        bool kept;
    };
    const Case cases[] = {
        {"a bus that greets stays", busAddress(), true},
        {"no bus stays no bus", QByteArray(), true},
        {"nothing at the address stays", "unix:path=/nonexistent/zorvane-bus", true},
        {"a silent bus is replaced", silent.address(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment environment;
        environment.set("DBUS_SESSION_BUS_ADDRESS", c.address);
        environment.set("XDG_RUNTIME_DIR", QByteArray());
        EXPECT_EQ(keepQtOffASilentSessionBus(kPortalTimeoutMs), c.kept);
        if (c.kept) {
            EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), c.address);
            continue;
        }
        // What the environment names now fails at once, for Qt's connection as for ours.
        const QByteArray replaced = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_FALSE(replaced.isEmpty());
        QElapsedTimer took;
        took.start();
        const QString name = QStringLiteral("after-silent");
        EXPECT_FALSE(QDBusConnection::connectToBus(QString::fromUtf8(replaced), name).isConnected());
        QDBusConnection::disconnectFromBus(name);
        EXPECT_EQ(busStateAt(replaced, kPortalTimeoutMs), BusState::Absent);
        EXPECT_LT(took.elapsed(), qint64(kPortalTimeoutMs));
    }
}

TEST(PortalWithoutBus, SessionBusAddressFromTheEnvironmentOrTheRuntimeFolder)
{
    QTemporaryDir runtime;
    const SilentBus silent;  // any listening socket will do as the runtime folder's bus
    ASSERT_TRUE(runtime.isValid());
    const QByteArray runtimeWithBus = QFile::encodeName(runtime.filePath(QStringLiteral("with bus")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(runtimeWithBus)));
    const QByteArray socketPath = silent.address().mid(int(strlen("unix:path=")));
    ASSERT_EQ(::symlink(socketPath.constData(), (runtimeWithBus + "/bus").constData()), 0);
    const QByteArray runtimeWithFile = QFile::encodeName(runtime.filePath(QStringLiteral("file")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(runtimeWithFile)));
    QFile plain(QFile::decodeName(runtimeWithFile + "/bus"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The blank in the folder's name is escaped as D-Bus addresses want it.
    const QByteArray escapedWithBus = QByteArray(runtimeWithBus).replace(' ', "%20");

    struct Case {
        const char* what;
        QByteArray sessionAddress;
        QByteArray runtimeDir;
        QByteArray found;
    };
    const Case cases[] = {
        {"the environment first", "unix:path=/run/user/1000/bus", runtimeWithBus, "unix:path=/run/user/1000/bus"},
        {"the runtime folder's socket", QByteArray(), runtimeWithBus, "unix:path=" + escapedWithBus + "/bus"},
        {"a file that is no socket", QByteArray(), runtimeWithFile, QByteArray()},
        {"no runtime folder", QByteArray(), QByteArray(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnvironment environment;
        environment.set("DBUS_SESSION_BUS_ADDRESS", c.sessionAddress);
        environment.set("XDG_RUNTIME_DIR", c.runtimeDir);
        EXPECT_EQ(sessionBusAddress(), c.found);
    }
}

TEST_F(PortalOnSessionBus, WatcherHandsOnTheAnnouncedColorScheme)
{
    if (!inAProcessOfItsOwn())
        return;
    PortalOnBus portal(address(), Portal::Current, 2u);
    ASSERT_TRUE(portal.registered());
    std::vector<quint32> heard;
    PortalColorSchemeWatcher watcher(connection(QStringLiteral("watcher")), [&heard](quint32 s) { heard.push_back(s); });
    ASSERT_TRUE(watcher.watching());

    // Left alone: other settings, other namespaces, values that are no number, and the
    // same signal from a connection that is not the portal.
    portal.announce(kAppearance, QStringLiteral("accent-color"), QVariant(1u));
    portal.announce(QStringLiteral("org.gnome.desktop.interface"), kColorScheme, QVariant(1u));
    portal.announce(kAppearance, kColorScheme, QVariant(QStringLiteral("prefer-dark")));
    PortalOnBus::announceFrom(connection(QStringLiteral("bystander")), kAppearance, kColorScheme, QVariant(1u));
    // Followed: dark, light, no preference, and an int as some portals send it.
    portal.announce(kAppearance, kColorScheme, QVariant(1u));
    portal.announce(kAppearance, kColorScheme, QVariant(2u));
    portal.announce(kAppearance, kColorScheme, QVariant(0u));
    portal.announce(kAppearance, kColorScheme, QVariant(1));

    const std::vector<quint32> expected{1u, 2u, 0u, 1u};
    EXPECT_TRUE(processEventsUntil([&] { return heard.size() >= expected.size(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(heard, expected);
}

// The whole way: the running system's platform finds the private bus as its session
// bus, reads the fake portal at start, and the theme follows the portal's announcements.
TEST_F(PortalOnSessionBus, ThemeFollowsTheDesktopWhileRunning)
{
    if (!inAProcessOfItsOwn())
        return;
    PortalOnBus portal(address(), Portal::Current, 2u);
    ASSERT_TRUE(portal.registered());
    ScopedEnvironment environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", busAddress());
    const QString savedStyle = QApplication::style() ? QApplication::style()->objectName() : QString();
    const QPalette savedPalette = QApplication::palette();
    const QString savedSheet = qApp->styleSheet();

    const QColor darkWindow(46, 47, 48), lightWindow(240, 240, 240);
    const auto windowColour = [] { return QApplication::palette().color(QPalette::Window); };
    {
        const SystemThemePlatform platform;
        // The evening clock would choose dark: light can only come from the portal.
        const FixedClock evening(QDateTime(QDate(2026, 3, 1), QTime(20, 0)));
        AppTheme theme(platform, evening);
        theme.applyTimeTheme();
        EXPECT_EQ(windowColour(), lightWindow);

        portal.announce(kAppearance, kColorScheme, QVariant(1u));
        EXPECT_TRUE(processEventsUntil([&] { return windowColour() == darkWindow; }));
        portal.announce(kAppearance, kColorScheme, QVariant(2u));
        EXPECT_TRUE(processEventsUntil([&] { return windowColour() == lightWindow; }));
        // No preference: the evening decides.
        portal.announce(kAppearance, kColorScheme, QVariant(0u));
        EXPECT_TRUE(processEventsUntil([&] { return windowColour() == darkWindow; }));
    }
    // Once the theme is gone, nothing follows any more.
    QApplication::setPalette(savedPalette);
    portal.announce(kAppearance, kColorScheme, QVariant(2u));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(QApplication::palette(), savedPalette);

    if (!savedStyle.isEmpty())
        QApplication::setStyle(savedStyle);
    qApp->setStyleSheet(savedSheet);
}

// Palette changes as a widget of the window sees them.
class PaletteChanges : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
            ++count;
        return false;
    }
};

// A desktop that announces its preference without pause (one program flipping it in a
// loop): the palette is applied once per moment, not once per announcement, and the
// last announcement is the one that stays.
TEST_F(PortalOnSessionBus, AFloodOfAnnouncementsIsAppliedByItsLastValue)
{
    if (!inAProcessOfItsOwn())
        return;
    PortalOnBus portal(address(), Portal::Current, 2u);
    ASSERT_TRUE(portal.registered());
    ScopedEnvironment environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", busAddress());
    const QColor darkWindow(46, 47, 48), lightWindow(240, 240, 240);
    const auto windowColour = [] { return QApplication::palette().color(QPalette::Window); };

    QWidget probe;
    PaletteChanges changes;
    probe.installEventFilter(&changes);
    const SystemThemePlatform platform;
    const FixedClock noon(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    AppTheme theme(platform, noon);
    theme.applyTimeTheme();
    ASSERT_EQ(windowColour(), lightWindow);

    // What one application costs the probe.
    changes.count = 0;
    portal.announce(kAppearance, kColorScheme, QVariant(1u));
    ASSERT_TRUE(processEventsUntil([&] { return windowColour() == darkWindow; }));
    const int perApplication = changes.count;
    ASSERT_GT(perApplication, 0);

    changes.count = 0;
    QElapsedTimer flooding;
    flooding.start();
    constexpr int kAnnouncements = 20000;
    QDBusConnection portalBus(portal.name());
    for (int i = 0; i < kAnnouncements; ++i) {
        QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, kSettings, QStringLiteral("SettingChanged"));
        signal << kAppearance << kColorScheme << QVariant::fromValue(QDBusVariant(QVariant(i % 2 ? 1u : 2u)));
        portalBus.send(signal);
        if (i % 500 == 0)
            QCoreApplication::processEvents();
    }
    // Ends on dark: the last one sent. Once the palette has stayed as it is for a few
    // moments, every announcement has been taken in.
    portal.announce(kAppearance, kColorScheme, QVariant(1u));
    QElapsedTimer unchanged;
    unchanged.start();
    for (int seen = changes.count; unchanged.elapsed() < 5 * kPortalSettleMs && flooding.elapsed() < 30000;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (changes.count != seen) {
            seen = changes.count;
            unchanged.restart();
        }
    }
    const qint64 took = flooding.elapsed();
    EXPECT_EQ(windowColour(), darkWindow) << "the last announcement stays";
    const qint64 moments = took / kPortalSettleMs + 2;
    EXPECT_LE(changes.count, perApplication * moments)
        << changes.count / perApplication << " applications in " << took << " ms";
}

}  // namespace
