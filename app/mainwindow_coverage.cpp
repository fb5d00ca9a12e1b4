// The window's side of the coverage view: showing it, saving the extra shots that
// close its holes, and comparing the images shown with the plan they were shot for.
#include "coverage_overlay.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QThread>

namespace {

const QString kCsvFilter = QStringLiteral("CSV shot list (*.csv)");
const QString kXmlFilter = QStringLiteral("Papywizard XML (*.xml)");
const QString kPlanFilter = QStringLiteral("Papywizard plan (*.xml)");
const QString kAllFilesFilter = QStringLiteral("All Files (*)");
// Before any plan there is nothing to cover: the view waits for one instead of
// shading the whole sphere.
const QString kNothingToCover = QStringLiteral("Create a plan or import a folder first");

}  // namespace

void MainWindow::showCoverage(bool on)
{
    planner_.showCoverage(on);
    showCoverageView();
    if (on && planner_.state().plan.shots.isEmpty())
        ui_->statusbar->showMessage(kNothingToCover);
    ui_->widget->update();
}

const CoverageView* MainWindow::drawnCoverage() const
{
    return planner_.state().plan.shots.isEmpty() ? nullptr : coverage_.get();
}

void MainWindow::showCoverageView()
{
    const PlanCoverage* shown = planner_.shownCoverage();
    coverage_ = shown ? std::make_unique<CoverageView>(coverageViewOf(planner_.state().plan, *shown)) : nullptr;
    if (coverage_)
        coverage_->missing = planner_.missingShots();
}

void MainWindow::saveExtraShots()
{
    if (!planner_.isEnabled(Control::SaveExtraShots))
        return;
    QString chosen;
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save extra shots"),
                                                         planner_.proposedExtraShotsPath(),
                                                         kCsvFilter + QStringLiteral(";;") + kXmlFilter, &chosen);
    if (path.isEmpty())
        return;
    const auto format = chosen == kXmlFilter ? Planner::ExtraShotsFormat::Xml : Planner::ExtraShotsFormat::Csv;
    if (writeTextFile(path, planner_.shownExtraShotsBytes(format)))
        planner_.fileSaved(path);
}

void MainWindow::compareWithPlan()
{
    if (!planner_.offersComparison() || comparing_)
        return;
    const QString path = services_.dialogs->openFileName(this, QStringLiteral("Compare with plan"),
                                                         planner_.startFolder(),
                                                         kPlanFilter + QStringLiteral(";;") + kAllFilesFilter);
    if (path.isEmpty())
        return;
    const Plan images = planner_.comparedImages();
    const unsigned plan = planner_.planNumber();
    // The window goes on answering while the plan is read and paired.
    comparing_.reset(QThread::create([this, path, images, plan] {
        const PlanCompared compared = Planner::comparedWith(path, images);
        QMetaObject::invokeMethod(this, [this, plan, compared] { showComparison(plan, compared); },
                                  Qt::QueuedConnection);
    }));
    comparing_->start();
}

void MainWindow::showComparison(unsigned plan, const PlanCompared& compared)
{
    comparing_->wait();
    comparing_.reset();
    const std::optional<ComparisonReport> report = planner_.comparisonMade(plan, compared);
    if (!report)
        return;
    if (!report->made) {
        services_.dialogs->warning(this, report->box.title, report->box.text);
        return;
    }
    // The marks are the coverage view's: it opens to show them.
    if (!ui_->actionShow_coverage->isChecked())
        ui_->actionShow_coverage->setChecked(true);
    else if (coverage_)
        coverage_->missing = planner_.missingShots();
    ui_->widget->update();
    services_.dialogs->information(this, report->box.title, report->box.text);
}
