#pragma once
// Stand-ins for the system, the image reader and the window, so the import can be
// driven through every rule without real cloud folders or message boxes.
#include "clock.h"
#include "exifimport.h"
#include "folderscan.h"
#include "metadata.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

struct FakeEntry {
    bool regular = true;
    std::optional<qint64> size = 1000;
    quint32 attributes = 0;  // Windows attribute word
};

// A folder whose entries, sizes and attribute words are set by the test.
class FakeFacts : public FileFacts {
public:
    explicit FakeFacts(QString platform, QString folder = QStringLiteral("/cloud"))
        : platform_(std::move(platform)), folder_(std::move(folder))
    {
    }

    // An entry of the folder, listed in the order of the calls.
    QString add(const QString& name, FakeEntry entry = {})
    {
        const QString path = joinPath(folder_, name, platform_);
        order_.append(name);
        entries_.insert(path, entry);
        return path;
    }
    // Something that exists at a full path without being listed (a resource fork).
    void addPath(const QString& path, FakeEntry entry) { entries_.insert(path, entry); }

    const QString& folder() const { return folder_; }
    bool listable = true;

    QString platformName() const override { return platform_; }
    bool listFolder(const QString& folder, QStringList& names) const override
    {
        names.clear();
        if (!listable || folder != folder_)
            return false;
        names = order_;
        return true;
    }
    bool isRegularFile(const QString& path) const override
    {
        const auto it = entries_.constFind(path);
        return it != entries_.constEnd() && it->regular;
    }
    bool exists(const QString& path) const override { return entries_.contains(path); }
    std::optional<qint64> fileSize(const QString& path) const override
    {
        const auto it = entries_.constFind(path);
        if (it == entries_.constEnd())
            return std::nullopt;
        return it->size;
    }
    quint32 attributeWord(const QString& path) const override
    {
        const auto it = entries_.constFind(path);
        return it == entries_.constEnd() ? INVALID_FILE_ATTRIBUTES : it->attributes;
    }

private:
    QString platform_;
    QString folder_;
    QStringList order_;
    QHash<QString, FakeEntry> entries_;
};

struct FakeImage {
    TagMap tags;  // Exif.* and Xmp.* keys
    bool readable = true;
    bool throws = false;  // a failure the reader does not catch itself
    int width = 0;
    int height = 0;
};

// Images by full path; an image that is not listed cannot be read.
class MapReader : public MetadataReader {
public:
    QHash<QString, FakeImage> images;
    mutable QStringList calls;  // "read <path>"

    ImageMetadata read(const QString& path) const override
    {
        calls.append(QStringLiteral("read ") + path);
        ImageMetadata result;
        const auto it = images.constFind(path);
        if (it != images.constEnd() && it->throws)
            throw std::runtime_error("out of memory");
        if (it == images.constEnd() || !it->readable) {
            result.error = QStringLiteral("cannot parse");
            return result;
        }
        result.readable = true;
        result.tags = it->tags;
        result.pixelWidth = it->width;
        result.pixelHeight = it->height;
        return result;
    }
};

struct Box {
    QString kind;  // "information" or "warning"
    QString title;
    QString text;
};

class RecordingHost : public ImportHost {
public:
    QStringList statuses;
    QList<Box> boxes;
    QList<int> rows;
    int calcs = 0;
    std::function<void()> onCalc;
    QStringList events;  // every call in order

    void status(const QString& message) override
    {
        statuses.append(message);
        events.append(QStringLiteral("status"));
    }
    void information(const QString& title, const QString& text) override
    {
        boxes.append(Box{QStringLiteral("information"), title, text});
        events.append(QStringLiteral("information"));
    }
    void warning(const QString& title, const QString& text) override
    {
        boxes.append(Box{QStringLiteral("warning"), title, text});
        events.append(QStringLiteral("warning"));
    }
    void selectCameraRow(int row) override
    {
        rows.append(row);
        events.append(QStringLiteral("row"));
    }
    void recomputeLens() override
    {
        ++calcs;
        events.append(QStringLiteral("calc"));
        if (onCalc)
            onCalc();
    }
};

// A fake folder of Linux images with the given tags, in listing order, and the
// window that records what the import told it.
struct FakeFolder {
    explicit FakeFolder(const QString& folder = QStringLiteral("/flights/f1"),
                        const QDateTime& now = QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0)))
        : facts(QStringLiteral("Linux"), folder), clock(now)
    {
    }

    FakeFacts facts;
    MapReader reader;
    RecordingHost host;
    FixedClock clock;

    QString add(const QString& name, const FakeImage& image, FakeEntry entry = {})
    {
        const QString path = facts.add(name, entry);
        reader.images.insert(path, image);
        return path;
    }
    ImportOutcome run(PlanState& s) { return runImport(s, facts.folder(), host, reader, facts, clock); }
};

// The imported shots' preview points, from the preview's top-left corner.
inline QVector<ShotPoint> points(const PlanState& s)
{
    QVector<ShotPoint> out;
    for (const Shot& shot : s.plan.shots)
        out.append(shot.point);
    return out;
}

// The same where a window with the preview at (x, y) shows them.
inline QVector<ShotPoint> shownAt(const PlanState& s, int x, int y)
{
    QVector<ShotPoint> out;
    for (const ShotPoint& p : points(s))
        out.append(ShotPoint{p.x + x, p.y + y});
    return out;
}
