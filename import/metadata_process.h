#pragma once
// Reading images in a helper process of this program. exiv2's XMP toolkit is one per
// process and parses one packet at a time behind its lock, so threads of one process
// wait for each other there; threads that each talk to a helper process do not.
//
// A helper is either a copy of this process made before its reading threads start
// (forkMetadataHelpers: no program start, the loaded libraries shared), or this
// program started anew with the arguments the caller gives. Either answers each path
// it is sent with the read of that image (serveMetadataReads).
#include "metadata.h"

#include <QStringList>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The argument that makes this program a metadata helper (serveMetadataReads).
extern const char* const kMetadataHelperArgument;

// How long a helper may take to answer for one image. Generous: a 20 MB XMP packet
// takes half a second; a helper that needs far longer is stuck.
constexpr int kHelperAnswerSeconds = 20;

// A helper running as a copy of this process: its process and its end of the
// connection to it. Not running when `pid` is 0.
struct ForkedHelper {
    qint64 pid = 0;
    int socket = -1;
};

// Copies of this process that serve reads through `reader`, made now, for reading
// threads still to start. Fewer than `count` (none) where processes cannot be copied
// or this process already runs a thread besides the calling one: a copy would hold
// that thread's locks in whatever state they were. Each copy ends with the thread
// that made it, or when its connection is closed.
class ForkedHelpers {
public:
    ForkedHelpers(const MetadataReader& reader, int count);
    // Ends the helpers nobody took.
    ~ForkedHelpers();
    ForkedHelpers(const ForkedHelpers&) = delete;
    ForkedHelpers& operator=(const ForkedHelpers&) = delete;

    int size() const;
    // One of the helpers, for the reader of one thread; one not running when all are taken.
    ForkedHelper take();

private:
    mutable std::mutex mutex_;
    std::vector<ForkedHelper> helpers_;
};

class HelperChannel;

// One helper process at a time, for one thread at a time; its reads never run in
// this process unless no helper can be started at all, then they go to `fallback`.
// A helper that dies on an image (a crash, a file cut short under exiv2's mapping)
// or gives no answer within `answerSeconds` is killed, and the image is read once
// more by a helper started anew; when that one fails on it too, the image is
// reported as not read, with the reason, and the next image gets a new helper.
// An image a helper died on is never read in this process: it would end it.
// A set `stop` ends the reading: what is left is reported as not read, at once.
class ProcessMetadataReader : public MetadataReader {
public:
    ProcessMetadataReader(const QString& program, const QStringList& arguments, const MetadataReader& fallback,
        int answerSeconds = kHelperAnswerSeconds, const std::atomic<bool>* stop = nullptr);
    // The same, first through `running` (taken over) when it runs.
    ProcessMetadataReader(ForkedHelper running, const QString& program, const QStringList& arguments,
        const MetadataReader& fallback, int answerSeconds = kHelperAnswerSeconds,
        const std::atomic<bool>* stop = nullptr);
    ~ProcessMetadataReader() override;

    ImageMetadata read(const QString& path) const override;
    // All the requests go out at once; the helper answers them one after the other.
    void readEach(const QStringList& paths, const Delivery& done) const override;
    // No helper runs for this reader now (none started yet, or the one there was ended).
    bool idle() const;

private:
    enum class Answer { Given, TimedOut, Failed, Stopped };
    Answer receive(ImageMetadata& out) const;
    // A running helper for the next request: the one there is, or one started now;
    // false when none can be started (and none is tried again).
    bool ensureRunning() const;
    void start() const;
    // Killed and reaped; how it ended ("SIGSEGV", "exit status 1").
    QString end() const;
    bool stopped() const { return stop_ && stop_->load(); }

    const MetadataReader& fallback_;
    const QString program_;
    const QStringList arguments_;
    const int answerSeconds_;
    const std::atomic<bool>* const stop_;
    mutable std::unique_ptr<HelperChannel> helper_;
    mutable bool startable_ = true;
};

// Reads through helper processes, one for each thread that reads (each started at
// its thread's first read, and ended with that thread), so one reader serves threads
// that read at the same time. The rules are those of ProcessMetadataReader.
class HelperMetadataReader : public MetadataReader {
public:
    HelperMetadataReader(const QString& program, const QStringList& arguments, const MetadataReader& fallback,
        int answerSeconds = kHelperAnswerSeconds, const std::atomic<bool>* stop = nullptr);
    ~HelperMetadataReader() override;

    ImageMetadata read(const QString& path) const override;
    void readEach(const QStringList& paths, const Delivery& done) const override;

private:
    struct Entry {
        std::unique_ptr<ProcessMetadataReader> reader;
        bool inUse = false;
    };
    // The calling thread's reader, marked in use until `release`.
    Entry& take() const;
    void release(Entry& entry) const;

    const QString program_;
    const QStringList arguments_;
    const MetadataReader& fallback_;
    const int answerSeconds_;
    const std::atomic<bool>* const stop_;
    mutable std::mutex mutex_;
    mutable std::map<std::thread::id, Entry> readers_;
};

// The helper's side: reads requests from standard input and writes the reads to
// standard output until standard input ends. Gives the exit status.
int serveMetadataReads(const MetadataReader& reader);
