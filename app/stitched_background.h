#pragma once
// A stitched panorama as the preview's background, so that the shots the window
// shows lie over the result they made.
#include <QImage>
#include <QSize>
#include <QString>

// The panorama at `path` at the preview's `size`, on the whole sphere: rows a cropped
// panorama leaves out stay black, and it is turned by its heading so that a compass
// yaw falls where the preview draws shots of that yaw. Null on failure, with the
// reason in `error`.
QImage stitchedBackground(const QString& path, QSize size, QString* error);
