#pragma once
// The blenders a stitch tries, in order, and how it judges what each one made: a
// crash, a refusal, a damaged image and a result that departs from the remapped
// layers are all failures of that blender, after which the next one gets the same
// layers.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// verdandi first: on 21 layer sets of rendered 21-, 26- and 32-picture folders
// (three scenes, 1220 to 1609 pixels wide) it blended all 21 in 0.6-1.6 s on one
// thread, with the lowest mean error against the scene on every set, and none of
// its panoramas departed from the layers (at most 0.14 % of the sphere). enblend on
// one thread took 3.7-8.3 s; in the pictures' own order it refused 3 sets (a
// picture inside the others) and smeared 7 of the 18 it blended (1.9 to 6.7 % of
// the sphere off the layers); with the pictures nearest the poles first it crashed
// on 6 (SIGSEGV), refused 3 and smeared 6 of the 12 it blended. So enblend comes
// second, in the pictures' own order.
const QStringList& blenderOrder();

struct BlendFormat {
    bool tiff16 = false;  // 16-bit TIFF, otherwise JPEG
    QSize canvas;
};

// The blender's arguments: wrapped around the 360° border, into `output`.
QStringList blenderArguments(const QString& blender, const QString& output, const BlendFormat& format,
                             const QStringList& layers);

// How a blended panorama agrees with the layers it was blended from, both at the
// same reduced size (the layers with their alpha; the panorama with alpha, or
// black where a JPEG had nothing). Compared in blocks of a few pixels, weighted by
// the share of the sphere each block stands for.
struct BlendCheck {
    double inventedPercent = 0.0;  // of the sphere: colour where no layer had any
    double departedPercent = 0.0;  // of the covered sphere: colour none of the layers there has
};

BlendCheck checkBlend(const QImage& blended, const QVector<QImage>& layers);

// The check's verdict: empty when the panorama is the layers', otherwise what is wrong.
QString blendProblem(const BlendCheck& check);
