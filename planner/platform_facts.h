#pragma once
// Facts about the running system that reach titles, messages and the XML comment.
#include <QString>

struct PlatformFacts {
    QString platformName;  // "Windows", "Darwin" or "Linux"
    QString hostName;
    int pointerBits = 64;
    QString homeDir;

    QString pointerWidthText() const { return QString::number(pointerBits) + QStringLiteral("bit"); }
};

PlatformFacts systemPlatformFacts();

// "GCC 12.2.0 64bit": the runtime named with its three-part version and the pointer width.
QString runtimeVersionText(const PlatformFacts& facts);

// home + "/Documents/zorvane" when the home folder holds a Documents folder, else home + "/zorvane".
QString documentsFolderFor(const QString& homeDir);
