#pragma once
// The local clock as a seam: the program asks the system, tests set the time.
#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still at a set moment (tests, reproducible documents).
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = std::move(at); }

private:
    QDateTime at_;
};

// "2026-03-01_14h05m09s": start and end times in the XML, shot times, import names.
inline QString stampText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd_HH'h'mm'm'ss's'")); }

// " 01-03-2026_14h05m09s" (leading blank included): tail of generated file names.
inline QString fileStampText(const QDateTime& t) { return t.toString(QStringLiteral(" dd-MM-yyyy_HH'h'mm'm'ss's'")); }
