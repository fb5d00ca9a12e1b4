#pragma once
// Reading the images of the folders about to be imported ahead of the import, on
// several threads, so that the import's reads, one image after the other, are served
// from memory. An image's read holds only the tags the import uses, and is kept only
// while it waits to be asked for: the look-ahead is bounded, so memory does not grow
// with the number of images.
#include "folderscan.h"
#include "metadata.h"

#include <QHash>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// How many threads read `images` images ahead of one import, on a machine of `cores`:
// a reading thread, with the start of its helper process, costs about as much as the
// import's own work on some hundreds of images, so fewer images are read by fewer
// threads, and more threads than a few only compete for the cores.
int readAheadThreads(int images, int cores);

class PrefetchingMetadataReader : public MetadataReader {
public:
    // A reader of a thread's own, made and ended in that thread.
    using ThreadReaderFactory = std::function<std::unique_ptr<MetadataReader>()>;

    // `jobs` threads reading through `reader`, which must allow reads from several
    // threads at once, or each through a reader of its own from `threadReader`, made
    // when the thread has its first image to read; `reader` also reads what the
    // import asks for out of turn. At most `lookAhead` images are read and not yet
    // asked for (0: a few per thread). `facts` (the running system's when null) tells
    // which queued paths the import will read at all (isImportedFile).
    PrefetchingMetadataReader(const MetadataReader& reader, int jobs, int lookAhead = 0,
        ThreadReaderFactory threadReader = nullptr, const FileFacts* facts = nullptr);
    ~PrefetchingMetadataReader() override;

    // Queues the paths, in the order the import will ask for them. A path the import
    // leaves out unread is never read ahead (the threads ask before they read): reading
    // it could block on a named pipe that the import itself never opens.
    void prefetch(const QStringList& paths);
    // Forgets what was read, or is still to be read, for these paths: the import did
    // not ask for them (a folder it refused) and will not.
    void drop(const QStringList& paths);

    // What was asked since the last call: the number of images, the camera model of
    // the last one, and those that could not be read, with the reason.
    struct Tally {
        int images = 0;
        QString lastModel;
        std::vector<std::pair<QString, QString>> unreadable;
    };
    Tally takeTally();

    // The read of a queued path as the threads made it (waiting for it when one is
    // still at it), or a read made now for any other path. Each read is handed out once.
    ImageMetadata read(const QString& path) const override;

private:
    struct Entry {
        enum State { Queued, Reading, Done } state = Queued;
        bool dropped = false;
        ImageMetadata image;
    };

    void work();
    // Whether a thread takes queued images now, and how many at once (the lock held).
    bool roomForBatch() const;
    int batchSize() const;
    // The threads' read of a path, handed out and forgotten; false when there is none
    // (the path was not queued, or not yet started: it is then read by the caller).
    bool take(const QString& path, ImageMetadata& out) const;
    void count(const QString& path, const ImageMetadata& image) const;
    // Paths a thread took and will not read: the import leaves them out.
    void forget(const QStringList& paths);
    // One entry less read ahead and not handed out (the lock held).
    void release() const;

    const MetadataReader& reader_;
    ThreadReaderFactory threadReader_;
    const SystemFileFacts systemFacts_;
    const FileFacts& facts_;
    const int threadCount_;
    std::vector<std::thread> threads_;
    int lookAhead_;
    int refill_;  // room the look-ahead must have before threads take more

    mutable std::mutex mutex_;
    mutable std::condition_variable workToDo_;
    mutable std::condition_variable entryDone_;
    std::deque<QString> queue_;
    mutable QHash<QString, Entry> entries_;
    mutable int outstanding_ = 0;  // entries reading or done and not yet handed out
    mutable QString awaited_;      // the path the import waits for
    bool stopping_ = false;

    mutable Tally tally_;
};
