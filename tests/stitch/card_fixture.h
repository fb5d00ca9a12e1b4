#pragma once
// A small memory card to stitch: pano folders of views rendered from the textured
// test panorama at the positions of an aircraft's sphere run, tagged as a DJI Mavic
// Pro tags them, with the gimbal angles off by a few degrees as real ones are.
#include "import/dji_fixture.h"
#include "hugin.h"
#include "planning/hugin_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QVector>

#include <array>
#include <cmath>
#include <vector>

namespace cardfix {

using huginfix::View;

// The positions of a sphere run: two rows around the horizon and below it, a row
// looking steeply down and the nadir, as the aircraft flies them.
inline QVector<View> spherePositions()
{
    QVector<View> views;
    for (int i = 0; i < 8; ++i)
        views.append({-180.0 + i * 45.0, 0.0, 0.0});
    for (int i = 0; i < 8; ++i)
        views.append({-157.5 + i * 45.0, -35.0, 0.0});
    for (int i = 0; i < 4; ++i)
        views.append({-135.0 + i * 90.0, -65.0, 0.0});
    views.append({0.0, -90.0, 0.0});
    return views;
}

// Full spheres of other aircraft, row by row from the zenith down: 26 positions (the
// zenith, 8 at +45 degrees, 8 at the horizon, 8 at -45, the nadir) for a wide lens,
// and 32 (the zenith, 10 at +35, 10, 10 at -35, the nadir) for a narrower one.
inline QVector<View> rows(const std::vector<std::pair<int, double>>& counts)
{
    QVector<View> views;
    for (size_t r = 0; r < counts.size(); ++r) {
        const double step = 360.0 / counts[r].first;
        const double start = r % 2 ? -180.0 + step / 2.0 : -180.0;
        for (int i = 0; i < counts[r].first; ++i)
            views.append({std::abs(counts[r].second) >= 89.0 ? 0.0 : start + i * step, counts[r].second, 0.0});
    }
    return views;
}
inline QVector<View> positions26() { return rows({{1, 90.0}, {8, 45.0}, {8, 0.0}, {8, -45.0}, {1, -90.0}}); }
inline QVector<View> positions32() { return rows({{1, 90.0}, {10, 35.0}, {10, 0.0}, {10, -35.0}, {1, -90.0}}); }

// The error the gimbal reports the n-th position with: up to 4 degrees of yaw, 1.5
// of pitch and 1 of roll, different for every picture, plus a heading error that the
// whole folder shares.
inline View metadataError(int n, double heading)
{
    return View{heading + 4.0 * std::sin(n * 1.7), 1.5 * std::sin(n * 2.3 + 1.0), std::sin(n * 3.1 + 2.0)};
}

// The test panorama with texture everywhere: several hundred small shapes of every
// brightness, none like another, so that the matcher finds features in every
// picture, also where the panorama's own drawing is a plain gradient or repeats.
inline QImage texturedPanorama()
{
    QImage img = huginfix::sourcePanorama();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    quint32 x = 12345u;
    const auto next = [&x](quint32 range) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return static_cast<int>(x % range);
    };
    for (int i = 0; i < 1400; ++i) {
        const QPoint centre(next(1024), next(512));
        const int w = 3 + next(12), h = 3 + next(12);
        p.setPen(next(3) == 0 ? QPen(QColor(next(256), next(256), next(256)), 1) : Qt::NoPen);
        p.setBrush(QColor(next(256), next(256), next(256)));
        if (next(2) == 0)
            p.drawEllipse(centre, w, h);
        else
            p.drawRect(centre.x(), centre.y(), w, h);
    }
    p.end();
    return img;
}

inline QString djiAngle(double degrees) { return QString::asprintf("%+.2f", degrees); }

inline QByteArray jpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return bytes;
}

// The 35 mm equivalent focal length the fixture's pictures are tagged with.
constexpr double kFocal35 = 24.0;

struct FolderSpec {
    QString path;            // the pano folder to write
    double heading = 0.0;    // error of the aircraft's heading shared by all pictures
    QSize size{320, 240};
    int firstMinute = 0;     // the pictures' time stamps start at 10:<firstMinute>:00
    double latitude = 47.5;  // where the aircraft hovered
    double longitude = 8.25;
    double altitude = 480.0;  // metres above sea level; each later position 0.1 m higher
    bool brackets = false;  // three exposures per position, as AEB takes them
    std::array<int, 3> stops{{-1, 0, 1}};  // the brackets' exposure values
    int positions = 0;      // the first this many positions only; 0: all
    QVector<View> layout;   // where the pictures are taken; empty: spherePositions()
    double focal35 = kFocal35;  // the lens, as the pictures are tagged with it
    QVector<int> missing;   // positions (from 1) the aircraft took no picture at
    QVector<int> farOff;    // positions (from 1) whose gimbal yaw is 30 degrees off besides
    bool identical = false; // every picture shows what the first one shows
    bool gps = true;        // the pictures carry the aircraft's position
    int orientation = 0;    // the pictures' EXIF orientation (6, 8: turned on their side); 0: none
};

