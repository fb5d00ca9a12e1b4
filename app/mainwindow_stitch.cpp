// The window's side of the stitch: the imported folder stitched by Hugin's tools in a
// thread of its own, while a progress dialog that can stop it shows the stages and the
// window goes on answering. The end names the panorama and offers to open it.
#include "dialogs.h"
#include "mainwindow.h"
#include "stitch_card.h"
#include "stitch_job.h"
#include "stitched_background.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QUrl>

namespace {

const QString kTitle = QStringLiteral("Stitch with Hugin");

QString stageText(const QString& name, StitchStage stage)
{
    return QStringLiteral("Stitching %1: %2 ...").arg(name, QLatin1String(stageName(stage)));
}

QString warningsText(const FolderReport& report)
{
    return report.warnings.isEmpty() ? QString() : QStringLiteral("\n\n") + report.warnings.join(QLatin1Char('\n'));
}

// What the stitch measured, and where its report lies.
QString figuresText(const FolderReport& report)
{
    QStringList lines;
    if (report.outcome == FolderOutcome::Stitched)
        lines << stitchFiguresText(report);
    if (!report.kept.isEmpty())
        lines << QStringLiteral("Its project and the tools' log: ") + QDir::toNativeSeparators(report.kept);
    if (!report.reportFile.isEmpty())
        lines << QStringLiteral("Report: ") + QDir::toNativeSeparators(report.reportFile);
    return lines.isEmpty() ? QString() : QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

}  // namespace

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
    const bool aeb = planner_.stitchesBrackets();
    const QString missing = services_.stitcher->missingTools(aeb);
    if (!missing.isEmpty()) {
        services_.dialogs->warning(this, kTitle, QStringLiteral("The stitch needs tools that are not installed:\n") + missing);
        return;
    }
    const QString outputDir =
        services_.dialogs->existingDirectory(this, QStringLiteral("Choose the panorama's folder"),
                                            planner_.proposedStitchFolder());
    if (outputDir.isEmpty())
        return;

    stitch_ = std::make_unique<StitchJob>();
    StitchJob* job = stitch_.get();
    job->name = panoFolderName(folder);
    job->progress = new QProgressDialog(stageText(job->name, StitchStage::Reading), QStringLiteral("Cancel"), 0,
                                        kStitchStages, this);
    job->progress->setWindowTitle(kTitle);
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
    stitch_->progress->setLabelText(stageText(stitch_->name, static_cast<StitchStage>(stage)));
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

    switch (report.outcome) {
    case FolderOutcome::Stitched:
    case FolderOutcome::Skipped: {
        showStitchedPanorama(report);
        const QString output = QDir::toNativeSeparators(report.output);
        ui_->statusbar->showMessage(QStringLiteral("Panorama ") + output);
        const QString text = report.outcome == FolderOutcome::Stitched
            ? QStringLiteral("The panorama of %1 is %2").arg(name, output)
            : QStringLiteral("The panorama of %1 is newer than its images and was kept: %2").arg(name, output);
        if (services_.dialogs->offer(this, kTitle, text + figuresText(report) + warningsText(report),
                                     QStringLiteral("Open panorama")))
            services_.dialogs->openUrl(QUrl::fromLocalFile(report.output));
        break;
    }
    case FolderOutcome::Failed:
        services_.dialogs->warning(this, kTitle,
                                   QStringLiteral("The stitch of %1 failed: %2").arg(name, report.error)
                                       + figuresText(report) + warningsText(report));
        break;
    case FolderOutcome::Cancelled:
        ui_->statusbar->showMessage(QStringLiteral("Stitch of ") + name + QStringLiteral(" cancelled"));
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
