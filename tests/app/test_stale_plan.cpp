// A plan drawn, shown and saved after the settings changed: the preview marks it, and
// the saves ask first, naming what changed.
#include "app_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct Change {
    const char* what;
    std::function<void(MainWindow&)> apply;
    const char* was;  // the setting as the plan was made, "" when the plan stays current
    const char* now;
    bool createMakesANewPlan = true;
};

// The controls that only read the settings out, and those whose handlers make the
// plan anew at once (those never leave a plan behind).
const Change kChanges[] = {
    {"columns", [](MainWindow& w) { form(w).horizontalSlider_H->setValue(14); }, "6x3", "14x3"},
    {"rows", [](MainWindow& w) { form(w).verticalSlider_V->setValue(5); }, "6x3", "6x5"},
    {"overlap", [](MainWindow& w) { form(w).spinBoxCut->setValue(40); }, "overlap 30%", "overlap 40%"},
    {"tilt", [](MainWindow& w) { form(w).verticalSlider_MG->setValue(45); }, "tilt 30\u00b0", "tilt 45\u00b0"},
    {"camera", [](MainWindow& w) { form(w).comboBox_D->setCurrentIndex(1); }, "camera X3", "camera X4S"},
    {"nadir", [](MainWindow& w) { form(w).checkBox_nadir->setChecked(false); }, "1 Nadir", "no Nadir"},
    // The hand-held gimbal has no row-wise plan: Create XML cannot make one.
    {"OSMO", [](MainWindow& w) { form(w).checkBox_O->setChecked(true); }, "drone gimbal", "OSMO gimbal", false},
    {"OSMO off again in an up down mode",
     [](MainWindow& w) {
         form(w).comboBox_P->setCurrentIndex(2);
         form(w).checkBox_O->setChecked(true);
         form(w).actionCreate_XML->trigger();
         form(w).checkBox_O->setChecked(false);
     },
     "OSMO gimbal", "drone gimbal"},
    // The app sets the Linear box back at once.
    {"linear", [](MainWindow& w) { form(w).checkBox_lin->setChecked(true); }, "", ""},
    {"distortion", [](MainWindow& w) { form(w).checkBox_dis->setChecked(true); }, "Distortion 1:1 off", "Distortion 1:1 on"},
    {"AEB", [](MainWindow& w) { form(w).checkBox_AEB->setChecked(true); }, "AEB off", "AEB on"},
    {"portrait",
     [](MainWindow& w) {
         form(w).comboBox_D->setCurrentIndex(5);  // the Mavic Pro has a portrait mode
         form(w).actionCreate_XML->trigger();
         form(w).checkBox_MavP->setChecked(true);
     },
     "Portrait off", "Portrait on"},
    {"app", [](MainWindow& w) { form(w).comboBox_P->setCurrentIndex(2); }, "", ""},
    {"zenith", [](MainWindow& w) { form(w).comboBox_Z->setCurrentIndex(2); }, "", ""},
    {"lens", [](MainWindow& w) { form(w).comboBox_D->setCurrentIndex(2); form(w).actionCreate_XML->trigger(); form(w).comboBox_F->setCurrentIndex(3); }, "", ""},
    {"zoom", [](MainWindow& w) { form(w).comboBox_D->setCurrentIndex(4); form(w).actionCreate_XML->trigger(); form(w).verticalSlider_ZO->setValue(40); }, "", ""},
};

}  // namespace

TEST(OutdatedPlan, EverySaveAsksFirstAndNamesWhatChanged)
{
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.what);
        AppFixture f;
        MainWindow& w = f.w();
        form(w).actionCreate_XML->trigger();
        c.apply(w);
        const bool outdated = *c.was != '\0';
        const QString xml = form(w).textEdit->toPlainText();
        const QString csv = f.s().CSVTEXT;
        // The saves the window offers for this plan (an up down plan has no JavaScript).
        for (QAction* action : {form(w).actionSave_XML, form(w).actionSave_CSV, form(w).actionSave_JavaScript}) {
            if (!action->isEnabled())
                continue;
            const auto save = [action] { action->trigger(); };
            const QString target = f.home.path() + QStringLiteral("/saved");
            QFile::remove(target);
            f.dialogs.boxes.clear();
            f.dialogs.fileTitles.clear();
            f.dialogs.fileAnswers = {target};
            save();
            if (!outdated) {
                EXPECT_TRUE(f.dialogs.boxes.empty()) << "a plan made anew at once is current";
                EXPECT_EQ(f.dialogs.fileTitles.size(), 1);
                continue;
            }
            // Cancel, the default: no file dialog, nothing written.
            ASSERT_EQ(f.dialogs.boxes.size(), 1u);
            const FakeDialogs::Box& box = f.dialogs.boxes[0];
            EXPECT_EQ(box.kind, QStringLiteral("question"));
            EXPECT_EQ(box.acceptText, QStringLiteral("Save anyway"));
            const int now = box.text.indexOf(QStringLiteral("; the settings are now "));
            ASSERT_GT(now, 0) << box.text.toStdString();
            EXPECT_TRUE(box.text.startsWith(QStringLiteral("The plan shown was made for ")));
            EXPECT_TRUE(box.text.left(now).contains(QString::fromUtf8(c.was))) << box.text.toStdString();
            EXPECT_TRUE(box.text.mid(now).contains(QString::fromUtf8(c.now))) << box.text.toStdString();
            EXPECT_TRUE(f.dialogs.fileTitles.isEmpty());
            EXPECT_FALSE(QFile::exists(target));

            // Saving the plan shown stays possible.
            f.dialogs.questionAnswers = {true};
            save();
            EXPECT_TRUE(QFile::exists(target));
        }
        if (!outdated)
            continue;
        // The last save offered wrote the plan shown.
        const QString lastSaved = form(w).actionSave_JavaScript->isEnabled() ? f.s().JSTEXT : f.s().CSVTEXT;
        EXPECT_EQ(readAll(f.home.path() + QStringLiteral("/saved")), lastSaved.toUtf8());
        EXPECT_EQ(f.s().CSVTEXT, csv);
        EXPECT_EQ(form(w).textEdit->toPlainText(), xml);

        // The next Create XML makes the plan of the settings: no more questions.
        form(w).actionCreate_XML->trigger();
        f.dialogs.boxes.clear();
        f.dialogs.fileAnswers = {f.home.path() + QStringLiteral("/fresh.csv")};
        form(w).actionSave_CSV->trigger();
        EXPECT_EQ(f.dialogs.boxes.empty(), c.createMakesANewPlan);
    }
}

