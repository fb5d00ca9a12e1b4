#pragma once
// Reading images in a helper process of this program. exiv2's XMP toolkit is one per
// process and parses one packet at a time behind its lock, so threads of one process
// wait for each other there; threads that each talk to a helper process do not.
//
// The helper is this program started with the arguments the caller gives; it answers
// each path it is sent with the read of that image (serveMetadataReads).
#include "metadata.h"

#include <QStringList>

#include <memory>

class QProcess;

// How long a helper may take to answer for one image. Generous: a 20 MB XMP packet
// takes half a second; a helper that needs far longer is stuck.
constexpr int kHelperAnswerSeconds = 20;

// One helper process, for the thread that created the reader (a QProcess belongs to
// its thread). When the helper cannot be started or dies, reads go to `fallback`.
// A helper that gives no answer within `answerSeconds` is killed and the image is
// reported as not read (a read in this process could hang the same way); the next
// image gets a new helper.
class ProcessMetadataReader : public MetadataReader {
public:
    ProcessMetadataReader(const QString& program, const QStringList& arguments, const MetadataReader& fallback,
        int answerSeconds = kHelperAnswerSeconds);
    ~ProcessMetadataReader() override;

    ImageMetadata read(const QString& path) const override;

private:
    enum class Answer { Given, TimedOut, Failed };
    Answer ask(const QString& path, ImageMetadata& out) const;
    void start() const;
    void end() const;

    const MetadataReader& fallback_;
    const QString program_;
    const QStringList arguments_;
    const int answerSeconds_;
    mutable std::unique_ptr<QProcess> helper_;
    mutable bool usable_ = false;
};

// The helper's side: reads requests from standard input and writes the reads to
// standard output until standard input ends. Gives the exit status.
int serveMetadataReads(const MetadataReader& reader);
