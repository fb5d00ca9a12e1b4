#pragma once
// The plan shown checked against the sphere and against the plan its images were shot
// for: its coverage with the extra shots that close the holes, and "Compare with plan".
// A part of the planner (Planner::coverageCheck()): a new plan drops what it showed.
#include "coverage_compare.h"
#include "messages.h"
#include "plan_coverage.h"
#include "plan.h"

#include <QString>
#include <QVector>

#include <optional>

class Planner;

// A plan read and paired with the images, or the warning that says why not.
struct PlanCompared {
    QString warning;
    PlanComparison comparison;
};

// What "Compare with plan" gave: the box to show; when the comparison was made, its
// missing shots are kept (missingShots()) until the plan changes.
struct ComparisonReport {
    bool made = false;
    MessageText box;  // "Compare with plan", or the "Warning" why there is no comparison
};

class CoverageCheck {
public:
    // The coverage of the plan shown as a stitch counts it, with its extra shots.
    PlanCoverage coverage() const;
    // "Show coverage": while it is on, the coverage is kept for the view (shown()) and
    // "Save extra shots" is offered when there are extra shots. Shown before any plan,
    // the status asks for one.
    void show(bool on);
    const PlanCoverage* shown() const { return shown_ ? &*shown_ : nullptr; }

    // Only imported images can be compared with the plan they were shot for.
    bool offersComparison() const;
    // "Compare with plan" in three steps, the middle one away from the planner's thread
    // (a plan of many thousands of shots takes a while): the images as they are
    // compared and the plan they belong to; the plan in the file at `path` read and
    // paired with them; what the comparison gives while the images are still the ones
    // shown (nothing once another plan came in: the marks would fall on shots they are
    // not about).
    Plan comparedImages() const;
    unsigned planNumber() const { return planNumber_; }
    static PlanCompared comparedWith(const QString& path, const Plan& images);
    std::optional<ComparisonReport> comparisonMade(unsigned planNumber, const PlanCompared& compared);
    // The images shown against planned shots.
    PlanComparison comparisonWith(const QVector<PlannedShot>& planned) const;
    // The planned shots the images shown lack, after "Compare with plan"; a new plan
    // drops them.
    const QVector<PlannedShot>& missingShots() const { return missingShots_; }

private:
    friend class Planner;
    explicit CoverageCheck(Planner& planner) : planner_(planner) {}
    // Another plan is shown: the comparison is dropped, a coverage shown is counted anew.
    void planReplaced();
    void offerExtraShots();

    Planner& planner_;
    std::optional<PlanCoverage> shown_;
    QVector<PlannedShot> missingShots_;
    // Counts the plans shown.
    unsigned planNumber_ = 0;
};
