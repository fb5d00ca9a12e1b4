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

// One helper process, for the thread that created the reader (a QProcess belongs to
// its thread). When the helper cannot be started or dies, reads go to `fallback`.
class ProcessMetadataReader : public MetadataReader {
public:
    ProcessMetadataReader(const QString& program, const QStringList& arguments, const MetadataReader& fallback);
    ~ProcessMetadataReader() override;

    ImageMetadata read(const QString& path) const override;

private:
    bool ask(const QString& path, ImageMetadata& out) const;

    const MetadataReader& fallback_;
    std::unique_ptr<QProcess> helper_;
    mutable bool usable_ = false;
};

// The helper's side: reads requests from standard input and writes the reads to
// standard output until standard input ends. Gives the exit status.
int serveMetadataReads(const MetadataReader& reader);
