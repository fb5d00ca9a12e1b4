#pragma once
// Whether a blender's panorama is whole before it is called stitched: a tool that
// exits 0 may still have written a file cut short (a full disk, a crash while
// writing). The file's own structure tells: a JPEG runs through its scans to the
// end-of-image marker, a TIFF's directory and every strip or tile it names lie inside
// the file; and the image is as large as the stitch asked for. Nothing is decoded, so
// the check costs one read of the file and needs no image library.
#include <QSize>
#include <QString>

// Empty when the JPEG or TIFF at `path` is whole and `expected` in size (an empty
// `expected` is not compared); else what is wrong with it, as "it ends inside its
// image data".
QString imageDamage(const QString& path, QSize expected);
