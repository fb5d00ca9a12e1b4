/*
 * Reads images ahead of the import on worker threads and hands each one over when it is asked for.
 * Paths go into a queue and a map of entries; a worker takes an entry from Queued through Reading
 * to Done, and read() moves the image out, or reads it on the calling thread when there is none to
 * wait for. outstanding_ counts entries being read or waiting to be taken, and lookAhead_ bounds
 * it. One mutex guards all this state and is not held while images are read.
 */
#include "prefetch_reader.h"

#include <algorithm>

namespace {

// Enough per round trip to a helper to make its cost small.
constexpr int kMostPerBatch = 16;

}  // namespace

int readAheadThreads(int images, int cores)
{
    // 1,000 images on a busy machine: 3 threads 0.09 to 0.11 s, 1 thread 0.17 s, 6
    // threads 0.19 to 0.22 s.
    constexpr int kImagesPerThread = 384;
    constexpr int kMostThreads = 4;
    // 1,000 images give 1 + 1000 / 384 = 3 threads, and 1,152 reach the cap of 4; a core count of
    // 0 still gives one.
    return std::min({std::max(1, cores), kMostThreads, 1 + images / kImagesPerThread});
}

PrefetchingMetadataReader::PrefetchingMetadataReader(const MetadataReader& reader, int jobs, int lookAhead,
    ThreadReaderFactory threadReader, const FileFacts* facts)
    : reader_(reader)
    , threadReader_(std::move(threadReader))
    , facts_(facts ? *facts : systemFacts_)
    , threadCount_(std::max(1, jobs))
    , lookAhead_(lookAhead > 0 ? lookAhead : std::max(64, 4 * jobs))
    , refill_(std::max(1, std::min(kMostPerBatch, lookAhead_ / 4)))
{
    for (int i = 0; i < threadCount_; ++i)
        threads_.emplace_back([this] { work(); });
}

PrefetchingMetadataReader::~PrefetchingMetadataReader()
{
    {
        // Set under the lock, or a worker about to wait could miss the wake-up and the join would
        // hang. A batch already begun is finished first.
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
                // The path stays in queue_, where work() skips it. A queued entry is not counted
                // in outstanding_, so there is no release().
                entries_.erase(it);
                break;
            case Entry::Reading:
                // A worker is still reading this one, so the entry stays until the delivery, which
                // discards the image and frees its room.
                it->dropped = true;
                break;
            case Entry::Done:
                entries_.erase(it);
                release();
                break;
            }
        }
    }
    workToDo_.notify_all();
}

// Call with mutex_ held, once for each counted entry that leaves. The count falls by one at a
// time, so it cannot step over the mark: a look-ahead of 64 with a refill of 16 wakes a thread at
// 48.
void PrefetchingMetadataReader::release() const
{
    // Only a full look-ahead keeps threads waiting for room; they are woken when there
    // is room for a batch, not for every image handed out (an import slower than its
    // reads would otherwise have its images read one round trip each).
    if (--outstanding_ == lookAhead_ - refill_)
        workToDo_.notify_one();
}

bool PrefetchingMetadataReader::roomForBatch() const
{
    return !queue_.empty() && outstanding_ <= lookAhead_ - refill_;
}

int PrefetchingMetadataReader::batchSize() const
{
    // The end of the queue shared out among the threads rather than left to one.
    const int share = static_cast<int>(queue_.size() / (2 * threadCount_));
    // 40 queued paths and 4 threads give a share of 5; with 7 left the share is 0, and the floor
    // of 1 keeps the queue moving.
    return std::max(1, std::min({kMostPerBatch, share, lookAhead_ - outstanding_}));
}

void PrefetchingMetadataReader::work()
{
    std::unique_ptr<MetadataReader> own;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        workToDo_.wait(lock, [this] { return stopping_ || roomForBatch(); });
        if (stopping_) {
            lock.unlock();
            return;
        }
        QStringList batch;
        for (const int most = batchSize(); !queue_.empty() && batch.size() < most;) {
            const QString path = queue_.front();
            queue_.pop_front();
            const auto it = entries_.find(path);
            // Read by the import itself before its turn came, or dropped.
            if (it == entries_.end() || it->state != Entry::Queued)
                continue;
            it->state = Entry::Reading;
            ++outstanding_;
            batch << path;
        }
        if (batch.isEmpty())
            continue;
        // release() wakes a single thread, so each one that takes a batch passes the wake-up on
        // while there is room.
        if (roomForBatch())
            workToDo_.notify_one();
        lock.unlock();
        // Asked here rather than when queued: the import's own thread has its images
        // to look at meanwhile.
        QStringList wanted;
        QStringList leftOut;
        for (const QString& path : batch)
            (isImportedFile(path, facts_) ? wanted : leftOut) << path;
        // No image will come for these paths; left in the map, they would keep their room and a
        // waiting take() would not return.
        if (!leftOut.isEmpty())
            forget(leftOut);
        if (wanted.isEmpty()) {
            lock.lock();
            continue;
        }
        if (threadReader_ && !own)
            own = threadReader_();
        (own ? *own : reader_).readEach(wanted, [&](int index, ImageMetadata&& image) {
            const std::lock_guard<std::mutex> done(mutex_);
            const QString& path = wanted.at(index);
            // The entry is still there: take() waits for Done, and drop() only marks an entry
            // being read.
            const auto it = entries_.find(path);
            if (it->dropped) {
                entries_.erase(it);
                release();
            } else {
                it->image = std::move(image);
                it->state = Entry::Done;
                if (awaited_ == path)
                    entryDone_.notify_all();
            }
        });
        lock.lock();
    }
}

void PrefetchingMetadataReader::forget(const QStringList& paths)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const QString& path : paths) {
        entries_.remove(path);
        release();
        if (awaited_ == path)
            entryDone_.notify_all();
    }
}

bool PrefetchingMetadataReader::take(const QString& path, ImageMetadata& out) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = entries_.find(path);
    if (it == entries_.end())
        return false;
    if (it->state == Entry::Queued) {
        entries_.erase(it);
        return false;
    }
    // Holds one path, so one thread at a time may wait here. Set before the wait lets go of the
    // lock, so the delivery knows to wake it.
    awaited_ = path;
    entryDone_.wait(lock, [&] {
        it = entries_.find(path);
        return it == entries_.end() || it->state == Entry::Done;
    });
    awaited_.clear();
    if (it == entries_.end())
        return false;
    out = std::move(it->image);
    entries_.erase(it);
    release();
    return true;
}

void PrefetchingMetadataReader::count(const QString& path, const ImageMetadata& image) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++tally_.images;
    tally_.lastModel = check_key(image.tags, QLatin1String(tagkey::MODEL));
    if (!image.readable)
        tally_.unreadable.emplace_back(path, image.error);
}

PrefetchingMetadataReader::Tally PrefetchingMetadataReader::takeTally()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Tally t;
    std::swap(t, tally_);
    return t;
}

ImageMetadata PrefetchingMetadataReader::read(const QString& path) const
{
    ImageMetadata image;
    // The fallback runs while workers may be reading, so reader_ must bear concurrent use where
    // they share it.
    if (!take(path, image))
        image = reader_.read(path);
    count(path, image);
    return image;
}
