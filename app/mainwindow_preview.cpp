// The window's side of the sphere preview: where it sits and what it paints on.
#include "dialogs.h"
#include "mainwindow.h"
#include "preview.h"
#include "save_file.h"
#include "ui_mainwindow.h"

int MainWindow::previewYOffset() const { return ui_->widget->y() + menuHeight_ + ui_->toolBar->height(); }

PreviewFrame MainWindow::previewFrame() const
{
    return PreviewFrame{xoffset_, yoffset_, planner_.fontIncrement()};
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    yoffset_ = previewYOffset();
    // The text area takes up what the window grew by, and keeps it when the window shrinks back.
    const int grown = height() - startHeight_;
    if (grown > 0)
        ui_->textEdit->resize(textWidth_, textHeight_ + grown);
}

QByteArray MainWindow::savedSvgBytes() const
{
    return svgPreviewBytes(planner_.state(), previewFrame(), background_);
}

void MainWindow::saveSvg()
{
    const QString path =
        services_.dialogs->saveFileName(this, QStringLiteral("Save SVG File"), planner_.state().SVGFILE);
    if (path.isEmpty() || refuseImportedImage(path))
        return;
    const QByteArray svg = savedSvgBytes();
    QString reason = QStringLiteral("the drawing could not be made");
    if (svg.isEmpty() || !writeFileAtomically(path, svg, &reason))
        warnSaveFailed(path, reason);
}
