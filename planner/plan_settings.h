#pragma once
// What the planning controls say a plan is to be made for. Create XML remembers it
// with the plan, so that the window can tell when the plan shown no longer matches.
#include <QString>
#include <QStringList>

struct PlanSettings {
    int columns = 0;
    int rows = 0;
    QString camera;  // the camera code
    QString app;     // the app item as the combo shows it
    int overlap = 0;
    int tilt = 0;
    QString zenith;  // the zenith item
    bool nadir = false;
    bool osmo = false;
    bool linear = false;
    bool distortion = false;
    bool portrait = false;
    bool aeb = false;
    QString lens;  // the lens item
    int zoom = 0;
};

// Each setting as a short text ("6x3", "overlap 30%", "1 Nadir", ...), in a fixed
// order; two settings are the same when all their texts are.
QStringList settingsTexts(const PlanSettings& settings);

// The question before a plan made for `was` is saved while the controls say `now`,
// naming the settings that differ; empty when none does.
QString outdatedPlanQuestion(const PlanSettings& was, const PlanSettings& now);
