#pragma once
// The coverage of a plan as a stitch counts it, with the extra shots that close its
// holes: worked out once for the view, the documents that report it and the saves.
#include "coverage.h"
#include "coverage_fill.h"
#include "plan.h"

struct PlanCoverage {
    Plan counted;       // coveragePlanOf the plan: one image per position, the images' own lens
    Coverage coverage;  // of `counted`
    FillShots fill;     // for the highest tilt of `counted`
};

PlanCoverage planCoverageOf(const Plan& plan);
