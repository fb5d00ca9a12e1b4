/*
 * Builds one self-contained HTML page around a finished panorama and saves it beside the picture.
 * writeViewerPage runs the steps in order: it reads the panorama's facts, has a smaller JPEG made,
 * gathers both in a ViewerPage, has viewerPageHtml turn that into bytes and writes them out. Names
 * and dates go through pagetext::escaped on their way into the markup, and the viewer's settings
 * through scriptJson into the script. What could not be read from the pictures does not stop the
 * page: it says so in the facts box and opens without a compass where the heading is unknown.
 */
#include "viewer_page.h"

#include "pannellum_files.h"
#include "panorama_images.h"
#include "save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>

namespace pagetext {

QString escaped(const QString& text)
{
    // Walks UTF-16 units: a proper surrogate pair is copied whole, so an emoji survives, while a
    // lone half becomes U+FFFD. Line breaks count as control characters here, so "a", line feed,
    // "b" comes out as three characters on one line; a tab stays.
    QString shown;
    shown.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            shown += c;
            shown += text[++i];
        } else if (c.isSurrogate() || (c.unicode() < 0x20 && c != QLatin1Char('\t'))) {
            // A byte of the name that did not decode, or a control character.
            shown += QChar(QChar::ReplacementCharacter);
        } else {
            shown += c;
        }
    }
    // toHtmlEscaped leaves the apostrophe alone, so it is replaced afterwards. The other way
    // round, the ampersand of the new entity would itself be escaped and the entity would show as
    // text.
    return shown.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

QString link(const QString& fileName)
{
    // Blanks, '#', '?' and '%' would otherwise cut or change the address: "a b#1.jpg" becomes
    // "a%20b%231.jpg". A slash is encoded too, so this takes a bare file name, not a path.
    return QString::fromLatin1(QUrl::toPercentEncoding(QFile::encodeName(fileName)));
}

QString date(const QString& exifDateTime)
{
    // Texts under ten characters are returned trimmed but otherwise unchanged, which also keeps
    // the indexes 4 and 7 below in range. In "2024:05:01 10:00:00" the two date colons become
    // dashes and those of the time stay. Other forms pass as they are, so the result still needs
    // escaping.
    const QString t = exifDateTime.trimmed();
    if (t.size() < 10)
        return t;
    QString out = t;
    if (out[4] == QLatin1Char(':') && out[7] == QLatin1Char(':')) {
        out[4] = QLatin1Char('-');
        out[7] = QLatin1Char('-');
    }
    return out;
}

QString position(const GeoPosition& at)
{
    // The sign moves into the letter: a longitude of -8.25 reads "8.250000° W". Zero counts as
    // north and east.
    return QStringLiteral("%1° %2, %3° %4")
        .arg(std::abs(at.latitude), 0, 'f', 6)
        .arg(at.latitude < 0.0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::abs(at.longitude), 0, 'f', 6)
        .arg(at.longitude < 0.0 ? QLatin1Char('W') : QLatin1Char('E'));
}

}  // namespace pagetext

