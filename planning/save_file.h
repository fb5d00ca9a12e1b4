#pragma once
// Saving a file the user chose: the whole new content or, on failure, the old file
// untouched. A failure is never reported as success.
#include <QByteArray>
#include <QString>

class QIODevice;

// Writes every byte into the open device, continuing after writes that took fewer:
// a filling disk takes what fits and gives its reason only on the write that fails
// outright. On failure returns false and puts that reason into `error`.
bool writeAll(QIODevice& device, const QByteArray& bytes, QString* error);

// Writes atomically (temporary file beside the target, then rename). On failure
// returns false and puts the system's reason into `error`.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
