#pragma once
// Reading the images of the folders about to be imported ahead of the import, on
// several threads, so that the import's reads, one image after the other, are served
// from memory. Of each image only the tags the import uses are kept, and only while
// it waits to be asked for: the look-ahead is bounded, so memory does not grow with
// the number of images.
#include "metadata.h"

#include <QHash>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PrefetchingMetadataReader : public MetadataReader {
public:
    using ReaderFactory = std::function<std::unique_ptr<MetadataReader>()>;

    // `jobs` threads, each reading through a reader of its own from `makeReader`;
    // `lookAhead` images at most read and not yet asked for.
    PrefetchingMetadataReader(int jobs, const ReaderFactory& makeReader, int lookAhead = 0);
    ~PrefetchingMetadataReader() override;

    // Queues the paths, in the order the import will ask for them.
    void prefetch(const QStringList& paths);
    // Forgets what was read, or is still to be read, for these paths: the import did
    // not ask for them (a folder it refused) and will not.
    void drop(const QStringList& paths);

    // What was asked since the last call: the images read and, of those, the ones
    // that could not be read, with the reason.
    struct Tally {
        int images = 0;
        QString lastModel;
        std::vector<std::pair<QString, QString>> unreadable;
    };
    Tally takeTally();

    bool readExif(const QString& path, TagMap& tags, QString& error) override;
    bool readXmpAndExif(const QString& path, TagMap& tags, QString& error) override;

private:
    struct Entry {
        enum State { Queued, Reading, Done } state = Queued;
        bool ok = false;
        QString error;
        TagMap tags;  // XMP and EXIF tags the import uses
        bool dropped = false;
    };

    void work(MetadataReader& reader);
    Entry readNow(MetadataReader& reader, const QString& path) const;
    // The entry of a path asked for, waited for when a thread is reading it; false when
    // it was not read ahead (it is then read on the calling thread).
    bool take(const QString& path, bool keep, Entry& out);
    void count(const QString& path, const Entry& entry);

    std::unique_ptr<MetadataReader> own_;  // reads what was not read ahead
    std::vector<std::unique_ptr<MetadataReader>> readers_;
    std::vector<std::thread> threads_;
    int lookAhead_;

    std::mutex mutex_;
    std::condition_variable workToDo_;
    std::condition_variable entryDone_;
    std::deque<QString> queue_;
    QHash<QString, Entry> entries_;
    int outstanding_ = 0;  // entries reading or done and not yet taken
    bool stopping_ = false;

    Tally tally_;
};
