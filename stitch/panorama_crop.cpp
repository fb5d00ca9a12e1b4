#include "panorama_crop.h"

#include "exiv2_compat.h"
#include "pto_text.h"
#include "stitch_tools.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;

struct PlacedPicture {
    double width = 0.0, height = 0.0, hfov = 0.0;
    double yaw = 0.0, pitch = 0.0, roll = 0.0;
};

// The picture lines' sizes and angles of view; a linked value ("v=0") is the linked
// picture's. The orientations come from ptoOrientations.
QVector<PlacedPicture> placedPictures(const QByteArray& pto)
{
    struct Raw {
        QString w, h, v;
    };
    QVector<Raw> raw;
    const QRegularExpression field(QStringLiteral("\\s([whv])(=?[-0-9.eE+]+)"));
    for (const QByteArray& line : pto.split('\n')) {
        if (!line.startsWith("i "))
            continue;
        Raw r;
        // Everything before the name: a name may hold anything.
        const QString text = QString::fromUtf8(line.left(std::max(0, static_cast<int>(line.indexOf(" n\""))))) + ' ';
        QRegularExpressionMatchIterator it = field.globalMatch(QLatin1Char(' ') + text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString key = m.captured(1);
            QString& slot = key == QLatin1String("w") ? r.w : key == QLatin1String("h") ? r.h : r.v;
            if (slot.isEmpty())
                slot = m.captured(2);
        }
        raw.append(r);
    }
    const auto value = [&raw](QString Raw::*member, int i) {
        QString text = raw[i].*member;
        for (int hops = 0; text.startsWith(QLatin1Char('=')) && hops < raw.size(); ++hops) {
            const int linked = text.mid(1).toInt();
            if (linked < 0 || linked >= raw.size())
                return 0.0;
            text = raw[linked].*member;
        }
        return text.toDouble();
    };
    const QVector<PtoOrientation> orientations = ptoOrientations(pto);
    QVector<PlacedPicture> pictures;
    for (int i = 0; i < raw.size() && i < orientations.size(); ++i) {
        PlacedPicture p;
        p.width = value(&Raw::w, i);
        p.height = value(&Raw::h, i);
        p.hfov = value(&Raw::v, i);
        p.yaw = orientations[i].yaw;
        p.pitch = orientations[i].pitch;
        p.roll = orientations[i].roll;
        pictures.append(p);
    }
    return pictures;
}

using Vec = std::array<double, 3>;  // x forward, y right, z up

// A direction in the picture's own frame (forward, right, up) turned by its roll,
// pitch and yaw into the panorama's.
Vec placed(const PlacedPicture& p, Vec d)
{
    const double cr = std::cos(p.roll * kRad), sr = std::sin(p.roll * kRad);
    d = {d[0], cr * d[1] - sr * d[2], sr * d[1] + cr * d[2]};
    const double cp = std::cos(p.pitch * kRad), sp = std::sin(p.pitch * kRad);
    d = {cp * d[0] - sp * d[2], d[1], sp * d[0] + cp * d[2]};
    const double cy = std::cos(p.yaw * kRad), sy = std::sin(p.yaw * kRad);
    return {cy * d[0] - sy * d[1], sy * d[0] + cy * d[1], d[2]};
}

double elevation(const Vec& d) { return std::atan2(d[2], std::hypot(d[0], d[1])) / kRad; }

// Whether the picture holds the pole above (`up`) or below: the pole turned back into
// the picture's frame lies in front of it and within its frame.
bool holdsPole(const PlacedPicture& p, double halfWidth, double halfHeight, double focal, bool up)
{
    // The inverse turn: yaw, then pitch, then roll, each undone.
    Vec d{0.0, 0.0, up ? 1.0 : -1.0};
    const double cp = std::cos(p.pitch * kRad), sp = std::sin(p.pitch * kRad);
    d = {cp * d[0] + sp * d[2], d[1], -sp * d[0] + cp * d[2]};
    const double cr = std::cos(p.roll * kRad), sr = std::sin(p.roll * kRad);
    d = {d[0], cr * d[1] + sr * d[2], -sr * d[1] + cr * d[2]};
    if (d[0] <= 0.0)
        return false;
    return std::abs(d[1] / d[0] * focal) <= halfWidth && std::abs(d[2] / d[0] * focal) <= halfHeight;
}

QSize jpegOrTiffSize(const QString& path)
{
    try {
        exiv2compat::ImagePtr image
            = exiv2compat::open(std::make_unique<Exiv2::FileIo>(QFile::encodeName(path).toStdString()));
        if (!image)
            return QSize();
        image->readMetadata();
        return QSize(static_cast<int>(image->pixelWidth()), static_cast<int>(image->pixelHeight()));
    } catch (const std::exception&) {
        return QSize();
    }
}

}  // namespace

