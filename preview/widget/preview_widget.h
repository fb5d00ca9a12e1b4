#pragma once
// The sphere preview as a widget of its own: it takes the place of the form's
// preview rectangle and paints the plan held by the window on itself.
#include "coverage_overlay.h"
#include "preview.h"

#include <QWidget>

#include <functional>

class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget* parent = nullptr);

    // What to draw. The window owns all of it; the pointers stay valid while it lives.
    struct Source {
        const PlanState* state = nullptr;
        const QImage* background = nullptr;
        const QPen* pen = nullptr;
        QBrush* brush = nullptr;
        // The window's offsets of the preview and the font increment, asked at every paint.
        std::function<PreviewFrame()> frame;
        // The coverage drawn over the plan; none while it is not shown.
        std::function<const CoverageView*()> coverage;
        // True while the plan drawn was made for other settings than the controls show.
        std::function<bool()> outdated;
    };
    void setSource(Source source);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Source source_;
};
