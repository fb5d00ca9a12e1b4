/*
 * Builds file names by passing the imported folder's name, or a label of camera and grid, through
 * one cleaning function, then putting the folder in front and the suffix behind.
 */
#include "document_names.h"

#include "numbers.h"
#include "planstate.h"

#include <QFileInfo>

QString shortFileName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'))
            out += c;
        else if (!out.isEmpty() && !out.endsWith(QLatin1Char('-')))
            out += QLatin1Char('-');
    }
    // Dashes and dots can alternate at the end, so one loop strips both: "trip (2)." has become
    // "trip-2-." here and ends as "trip-2".
    while (out.endsWith(QLatin1Char('-')) || out.endsWith(QLatin1Char('.')))
        out.chop(1);
    // A leading dot would hide the file.
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.isEmpty() ? QStringLiteral("zorvane") : out;
}

QString shortDocumentName(const PlanState& s, const QString& importedFolder)
{
    if (!importedFolder.isEmpty())
        return shortFileName(QFileInfo(importedFolder).fileName());
    // Without a camera the grid alone would give a name like "7x3"; the empty name asks for the
    // fallback instead.
    if (s.CAMERA.isEmpty())
        return shortFileName(QString());
    return shortFileName(s.CAMERA + QLatin1Char('-') + num::intText(s.COLUMNS) + QLatin1Char('x') + num::intText(s.ROWS));
}

QString newDocumentPath(const PlanState& s, const QString& importedFolder, const QString& startFolder,
                        const QString& suffix)
{
    const QString folder = s.XMLFILE.isEmpty() ? startFolder : QFileInfo(s.XMLFILE).path();
    // The suffix is added after the cleaning, so its own signs stay as given.
    return folder + QLatin1Char('/') + shortDocumentName(s, importedFolder) + suffix;
}
