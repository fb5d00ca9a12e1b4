#pragma once
// The hidden work folders a stitch keeps in the output folder while Hugin's tools run
// (OUT/.stitch-<folder>-XXXXXX). Each names its owner, the stitching process, so that
// a later stitch can tell one left by a process that was killed (gigabytes of layers
// on a real card) from one still in use, and remove only the first kind.
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

// The owner record's name inside a work folder.
constexpr const char* kWorkOwnerFile = ".owner";

// A new work folder for the pano folder `name` in `outputDir`, with this process named
// as its owner; null (and `error` set) when it cannot be made.
std::unique_ptr<QTemporaryDir> makeWorkFolder(const QString& outputDir, const QString& name, QString* error);

// The record that names this process: host, boot, pid and the process's start time,
// one "key value" line each.
QByteArray ownerRecord();

// True when the owner `record` names is a process that still runs (on this host and
// boot, with the pid and start time recorded). A record of another host counts as
// alive: that process cannot be asked.
bool ownerAlive(const QByteArray& record);

// Removes the work folders of the pano folder `name` in `outputDir` whose owner is
// gone, and gives their paths. A folder without a record is left alone.
QStringList removeAbandonedWorkFolders(const QString& outputDir, const QString& name);

// The name of the folder a failed pano folder's work is kept in (--keep-project).
QString keptFailurePath(const QString& outputDir, const QString& name);

// Whether `folder` holds a failed folder's work as a stitch keeps it, and nothing
// else: a folder (no link) with the metadata's project and the tools' log, where
// every entry is one of the files the stitch's tools write in a work folder or the
// folder of links to the pictures. Anything else in it (a user's own file) makes it
// no longer the stitch's to remove.
bool isKeptFailure(const QString& folder);
