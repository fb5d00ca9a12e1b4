#pragma once
// The modeless DroneBlocks mission window: the shared mission's code and two links.
#include "ui_mission.h"

#include <QDialog>

class Dialogs;

class Mission : public QDialog, public Ui_DialogDroneBlocks {
    Q_OBJECT
public:
    explicit Mission(Dialogs& dialogs, QWidget* parent = nullptr);

public slots:
    void onMission();
    void onDB();

private:
    Dialogs& dialogs_;
};
