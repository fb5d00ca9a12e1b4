/*
 * Turns a set of planning settings into short texts and compares two sets by means of them. One
 * table of describing functions gives the texts in a fixed order, so the lists of two sets can be
 * compared position by position and their differences put into a question.
 */
#include "plan_settings.h"

#include "numbers.h"

#include <functional>

namespace {

QString onOff(const char* name, bool on) { return QString::fromLatin1(name) + (on ? QStringLiteral(" on") : QStringLiteral(" off")); }

using Describe = std::function<QString(const PlanSettings&)>;

// Columns and rows share one text, so a change of either shows both, as 6x3 against 8x3. A field
// of PlanSettings without an entry here could change without outdatedPlanQuestion noticing.
const Describe kSettings[] = {
    [](const PlanSettings& s) { return num::intText(s.columns) + QStringLiteral("x") + num::intText(s.rows); },
    [](const PlanSettings& s) { return QStringLiteral("camera ") + s.camera; },
    [](const PlanSettings& s) { return s.app; },
    [](const PlanSettings& s) { return QStringLiteral("overlap ") + num::intText(s.overlap) + QStringLiteral("%"); },
    [](const PlanSettings& s) { return QStringLiteral("tilt ") + num::intText(s.tilt) + QChar(0x00B0); },
    [](const PlanSettings& s) { return s.zenith; },
    [](const PlanSettings& s) { return s.nadir ? QStringLiteral("1 Nadir") : QStringLiteral("no Nadir"); },
    [](const PlanSettings& s) { return s.osmo ? QStringLiteral("OSMO gimbal") : QStringLiteral("drone gimbal"); },
    [](const PlanSettings& s) { return onOff("Linear", s.linear); },
    [](const PlanSettings& s) { return onOff("Distortion 1:1", s.distortion); },
    [](const PlanSettings& s) { return onOff("Portrait", s.portrait); },
    [](const PlanSettings& s) { return onOff("AEB", s.aeb); },
    [](const PlanSettings& s) { return QStringLiteral("lens ") + s.lens; },
    [](const PlanSettings& s) { return QStringLiteral("zoom ") + num::intText(s.zoom) + QStringLiteral("mm"); },
};

}  // namespace

QStringList settingsTexts(const PlanSettings& settings)
{
    QStringList out;
    for (const Describe& describe : kSettings)
        out.append(describe(settings));
    return out;
}

QString outdatedPlanQuestion(const PlanSettings& was, const PlanSettings& now)
{
    const QStringList before = settingsTexts(was);
    const QStringList after = settingsTexts(now);
    QStringList madeFor, nowAre;
    // Both lists come from the same table, so they are equally long and an index means the same
    // setting in both. An overlap that went from 20 to 30 adds "overlap 20%" to madeFor and
    // "overlap 30%" to nowAre.
    for (int i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            madeFor.append(before[i]);
            nowAre.append(after[i]);
        }
    }
    // The empty text tells the caller that there is nothing to ask.
    if (madeFor.isEmpty())
        return QString();
    return QStringLiteral("The plan shown was made for ") + madeFor.join(QStringLiteral(", "))
        + QStringLiteral("; the settings are now ") + nowAre.join(QStringLiteral(", "))
        + QStringLiteral(".\n\nCreate XML makes the plan for the settings now. Save the plan shown anyway?");
}
