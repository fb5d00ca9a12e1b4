#pragma once
// The blenders a stitch tries, in order, and how it judges what each one made: a
// crash, a refusal and a result that departs from the remapped layers are all
// failures of that blender, after which the next one gets the same layers.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// verdandi first: on 21 layer sets of rendered 21-, 26- and 32-picture folders
// (three scenes, 1396 to 1609 pixels wide) it blended all 21, each 4 to 8 times
// faster than enblend on one thread (0.6-1.6 s against 2.4-8.3 s) and with the
// lower mean error against the scene in all 21 (e.g. 4.21 against 12.56, 2.53
// against 3.46). enblend in the pictures' own order refused 3 sets (a picture
// inside the others) and smeared 5 (1 to 8 % of the sphere off the layers);
// with the pictures nearest the poles first, it crashed on 6 (SIGSEGV) and
// refused 2. So enblend comes second, in the pictures' own order.
const QStringList& blenderOrder();

struct BlendFormat {
    bool tiff16 = false;  // 16-bit TIFF, otherwise JPEG
    QSize canvas;
};

// The blender's arguments: wrapped around the 360° border, into `output`.
QStringList blenderArguments(const QString& blender, const QString& output, const BlendFormat& format,
                             const QStringList& layers);

// "SIGSEGV" and the like; "signal N" for the unusual ones.
QString signalName(int signal);

// What a blender's run comes to, for the report: "crashed (SIGSEGV)", or its last
// words when it refused.
QString blenderFailure(const QString& blender, const QString& folderName, int signal, const QString& said);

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
