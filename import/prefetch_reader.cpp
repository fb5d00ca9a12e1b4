#include "prefetch_reader.h"

#include <algorithm>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// Every tag the import looks at; nothing else of an image is kept.
const char* const kUsedKeys[] = {
    "Exif.Image.Model",
    "Exif.Photo.FocalLengthIn35mmFilm",
    "Exif.Image.DateTime",
    "Exif.GPSInfo.GPSLatitude",
    "Exif.GPSInfo.GPSLongitude",
    "Exif.GPSInfo.GPSLatitudeRef",
    "Exif.GPSInfo.GPSLongitudeRef",
    "Xmp.drone-dji.GimbalYawDegree",
    "Xmp.drone-dji.GimbalPitchDegree",
    "Xmp.drone-dji.FlightYawDegree",
    "Xmp.drone-dji.FlightPitchDegree",
    "Xmp.drone-dji.RelativeAltitude",
    "Xmp.drone-dji_1_.GimbalYawDegree",
    "Xmp.drone-dji_1_.GimbalPitchDegree",
    "Xmp.drone-dji_1_.FlightYawDegree",
    "Xmp.drone-dji_1_.FlightPitchDegree",
    "Xmp.drone-dji_1_.RelativeAltitude",
};

TagMap usedTags(const TagMap& all)
{
    TagMap kept;
    for (const char* key : kUsedKeys) {
        const auto it = all.constFind(QLatin1String(key));
        if (it != all.constEnd())
            kept.insert(it.key(), it.value());
    }
    return kept;
}

TagMap exifOnly(const TagMap& tags)
{
    TagMap exif;
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("Exif.")))
            exif.insert(it.key(), it.value());
    return exif;
}

}  // namespace

PrefetchingMetadataReader::PrefetchingMetadataReader(int jobs, const ReaderFactory& makeReader, int lookAhead)
    : own_(makeReader()), lookAhead_(lookAhead > 0 ? lookAhead : std::max(64, 4 * jobs))
{
    // exiv2's XMP toolkit is set up on first use, which two threads must not do at once.
    Exiv2::XmpParser::initialize();
    const int threads = std::max(1, jobs);
    for (int i = 0; i < threads; ++i)
        readers_.push_back(makeReader());
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this, i] { work(*readers_[static_cast<size_t>(i)]); });
}

PrefetchingMetadataReader::~PrefetchingMetadataReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    workToDo_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void PrefetchingMetadataReader::prefetch(const QStringList& paths)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const QString& path : paths) {
            if (entries_.contains(path))
                continue;
            entries_.insert(path, Entry{});
            queue_.push_back(path);
        }
    }
    workToDo_.notify_all();
}

void PrefetchingMetadataReader::drop(const QStringList& paths)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const QString& path : paths) {
            const auto it = entries_.find(path);
            if (it == entries_.end())
                continue;
            switch (it->state) {
            case Entry::Queued:
                entries_.erase(it);
                break;
            case Entry::Reading:
                it->dropped = true;
                break;
            case Entry::Done:
                entries_.erase(it);
                --outstanding_;
                break;
            }
        }
    }
    workToDo_.notify_all();
}

PrefetchingMetadataReader::Entry PrefetchingMetadataReader::readNow(MetadataReader& reader, const QString& path) const
{
    Entry e;
    TagMap all;
    e.ok = reader.readXmpAndExif(path, all, e.error);
    if (e.ok)
        e.tags = usedTags(all);
    e.state = Entry::Done;
    return e;
}

void PrefetchingMetadataReader::work(MetadataReader& reader)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        workToDo_.wait(lock, [this] { return stopping_ || (!queue_.empty() && outstanding_ < lookAhead_); });
        if (stopping_)
            return;
        const QString path = queue_.front();
        queue_.pop_front();
        auto it = entries_.find(path);
        // Asked for before its turn (and read by the import itself), or dropped.
        if (it == entries_.end() || it->state != Entry::Queued)
            continue;
        it->state = Entry::Reading;
        ++outstanding_;
        lock.unlock();
        Entry read = readNow(reader, path);
        lock.lock();
        it = entries_.find(path);
        if (it->dropped) {
            entries_.erase(it);
            --outstanding_;
            workToDo_.notify_one();
        } else {
            *it = std::move(read);
        }
        entryDone_.notify_all();
    }
}

bool PrefetchingMetadataReader::take(const QString& path, bool keep, Entry& out)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    if (it == entries_.end())
        return false;
    if (it->state == Entry::Queued) {
        entries_.erase(it);
        return false;
    }
    entryDone_.wait(lock, [&] {
        it = entries_.find(path);
        return it == entries_.end() || it->state == Entry::Done;
    });
    if (it == entries_.end())
        return false;
    out = *it;
    if (!keep) {
        entries_.erase(it);
        --outstanding_;
        lock.unlock();
        workToDo_.notify_one();
    }
    return true;
}

void PrefetchingMetadataReader::count(const QString& path, const Entry& entry)
{
    ++tally_.images;
    tally_.lastModel = check_key(entry.tags, QStringLiteral("Exif.Image.Model"));
    if (!entry.ok)
        tally_.unreadable.emplace_back(path, entry.error);
}

PrefetchingMetadataReader::Tally PrefetchingMetadataReader::takeTally()
{
    Tally t;
    std::swap(t, tally_);
    return t;
}

bool PrefetchingMetadataReader::readExif(const QString& path, TagMap& tags, QString& error)
{
    Entry e;
    if (!take(path, true, e)) {
        e = readNow(*own_, path);
        // The orientation read of the same image follows at once.
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.insert(path, e);
        ++outstanding_;
    }
    count(path, e);
    tags = e.ok ? exifOnly(e.tags) : TagMap();
    error = e.error;
    return e.ok;
}

bool PrefetchingMetadataReader::readXmpAndExif(const QString& path, TagMap& tags, QString& error)
{
    Entry e;
    if (!take(path, false, e))
        e = readNow(*own_, path);
    tags = e.ok ? e.tags : TagMap();
    error = e.error;
    return e.ok;
}
