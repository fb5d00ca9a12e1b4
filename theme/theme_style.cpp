/*
 * Wraps Fusion and replaces two of its drawings, the tool bar's overflow arrows and the check box
 * outline. Icon requests for the arrows get an engine that draws them as vectors and looks up the
 * application palette at each paint. Check boxes are first drawn by Fusion, then a rectangle goes
 * on top when the outline picked from window and text colours differs from the one Fusion used.
 */
#include "theme_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace {

// Fusion's outline reads as one from this difference in lightness to the window on.
constexpr int kVisibleOutline = 30;
// Shares of the text colour mixed into the window for an outline of our own.
constexpr double kEnabledShare = 0.45;
constexpr double kDisabledShare = 0.15;

QColor mixed(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * share, a.greenF() + (b.greenF() - a.greenF()) * share,
                            a.blueF() + (b.blueF() - a.blueF()) * share);
}

// Two chevrons in the palette's button text of the moment, pointing along the bar.
class ChevronEngine : public QIconEngine {
public:
    explicit ChevronEngine(bool horizontal) : horizontal_(horizontal) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Looked up here and not kept in the engine, so an icon made under one theme paints
        // correctly under the next.
        const QPalette palette = QApplication::palette();
        const QColor colour =
            palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        // An eighth of the height, but at least 1: a 16 high rect gets a pen of 2.
        painter->setPen(QPen(colour, std::max(1.0, rect.height() / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        const QRectF r = QRectF(rect).adjusted(rect.width() * 0.2, rect.height() * 0.25, -rect.width() * 0.2,
                                              -rect.height() * 0.25);
        // The second chevron starts where the first has its tip. In a rect 10 wide, r runs from 2
        // to 8, so they start at 2 and 5 with tips at 5 and 8.
        for (int i = 0; i < 2; ++i) {
            QPainterPath chevron;
            if (horizontal_) {
                const double x = r.left() + i * r.width() / 2;
                chevron.moveTo(x, r.top());
                chevron.lineTo(x + r.width() / 2, r.center().y());
                chevron.lineTo(x, r.bottom());
            } else {
                const double y = r.top() + i * r.height() / 2;
                chevron.moveTo(r.left(), y);
                chevron.lineTo(r.center().x(), y + r.height() / 2);
                chevron.lineTo(r.right(), y);
            }
            painter->drawPath(chevron);
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new pixmap's content is undefined until filled.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine* clone() const override { return new ChevronEngine(horizontal_); }

private:
    bool horizontal_;
};

}  // namespace

QColor fusionOutline(const QPalette& palette) { return palette.window().color().darker(140); }

QColor controlOutline(const QPalette& palette, bool enabled)
{
    // The window around the box, which is not disabled with it.
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    if (!enabled)
        return mixed(window, text, kDisabledShare);
    // The lighter(110) must match the one in drawPrimitive, which compares against the same
    // colour. A window grey of 239 gives about 187, far enough away to keep; 45 gives about 35,
    // only 10 away, so the mix is used.
    const QColor fusion = fusionOutline(palette).lighter(110);
    if (std::abs(fusion.lightness() - window.lightness()) >= kVisibleOutline)
        return fusion;
    return mixed(window, text, kEnabledShare);
}

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    // Code that asks which style runs sees Fusion, which this is.
    setObjectName(QStringLiteral("fusion"));
}

QIcon ThemeStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // QIcon takes ownership of the engine.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new ChevronEngine(icon == SP_ToolBarHorizontalExtensionButton));
    return QProxyStyle::standardIcon(icon, option, widget);
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox || !option)
        return;
    const QColor outline = controlOutline(option->palette, option->state & State_Enabled);
    // Fusion has already drawn this very colour.
    if (outline == fusionOutline(option->palette).lighter(110))
        return;
    // Over Fusion's own, on the same half-pixel grid.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Centres the one-pixel pen on pixels, which antialiasing would otherwise smear over two.
    painter->translate(0.5, 0.5);
    painter->setPen(QPen(outline));
    // Without a brush the box's fill and check mark stay visible.
    painter->setBrush(Qt::NoBrush);
    // A stroked rectangle covers one pixel more than its size, hence the -1 to stay inside the
    // box.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
