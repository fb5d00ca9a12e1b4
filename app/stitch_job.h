#pragma once
// A stitch under way in the window: its thread, its progress dialog, and the flag
// that stops it.
#include "folder_stitcher.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class QProgressDialog;

struct StitchJob {
    QString name;  // the pano folder's
    std::atomic<bool> cancel{false};
    std::unique_ptr<QThread> thread;
    QProgressDialog* progress = nullptr;  // the window's child
};
