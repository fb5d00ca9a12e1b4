/*
 * Fills the mission dialog's title and text from the configured label and address, and sends its
 * two link buttons through the Dialogs object it was given. That object is held by reference, so
 * it must outlive the dialog.
 */
#include "mission.h"

#include "dialogs.h"
#include "zorvane_config.h"

#include <QUrl>

Mission::Mission(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs)
{
    setupUi(this);
    // The label goes into markup here, so it is escaped; missionText is shown as plain text and
    // needs no escaping.
    Titel->setText(QStringLiteral("<html><head/><body><p><span style=\" font-size:12pt;\">Mission Code</span></p><p>")
                   + QStringLiteral(ZORVANE_MAKER_LABEL).toHtmlEscaped()
                   + QStringLiteral(" full sphercic mission</p></body></html>"));
    connect(commandLinkButton_mission, &QCommandLinkButton::clicked, this, &Mission::onMission);
    connect(commandLinkButton_db, &QCommandLinkButton::clicked, this, &Mission::onDB);
    textEdit->setPlainText(missionText());
}

QString Mission::missionText()
{
    return QStringLiteral("DroneBlocks missions from ") + QStringLiteral(ZORVANE_MAKER_LABEL) + QStringLiteral("\n\n")
        + QStringLiteral("Mavic 7 8 7 4 1\n\n") + QStringLiteral(ZORVANE_URL_SHARED_MISSION) + QStringLiteral("\n");
}

void Mission::onMission() { dialogs_.openUrl(QUrl(QStringLiteral(ZORVANE_URL_SHARED_MISSION))); }

void Mission::onDB() { dialogs_.openUrl(QUrl(QStringLiteral(ZORVANE_URL_DRONEBLOCKS_INFO))); }
