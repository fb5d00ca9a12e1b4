// The window's side of the sphere preview: where it sits and what it paints on.
#include "dialogs.h"
#include "mainwindow.h"
#include "preview.h"
#include "save_file.h"


int MainWindow::previewYOffset() const { return widget->y() + yoffsetmenu + toolBar->height(); }

void MainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    yoffset = previewYOffset();
    // The text area takes up what the window grew by, and keeps it when the window shrinks back.
    const int grown = height() - h;
    if (grown > 0)
        textEdit->resize(tw, th + grown);
}

QByteArray MainWindow::savedSvgBytes() const { return svgPreviewBytes(state, PreviewFrame{xoffset, yoffset, fs}, grafik); }

void MainWindow::paintsvg()
{
    const QString path = services_.dialogs->saveFileName(this, QStringLiteral("Save SVG File"), state.SVGFILE);
    if (path.isEmpty())
        return;
    const QByteArray svg = savedSvgBytes();
    if (!svg.isEmpty())
        writeFileAtomically(path, svg, nullptr);
}
