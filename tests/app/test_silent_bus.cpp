// The window comes up with the running system's theme detection while the session bus
// takes connections and never answers.
#include "app_fixture.h"
#include "silent_bus.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Ends the test program with a message when the scope is not left within `limit`:
// a window that waits for the bus would otherwise hold the whole test run.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, const char* what)
        : thread_([this, limit, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  std::fprintf(stderr, "%s: still waiting after %lld s\n", what, static_cast<long long>(limit.count()));
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

TEST(WindowOnASilentSessionBus, ComesUpAndTheClockDecides)
{
    const SilentBus silent;
    ASSERT_FALSE(silent.address().isEmpty());
    ScopedEnvironment environment;
    environment.set("DBUS_SESSION_BUS_ADDRESS", silent.address());
    const QPalette saved = QApplication::palette();

    AppFixture f;  // its window asks the fake platform, which the window below does not use
    const SystemThemePlatform system;
    WindowServices services = f.services;
    services.themePlatform = &system;
    {
        const Watchdog watchdog(std::chrono::seconds(30), "the window's start-up on a silent session bus");
        MainWindow window(services);
        // 14:05 on the fixture's clock: light.
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(240, 240, 240));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("zorvane 2.6.0 Linux studio 64bit"));
    }
    QApplication::setPalette(saved);
}

}  // namespace
