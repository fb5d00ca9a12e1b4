// The window's side of the coverage view: showing it, saving the extra shots that
// close its holes, and comparing the images shown with the plan they were shot for.
#include "coverage_overlay.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "positions.h"
#include "ui_uixml.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

const QString kCsvFilter = QStringLiteral("CSV shot list (*.csv)");
const QString kXmlFilter = QStringLiteral("Papywizard XML (*.xml)");
// A message box lists this many missing shots, then how many more.
constexpr int kListedMissingShots = 10;

}  // namespace

void MainWindow::showCoverage(bool on)
{
    coverage_ = on ? std::make_unique<CoverageView>(coverageViewOf(planner_.state().plan)) : nullptr;
    if (coverage_)
        coverage_->missing = missing_;
    showCoverageCommands();
    ui_->widget->update();
}

void MainWindow::showCoverageCommands()
{
    ui_->actionSave_fill_shots->setEnabled(coverage_ && !coverage_->fill.shots.isEmpty());
}

void MainWindow::saveExtraShots()
{
    if (!coverage_ || coverage_->fill.shots.isEmpty())
        return;
    QString chosen;
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save extra shots"),
                                                         planner_.proposedExtraShotsPath(),
                                                         kCsvFilter + QStringLiteral(";;") + kXmlFilter, &chosen);
    if (path.isEmpty())
        return;
    const auto format = chosen == kXmlFilter ? Planner::ExtraShotsFormat::Xml : Planner::ExtraShotsFormat::Csv;
    if (writeTextFile(path, planner_.extraShotsBytes(coverage_->fill, format)))
        planner_.fileSaved(path);
}

// A plan read and paired with the images, or the warning that says why not.
struct PlanCompared {
    QString warning;
    PlanComparison comparison;
};

namespace {

const QString kPlanFilter = QStringLiteral("Papywizard plan (*.xml)");
const QString kAllFilesFilter = QStringLiteral("All Files (*)");

// Away from the window's thread: a plan of many thousands of shots takes a while.
PlanCompared comparedWith(const QString& path, const Plan& taken)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("Could not read the plan ") + path + QStringLiteral(": ") + file.errorString(), {}};
    // At most one byte past the limit: a pipe tells no size.
    const QByteArray bytes = file.read(kLargestPlanBytes + 1);
    const PlannedShots planned = bytes.size() > kLargestPlanBytes
        ? PlannedShots{{}, planTooLargeText()}
        : readPlannedShots(QString::fromUtf8(bytes));
    if (!planned.error.isEmpty())
        return {QStringLiteral("Not a plan to compare with: ") + path + QStringLiteral(", ") + planned.error, {}};
    return {QString(), comparePlanned(planned.shots, taken)};
}

}  // namespace

void MainWindow::compareWithPlan()
{
    const QString folder = planner_.importedFolder();
    if (folder.isEmpty() || comparing_)
        return;
    const QString path = services_.dialogs->openFileName(this, QStringLiteral("Compare with plan"),
                                                         planner_.startFolder(),
                                                         kPlanFilter + QStringLiteral(";;") + kAllFilesFilter);
    if (path.isEmpty())
        return;
    const Plan taken = coveragePlanOf(planner_.state().plan);
    const unsigned plan = planChanges_;
    comparing_.reset(QThread::create([this, path, taken, folder, plan] {
        const PlanCompared compared = comparedWith(path, taken);
        QMetaObject::invokeMethod(this, [this, folder, plan, compared] { showComparison(folder, plan, compared); },
                                  Qt::QueuedConnection);
    }));
    comparing_->start();
}

void MainWindow::showComparison(const QString& folder, unsigned plan, const PlanCompared& compared)
{
    comparing_->wait();
    comparing_.reset();
    // Another plan came in meanwhile: the marks would fall on shots they are not about.
    if (planChanges_ != plan)
        return;
    if (!compared.warning.isEmpty()) {
        services_.dialogs->warning(this, QStringLiteral("Warning"), compared.warning);
        return;
    }
    const PlanComparison& comparison = compared.comparison;
    QStringList lines{comparisonSummary(comparison, QFileInfo(folder).fileName())};
    for (int i = 0; i < comparison.missing.size() && i < kListedMissingShots; ++i)
        lines << missingShotText(comparison.missing[i]);
    if (comparison.missing.size() > kListedMissingShots)
        lines << QStringLiteral("and %1 more").arg(comparison.missing.size() - kListedMissingShots);

    missing_ = comparison.missing;
    // The marks are the coverage view's: it opens to show them.
    if (!ui_->actionShow_coverage->isChecked())
        ui_->actionShow_coverage->setChecked(true);
    else if (coverage_)
        coverage_->missing = missing_;
    ui_->widget->update();
    services_.dialogs->information(this, QStringLiteral("Compare with plan"), lines.join(QLatin1Char('\n')));
}
