#pragma once
// A system whose answers the test sets, and which records the title bar calls.
#include "clock.h"
#include "theme_platform.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>

#include <stdexcept>
#include <vector>

class QWidget;

struct FakeThemePlatform : ThemePlatform {
    QString name = QStringLiteral("Linux");
    std::optional<quint32> appsUseLight;    // nullopt: the registry read fails
    std::optional<int> defaultsStatus;      // nullopt: "defaults" cannot be run
    std::optional<quint32> colorScheme;     // nullopt: no portal answer
    mutable int portalReads = 0;
    bool handleAvailable = true;
    bool handleThrows = false;
    bool attributeThrows = false;
    quintptr handle = 0x5a17;

    struct AttributeCall {
        quintptr handle;
        int attribute;
        qint32 value;
        int size;
    };
    mutable std::vector<AttributeCall> attributeCalls;
    mutable std::vector<QWidget*> handleRequests;

    QString platformName() const override { return name; }
    std::optional<quint32> appsUseLightTheme() const override { return appsUseLight; }
    std::optional<int> runDefaultsReadAppleInterfaceStyle() const override { return defaultsStatus; }
    std::optional<quint32> portalColorScheme() const override
    {
        ++portalReads;
        return colorScheme;
    }

    // The portal's change announcements: what the theme handed in to follow them, and
    // how often it asked. announce() stands in for the portal's signal.
    mutable std::function<void(quint32)> follower;
    mutable int followRequests = 0;
    bool followable = true;

    std::unique_ptr<QObject> followPortalColorScheme(std::function<void(quint32)> changed) const override
    {
        ++followRequests;
        if (!followable)
            return nullptr;
        follower = std::move(changed);
        return std::make_unique<QObject>();
    }

    void announce(quint32 scheme) const
    {
        if (follower)
            follower(scheme);
    }

    bool nativeWindowHandle(QWidget* window, quintptr& out) const override
    {
        handleRequests.push_back(window);
        if (handleThrows)
            throw std::runtime_error("no native window");
        if (!handleAvailable)
            return false;
        out = handle;
        return true;
    }

    void setWindowAttribute(quintptr h, int attribute, const qint32* value, int size) const override
    {
        if (attributeThrows)
            throw std::runtime_error("window manager refused");
        attributeCalls.push_back({h, attribute, value ? *value : -12345, size});
    }
};

inline QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second));
}
