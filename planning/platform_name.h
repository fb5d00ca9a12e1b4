#pragma once
#include <QString>

// "Windows", "Darwin" (macOS) or "Linux", as the running system reports itself; the
// one name that titles, messages, the XML comment and the platform rules all use.
QString runningPlatformName();