namespace {

// Put after the viewer's own style, so that these rules win where both are equally specific. The
// z-index lifts the facts box above the panorama, and overflow-wrap breaks a long folder name that
// has no blanks.
const char* const kPageStyle = R"(
html, body { margin: 0; height: 100%; background: #111; color: #eee; font: 15px/1.4 sans-serif; }
#panorama { position: absolute; left: 0; top: 0; right: 0; bottom: 0; }
.facts { position: absolute; left: 10px; bottom: 10px; z-index: 5; max-width: 34em; padding: 8px 12px;
  background: rgba(0, 0, 0, 0.62); border-radius: 6px; }
.facts h1 { margin: 0 0 4px; font-size: 18px; overflow-wrap: anywhere; }
.facts p { margin: 2px 0; }
.facts .missing { color: #f0b060; }
.facts a { color: #9cf; }
)";

// Degrees in (-180, 180].
double halfTurn(double degrees)
{
    // fmod keeps the sign and leaves a value between -360 and 360, so a single turn added or taken
    // off is enough: -270 becomes 90, and -180 becomes 180, the end that belongs to the range.
    double d = std::fmod(degrees, 360.0);
    if (d <= -180.0)
        d += 360.0;
    if (d > 180.0)
        d -= 360.0;
    return d;
}

// The viewer's settings from the panorama's facts: its share of the sphere and, where
// the heading is known, the compass and a first view that faces north.
QJsonObject viewerConfig(const PanoramaFacts& f)
{
    QJsonObject config;
    config.insert(QStringLiteral("type"), QStringLiteral("equirectangular"));
    config.insert(QStringLiteral("autoLoad"), true);
    // The page's own figures say where the panorama lies; the copy's tags, if it has
    // any, must not move it again.
    config.insert(QStringLiteral("ignoreGPanoXMP"), true);
    // At least 1, so that facts without a size do not divide by zero; a double, so that the
    // divisions below keep their fractions.
    const double fullHeight = std::max(1, f.fullSize.height());
    config.insert(QStringLiteral("haov"), 360.0 * f.imageSize.width() / std::max(1, f.fullSize.width()));
    config.insert(QStringLiteral("vaov"), 180.0 * f.imageSize.height() / fullHeight);
    // The height of the band's centre above the horizon, in degrees. With 3000 of 4000 rows kept
    // and 1000 cropped at the top, the centre is at row 2500, 0.625 of the height, which gives
    // -22.5; vaov is then 135. These are ratios of the full panorama's figures, so the copy's
    // pixel size plays no part.
    config.insert(QStringLiteral("vOffset"), ((f.croppedTop + f.imageSize.height() / 2.0) / fullHeight - 0.5) * -180.0);
    config.insert(QStringLiteral("hfov"), 100);
    if (f.heading) {
        config.insert(QStringLiteral("northOffset"), *f.heading);
        config.insert(QStringLiteral("compass"), true);
        // Yaw 0 is the picture's centre, which faces the heading, so north lies that many degrees
        // to the left. A heading of 90 opens at -90, one of 270 at 90.
        config.insert(QStringLiteral("yaw"), halfTurn(-*f.heading));
    } else {
        config.insert(QStringLiteral("compass"), false);
        config.insert(QStringLiteral("yaw"), 0);
    }
    return config;
}

// JSON inside a script element: "</script>" or "<!--" in a text must not end it.
QString scriptJson(const QJsonObject& object)
{
    // In JSON a '<' can stand only inside a string, where the escape means the same character, so
    // the replacement cannot change the settings.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact))
        .replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
}

QString factLines(const ViewerPage& page)
{
    using namespace pagetext;
    const PanoramaFacts& f = page.facts;
    QString html;
    const QString when = date(f.dateTime);
    html += when.isEmpty() ? QStringLiteral("<p class=\"missing\" id=\"date\">No date in the pictures</p>\n")
                           : QStringLiteral("<p id=\"date\">") + escaped(when) + QStringLiteral("</p>\n");
    html += f.position ? QStringLiteral("<p id=\"position\">") + escaped(position(*f.position)) + QStringLiteral("</p>\n")
                       : QStringLiteral("<p class=\"missing\" id=\"position\">No GPS position in the pictures</p>\n");
    // Adding a full turn before fmod shows a negative heading as a compass figure: -90 reads
    // 270.0.
    html += f.heading
        ? QStringLiteral("<p id=\"heading\">Opens facing north (the centre faces %1°)</p>\n")
              .arg(std::fmod(*f.heading + 360.0, 360.0), 0, 'f', 1)
        : QStringLiteral("<p class=\"missing\" id=\"heading\">No heading in the pictures: the view does not open "
                         "facing north</p>\n");
    if (f.imageSize.height() < f.fullSize.height())
        html += QStringLiteral("<p id=\"cropped\">Covers %1 % of the sphere's height: what the pictures do not reach is "
                               "left out</p>\n")
                    .arg(100.0 * f.imageSize.height() / f.fullSize.height(), 0, 'f', 0);
    // The link is put in last: its percent signs are no place markers.
    html += QStringLiteral("<p><a id=\"full\" href=\"") + escaped(link(page.panoramaFile))
        + QStringLiteral("\">Full-size panorama</a> (%1 × %2 pixels)</p>\n")
              .arg(f.imageSize.width())
              .arg(f.imageSize.height());
    return html;
}

}  // namespace

QByteArray viewerPageHtml(const ViewerPage& page)
{
    using namespace pagetext;
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\" data-viewer=\"loading\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>")
        + escaped(page.name) + QStringLiteral(" · 360° view</title>\n");
    // Style and script go in unescaped, as browsers do not decode entities inside these elements.
    // They are joined with + because arg() would take a percent sign and digit in them for a place
    // marker.
    html += QStringLiteral("<!-- Pannellum 2.5.7, MIT licence, (c) Matthew Petroff -->\n<style>\n")
        + QString::fromUtf8(pannellumStyle()) + QStringLiteral("\n") + QLatin1String(kPageStyle)
        + QStringLiteral("</style>\n<script>\n") + QString::fromUtf8(pannellumScript())
        + QStringLiteral("\n</script>\n</head>\n<body>\n<div id=\"panorama\"></div>\n<div class=\"facts\">\n<h1 id=\"name\">")
        + escaped(page.name) + QStringLiteral("</h1>\n") + factLines(page) + QStringLiteral("</div>\n");
    // The error listener is set before the viewer is made, so that an exception thrown there is
    // recorded on the root element too. The load handler changes the state only while it is still
    // "loading", so an earlier error is not covered up. Base64 has no quote, backslash or '<', so
    // the picture can stand in the quoted string without scriptJson.
    html += QStringLiteral("<script>\n"
                           "(function () {\n"
                           "  var root = document.documentElement;\n"
                           "  function failed(message) {\n"
                           "    root.setAttribute('data-viewer', 'error');\n"
                           "    root.setAttribute('data-viewer-error', String(message));\n"
                           "  }\n"
                           "  window.addEventListener('error', function (e) { failed(e.message); });\n"
                           "  var config = ")
        + scriptJson(viewerConfig(page.facts))
        + QStringLiteral(";\n  config.panorama = 'data:image/jpeg;base64,") + QString::fromLatin1(page.jpeg.toBase64())
        + QStringLiteral("';\n"
                         "  var viewer = pannellum.viewer('panorama', config);\n"
                         "  viewer.on('load', function () { if (root.getAttribute('data-viewer') === 'loading') "
                         "root.setAttribute('data-viewer', 'loaded'); });\n"
                         "  viewer.on('error', failed);\n"
                         "})();\n"
                         "</script>\n</body>\n</html>\n");
    return html.toUtf8();
}

QString viewerPagePath(const QString& panoramaPath)
{
    // completeBaseName drops just the last suffix: "a.b.jpg" gives "a.b.html".
    const QFileInfo info(panoramaPath);
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".html"));
}

