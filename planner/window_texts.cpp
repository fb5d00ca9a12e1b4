/*
 * Assembles the window's own texts from the version, the platform facts and text macros, without
 * keeping any state; the macros go into QStringLiteral, so each must expand to a string literal.
 */
#include "window_texts.h"

#include "help.h"
#include "zorvane_config.h"

QString windowTitleText(const QString& version, const PlatformFacts& facts)
{
    return QStringLiteral("zorvane ") + version + QStringLiteral(" ") + facts.platformName + QStringLiteral(" ")
        + facts.hostName + QStringLiteral(" ") + facts.pointerWidthText();
}

QString startupStatusText(const PlatformFacts& facts)
{
    // QT_VERSION_STR is fixed by the Qt headers at build time, so loading another Qt library at
    // run time does not change this figure.
    return QStringLiteral("Running zorvane on platform ") + facts.platformName + QStringLiteral(", ")
        + runtimeVersionText(facts) + QStringLiteral(" QT ") + QStringLiteral(QT_VERSION_STR);
}

MessageText aboutBox(const QString& version, const PlatformFacts& facts)
{
    return {QStringLiteral("Zorvane Pro Version, dark theme ") + version, aboutText(runtimeVersionText(facts))};
}

MessageText comingSoonBox(ComingSoonTool tool)
{
    const QString title = QStringLiteral("Coming soon ");
    switch (tool) {
    case ComingSoonTool::EquirectangularToCube:
        return {title, QStringLiteral("Equirectangular to Cube panorama tool, coming soon...")};
    case ComingSoonTool::CubeToEquirectangular:
        // Leaves the switch for the return below it, so a tool added without its own case would
        // also get the Cube to Equirectangular text.
        break;
    }
    return {title, QStringLiteral("Cube to Equirectangular panorama tool, coming soon...")};
}

QString missionHeadingHtml()
{
    // The label is escaped here because it lands inside markup; missionCodeText() uses line feeds
    // instead of tags and inserts it as it stands.
    return QStringLiteral("<html><head/><body><p><span style=\" font-size:12pt;\">Mission Code</span></p><p>")
        + QStringLiteral(ZORVANE_MAKER_LABEL).toHtmlEscaped() + QStringLiteral(" full sphercic mission</p></body></html>");
}

QString missionCodeText()
{
    return QStringLiteral("DroneBlocks missions from ") + QStringLiteral(ZORVANE_MAKER_LABEL) + QStringLiteral("\n\n")
        + QStringLiteral("Mavic 7 8 7 4 1\n\n") + QStringLiteral(ZORVANE_URL_SHARED_MISSION) + QStringLiteral("\n");
}
