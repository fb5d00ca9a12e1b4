/*
 * Gathers facts about the running system into one plain value, and derives from such values the
 * compiler-and-width text and the documents folder.
 */
#include "platform_facts.h"

#include "platform_name.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

PlatformFacts systemPlatformFacts()
{
    PlatformFacts f;
    f.platformName = runningPlatformName();
    f.hostName = QSysInfo::machineHostName();
    // Width of this build, not of the machine: 8-byte pointers give 64.
    f.pointerBits = static_cast<int>(sizeof(void*) * 8);
    f.homeDir = QDir::homePath();
    return f;
}

QString runtimeVersionText(const PlatformFacts& facts)
{
#if defined(__clang__)
    // Tested first because Clang also defines __GNUC__.
    const QString runtime = QStringLiteral("Clang %1.%2.%3").arg(__clang_major__).arg(__clang_minor__).arg(__clang_patchlevel__);
#elif defined(__GNUC__)
    const QString runtime = QStringLiteral("GCC %1.%2.%3").arg(__GNUC__).arg(__GNUC_MINOR__).arg(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
    // _MSC_VER 1938 gives 19.38; the full version's last five digits follow.
    const QString runtime = QStringLiteral("MSVC %1.%2.%3").arg(_MSC_VER / 100).arg(_MSC_VER % 100).arg(_MSC_FULL_VER % 100000);
#else
    const QString runtime = QStringLiteral("C++ %1.0.0").arg(__cplusplus);
#endif
    return runtime + QStringLiteral(" ") + facts.pointerWidthText();
}

QString documentsFolderFor(const QString& homeDir)
{
    // False for a missing path or a plain file; nothing is created here.
    if (QFileInfo(homeDir + QStringLiteral("/Documents")).isDir())
        return homeDir + QStringLiteral("/Documents/zorvane");
    return homeDir + QStringLiteral("/zorvane");
}
