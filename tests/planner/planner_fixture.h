#pragma once
// A planner started as the window starts it, without a window: the clock, platform and
// folders of the window's tests, and every event it reports kept in order.
#include "clock.h"
#include "planner.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "planner_events.h"
#include "planner_internals.h"

struct PlannerFixture {
    PlannerFixture() : clock(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9)))
    {
        services.clock = &clock;
        services.facts.platformName = QStringLiteral("Linux");
        services.facts.homeDir = QStringLiteral("/home/pilot");
        services.documentsFolder = QStringLiteral("/home/pilot/Documents/zorvane");
        planner = std::make_unique<Planner>(services);
        watch = std::make_unique<PlannerWatch>(*planner, [this](const PlannerEvent& e) { events.push_back(e); });
    }

    // The events since the last call, one short text a line.
    std::string take()
    {
        QStringList out;
        for (const PlannerEvent& e : events)
            out << shortText(e);
        events.clear();
        return out.join(QLatin1Char('\n')).toStdString();
    }

    QString shortText(const PlannerEvent& e) const
    {
        switch (e.kind) {
        case PlannerEvent::Kind::ControlChanged:
            return QString::fromLatin1(controlObjectName(e.control));
        case PlannerEvent::Kind::DocumentShown:
            return QStringLiteral("document");
        case PlannerEvent::Kind::PlanChanged:
            return QStringLiteral("plan");
        case PlannerEvent::Kind::Repaint:
            return QStringLiteral("repaint");
        case PlannerEvent::Kind::PreviewMarkChanged:
            return QStringLiteral("preview");
        case PlannerEvent::Kind::Status:
            return QStringLiteral("status ") + e.text;
        case PlannerEvent::Kind::Information:
            return QStringLiteral("information ") + e.title;
        case PlannerEvent::Kind::Warning:
            return QStringLiteral("warning ") + e.title;
        }
        return QString();
    }

    Planner& p() { return *planner; }
    // The state, to read it or to set up one no choice leads to.
    PlanState& s() { return PlannerInternals::state(*planner); }

    // As the window leaves it after its start-up, the events of the start dropped.
    PlannerFixture& started()
    {
        planner->start();
        events.clear();
        return *this;
    }

    // The status texts reported so far, repeats included.
    QStringList statuses() const
    {
        QStringList out;
        for (const PlannerEvent& e : events)
            if (e.kind == PlannerEvent::Kind::Status)
                out << e.text;
        return out;
    }

    // How often the control changed so far.
    int changesOf(Control c) const
    {
        int n = 0;
        for (const PlannerEvent& e : events)
            n += e.kind == PlannerEvent::Kind::ControlChanged && e.control == c;
        return n;
    }

    // The message boxes reported so far: information and warnings.
    std::vector<PlannerEvent> boxes() const
    {
        std::vector<PlannerEvent> out;
        for (const PlannerEvent& e : events)
            if (e.kind == PlannerEvent::Kind::Information || e.kind == PlannerEvent::Kind::Warning)
                out.push_back(e);
        return out;
    }

    FixedClock clock;
    Services services;
    std::unique_ptr<Planner> planner;
    std::unique_ptr<PlannerWatch> watch;
    std::vector<PlannerEvent> events;
};

