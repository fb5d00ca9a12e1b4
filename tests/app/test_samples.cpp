// Writes what the window saves for a few plans into the folder named by
// ZORVANE_SAMPLE_DIR, so that builds against different Qt versions can be compared
// file by file (the CI script does). Without the variable there is nothing to write.
#include <gtest/gtest.h>

#include <QDir>


#include "app_fixture.h"

namespace {

void saveEverything(AppFixture& f, const QString& dir, const QString& name)
{
    MainWindow& w = f.w();
    const QString base = dir + QLatin1Char('/') + name;
    f.dialogs.fileAnswers.push_back(base + QStringLiteral(".xml"));
    w.save();
    f.dialogs.fileAnswers.push_back(base + QStringLiteral(".csv"));
    w.saveCSV();
    f.dialogs.fileAnswers.push_back(base + QStringLiteral(".svg"));
    w.paintsvg();
    if (w.actionSave_JavaScript->isEnabled()) {
        f.dialogs.fileAnswers.push_back(base + QStringLiteral(".js"));
        w.saveJavaScript();
    }
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".xml"))) << name.toStdString();
}

}  // namespace

TEST(Samples, WhatTheWindowShowsAndSaves)
{
    const QString dir = qEnvironmentVariable("ZORVANE_SAMPLE_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "ZORVANE_SAMPLE_DIR is not set";
    ASSERT_TRUE(QDir().mkpath(dir));

    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    saveEverything(f, dir, QStringLiteral("startup"));
    w.create();
    saveEverything(f, dir, QStringLiteral("x3-tarvio-spherical"));
    w.comboBox_D->setCurrentIndex(5);
    w.comboBox_P->setCurrentIndex(0);
    w.comboBox_Z->setCurrentIndex(2);
    saveEverything(f, dir, QStringLiteral("mav-litchi-up-down-5-zenith"));
    w.checkBox_AEB->setChecked(true);
    w.create();
    saveEverything(f, dir, QStringLiteral("mav-litchi-up-down-aeb"));
    w.load_Mavic_Air();
    saveEverything(f, dir, QStringLiteral("go4-mavic-air"));
}
