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

#include <memory>
#include <mutex>
#include <vector>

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

// One helper process, for the thread that created the reader (a QProcess belongs to
// its thread). When the helper cannot be started or dies, reads go to `fallback`.
// A helper that gives no answer within `answerSeconds` is killed and the image is
// reported as not read (a read in this process could hang the same way); the next
// image gets a new helper, the program started anew.
class ProcessMetadataReader : public MetadataReader {
public:
    ProcessMetadataReader(const QString& program, const QStringList& arguments, const MetadataReader& fallback,
        int answerSeconds = kHelperAnswerSeconds);
    // The same, first through `running` (taken over) when it runs.
    ProcessMetadataReader(ForkedHelper running, const QString& program, const QStringList& arguments,
        const MetadataReader& fallback, int answerSeconds = kHelperAnswerSeconds);
    ~ProcessMetadataReader() override;

    ImageMetadata read(const QString& path) const override;
    // All the requests go out at once; the helper answers them one after the other.
    void readEach(const QStringList& paths, const Delivery& done) const override;

private:
    enum class Answer { Given, TimedOut, Failed };
    Answer receive(ImageMetadata& out) const;
    void start() const;
    void end() const;

    const MetadataReader& fallback_;
    const QString program_;
    const QStringList arguments_;
    const int answerSeconds_;
    mutable std::unique_ptr<HelperChannel> helper_;
    mutable bool usable_ = false;
};

// The helper's side: reads requests from standard input and writes the reads to
// standard output until standard input ends. Gives the exit status.
int serveMetadataReads(const MetadataReader& reader);