TEST(OutdatedPlan, SettingsBackAsThePlanWasMadeAndOtherPlansAskNothing)
{
    AppFixture f;
    MainWindow& w = f.w();
    // Before any plan, and for a GO4 pattern or an import, nothing is made from the settings.
    form(w).horizontalSlider_H->setValue(9);
    f.dialogs.fileAnswers = {f.home.path() + QStringLiteral("/a.csv")};
    form(w).actionSave_CSV->trigger();
    form(w).actionSpark->trigger();
    form(w).horizontalSlider_H->setValue(10);
    f.dialogs.fileAnswers = {f.home.path() + QStringLiteral("/b.xml")};
    form(w).actionSave_XML->trigger();
    EXPECT_TRUE(f.dialogs.boxes.empty());

    form(w).comboBox_D->setCurrentIndex(0);
    form(w).actionCreate_XML->trigger();
    const int columns = form(w).horizontalSlider_H->value();
    form(w).horizontalSlider_H->setValue(columns + 3);
    form(w).spinBoxCut->setValue(35);
    f.dialogs.fileAnswers = {f.home.path() + QStringLiteral("/c.csv")};
    form(w).actionSave_CSV->trigger();
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(f.dialogs.boxes[0].text.contains(QStringLiteral("was made for %1x3, overlap 30%; the settings are now %2x3, overlap 35%.")
                                                     .arg(columns)
                                                     .arg(columns + 3)))
        << f.dialogs.boxes[0].text.toStdString();

    // Put back, the settings are those of the plan again.
    form(w).horizontalSlider_H->setValue(columns);
    form(w).spinBoxCut->setValue(30);
    f.dialogs.boxes.clear();
    f.dialogs.fileAnswers = {f.home.path() + QStringLiteral("/d.csv")};
    form(w).actionSave_CSV->trigger();
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

// The drawn plan against the settings, as the preview shows it from the first change
// on until the next Create XML.
TEST(OutdatedPlan, ThePreviewDimsThePlanAndSaysSoUntilTheNextCreateXml)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    const auto showsThePlan = [&w](bool outdated) {
        const QImage shown = shownPreview(w);
        const int tolerance = shown.width() * shown.height() / 1000;
        return differingPixels(shown, drawnAtTheWindowsOffsets(w, w.planner().state(), outdated)) <= tolerance
            && differingPixels(shown, drawnAtTheWindowsOffsets(w, w.planner().state(), !outdated)) > 20 * tolerance;
    };
    form(w).actionCreate_XML->trigger();
    EXPECT_TRUE(showsThePlan(false)) << "a new plan";

    const QString status = f.statusText();
    form(w).horizontalSlider_H->setValue(9);
    EXPECT_TRUE(showsThePlan(true)) << "the columns changed";
    EXPECT_NE(f.statusText(), status);  // the read-out's own message, as always
    const QString readOut = f.statusText();
    form(w).horizontalSlider_H->setValue(6);
    EXPECT_TRUE(showsThePlan(false)) << "back as the plan was made";

    // The overlap has no handler of its own, yet the preview says so at once.
    QCoreApplication::processEvents();
    PaintCounter counter;
    form(w).widget->installEventFilter(&counter);
    form(w).spinBoxCut->setValue(45);
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    EXPECT_TRUE(showsThePlan(true)) << "the overlap changed";
    EXPECT_EQ(f.statusText(), readOut);

    form(w).actionCreate_XML->trigger();
    EXPECT_TRUE(showsThePlan(false)) << "Create XML again";
}