// A picture taken brighter or darker by `stops` exposure values (clipped as a sensor clips).
inline QImage exposed(const QImage& image, int stops)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    const double factor = std::pow(2.0, stops * 0.5);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const auto scaled = [factor](int c) { return std::min(255, static_cast<int>(c * factor + 0.5)); };
            line[x] = qRgb(scaled(qRed(line[x])), scaled(qGreen(line[x])), scaled(qBlue(line[x])));
        }
    }
    return out;
}

inline QString gpsText(double degrees)
{
    const double a = std::abs(degrees);
    const int d = static_cast<int>(a);
    const int m = static_cast<int>((a - d) * 60.0);
    const double s = ((a - d) * 60.0 - m) * 60.0;
    return QStringLiteral("%1/1 %2/1 %3/1000").arg(d).arg(m).arg(std::lround(s * 1000.0));
}

// Writes the folder's pictures (DJI_0001.JPG, ...) and gives the views they were taken at.
inline QVector<View> writeFolder(const QImage& pano, const FolderSpec& spec)
{
    QDir().mkpath(spec.path);
    QVector<View> views = spec.layout.isEmpty() ? spherePositions() : spec.layout;
    if (spec.positions > 0)
        views.resize(spec.positions);
    const double hfov = angleOfViewFrom35mm(spec.focal35, spec.size);
    const QImage firstPicture = huginfix::renderView(pano, views.front(), hfov, spec.size);
    int file = 0;
    QVector<View> taken;
    for (int i = 0; i < views.size(); ++i) {
        if (spec.missing.contains(i + 1))
            continue;
        const View& v = views[i];
        taken.append(v);
        View e = metadataError(i + 1, spec.heading);
        if (spec.farOff.contains(i + 1))
            e.yaw += 30.0;
        const QImage picture = spec.identical ? firstPicture : huginfix::renderView(pano, v, hfov, spec.size);
        const std::vector<int> exposures
            = spec.brackets ? std::vector<int>(spec.stops.begin(), spec.stops.end()) : std::vector<int>{0};
        for (int stops : exposures) {
            ++file;
            fixture::Tags tags = fixture::djiShot(QStringLiteral("FC220"),
                QStringLiteral("2024:05:01 10:%1:%2")
                    .arg(spec.firstMinute, 2, 10, QLatin1Char('0'))
                    .arg(i, 2, 10, QLatin1Char('0')),
                djiAngle(v.yaw + e.yaw), djiAngle(v.pitch + e.pitch), djiAngle(v.yaw + e.yaw), QStringLiteral("+0.00"),
                QStringLiteral("+30.00"));
            tags.append({QStringLiteral("Xmp.drone-dji.GimbalRollDegree"), djiAngle(v.roll + e.roll)});
            for (auto& tag : tags)
                if (tag.first == QLatin1String("Exif.Photo.FocalLengthIn35mmFilm"))
                    tag.second = QString::number(spec.focal35);
            if (spec.gps) {
                // Each bracket a little apart as the aircraft drifts between them: 0.36" of
                // latitude and 2 m of height per exposure value.
                const double drift = spec.brackets ? stops : 0.0;
                const double altitude = spec.altitude + i * 0.1 + drift * 2.0;
                tags.append({QStringLiteral("Exif.GPSInfo.GPSLatitude"), gpsText(spec.latitude + i * 1e-6 + drift * 1e-4)});
                tags.append({QStringLiteral("Exif.GPSInfo.GPSAltitude"),
                    QStringLiteral("%1/100").arg(std::lround(std::abs(altitude) * 100.0))});
                tags.append({QStringLiteral("Exif.GPSInfo.GPSAltitudeRef"),
                    altitude < 0 ? QStringLiteral("1") : QStringLiteral("0")});
                tags.append({QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"),
                    spec.latitude < 0 ? QStringLiteral("S") : QStringLiteral("N")});
                tags.append({QStringLiteral("Exif.GPSInfo.GPSLongitude"), gpsText(spec.longitude)});
                tags.append({QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"),
                    spec.longitude < 0 ? QStringLiteral("W") : QStringLiteral("E")});
            }
            if (spec.brackets)
                tags.append({QStringLiteral("Exif.Photo.ExposureBiasValue"), QStringLiteral("%1/1").arg(stops)});
            if (spec.orientation != 0)
                tags.append({QStringLiteral("Exif.Image.Orientation"), QString::number(spec.orientation)});
            const QString name = QStringLiteral("DJI_%1.JPG").arg(file, 4, 10, QLatin1Char('0'));
            fixture::writeFile(
                spec.path + QLatin1Char('/') + name, fixture::tagged(jpeg(exposed(picture, stops)), tags));
        }
    }
    return taken;
}

}  // namespace cardfix
