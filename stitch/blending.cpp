#include "blending.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Blocks of 4 x 4 pixels of the reduced images: small enough for a smear of a few
// degrees, large enough that the layers' sampling and the JPEG's noise average out.
constexpr int kBlock = 4;

// A pixel of the blended panorama holds colour: opaque, and not the black a JPEG
// gets where there is nothing (JPEG noise stays below this near black).
bool holdsColour(QRgb px) { return qAlpha(px) > 127 && std::max({qRed(px), qGreen(px), qBlue(px)}) > 16; }

// How far a blended block's mean colour may lie outside the range of the layers'
// means there before it counts as departed (per channel, 0-255). The blenders'
// seams move a block's mean by far less on good results; a smear by far more.
constexpr double kDepartedBy = 24.0;

// Shares above these are a failed blend.
constexpr double kInventedLimit = 0.5;  // per cent of the sphere
constexpr double kDepartedLimit = 1.0;  // per cent of the covered sphere

struct BlockMean {
    std::array<double, 3> rgb{};
    int opaque = 0;   // pixels with alpha 255 (layers) or holding colour (panorama)
    int touched = 0;  // pixels with any alpha (layers only)
};

BlockMean blockMean(const QImage& image, int bx, int by, bool panorama)
{
    BlockMean m;
    for (int y = by; y < by + kBlock; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = bx; x < bx + kBlock; ++x) {
            const QRgb px = line[x];
            const bool counts = panorama ? holdsColour(px) : qAlpha(px) == 255;
            if (!panorama && qAlpha(px) > 0)
                ++m.touched;
            if (!counts)
                continue;
            ++m.opaque;
            m.rgb[0] += qRed(px);
            m.rgb[1] += qGreen(px);
            m.rgb[2] += qBlue(px);
        }
    }
    if (m.opaque > 0)
        for (double& c : m.rgb)
            c /= m.opaque;
    return m;
}

}  // namespace

const QStringList& blenderOrder()
{
    static const QStringList order{QStringLiteral("verdandi"), QStringLiteral("enblend")};
    return order;
}

QStringList blenderArguments(const QString& blender, const QString& output, const BlendFormat& format,
                             const QStringList& layers)
{
    QStringList arguments{QStringLiteral("-w")};
    if (blender == QLatin1String("verdandi")) {
        arguments << QStringLiteral("--output=") + output
                  << (format.tiff16 ? QStringLiteral("--compression=LZW") : QStringLiteral("--compression=92"));
    } else {
        arguments << QStringLiteral("-f%1x%2").arg(format.canvas.width()).arg(format.canvas.height())
                  << QStringLiteral("-o") << output;
        if (format.tiff16)
            arguments << QStringLiteral("--depth=16") << QStringLiteral("--compression=LZW");
        else
            arguments << QStringLiteral("--compression=92");
    }
    return arguments + layers;
}

BlendCheck checkBlend(const QImage& blendedImage, const QVector<QImage>& layerImages)
{
    BlendCheck check;
    if (blendedImage.isNull())
        return check;
    const QImage blended = blendedImage.convertToFormat(QImage::Format_ARGB32);
    QVector<QImage> layers;
    for (const QImage& l : layerImages)
        if (l.size() == blended.size())
            layers.append(l.convertToFormat(QImage::Format_ARGB32));
    double sphere = 0.0, invented = 0.0, covered = 0.0, departed = 0.0;
    const int full = kBlock * kBlock;
    for (int by = 0; by + kBlock <= blended.height(); by += kBlock) {
        const double latitude = ((by + kBlock / 2.0) / blended.height() - 0.5) * kPi;
        const double weight = std::cos(latitude);
        for (int bx = 0; bx + kBlock <= blended.width(); bx += kBlock) {
            sphere += weight;
            const BlockMean result = blockMean(blended, bx, by, true);
            std::array<double, 3> low{{255.0, 255.0, 255.0}}, high{{0.0, 0.0, 0.0}};
            bool touched = false, whole = false;
            for (const QImage& layer : layers) {
                const BlockMean m = blockMean(layer, bx, by, false);
                touched = touched || m.touched > 0;
                if (m.opaque < full)
                    continue;
                whole = true;
                for (int c = 0; c < 3; ++c) {
                    low[c] = std::min(low[c], m.rgb[c]);
                    high[c] = std::max(high[c], m.rgb[c]);
                }
            }
            if (!touched) {
                if (result.opaque * 4 >= full * 3)
                    invented += weight;
                continue;
            }
            if (!whole)
                continue;  // the edge of the pictures: neither here nor there
            covered += weight;
            double off = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double mean = result.opaque * 4 >= full * 3 ? result.rgb[c] : 0.0;
                off = std::max({off, low[c] - mean, mean - high[c]});
            }
            if (off > kDepartedBy)
                departed += weight;
        }
    }
    if (sphere > 0.0)
        check.inventedPercent = 100.0 * invented / sphere;
    if (covered > 0.0)
        check.departedPercent = 100.0 * departed / covered;
    return check;
}

QString blendProblem(const BlendCheck& check)
{
    if (check.inventedPercent > kInventedLimit)
        return QStringLiteral("colour where no picture was on %1 % of the sphere")
            .arg(check.inventedPercent, 0, 'f', 1);
    if (check.departedPercent > kDepartedLimit)
        return QStringLiteral("a smear unlike the pictures on %1 % of the sphere")
            .arg(check.departedPercent, 0, 'f', 1);
    return QString();
}
