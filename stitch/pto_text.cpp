/*
 * Reads and rewrites Hugin project text line by line, going by the letter that starts a line: i
 * for images, c for control points, p for the panorama. The orientation reader finds fields by key
 * and follows links between image lines, and the grouping joins images through their control
 * points. ptoRebased changes only the name at the end of image lines and passes the other lines
 * through as they are. Nothing is kept between calls, and image numbers are positions among the i
 * lines, counted from 0.
 */
#include "pto_text.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

QList<QByteArray> imageLines(const QByteArray& pto)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : pto.split('\n'))
        if (line.startsWith("i "))
            lines.append(line);
    return lines;
}

// The text of a field up to the next blank, without its key; the name field (the
// last, possibly quoted with blanks) is left out of the search.
std::optional<QByteArray> fieldText(const QByteArray& line, const char* key)
{
    const int nameAt = line.indexOf(" n");
    const QByteArray fields = nameAt >= 0 ? line.left(nameAt) : line;
    const QByteArray wanted = QByteArray(" ") + key;
    int at = 0;
    while ((at = fields.indexOf(wanted, at)) >= 0) {
        const int start = at + wanted.size();
        // A letter right after the key belongs to a longer key: a search for v passes over va0 and
        // goes on behind it. A digit, a sign or = begins the value.
        if (start < fields.size() && !std::isalpha(static_cast<unsigned char>(fields[start]))) {
            int end = fields.indexOf(' ', start);
            if (end < 0)
                end = fields.size();
            return fields.mid(start, end - start);
        }
        at = start;
    }
    return std::nullopt;
}

// A link such as y=0 is followed to image 0, and onwards if that is linked too. A chain without
// repeats has fewer links than there are lines, so the depth limit only ends cycles. Cycles, links
// to the image itself and numbers out of range give 0.
double angleOf(const QList<QByteArray>& lines, int index, const char* key, int depth = 0)
{
    const std::optional<QByteArray> text = fieldText(lines[index], key);
    if (!text)
        return 0.0;
    if (text->startsWith('=')) {
        const int owner = text->mid(1).toInt();
        return owner >= 0 && owner < lines.size() && owner != index && depth < lines.size()
            ? angleOf(lines, owner, key, depth + 1)
            : 0.0;
    }
    return text->toDouble();
}

// The name field of an image line: its start (after " n"), and the name without quotes.
struct NameField {
    int start = -1;
    bool quoted = false;
    QByteArray name;
};

NameField nameField(const QByteArray& line)
{
    NameField f;
    const int at = line.lastIndexOf(" n");
    if (at < 0)
        return f;
    f.start = at + 2;
    QByteArray rest = line.mid(f.start);
    f.quoted = rest.startsWith('"');
    f.name = f.quoted ? rest.mid(1, rest.indexOf('"', 1) - 1) : rest.trimmed();
    return f;
}

}  // namespace

QVector<PtoOrientation> ptoOrientations(const QByteArray& pto)
{
    const QList<QByteArray> lines = imageLines(pto);
    QVector<PtoOrientation> out;
    for (int i = 0; i < lines.size(); ++i)
        out.append({angleOf(lines, i, "y"), angleOf(lines, i, "p"), angleOf(lines, i, "r")});
    return out;
}

int ptoControlPoints(const QByteArray& pto)
{
    int n = 0;
    for (const QByteArray& line : pto.split('\n'))
        if (line.startsWith("c "))
            ++n;
    return n;
}

QVector<QVector<int>> ptoConnectedGroups(const QByteArray& pto, int images)
{
    // A union-find forest: each image starts as its own root, and control points join the trees.
    QVector<int> parent(images);
    for (int i = 0; i < images; ++i)
        parent[i] = i;
    const auto root = [&parent](int i) {
        // Images on the way are pointed at their grandparents, which keeps later walks short.
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const QByteArray& line : pto.split('\n')) {
        if (!line.startsWith("c "))
            continue;
        // "c n0 N1 x.. y.. X.. Y.. t0": the two images' numbers.
        int i = -1, j = -1;
        bool okA = false, okB = false;
        for (const QByteArray& field : line.split(' ')) {
            if (field.startsWith('n'))
                i = field.mid(1).toInt(&okA);
            else if (field.startsWith('N'))
                j = field.mid(1).toInt(&okB);
        }
        // The range check keeps both numbers inside parent. A point within a single image joins a
        // root to itself and changes nothing.
        if (okA && okB && i >= 0 && j >= 0 && i < images && j < images)
            parent[root(i)] = root(j);
    }
    // With 5 images and points 0-1 and 1-2, the roots are 2, 3 and 4, giving {0,1,2}, {3}, {4}.
    // The map orders groups by root, and the stable sort keeps that order among groups of equal
    // size.
    QMap<int, QVector<int>> byRoot;
    for (int i = 0; i < images; ++i)
        byRoot[root(i)].append(i);
    QVector<QVector<int>> groups = byRoot.values().toVector();
    std::stable_sort(groups.begin(), groups.end(),
                     [](const QVector<int>& x, const QVector<int>& y) { return x.size() > y.size(); });
    return groups;
}

QSize ptoPanoramaSize(const QByteArray& pto)
{
    for (const QByteArray& line : pto.split('\n')) {
        if (!line.startsWith("p "))
            continue;
        const std::optional<QByteArray> w = fieldText(line, "w");
        const std::optional<QByteArray> h = fieldText(line, "h");
        if (w && h)
            return QSize(w->toInt(), h->toInt());
    }
    return QSize();
}

QByteArray ptoRebased(const QByteArray& pto, const QString& fromFolder, const QString& toFolder,
                      const QString& movedFrom, const QString& movedTo)
{
    const QString from = QDir::cleanPath(movedFrom);
    const QString to = QDir::cleanPath(movedTo);
    return ptoRebased(pto, fromFolder, toFolder, [&](const QString& file) {
        // The slash keeps /a/run2 from matching /a/run. An empty movedFrom is ruled out first, as
        // the lone slash would match every absolute Unix path.
        if (!movedFrom.isEmpty() && file.startsWith(from + QLatin1Char('/')))
            return to + file.mid(from.size());
        return file;
    });
}

QByteArray ptoRebased(const QByteArray& pto, const QString& fromFolder, const QString& toFolder,
                      const std::function<QString(const QString& file)>& now)
{
    const QDir from(fromFolder);
    const QDir to(toFolder);
    QList<QByteArray> lines = pto.split('\n');
    for (QByteArray& line : lines) {
        if (!line.startsWith("i "))
            continue;
        const NameField f = nameField(line);
        if (f.start < 0)
            continue;
        // From /a/out/work, the name ../img/1.jpg resolves to /a/out/img/1.jpg; after now has had
        // its say, it is written for /a/out as img/1.jpg.
        const QString file = now(QDir::cleanPath(from.absoluteFilePath(QFile::decodeName(f.name))));
        const QByteArray name = QFile::encodeName(to.relativeFilePath(file));
        line = line.left(f.start) + (f.quoted ? "\"" + name + "\"" : name);
    }
    return lines.join('\n');
}
