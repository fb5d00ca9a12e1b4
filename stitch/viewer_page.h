#pragma once
// A panorama's own viewer page: one HTML file that shows it as a 360-degree photo in
// any browser, opened from the disk without a network. The viewer (Pannellum) and a
// copy of the panorama small enough for a browser's textures are inside the page, as
// a page opened from a file may not read the file beside it.
#include "panorama_facts.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <mutex>

// The largest copy a page carries: the texture size that browsers give WebGL almost
// everywhere, software renderers included.
constexpr int kViewerMaxWidth = 8192;
constexpr int kViewerMaxHeight = 4096;

struct ViewerPage {
    QString name;           // the pano folder's name, as the page shows it
    QString panoramaFile;   // the full panorama's file name, beside the page
    PanoramaFacts facts;    // of the full panorama
    QByteArray jpeg;        // the copy the page shows
    QSize copySize;         // its size
};

QByteArray viewerPageHtml(const ViewerPage& page);

// The page's path for a panorama: OUT/<folder>.html beside OUT/<folder>.jpg.
QString viewerPagePath(const QString& panoramaPath);

// Writes the viewer page of the panorama at `panoramaPath` (read back with its
// tags) for the pano folder `name`; gives the reason when that fails, else an
// empty text. `exiv2`, when given, is held while the tags are read: the folders
// stitched side by side share exiv2 one file at a time.
QString writeViewerPage(const QString& panoramaPath, const QString& name, std::mutex* exiv2 = nullptr);

// Texts for a page, used by the viewer page and the overview alike.
namespace pagetext {
// The text with every character a page could misread escaped (<, >, &, both quotes)
// and every byte that did not decode shown as U+FFFD.
QString escaped(const QString& text);
// A file name as a relative link: its file system bytes, percent-encoded.
QString link(const QString& fileName);
// "2024-05-01 10:00:00" from the EXIF form, or empty.
QString date(const QString& exifDateTime);
// "47.500004° N, 8.250000° E".
QString position(const GeoPosition& at);
}  // namespace pagetext
