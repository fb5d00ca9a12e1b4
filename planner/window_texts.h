#pragma once
// The texts the window shows of itself: its title, the status line it starts with, the
// About and "coming soon" boxes, and the mission dialog's heading and code. They hang
// on the version and the running system only, so they are built here, without widgets.
#include "messages.h"
#include "platform_facts.h"

#include <QString>

// "zorvane 2.6.0 Linux studio 64bit".
QString windowTitleText(const QString& version, const PlatformFacts& facts);

// "Running zorvane on platform Linux, GCC 12.2.0 64bit QT 5.15.8".
QString startupStatusText(const PlatformFacts& facts);

// The About box: "Zorvane Pro Version, dark theme 2.6.0" over the program's description
// and the runtime it was built with.
MessageText aboutBox(const QString& version, const PlatformFacts& facts);

// The panorama tools the menu announces and does not have yet.
enum class ComingSoonTool { EquirectangularToCube, CubeToEquirectangular };

// "Coming soon " over the tool's announcement.
MessageText comingSoonBox(ComingSoonTool tool);

// The mission dialog's rich-text heading and the code of the shared DroneBlocks mission.
QString missionHeadingHtml();
QString missionCodeText();
