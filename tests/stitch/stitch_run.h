#pragma once
// Running `zorvane stitch` as a user runs it, and judging its panoramas against the
// panorama their pictures were rendered from.
#include "planning/hugin_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace stitchrun {

struct Result {
    int status = -1;
    QString err;
};

inline Result stitch(const QStringList& arguments, const QProcessEnvironment& environment
                                                   = QProcessEnvironment::systemEnvironment(),
                     const QString& workingDirectory = QString())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        p.setWorkingDirectory(workingDirectory);
    p.start(QStringLiteral(ZORVANE_EXECUTABLE), QStringList{QStringLiteral("stitch")} + arguments);
    Result r;
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Stitches side by side, each as stitch() runs one, for the time they take; each in
// its own environment where `environments` gives one per run.
inline std::vector<Result> stitchAll(const std::vector<QStringList>& runs,
                                     const std::vector<QProcessEnvironment>& environments = {})
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (size_t i = 0; i < runs.size(); ++i) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessEnvironment(
            i < environments.size() ? environments[i] : QProcessEnvironment::systemEnvironment());
        processes.back()->start(QStringLiteral(ZORVANE_EXECUTABLE), QStringList{QStringLiteral("stitch")} + runs[i]);
    }
    std::vector<Result> results;
    for (const auto& p : processes) {
        Result r;
        if (p->waitForFinished(600000) && p->exitStatus() == QProcess::NormalExit) {
            r.status = p->exitCode();
            r.err = QString::fromUtf8(p->readAllStandardError());
        }
        results.push_back(r);
    }
    return results;
}

// Entries of a folder, hidden ones included.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// How well an equirectangular image agrees with the source panorama where `counts`
// says, after turning it about the vertical axis by the yaw that fits best (a
// heading error of the whole folder cannot be seen in the pictures and is no fault
// of the stitch): the mean colour difference per channel, 0-255.
struct Fit {
    double meanDifference = std::numeric_limits<double>::infinity();
    double yawShift = 0.0;  // degrees
};

using Counts = std::function<bool(const QImage& image, int x, int y)>;

inline double difference(const QImage& source, const QImage& image, const Counts& counts, double shift, int step)
{
    double sum = 0.0;
    long long n = 0;
    for (int y = step / 2; y < image.height(); y += step) {
        const double pitch = 90.0 - (y + 0.5) / image.height() * 180.0;
        for (int x = step / 2; x < image.width(); x += step) {
            if (!counts(image, x, y))
                continue;
            double rgb[3];
            huginfix::sample(source, (x + 0.5) / image.width() * 360.0 - 180.0 - shift, pitch, rgb);
            const QRgb px = image.pixel(x, y);
            sum += (std::abs(qRed(px) - rgb[0]) + std::abs(qGreen(px) - rgb[1]) + std::abs(qBlue(px) - rgb[2])) / 3.0;
            ++n;
        }
    }
    return n == 0 ? std::numeric_limits<double>::infinity() : sum / n;
}

inline Fit bestFit(const QImage& source, const QImage& image, const Counts& counts)
{
    Fit fit;
    for (double shift = -180.0; shift < 180.0; shift += 1.0) {
        const double d = difference(source, image, counts, shift, 6);
        if (d < fit.meanDifference)
            fit = Fit{d, shift};
    }
    const double coarse = fit.yawShift;
    for (double shift = coarse - 1.0; shift <= coarse + 1.0; shift += 0.1) {
        const double d = difference(source, image, counts, shift, 2);
        if (d < fit.meanDifference || shift == coarse - 1.0)
            fit = Fit{d, shift};
    }
    fit.meanDifference = difference(source, image, counts, fit.yawShift, 1);
    return fit;
}

// nona's layers of a project laid over each other: the first layer that covers a
// pixel fully gives it, alpha 0 where none does.
inline QImage composite(const QStringList& layers)
{
    QImage out;
    for (const QString& file : layers) {
        const QImage layer = QImage(file).convertToFormat(QImage::Format_ARGB32);
        if (out.isNull()) {
            out = QImage(layer.size(), QImage::Format_ARGB32);
            out.fill(0);
        }
        for (int y = 0; y < layer.height() && y < out.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < layer.width() && x < out.width(); ++x)
                if (qAlpha(o[x]) < 255 && qAlpha(in[x]) == 255)
                    o[x] = in[x];
        }
    }
    return out;
}

}  // namespace stitchrun
