/*
 * Fills a dialog once, at construction, and ties its two link buttons to slots that open fixed
 * addresses through the Dialogs object it was given.
 */
#include "mission.h"

#include "dialogs.h"
#include "window_texts.h"
#include "zorvane_config.h"

#include <QUrl>

Mission::Mission(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs)
{
    // Creates the widgets the lines below use, so it comes first.
    setupUi(this);
    Titel->setText(missionHeadingHtml());
    connect(commandLinkButton_mission, &QCommandLinkButton::clicked, this, &Mission::onMission);
    connect(commandLinkButton_db, &QCommandLinkButton::clicked, this, &Mission::onDB);
    textEdit->setPlainText(missionCodeText());
}

void Mission::onMission() { dialogs_.openUrl(QUrl(QStringLiteral(ZORVANE_URL_SHARED_MISSION))); }

void Mission::onDB() { dialogs_.openUrl(QUrl(QStringLiteral(ZORVANE_URL_DRONEBLOCKS_INFO))); }
