#include "coverage_check.h"

#include "planner.h"
#include "positions.h"

#include <QFile>
#include <QFileInfo>

PlanCoverage CoverageCheck::coverage() const { return planCoverageOf(planner_.state().plan); }

void CoverageCheck::show(bool on)
{
    if (on)
        shown_ = coverage();
    else
        shown_.reset();
    offerExtraShots();
    // Before any plan there is nothing to cover: the view waits for one instead of
    // shading the whole sphere.
    if (on && planner_.state().plan.shots.isEmpty())
        planner_.status(QStringLiteral("Create a plan or import a folder first"));
}

void CoverageCheck::offerExtraShots()
{
    planner_.setEnabled(Control::SaveExtraShots, shown_ && !shown_->fill.shots.isEmpty());
}

void CoverageCheck::planReplaced()
{
    // A comparison was made with the images it marked.
    missingShots_.clear();
    ++planNumber_;
    if (shown_)
        shown_ = coverage();
    offerExtraShots();
}

bool CoverageCheck::offersComparison() const { return !planner_.importedFolder().isEmpty(); }

PlanComparison CoverageCheck::comparisonWith(const QVector<PlannedShot>& planned) const
{
    return comparePlanned(planned, coveragePlanOf(planner_.state().plan));
}

Plan CoverageCheck::comparedImages() const { return coveragePlanOf(planner_.state().plan); }

PlanCompared CoverageCheck::comparedWith(const QString& path, const Plan& images)
{
    // A named pipe or a terminal would hold the reading in open() for a writer that may
    // never come, and the window waits for the reading when it closes.
    const QFileInfo entry(path);
    if (entry.exists() && !entry.isFile() && !entry.isDir())
        return {QStringLiteral("Could not read the plan ") + path + QStringLiteral(": not a regular file"), {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("Could not read the plan ") + path + QStringLiteral(": ") + file.errorString(), {}};
    // At most one byte past the limit: a pipe tells no size.
    const QByteArray bytes = file.read(kLargestPlanBytes + 1);
    const PlannedShots planned = bytes.size() > kLargestPlanBytes ? PlannedShots{{}, planTooLargeText()}
                                                                  : readPlannedShots(QString::fromUtf8(bytes));
    if (!planned.error.isEmpty())
        return {QStringLiteral("Not a plan to compare with: ") + path + QStringLiteral(", ") + planned.error, {}};
    return {QString(), comparePlanned(planned.shots, images)};
}

std::optional<ComparisonReport> CoverageCheck::comparisonMade(unsigned planNumber, const PlanCompared& compared)
{
    if (planNumber != planNumber_)
        return std::nullopt;
    ComparisonReport r;
    if (!compared.warning.isEmpty()) {
        r.box = {QStringLiteral("Warning"), compared.warning};
        return r;
    }
    // A message box lists this many missing shots, then how many more.
    constexpr int kListedMissingShots = 10;
    const PlanComparison& comparison = compared.comparison;
    QStringList lines{comparisonSummary(comparison, QFileInfo(planner_.importedFolder()).fileName())};
    for (int i = 0; i < comparison.missing.size() && i < kListedMissingShots; ++i)
        lines << missingShotText(comparison.missing[i]);
    if (comparison.missing.size() > kListedMissingShots)
        lines << QStringLiteral("and %1 more").arg(comparison.missing.size() - kListedMissingShots);
    missingShots_ = comparison.missing;
    r.made = true;
    r.box = {QStringLiteral("Compare with plan"), lines.join(QLatin1Char('\n'))};
    return r;
}
