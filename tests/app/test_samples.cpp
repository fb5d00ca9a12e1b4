// Writes what the window saves for a few plans into the folder named by
// ZORVANE_SAMPLE_DIR, so that builds against different Qt versions can be compared
// file by file (the CI script does). Without the variable there is nothing to write.
#include <gtest/gtest.h>

#include <QDir>


#include "app_fixture.h"

namespace {

// Each save answers its own file dialog and says "Save anyway" to any question first,
// so that one refused save cannot hand its file name on to the next one.
void saveAs(AppFixture& f, QAction* command, const QString& path)
{
    f.dialogs.questionAnswers.assign(1, true);
    f.dialogs.fileAnswers.assign(1, path);
    command->trigger();
    f.dialogs.questionAnswers.clear();
    f.dialogs.fileAnswers.clear();
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

void saveEverything(AppFixture& f, const QString& dir, const QString& name)
{
    MainWindow& w = f.w();
    const QString base = dir + QLatin1Char('/') + name;
    saveAs(f, form(w).actionSave_XML, base + QStringLiteral(".xml"));
    saveAs(f, form(w).actionSave_CSV, base + QStringLiteral(".csv"));
    saveAs(f, form(w).actionSave_SVG, base + QStringLiteral(".svg"));
    if (form(w).actionSave_JavaScript->isEnabled())
        saveAs(f, form(w).actionSave_JavaScript, base + QStringLiteral(".js"));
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
    w.planner().createXml();
    saveEverything(f, dir, QStringLiteral("x3-tarvio-spherical"));
    form(w).comboBox_D->setCurrentIndex(5);
    form(w).comboBox_P->setCurrentIndex(0);
    form(w).comboBox_Z->setCurrentIndex(2);
    saveEverything(f, dir, QStringLiteral("mav-litchi-up-down-5-zenith"));
    form(w).checkBox_AEB->setChecked(true);
    w.planner().createXml();
    saveEverything(f, dir, QStringLiteral("mav-litchi-up-down-aeb"));
    form(w).actionMavic_Air->trigger();
    saveEverything(f, dir, QStringLiteral("go4-mavic-air"));
}
