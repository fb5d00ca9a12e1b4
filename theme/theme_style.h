#pragma once
// The style both themes draw with: Fusion, with what a dark palette leaves hard to see
// drawn so that it shows. Fusion takes a control's outline from the window colour,
// darkened: on a dark window that is next to nothing, so a check box's outline that
// would not stand out is drawn in a mix of the window and its text, and a disabled
// box's always in a fainter one: Fusion's, taken from the disabled window colour,
// would stand out more than an enabled box's. The tool bar's overflow chevron is Fusion's fixed dark picture, lost
// on a dark tool bar: it is drawn in the palette's button text at every paint, so that
// it follows a change of theme.
#include <QColor>
#include <QProxyStyle>

class QPalette;

class ThemeStyle : public QProxyStyle {
public:
    ThemeStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// The outline Fusion gives controls on this palette.
QColor fusionOutline(const QPalette& palette);

// The outline a check box gets: Fusion's where it stands out from the window, else
// the window mixed with a share of its text; a disabled box's a smaller share.
QColor controlOutline(const QPalette& palette, bool enabled);