RowSpan coveredRows(const QByteArray& pto, QSize canvas)
{
    const RowSpan whole{0, canvas.height()};
    const QVector<PlacedPicture> pictures = placedPictures(pto);
    if (pictures.isEmpty() || canvas.isEmpty())
        return whole;
    double highest = -90.0, lowest = 90.0;
    constexpr int kSteps = 256;  // along each edge: a great circle's arc, its extreme found to a few hundredths of a degree
    for (const PlacedPicture& p : pictures) {
        if (p.width <= 0.0 || p.height <= 0.0 || p.hfov <= 0.0 || p.hfov >= 180.0)
            return whole;
        const double hw = p.width / 2.0, hh = p.height / 2.0;
        const double focal = hw / std::tan(p.hfov * kRad / 2.0);
        if (holdsPole(p, hw, hh, focal, true))
            highest = 90.0;
        if (holdsPole(p, hw, hh, focal, false))
            lowest = -90.0;
        for (int s = 0; s <= kSteps; ++s) {
            const double t = -1.0 + 2.0 * s / kSteps;
            for (const Vec& edge : {Vec{focal, t * hw, hh}, Vec{focal, t * hw, -hh}, Vec{focal, hw, t * hh},
                                    Vec{focal, -hw, t * hh}}) {
                const double e = elevation(placed(p, edge));
                highest = std::max(highest, e);
                lowest = std::min(lowest, e);
            }
        }
    }
    const double rowsPerDegree = canvas.height() / 180.0;
    // A row is kept when any of it is reached, and one more for the blender's rounding.
    RowSpan rows;
    rows.top = std::clamp(static_cast<int>(std::floor((90.0 - highest) * rowsPerDegree)) - 1, 0, canvas.height());
    rows.bottom = std::clamp(static_cast<int>(std::ceil((90.0 - lowest) * rowsPerDegree)) + 1, 0, canvas.height());
    if (rows.bottom <= rows.top)
        return whole;
    return rows;
}

std::optional<double> panoramaHeading(const QByteArray& metadataPto, const QByteArray& placedPto)
{
    const QVector<PtoOrientation> metadata = ptoOrientations(metadataPto);
    const QVector<PtoOrientation> placed = ptoOrientations(placedPto);
    if (metadata.size() != placed.size() || metadata.isEmpty())
        return std::nullopt;
    double x = 0.0, y = 0.0;
    int n = 0;
    for (int i = 0; i < metadata.size(); ++i) {
        // Near a pole yaw and roll trade places: the yaw says little there.
        if (std::abs(placed[i].pitch) > 60.0 || std::abs(metadata[i].pitch) > 60.0)
            continue;
        const double d = (metadata[i].yaw - placed[i].yaw) * kRad;
        x += std::cos(d);
        y += std::sin(d);
        ++n;
    }
    if (n == 0 || std::hypot(x, y) < 1e-9 * n)
        return std::nullopt;
    double heading = std::atan2(y, x) / kRad;
    if (heading < 0.0)
        heading += 360.0;
    // Rounded to hundredths: the tags hold a decimal, and -0.004 would read as 359.996.
    heading = std::round(heading * 100.0) / 100.0;
    return heading >= 360.0 ? 0.0 : heading;
}

CropResult cropPanorama(const QString& folder, const QString& file, QSize canvas, RowSpan rows,
                        const std::atomic<bool>& cancel)
{
    CropResult result;
    const bool tiff = file.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive);
    const QString cropped = QStringLiteral("cropped-") + file;
    ToolRun run;
    if (tiff) {
        // Corners of the zone counted from 1, the last row included.
        run = runTool(QStringLiteral("tiffcrop"),
                      {QStringLiteral("-U"), QStringLiteral("px"), QStringLiteral("-z"),
                       QStringLiteral("1,%1,%2,%3").arg(rows.top + 1).arg(canvas.width()).arg(rows.bottom),
                       QStringLiteral("-c"), QStringLiteral("lzw"), file, cropped},
                      folder, cancel);
    } else {
        run = runTool(QStringLiteral("jpegtran"),
                      {QStringLiteral("-copy"), QStringLiteral("all"), QStringLiteral("-crop"),
                       QStringLiteral("%1x%2+0+%3").arg(canvas.width()).arg(rows.height()).arg(rows.top),
                       QStringLiteral("-outfile"), cropped, file},
                      folder, cancel);
    }
    const QString tool = tiff ? QStringLiteral("tiffcrop") : QStringLiteral("jpegtran");
    if (!run.ok) {
        result.cancelled = run.cancelled;
        result.error = tool + QStringLiteral(": ") + run.failure();
        return result;
    }
    const QDir dir(folder);
    const QSize size = jpegOrTiffSize(dir.filePath(cropped));
    // The crop keeps its bottom edge; a top moved up to a whole block shows in the height.
    if (size.width() != canvas.width() || size.height() < rows.height() || size.height() > rows.bottom) {
        result.error = QStringLiteral("%1 cropped the panorama to %2 x %3 pixels instead of %4 x %5")
                           .arg(tool)
                           .arg(size.width())
                           .arg(size.height())
                           .arg(canvas.width())
                           .arg(rows.height());
        return result;
    }
    result.rows = RowSpan{rows.bottom - size.height(), rows.bottom};
    if (!QFile::remove(dir.filePath(file)) || !QFile::rename(dir.filePath(cropped), dir.filePath(file)))
        result.error = QStringLiteral("cannot replace %1 by its cropped copy").arg(dir.filePath(file));
    return result;
}
