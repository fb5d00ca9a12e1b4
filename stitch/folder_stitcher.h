#pragma once
// The stitch of an imported folder into one panorama by Hugin's tools, as the window
// starts it: one folder, its report written beside the command line's. A seam, so
// that the window's tests need neither the tools nor minutes.
#include "stitch_folder.h"

#include <QString>

#include <atomic>
#include <functional>

struct StitchRequest {
    QString folder;     // the imported images' folder
    QString outputDir;  // where the panorama goes
    bool aeb = false;   // the images are brackets of three
};

class Stitcher {
public:
    virtual ~Stitcher() = default;
    // The tools a stitch needs that are not installed, one line each with the Debian
    // package that brings it; empty when all are there.
    virtual QString missingTools(bool aeb) const = 0;
    // Runs in a worker thread, `onStage` too; a set `cancel` stops it.
    virtual FolderReport stitch(const StitchRequest& request, const std::atomic<bool>& cancel,
                                const std::function<void(StitchStage)>& onStage) const = 0;
};

// Hugin's command-line tools and enblend, found on `path` (PATH's form).
class HuginStitcher : public Stitcher {
public:
    // `metadataHelper`: the program to start as the stitch's metadata helper; empty:
    // the pictures are read in this process.
    explicit HuginStitcher(QString path, QString metadataHelper = QString());
    QString missingTools(bool aeb) const override;
    FolderReport stitch(const StitchRequest& request, const std::atomic<bool>& cancel,
                        const std::function<void(StitchStage)>& onStage) const override;

private:
    QString path_;
    QString metadataHelper_;
    // Its own reader, made on the thread that starts the program (exiv2 sets up its XMP
    // toolkit there), so that a stitch never shares the window's import's.
    Exiv2MetadataReader reader_;
    SystemFileFacts facts_;
    SystemClock clock_;
};
