#pragma once
// Saving a file the user chose: the whole new content or, on failure, the old file
// untouched. A failure is never reported as success.
#include <QByteArray>
#include <QString>

// Writes atomically (temporary file beside the target, then rename). On failure
// returns false and puts the system's reason into `error`.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
