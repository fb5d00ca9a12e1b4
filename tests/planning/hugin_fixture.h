#pragma once
// What the Hugin project tests share: running Hugin's tools, reading their answers
// and the projects' image lines, and a scene to photograph: a detailed
// equirectangular panorama, rectilinear views of it at chosen angles, and the
// comparison of Hugin's remapped views with it.
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

// Hugin's tools are a test dependency (scripts/install-deps.sh installs them); a
// machine without them skips what needs them instead of failing.
#define REQUIRE_HUGIN_TOOLS()                                                                                          \
    do {                                                                                                               \
        if (!::huginfix::toolsInstalled())                                                                             \
            GTEST_SKIP() << "hugin-tools (nona, checkpto, ...) are not installed";                                     \
    } while (0)

namespace huginfix {

inline bool toolsInstalled()
{
    for (const char* tool : {"nona", "checkpto", "geocpset", "pano_modify", "hugin_executor"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

struct ToolRun {
    int exitCode = -1;
    QString output;  // stdout and stderr together
};

inline ToolRun run(const QString& program, const QStringList& arguments, const QString& folder = QString())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return ToolRun{-1, QStringLiteral("could not start ") + program};
    p.waitForFinished(600000);
    ToolRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

// checkpto's count of images, lenses and stacks, and its exit status (the number
// of image groups not connected by control points; stacks count as connected).
struct Check {
    int exitCode = -1;
    int images = -1;
    int lenses = -1;
    int stacks = -1;
    std::string output;
};

inline int countBefore(const QString& text, const QString& word)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+) ") + word).match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline Check checkpto(const QString& pto)
{
    const ToolRun r = run(QStringLiteral("checkpto"), {pto});
    return Check{r.exitCode, countBefore(r.output, QStringLiteral("images")),
        countBefore(r.output, QStringLiteral("lenses")), countBefore(r.output, QStringLiteral("stacks")),
        r.output.toStdString()};
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The values of one image line by key ("v" -> "=0", "y" -> "12.3", "n" -> "\"a.jpg\"").
using Fields = QMap<QString, QString>;

inline QList<Fields> imageLines(const QByteArray& pto)
{
    QList<Fields> out;
    for (const QByteArray& line : pto.split('\n')) {
        if (!line.startsWith("i "))
            continue;
        // The name is the last field and may hold blanks.
        const int name = line.indexOf(" n");
        Fields f;
        f.insert(QStringLiteral("n"), QFile::decodeName(line.mid(name + 2)));
        for (const QByteArray& token : line.mid(2, name - 2).split(' ')) {
            if (token.isEmpty())
                continue;
            int k = 0;
            while (k < token.size() && std::isalpha(static_cast<unsigned char>(token[k])))
                ++k;
            f.insert(QString::fromLatin1(token.left(k)), QString::fromLatin1(token.mid(k)));
        }
        out.append(f);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The scene.

constexpr double kPi = 3.14159265358979323846;
inline double rad(double deg) { return deg * kPi / 180.0; }

// A full sphere, 1024 x 512: hue along the yaw, light toward the zenith, dark toward
// the nadir, a 30-degree grid, shapes and lettering that differ everywhere, so that
// an image placed anywhere else than where it was taken looks different.
inline QImage sourcePanorama()
{
    QImage img(1024, 512, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient hue(0, 0, 1024, 0);
    const QColor hues[] = {QColor(200, 40, 40), QColor(220, 180, 30), QColor(40, 170, 60), QColor(30, 160, 200),
        QColor(60, 60, 210), QColor(190, 50, 170), QColor(200, 40, 40)};
    for (int i = 0; i < 7; ++i)
        hue.setColorAt(i / 6.0, hues[i]);
    p.fillRect(img.rect(), hue);
    QLinearGradient light(0, 0, 0, 512);
    light.setColorAt(0.0, QColor(255, 255, 255, 170));
    light.setColorAt(0.5, QColor(255, 255, 255, 0));
    light.setColorAt(0.5001, QColor(0, 0, 0, 0));
    light.setColorAt(1.0, QColor(0, 0, 0, 170));
    p.fillRect(img.rect(), light);
    p.setPen(QPen(QColor(20, 20, 20), 2));
    for (int x = 0; x < 1024; x += 1024 / 12)
        p.drawLine(x, 0, x, 512);
    for (int y = 512 / 6; y < 512; y += 512 / 6)
        p.drawLine(0, y, 1024, y);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    for (int i = 0; i < 24; ++i) {
        const int x = (i * 1024 / 24 + (i % 3) * 11) % 1024;
        const int y = 40 + (i * 173) % 432;
        p.setBrush(QColor((i * 97) % 256, (i * 53 + 90) % 256, (i * 31 + 160) % 256));
        p.setPen(QPen(QColor(250, 250, 250), 2));
        if (i % 3 == 0)
            p.drawEllipse(QPoint(x, y), 16 + i % 5 * 3, 12 + i % 4 * 3);
        else if (i % 3 == 1)
            p.drawRect(x - 14, y - 10, 30 + i % 4 * 4, 20 + i % 3 * 5);
        else
            p.drawPolygon(QPolygon({QPoint(x, y - 16), QPoint(x + 17, y + 12), QPoint(x - 15, y + 10)}));
        p.setPen(QColor(10, 10, 10));
        p.drawText(QPoint(x + 22, y + 8), QString::number(i) + QLatin1Char("NESWXZ"[i % 6]));
    }
    p.end();
    return img;
}

// Bilinear colour of the panorama at yaw/pitch in degrees (yaw -180 at the left
// edge, pitch 90 at the top), wrapping around the yaw.
inline void sample(const QImage& pano, double yaw, double pitch, double rgb[3])
{
    const int w = pano.width(), h = pano.height();
    const double u = (yaw + 180.0) / 360.0 * w - 0.5;
    const double v = std::clamp((90.0 - pitch) / 180.0 * h - 0.5, 0.0, h - 1.0);
    const double u0 = std::floor(u), v0 = std::floor(v);
    const double fu = u - u0, fv = v - v0;
    for (int c = 0; c < 3; ++c)
        rgb[c] = 0.0;
    for (int dy = 0; dy < 2; ++dy) {
        const int y = std::min(h - 1, static_cast<int>(v0) + dy);
        for (int dx = 0; dx < 2; ++dx) {
            const int x = ((static_cast<int>(u0) + dx) % w + w) % w;
            const double weight = (dx ? fu : 1 - fu) * (dy ? fv : 1 - fv);
            const QRgb px = pano.pixel(x, y);
            rgb[0] += weight * qRed(px);
            rgb[1] += weight * qGreen(px);
            rgb[2] += weight * qBlue(px);
        }
    }
}

// Where a camera looks and how it is turned, in degrees: yaw to the right, pitch
// up, roll clockwise as the photographer behind the camera sees it turn.
struct View {
    double yaw = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
};

// The picture a rectilinear camera with horizontal angle of view `hfov` takes of
// the panorama.
inline QImage renderView(const QImage& pano, const View& view, double hfov, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    const double f = size.width() / 2.0 / std::tan(rad(hfov) / 2.0);
    const double cy = std::cos(rad(view.yaw)), sy = std::sin(rad(view.yaw));
    const double cp = std::cos(rad(view.pitch)), sp = std::sin(rad(view.pitch));
    const double cr = std::cos(rad(view.roll)), sr = std::sin(rad(view.roll));
    for (int row = 0; row < size.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        for (int col = 0; col < size.width(); ++col) {
            // Camera frame: x right, y up, z forward.
            const double x0 = col + 0.5 - size.width() / 2.0;
            const double y0 = size.height() / 2.0 - (row + 0.5);
            // The camera's right and up axes, turned clockwise by the roll, then
            // tilted by the pitch and turned by the yaw.
            const double x1 = x0 * cr + y0 * sr, y1 = -x0 * sr + y0 * cr, z1 = f;
            const double y2 = y1 * cp + z1 * sp, z2 = -y1 * sp + z1 * cp;
            const double x3 = x1 * cy + z2 * sy, z3 = -x1 * sy + z2 * cy;
            const double yaw = std::atan2(x3, z3) * 180.0 / kPi;
            const double pitch = std::atan2(y2, std::hypot(x3, z3)) * 180.0 / kPi;
            double rgb[3];
            sample(pano, yaw, pitch, rgb);
            line[col]
                = qRgb(static_cast<int>(rgb[0] + 0.5), static_cast<int>(rgb[1] + 0.5), static_cast<int>(rgb[2] + 0.5));
        }
    }
    return img;
}

// How well remapped layers (full-sphere equirectangular images with alpha, any
// size) agree with the panorama: the mean colour difference per channel over every
// fully covered pixel of every layer, and the share of the sphere's pixels covered.
struct Agreement {
    double meanDifference = 1e9;
    double covered = 0.0;
    int layers = 0;
};

inline Agreement compareWithSource(const QImage& pano, const QStringList& layerFiles)
{
    Agreement a;
    double sum = 0.0;
    long long pixels = 0;
    QImage any;
    for (const QString& file : layerFiles) {
        const QImage layer = QImage(file).convertToFormat(QImage::Format_ARGB32);
        if (layer.isNull())
            continue;
        ++a.layers;
        if (any.isNull()) {
            any = QImage(layer.size(), QImage::Format_Grayscale8);
            any.fill(0);
        }
        for (int y = 0; y < layer.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            const double pitch = 90.0 - (y + 0.5) / layer.height() * 180.0;
            for (int x = 0; x < layer.width(); ++x) {
                if (qAlpha(line[x]) < 255)
                    continue;
                double rgb[3];
                sample(pano, (x + 0.5) / layer.width() * 360.0 - 180.0, pitch, rgb);
                sum += (std::abs(qRed(line[x]) - rgb[0]) + std::abs(qGreen(line[x]) - rgb[1])
                           + std::abs(qBlue(line[x]) - rgb[2]))
                    / 3.0;
                ++pixels;
                if (y < any.height() && x < any.width())
                    any.scanLine(y)[x] = 1;
            }
        }
    }
    if (pixels == 0)
        return a;
    a.meanDifference = sum / pixels;
    long long covered = 0;
    for (int y = 0; y < any.height(); ++y)
        covered += std::count(any.constScanLine(y), any.constScanLine(y) + any.width(), uchar(1));
    a.covered = static_cast<double>(covered) / (static_cast<double>(any.width()) * any.height());
    return a;
}

// nona's layers of a project (one per image, PNG with alpha so Qt reads them),
// written next to the project.
inline QStringList remapWithNona(const QString& pto, ToolRun* result = nullptr)
{
    const QFileInfo info(pto);
    const QString prefix
        = info.absolutePath() + QStringLiteral("/layer_") + info.completeBaseName() + QStringLiteral("_");
    const ToolRun r = run(QStringLiteral("nona"),
        {QStringLiteral("-o"), prefix, QStringLiteral("-m"), QStringLiteral("PNG_m"), info.absoluteFilePath()});
    if (result)
        *result = r;
    QStringList layers;
    for (const QString& name :
        QDir(info.absolutePath())
            .entryList({QStringLiteral("layer_") + info.completeBaseName() + QStringLiteral("_*.png")}, QDir::Files,
                QDir::Name))
        layers.append(info.absolutePath() + QLatin1Char('/') + name);
    return layers;
}

}  // namespace huginfix
