/*
 * Turns the planner's separate Qt signals into one stream of plain records handed to a single
 * callback. A watch connects one lambda per signal when it is built; each fills in a record and
 * calls the callback while the signal is still being emitted, so reports made inside other reports
 * arrive in that order. The watch stores no events itself: the callback's owner keeps them.
 * Destroying the watch ends the stream.
 */
#pragma once
// What the planner reports, as one list of events in the order they came: the tests
// read the nesting of its handlers from it.
#include "planner.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <vector>

struct PlannerEvent {
    enum class Kind {
        ControlChanged,
        DocumentShown,
        PlanChanged,
        Repaint,
        PreviewMarkChanged,
        Status,
        Information,
        Warning,
    };
    Kind kind = Kind::Status;
    // Carries a value for ControlChanged only; the other kinds leave it at Columns.
    Control control = Control::Columns;
    QString title;
    QString text;
};

// Sees every report of the planner while it lives, after those connected before it.
class PlannerWatch {
public:
    PlannerWatch(Planner& planner, std::function<void(const PlannerEvent&)> seen) : seen_(std::move(seen))
    {
        using K = PlannerEvent::Kind;
        // Each slot holds its own copy, since this local is gone when the constructor returns. The
        // copies point to this watch, so it must stay at its address while connected.
        const auto on = [this](K kind, Control c = Control::Columns, const QString& title = QString(),
                               const QString& text = QString()) { seen_(PlannerEvent{kind, c, title, text}); };
        connections_ = {
            QObject::connect(&planner, &Planner::controlChanged, [on](Control c) { on(K::ControlChanged, c); }),
            QObject::connect(&planner, &Planner::documentShown, [on] { on(K::DocumentShown); }),
            QObject::connect(&planner, &Planner::planChanged, [on] { on(K::PlanChanged); }),
            QObject::connect(&planner, &Planner::repaintRequested, [on] { on(K::Repaint); }),
            QObject::connect(&planner, &Planner::previewMarkChanged, [on] { on(K::PreviewMarkChanged); }),
            QObject::connect(&planner, &Planner::statusChanged,
                             [on](const QString& text) { on(K::Status, Control::Columns, QString(), text); }),
            QObject::connect(&planner, &Planner::information, [on](const QString& title, const QString& text) {
                on(K::Information, Control::Columns, title, text);
            }),
            QObject::connect(&planner, &Planner::warning, [on](const QString& title, const QString& text) {
                on(K::Warning, Control::Columns, title, text);
            }),
        };
    }
    ~PlannerWatch()
    {
        // The connections name no receiver object that would end them, so without this a later
        // report would call into a destroyed watch.
        for (const QMetaObject::Connection& c : connections_)
            QObject::disconnect(c);
    }
    // A copy would cut the original's connections when it is destroyed.
    PlannerWatch(const PlannerWatch&) = delete;
    PlannerWatch& operator=(const PlannerWatch&) = delete;

private:
    std::function<void(const PlannerEvent&)> seen_;
    std::vector<QMetaObject::Connection> connections_;
};
