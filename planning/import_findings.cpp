/*
 * Turns the findings of a folder import into English text for people to read. lines() asks one
 * function per kind of finding, which answers with an empty string when it has nothing to report,
 * and keeps the others in a fixed order; boxText() joins them into one text. Every list of names
 * goes through listed(), so the messages shorten alike.
 */
#include "import_findings.h"

#include "numbers.h"

namespace findingtext {

namespace {

QString imagesText(int n) { return n == 1 ? QStringLiteral("1 image") : QStringLiteral("%1 images").arg(n); }

// The first names in full, the rest counted.
QString listed(const QStringList& items)
{
    // value(0) gives an empty string for an empty list, so the branches below can count on two
    // items or more.
    if (items.size() <= 1)
        return items.value(0);
    if (items.size() <= kNamedAtMost)
        return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
    return items.mid(0, kNamedAtMost).join(QStringLiteral(", "))
        + QStringLiteral(" and %1 more").arg(items.size() - kNamedAtMost);
}

}  // namespace

const char* const TITLE = "Import warnings";

QString namedFiles(const QStringList& names) { return listed(names); }

QString namedReasons(const QVector<NamedReason>& files)
{
    QStringList items;
    for (const NamedReason& f : files)
        items << f.name + QStringLiteral(" (") + f.reason + QStringLiteral(")");
    return listed(items);
}

QString leftOut(const QVector<NamedReason>& files)
{
    if (files.isEmpty())
        return QString();
    return QStringLiteral("Left out, not read: ") + namedReasons(files);
}

QString withoutAngles(const QVector<NamedReason>& images)
{
    if (images.isEmpty())
        return QString();
    return QStringLiteral("Read without angles, placed at yaw 0 pitch 0: ") + namedReasons(images);
}

QString severalModels(const QVector<ModelCount>& models)
{
    // Images without a model form an entry of their own, so one named model beside them already
    // makes two.
    if (models.size() < 2)
        return QString();
    QStringList items;
    for (const ModelCount& m : models)
        items << (m.model.isEmpty() ? QStringLiteral("no model") : m.model) + QStringLiteral(" (")
                + imagesText(m.images) + QStringLiteral(")");
    // The leading number counts all models even when the list is cut: twelve models give "12
    // camera models", ten names and "and 2 more".
    return QStringLiteral("%1 camera models in one folder: ").arg(num::intText(models.size())) + listed(items)
        + QStringLiteral("; the document describes them with one lens");
}

QStringList lines(const ImportFindings& findings)
{
    QStringList out;
    // The order here is the order of the messages; cloudImages yields no line.
    for (const QString& line :
        {leftOut(findings.leftOut), withoutAngles(findings.withoutAngles), severalModels(findings.models)})
        if (!line.isEmpty())
            out << line;
    return out;
}

// The lines carry no full stop: the separator ends each but the last, and the added point ends
// that one. Without findings the result is a lone point, so this is meant for when nothingToSay()
// is false.
QString boxText(const ImportFindings& findings) { return lines(findings).join(QStringLiteral(".\n\n")) + QLatin1Char('.'); }

}  // namespace findingtext
