// The window's side of the stitch: the imported folder stitched by Hugin's tools in a
// thread of its own, while a progress dialog that can stop it shows the stages and the
// window goes on answering. The end names the panorama and offers to open it.
#include "dialogs.h"
#include "mainwindow.h"
#include "stitch_card.h"
#include "stitch_job.h"
#include "stitch_messages.h"
#include "stitched_background.h"
#include "ui_mainwindow.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QUrl>

void MainWindow::stitchImport()
{
    if (stitch_) {
        stitch_->progress->show();
        stitch_->progress->raise();
        return;
    }
    const QString folder = planner_.importedFolder();
    if (folder.isEmpty() || !services_.stitcher)
        return;
    const bool aeb = planner_.files().stitchesBrackets();
    const QString missing = services_.stitcher->missingTools(aeb);
    if (!missing.isEmpty()) {
        services_.dialogs->warning(this, stitchTitle(), stitchMissingToolsText(missing));
        return;
    }
    const QString outputDir =
        services_.dialogs->existingDirectory(this, QStringLiteral("Choose the panorama's folder"),
                                            planner_.files().proposedStitchFolder());
    if (outputDir.isEmpty())
        return;

    stitch_ = std::make_unique<StitchJob>();
    StitchJob* job = stitch_.get();
    job->name = panoFolderName(folder);
    job->progress = new QProgressDialog(stitchStageText(job->name, StitchStage::Reading), QStringLiteral("Cancel"), 0,
                                        kStitchStages, this);
    job->progress->setWindowTitle(stitchTitle());
    // The window stays usable while Hugin's tools take their minutes.
    job->progress->setWindowModality(Qt::NonModal);
    job->progress->setAutoClose(false);
    job->progress->setAutoReset(false);
    job->progress->setMinimumDuration(0);
    job->progress->setValue(0);
    connect(job->progress, &QProgressDialog::canceled, this, [job] { job->cancel = true; });
    job->progress->show();

    const StitchRequest request{folder, outputDir, aeb};
    const Stitcher* stitcher = services_.stitcher;
    job->thread.reset(QThread::create([this, job, request, stitcher] {
        const FolderReport report = stitcher->stitch(request, job->cancel, [this](StitchStage stage) {
            QMetaObject::invokeMethod(this, [this, stage] { showStitchStage(static_cast<int>(stage)); },
                                      Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(this, [this, report] { finishStitch(report); }, Qt::QueuedConnection);
    }));
    job->thread->start();
}

void MainWindow::showStitchStage(int stage)
{
    if (!stitch_ || stitch_->cancel)
        return;
    stitch_->progress->setLabelText(stitchStageText(stitch_->name, static_cast<StitchStage>(stage)));
    stitch_->progress->setValue(stage);
}

void MainWindow::finishStitch(const FolderReport& report)
{
    if (!stitch_)
        return;
    stitch_->thread->wait();
    stitch_->progress->hide();
    stitch_->progress->deleteLater();
    const QString name = stitch_->name;
    stitch_.reset();

    const StitchEnd end = stitchEnd(name, report);
    if (end.showsPanorama)
        showStitchedPanorama(report);
    if (!end.status.isEmpty())
        ui_->statusbar->showMessage(end.status);
    switch (end.box) {
    case StitchEndBox::Offer:
        if (services_.dialogs->offer(this, end.title, end.text, end.acceptText))
            services_.dialogs->openUrl(end.accepted);
        break;
    case StitchEndBox::Warning:
        services_.dialogs->warning(this, end.title, end.text);
        break;
    case StitchEndBox::None:
        break;
    }
}

void MainWindow::showStitchedPanorama(const FolderReport& report)
{
    viewerPage_ = report.viewerPage;
    ui_->actionOpen_360_view->setEnabled(!viewerPage_.isEmpty());
    QString error;
    const QImage picture = stitchedBackground(report.output, ui_->widget->size(), &error);
    // The preview keeps what it showed when the panorama cannot be read back; the box
    // that follows names the panorama all the same.
    if (picture.isNull())
        return;
    background_ = picture;
    ui_->widget->update();
}

void MainWindow::openViewerPage()
{
    if (!viewerPage_.isEmpty())
        services_.dialogs->openUrl(QUrl::fromLocalFile(viewerPage_));
}
