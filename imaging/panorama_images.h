#pragma once
// Small copies of a panorama for pages that carry their pictures inline: the viewer's
// copy within the largest texture a browser is sure to take, and the overview's
// thumbnails. The panorama itself is never changed.
#include <QByteArray>
#include <QSize>
#include <QString>

struct ScaledPicture {
    QByteArray jpeg;  // the copy's JPEG bytes; empty when the panorama cannot be read
    QSize size;       // the copy's size
    QSize original;   // the panorama's size
    QString error;    // why there is no copy
};

// The panorama at `path` as a JPEG no larger than `fit` either way, its side ratio
// kept. A JPEG that already fits is given as its own bytes, tags and all; anything
// else is decoded (JPEG scaled while decoding, so a 16384-pixel panorama never lies
// whole in memory) and encoded at `quality`.
ScaledPicture scaledJpeg(const QString& path, QSize fit, int quality = 90);

// The size `size` becomes when scaled to fit within `fit`, never enlarged; at least
// one pixel either way.
QSize fittedSize(QSize size, QSize fit);
