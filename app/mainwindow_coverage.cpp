// The window's side of the coverage view: showing it, saving the extra shots that
// close its holes, and comparing the images shown with the plan they were shot for.
#include "coverage_overlay.h"
#include "dialogs.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QThread>

namespace {

const QString kPlanFilter = QStringLiteral("Papywizard plan (*.xml)");
const QString kAllFilesFilter = QStringLiteral("All Files (*)");

}  // namespace

void MainWindow::showCoverage(bool on)
{
    // The planner is switched first, because showCoverageView takes what it then offers: a
    // coverage to draw, or null, which drops the view.
    planner_.coverageCheck().show(on);
    showCoverageView();
    ui_->widget->update();
}

// With no shots in the plan nothing is drawn, even if a view is still held.
const CoverageView* MainWindow::drawnCoverage() const
{
    return planner_.state().plan.shots.isEmpty() ? nullptr : coverage_.get();
}

// Builds the view anew from the plan and the planner's coverage. The missing shots are filled in
// each time, or the marks of a comparison would be lost whenever the plan changes or the coverage
// is switched off and on.
void MainWindow::showCoverageView()
{
    const PlanCoverage* shown = planner_.coverageCheck().shown();
    coverage_ = shown ? std::make_unique<CoverageView>(coverageViewOf(planner_.state().plan, *shown)) : nullptr;
    if (coverage_)
        coverage_->missing = planner_.coverageCheck().missingShots();
}

void MainWindow::saveExtraShots()
{
    if (!planner_.isEnabled(Control::SaveExtraShots))
        return;
    QString chosen;
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save extra shots"),
                                                         planner_.files().proposedExtraShotsPath(),
                                                         PlanFiles::extraShotsFilters(), &chosen);
    if (path.isEmpty())
        return;
    // The format follows the filter picked in the dialog, not the ending of the file name.
    const ExtraShotsFormat format = PlanFiles::extraShotsFormatOf(chosen);
    if (writeTextFile(path, planner_.files().shownExtraShotsBytes(format)))
        planner_.files().fileSaved(path);
}

void MainWindow::compareWithPlan()
{
    // One comparison at a time: comparing_ stays set from here until showComparison clears it.
    if (!planner_.coverageCheck().offersComparison() || comparing_)
        return;
    const QString path = services_.dialogs->openFileName(this, QStringLiteral("Compare with plan"),
                                                         planner_.files().startFolder(),
                                                         kPlanFilter + QStringLiteral(";;") + kAllFilesFilter);
    if (path.isEmpty())
        return;
    // The thread works on its own copy of the plan and calls a static function, so it does not
    // touch the planner while the user goes on changing it.
    const Plan images = planner_.coverageCheck().comparedImages();
    // Travels with the result to comparisonMade, which may then answer with no report at all.
    const unsigned plan = planner_.coverageCheck().planNumber();
    // The window goes on answering while the plan is read and paired.
    comparing_.reset(QThread::create([this, path, images, plan] {
        const PlanCompared compared = CoverageCheck::comparedWith(path, images);
        QMetaObject::invokeMethod(this, [this, plan, compared] { showComparison(plan, compared); },
                                  Qt::QueuedConnection);
    }));
    comparing_->start();
}

// Takes the result in the window's thread, through the queued call. If the coverage was off,
// switching its action on runs showCoverage, which fetches the missing shots itself; if it was
// already on, only the marks are replaced. Both need comparisonMade to have run first.
void MainWindow::showComparison(unsigned plan, const PlanCompared& compared)
{
    // The call is posted from inside the thread's function, so the thread may still be finishing;
    // deleting it before it has ended would abort the program.
    comparing_->wait();
    comparing_.reset();
    const std::optional<ComparisonReport> report = planner_.coverageCheck().comparisonMade(plan, compared);
    // No report means nothing is shown, and as comparing_ is already cleared, a new comparison can
    // start.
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
        coverage_->missing = planner_.coverageCheck().missingShots();
    ui_->widget->update();
    services_.dialogs->information(this, report->box.title, report->box.text);
}
