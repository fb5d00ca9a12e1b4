#pragma once
// The sphere preview: an equirectangular map of the whole sphere (540 x 270 pixels
// for 360 x 180 degrees) with the grid, one footprint and numbered circle per shot,
// the shooting path and the plan figures. The same drawing goes to the main window
// and, with a few differences, into an SVG file.
#include <QColor>
#include <QPoint>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QVector>

#include "planstate.h"

class QBrush;
class QFont;
class QImage;
class QPaintDevice;
class QPainter;
class QPen;

// Where the drawing's pixel grid is anchored and how much larger the screen fonts are
// (0 on Windows, 4 elsewhere). Positions are truncated as measured from the window's
// corner, so the preview keeps its pixels when it is drawn with the window's offsets
// of its top-left corner, wherever the device that shows it sits.
struct PreviewFrame {
    int xoffset;
    int yoffset;
    int fontIncrement;
};

namespace preview {
constexpr int kWidth = 540;
constexpr int kHeight = 270;
const QColor kBlueFill(141, 180, 226, 100);   // even-numbered shots
const QColor kYellowFill(255, 255, 9, 100);   // odd-numbered shots and shots near the poles
const QColor kGridGrey(160, 160, 164);        // the toolkit's predefined grey
const QColor kMeridianRed(255, 0, 0);

// A shot's centre in degrees: a from the central meridian, b the pitch.
struct AngularCentre {
    double a;
    double b;
};

// Draws a stored x half a preview width further right, wrapped around the width, so
// that yaw 0 of a plan lands in the middle of the map.
double halfTurnX(double x, int xoffset, double width = kWidth);

// The angular centre of a point whose x has already been shifted.
AngularCentre angularCentre(double shiftedX, double y, int xoffset, int yoffset, double scale);

// Baseline start of a shot's number (truncated), keeping it readable at the edges.
QPoint numberPosition(double shiftedX, double y, int xoffset, int yoffset);

// Fill of shot number n (from 1) whose pitch is b.
QColor shotFill(int n, double b);

// `font`, or where a line would be taller than `lineSpacing` or wider than `room`
// pixels on `device`, the largest smaller pixel size at which all of them fit.
QFont fittedFont(const QFont& font, QPaintDevice* device, const QStringList& lines, int lineSpacing, int room);

// White text with a thin dark outline, readable over a bright sky as over a dark one.
void drawOutlinedText(QPainter& p, const QPoint& at, const QString& text, const QPen& pen);
}  // namespace preview

// The two lines of plan figures right of the central meridian, at the top of the
// preview whose top-left corner is (left, top): "Arial" at `pointSize`, smaller where
// a line would not fit, outlined.
void drawPlanFigures(QPainter& p, const PlanState& s, int left, int top, int pointSize, bool lensFocal, const QPen& pen);

// Footprint outline of a shot centred at yaw a (from the central meridian) and pitch
// b: 15 pixel points, the first repeated at the end.
QVector<QPoint> shotFootprint(double a, double b, double HFOV, double VFOV, double SCALE, int OX, int OY);

// The plan's preview points moved to the window: by the preview's top-left corner;
// without a plan the one point (0, 0).
QVector<ShotPoint> windowPoints(const Plan& plan, int xoffset, int yoffset);

// The path points shifted by half a turn, in window pixels.
QVector<ShotPoint> transpose(const QVector<ShotPoint>& pts, int xoffset);
// The same, relative to the preview's top-left corner.
QVector<ShotPoint> transposeInPreview(const QVector<ShotPoint>& pts, int xoffset, int yoffset);
QPolygonF poly(const QVector<ShotPoint>& pts);

// The two caption lines. The SVG names the lens's own focal length, the screen the
// 35 mm equivalent.
QString planFiguresLine1(const PlanState& s, bool forSvg);
QString planFiguresLine2(const PlanState& s);

// The line over an outdated plan: "Settings changed: Create XML to update the plan".
QString outdatedNoteText();

// Paints the preview on the main window (or any paint device laid out like it);
// `brush` ends holding the fill of the last drawn shot. An outdated plan, made for
// other settings than the figures show, is drawn dimmed under a line that says so.
void paintScreenPreview(QPainter& p, const PlanState& s, const PreviewFrame& f, const QImage& background, const QPen& pen,
                        QBrush& brush, bool outdated = false);

// The two lines of plan figures at the preview's top, as paintScreenPreview draws them:
// again over what is drawn over the preview, so that they stay legible there.
void paintScreenPlanFigures(QPainter& p, const PlanState& s, const PreviewFrame& f, const QPen& pen);

// The preview as a 540 x 270 SVG document with its origin at the preview's corner;
// empty when the drawing failed.
QByteArray svgPreviewBytes(const PlanState& s, const PreviewFrame& f, const QImage& background);

// Writes svgPreviewBytes to a file. Returns false when the file could not be written,
// with the reason in `error`.
bool exportSvgPreview(const QString& path, const PlanState& s, const PreviewFrame& f, const QImage& background,
                      QString* error = nullptr);
