#pragma once
// The command line beside the window: the same clock, platform and home folder for
// both, so that a document made through either path has the same bytes.
#include "app/app_fixture.h"
#include "cli.h"
#include "coverage_compare.h"
#include "coverage_fill.h"
#include "import/dji_fixture.h"
#include "positions.h"
#include "text_file.h"

#include <QRegularExpression>

#include <sstream>

struct CliResult {
    int status = -1;
    QByteArray out;
    QString err;
};

class CliFixture {
public:
    CliFixture()
    {
        // The same services as the window's, apart from its own.
        services.program = app.services;
        services.program.metadata = nullptr;
        services.cores = 4;
    }

    // zorvane <arguments>, in this process.
    CliResult run(const QStringList& arguments)
    {
        std::ostringstream out, err;
        services.out = &out;
        services.err = &err;
        CliResult r;
        r.status = runCli(QStringList{QStringLiteral("zorvane")} + arguments, services);
        r.out = QByteArray::fromStdString(out.str());
        r.err = QString::fromStdString(err.str());
        services.out = nullptr;
        services.err = nullptr;
        return r;
    }

    QString path(const QString& name) const { return app.home.path() + QLatin1Char('/') + name; }

    // What one of the window's save commands writes, answering its dialog with a file.
    QByteArray windowSaves(QAction* command, const QString& name)
    {
        const QString file = path(name);
        app.dialogs.fileAnswers.push_back(file);
        command->trigger();
        return readFile(file);
    }

    static QByteArray readFile(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing ") + file.toUtf8() + ">";
    }

    AppFixture app;
    CliServices services;
};

// The documents of the coverage as the window's View menu shows and saves it: one image
// per position with the images' lens, the extra shots for the plan's highest tilt.
struct CoverageDocuments {
    QByteArray json;
    QByteArray fillCsv;
    QByteArray fillXml;
    FillShots fill;
};

inline CoverageDocuments coverageDocumentsOf(
    const PlanState& s, const Clock& clock, const PlanComparison* comparison = nullptr)
{
    const Plan counted = coveragePlanOf(s.plan);
    const Coverage coverage = computeCoverage(counted);
    CoverageDocuments d;
    d.fill = fillShots(counted, coverage, highestTilt(counted));
    d.json = coverageJson(coverage, &d.fill, comparison, counted);
    d.fillCsv = textFileBytes(fillShotsCsv(s, d.fill), false, false);
    d.fillXml = textFileBytes(fillShotsXml(s, clock, d.fill), false, true);
    return d;
}

// The time stamps a run writes, each replaced by a mark, so that runs at different
// moments compare equal.
inline QByteArray withoutTimeStamps(QByteArray bytes)
{
    static const QRegularExpression stamp(
        QStringLiteral("\\d{4}-\\d\\d-\\d\\d_\\d\\dh\\d\\dm\\d\\ds|\\d\\d-\\d\\d-\\d{4}_\\d\\dh\\d\\dm\\d\\ds"));
    QString text = QString::fromLatin1(bytes);
    text.replace(stamp, QStringLiteral("<stamp>"));
    return text.toLatin1();
}

// A DJI image as an aircraft of `model` writes it, taken at yaw and pitch.
inline void writeShot(
    const QString& folder, const QString& name, const QString& model, int second, double yaw, double pitch)
{
    fixture::Tags tags =
        fixture::djiShot(model, QStringLiteral("2026:05:01 10:00:%1").arg(second, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1").arg(yaw, 0, 'f', 2), QStringLiteral("%1").arg(pitch, 0, 'f', 2),
            QStringLiteral("%1").arg(yaw + 3, 0, 'f', 2), QStringLiteral("+0.00"), QStringLiteral("+50.20"));
    tags.append(qMakePair(QStringLiteral("Exif.GPSInfo.GPSLatitude"), QStringLiteral("47/1 22/1 30/1")));
    tags.append(qMakePair(QStringLiteral("Exif.GPSInfo.GPSLatitudeRef"), QStringLiteral("N")));
    tags.append(qMakePair(QStringLiteral("Exif.GPSInfo.GPSLongitude"), QStringLiteral("8/1 30/1 0/1")));
    tags.append(qMakePair(QStringLiteral("Exif.GPSInfo.GPSLongitudeRef"), QStringLiteral("E")));
    if (!fixture::writeDjiJpeg(folder + QLatin1Char('/') + name, tags))
        throw std::runtime_error("cannot write a test image");
}

// A pano folder of `count` images of one model, yaws going round, pitches by row.
inline QString writePanoFolder(const QString& folder, int count, const QString& model = QStringLiteral("FC3411"))
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i)
        writeShot(folder, QStringLiteral("DJI_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), model, i % 60,
            -180 + (i * 45) % 360 + 0.5, -30.0 * (i / 8));
    return folder;
}
