#pragma once
// What must hold for every input: the document is well-formed XML, holds no
// non-finite number, and every preview point is a finite pixel position.
#include "planstate.h"

#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <cstdlib>

inline void fuzzFail(const char* what, const QString& text)
{
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

inline void checkDocument(const QString& xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    if (r.hasError())
        fuzzFail(qPrintable(QStringLiteral("not well-formed: ") + r.errorString()), xml);
}

// The position text is made of numbers only.
inline void checkPosition(const QString& coor)
{
    static const QRegularExpression form(
        QStringLiteral("^(0|-?[0-9]+(\\.[0-9]+)?(e[+-][0-9]+)?)\u00b0 (0|-?[0-9]+(\\.[0-9]+)?(e[+-][0-9]+)?)\u00b0 "
                       "(0|-?[0-9]+(\\.[0-9]+)?(e[+-][0-9]+)?)m$"));
    if (!coor.isEmpty() && !form.match(coor).hasMatch())
        fuzzFail("position text", coor);
}

// Every entry's position line holds integer angles; outside texts cannot add lines
// because their line breaks are replaced.
inline void checkEntries(const QString& xml)
{
    static const QRegularExpression form(
        QStringLiteral("^    <position pitch=\"-?[0-9]+\" roll=\"0\" yaw=\"-?[0-9]+\"/></pict>$"));
    for (const QString& line : xml.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("    <position")) && !form.match(line).hasMatch())
            fuzzFail("position line", line);
}

inline void checkPoints(const QVector<ShotPoint>& pts)
{
    for (const ShotPoint& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            fuzzFail("non-finite preview point", QString());
}

// Every shot's angles and preview point are finite; picture sizes are never negative.
inline void checkShots(const QVector<Shot>& shots)
{
    for (const Shot& shot : shots) {
        if (!std::isfinite(shot.yaw) || !std::isfinite(shot.pitch) || !std::isfinite(shot.roll))
            fuzzFail("non-finite shot angle", shot.file);
        if (!std::isfinite(shot.point.x) || !std::isfinite(shot.point.y))
            fuzzFail("non-finite preview point", shot.file);
        if (shot.width < 0 || shot.height < 0)
            fuzzFail("negative picture size", shot.file);
    }
}