QString writeViewerPage(const QString& panoramaPath, const QString& name, std::mutex* exiv2)
{
    QString error;
    std::optional<PanoramaFacts> facts;
    {
        // Without a mutex this lock stays empty and nothing is held. With one, it is released at
        // the end of the block, before the slow scaling and writing, so that other folders wait
        // for the tags alone.
        std::unique_lock<std::mutex> one;
        if (exiv2)
            one = std::unique_lock<std::mutex>(*exiv2);
        facts = readPanoramaFacts(panoramaPath, &error);
    }
    if (!facts)
        return error;
    const ScaledPicture copy = scaledJpeg(panoramaPath, QSize(kViewerMaxWidth, kViewerMaxHeight));
    if (copy.jpeg.isEmpty())
        return copy.error;
    ViewerPage page;
    page.name = name;
    page.panoramaFile = QFileInfo(panoramaPath).fileName();
    page.facts = *facts;
    page.jpeg = copy.jpeg;
    page.copySize = copy.size;
    const QString path = viewerPagePath(panoramaPath);
    // The two-argument arg() fills both markers in one pass, so a "%2" within the path is not
    // replaced by the error.
    if (!writeFileAtomically(path, viewerPageHtml(page), &error))
        return QStringLiteral("cannot write %1: %2").arg(path, error);
    return QString();
}
