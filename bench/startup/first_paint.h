#pragma once
// Ends a start-up run at the moment the first expose of a window has been painted:
// prints CLOCK_MONOTONIC in nanoseconds on stdout and leaves without tearing down,
// so the driver sees the time from its process start to the first finished paint.
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

class FirstPaintExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !window || !window->isExposed())
            return false;
        // Hand the expose on ourselves: the widget paints its backing store inside it.
        qApp->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        _exit(0);
    }
};
