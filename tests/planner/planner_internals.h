#pragma once
// What only the tests reach inside the planner: a range change (no handler makes one
// today, the controls' semantics still hold for it) and the state, to set up one that
// no choice leads to.
#include "planner.h"

struct PlannerInternals {
    static void setRange(Planner& p, Control c, int minimum, int maximum) { p.setRange(c, minimum, maximum); }
    static PlanState& state(Planner& p) { return p.state_; }
};
