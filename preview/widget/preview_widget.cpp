#include "preview_widget.h"

#include <QBrush>
#include <QPainter>
#include <QPen>

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent) {}

void PreviewWidget::setSource(Source source)
{
    source_ = std::move(source);
    update();
}

void PreviewWidget::paintEvent(QPaintEvent*)
{
    if (!source_.state || !source_.background || !source_.pen || !source_.brush || !source_.frame)
        return;
    const PreviewFrame frame = source_.frame();
    QPainter painter(this);
    // The drawing is laid out in the window's pixels; moved onto this widget it keeps them.
    painter.translate(-frame.xoffset, -frame.yoffset);
    const bool outdated = source_.outdated && source_.outdated();
    paintScreenPreview(painter, *source_.state, frame, *source_.background, *source_.pen, *source_.brush, outdated);
    if (const CoverageView* coverage = source_.coverage ? source_.coverage() : nullptr) {
        paintCoverageOverlay(painter, *coverage, frame.xoffset, frame.yoffset, outdated);
        // The shading would dim the plan's figures: they go over it again.
        paintScreenPlanFigures(painter, *source_.state, frame, *source_.pen);
    }
}
