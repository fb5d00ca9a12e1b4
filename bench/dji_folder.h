#pragma once
// A folder of DJI-like JPEGs of about 1 MB each for the import benchmarks: one noise
// picture, tagged anew for every file so that every image has its own angles, time
// and position.
#include "../tests/import/dji_fixture.h"

#include <QDir>
#include <QtGlobal>

#include <cstdio>
#include <QStringList>

// Writes DJI_0000.JPG ... into `folder`; gives the paths, empty when a file could not
// be written. `bytes` gets the total size.
inline QStringList writeDjiFolder(const QString& folder, int count, qint64& bytes)
{
    const QByteArray base = fixture::jpegBytes(1120, 750, true, 7);
    QStringList files;
    bytes = 0;
    for (int i = 0; i < count; ++i) {
        const double yaw = -180 + (i * 37) % 360 + 0.3;
        fixture::Tags tags = fixture::djiShot(QStringLiteral("FC3411"),
            QStringLiteral("2024:05:01 10:%1:%2")
                .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(i % 60, 2, 10, QLatin1Char('0')),
            QStringLiteral("+%1").arg(yaw, 0, 'f', 2), QStringLiteral("-%1.00").arg(i % 90),
            QStringLiteral("%1").arg(yaw, 0, 'f', 2), QStringLiteral("+1.20"), QStringLiteral("+50.20"));
        tags.append(qMakePair(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 %1/100").arg(i)));
        tags.append(qMakePair(QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("N")));
        tags.append(qMakePair(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1")));
        tags.append(qMakePair(QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("E")));
        const QByteArray jpeg = fixture::tagged(base, tags);
        const QString path = QDir(folder).filePath(QStringLiteral("DJI_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        if (!fixture::writeFile(path, jpeg))
            return {};
        bytes += jpeg.size();
        files.append(path);
    }
    return files;
}

// The number of images to benchmark: the first argument, else ZORVANE_BENCH_IMAGES,
// else 1,000; 0 when it is below `minimum` (the caller then stops).
inline int benchImageCount(int argc, char** argv, int minimum)
{
    int count = 1000;
    if (argc > 1)
        count = QString::fromLocal8Bit(argv[1]).toInt();
    else if (qEnvironmentVariableIsSet("ZORVANE_BENCH_IMAGES"))
        count = qEnvironmentVariableIntValue("ZORVANE_BENCH_IMAGES");
    if (count < minimum) {
        std::fprintf(stderr, "need at least %d images\n", minimum);
        return 0;
    }
    return count;
}
