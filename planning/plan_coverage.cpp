/*
 * Works in steps that each need the one before: counted plan, coverage, filling shots.
 */
#include "plan_coverage.h"

#include "positions.h"

PlanCoverage planCoverageOf(const Plan& plan)
{
    PlanCoverage c;
    c.counted = coveragePlanOf(plan);
    c.coverage = computeCoverage(c.counted);
    c.fill = fillShots(c.counted, c.coverage, highestTilt(c.counted));
    return c;
}
