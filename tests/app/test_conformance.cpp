// The main window read as its users see it: which handlers a control change runs and
// in which order (told by the status messages each run leaves), the enabled states
// that follow from camera, app mode, GO4 entries and imports, and the file commands'
// proposals and start folders.
#include "app_fixture.h"
#include "camera.h"
#include "help.h"
#include "numbers.h"
#include "import/dji_fixture.h"
#include "zorvane_config.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <map>

#include <functional>

namespace {

const QString kCamX3 = QStringLiteral("CAM X3 APP tarvioSpherical GIMBAL drone ZENITH 0");
const QString kOptX3 = QStringLiteral("Optimize camera X3, estimated size 17148x8042, FOH 83.97° FOV 67.14°");
const QString kCreate = QStringLiteral("Create file...");
const QString kCreated = QStringLiteral("XML file created in your home folder");

// Every status message a handler sets, repeats included: the bar is cleared after
// each one, so a second identical message is seen as a message of its own.
class StatusLog {
public:
    StatusLog() = default;
    explicit StatusLog(QStatusBar* bar) { attach(bar); }
    StatusLog(const StatusLog&) = delete;
    StatusLog& operator=(const StatusLog&) = delete;
    ~StatusLog() { QObject::disconnect(connection_); }

    void attach(QStatusBar* bar)
    {
        bar_ = bar;
        bar->clearMessage();  // a first message equal to the one shown would go unseen
        connection_ = QObject::connect(bar, &QStatusBar::messageChanged, bar, [this](const QString& m) {
            if (m.isEmpty())
                return;
            messages << m;
            bar_->clearMessage();
        });
    }
    bool attached() const { return bar_ != nullptr; }
    QString last() const { return messages.isEmpty() ? QString() : messages.last(); }

    QStringList messages;

private:
    QStatusBar* bar_ = nullptr;
    QMetaObject::Connection connection_;
};

// Attaches a StatusLog to the first status bar that comes into being while it is
// installed, so that the messages of a window's constructor are seen too.
class FirstStatusBarWatch : public QObject {
public:
    explicit FirstStatusBarWatch(StatusLog& log) : log_(log) { qApp->installEventFilter(this); }
    ~FirstStatusBarWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!log_.attached())
            if (auto* bar = qobject_cast<QStatusBar*>(o))
                log_.attach(bar);
        return QObject::eventFilter(o, e);
    }

private:
    StatusLog& log_;
};

QString cam(const QString& code, const QString& mode, const QString& gimbal = QStringLiteral("drone"), int zenith = 0)
{
    return QStringLiteral("CAM ") + code + QStringLiteral(" APP ") + mode + QStringLiteral(" GIMBAL ") + gimbal
        + QStringLiteral(" ZENITH ") + num::intText(zenith);
}

QStringList repeated(const QString& text, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << text;
    return out;
}

const char* const kModeWord[] = {"Litchi", "Litchi", "tarvioLinear", "tarvioSpherical", "tarvioSpherical"};
bool linearMode(int app) { return app == 0 || app == 2; }

// Counts the state changes of a check box.
// How often the planner changes the linear box: each change runs a read-out.
struct ToggleCount {
    explicit ToggleCount(MainWindow& w)
        : watch(w.planner(), [this](const PlannerEvent& e) {
              count += e.kind == PlannerEvent::Kind::ControlChanged && e.control == Control::Linear;
          })
    {
    }
    int count = 0;
    PlannerWatch watch;
};


// Two tagged images of the given camera model in a new folder.
QString twoImageFolder(const QTemporaryDir& home, const QString& name, const QString& model)
{
    const QString folder = makeFolder(home, name);
    const bool a = fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_0001.JPG"),
                                         fixture::djiShot(model, QStringLiteral("2026:05:01 10:00:00"),
                                                          QStringLiteral("+45.00"), QStringLiteral("-30.00"),
                                                          QStringLiteral("+10.00"), QStringLiteral("+0.00"),
                                                          QStringLiteral("+50.20")));
    const bool b = fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_0002.JPG"),
                                         fixture::djiShot(model, QStringLiteral("2026:05:01 10:00:07"),
                                                          QStringLiteral("-90.00"), QStringLiteral("+0.00"),
                                                          QStringLiteral("+12.00"), QStringLiteral("+0.00"),
                                                          QStringLiteral("+50.40")));
    return a && b ? folder : QString();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

// ---- start-up ------------------------------------------------------------------

TEST(ConformanceStartUp, TheConstructorReportsItsStartThenTheReadOutThenTheEstimate)
{
    StatusLog log;
    std::unique_ptr<AppFixture> f;
    {
        FirstStatusBarWatch watch(log);
        f = std::make_unique<AppFixture>();
    }
    ASSERT_TRUE(log.attached());
    ASSERT_EQ(log.messages.size(), 3) << log.messages.join(QStringLiteral(" | ")).toStdString();
    const QRegularExpression start(QStringLiteral("^Running zorvane on platform Linux, \\S.* \\d+\\.\\d+\\.\\d+ 64bit QT ")
                                   + QRegularExpression::escape(QStringLiteral(QT_VERSION_STR)) + QStringLiteral("$"));
    EXPECT_TRUE(start.match(log.messages[0]).hasMatch()) << log.messages[0].toStdString();
    EXPECT_EQ(log.messages[1], kCamX3);
    EXPECT_EQ(log.messages[2], kOptX3);

    // The About box names the runtime exactly as the start-up message does.
    const QString runtime = log.messages[0].mid(QStringLiteral("Running zorvane on platform Linux, ").size());
    form(f->w()).actionVersion->trigger();
    ASSERT_EQ(f->dialogs.boxes.size(), 1u);
    EXPECT_TRUE(f->dialogs.boxes[0].text.endsWith(QStringLiteral("<p>") + runtime + QStringLiteral("</p>")))
        << f->dialogs.boxes[0].text.toStdString();
}

TEST(ConformanceStartUp, TitleAndStartMessageNameThePlatformHostAndPointerWidth)
{
    AppFixture base;
    WindowServices services = base.services;
    services.facts.platformName = QStringLiteral("Darwin");
    services.facts.hostName = QStringLiteral("box");
    services.facts.pointerBits = 32;
    StatusLog log;
    std::unique_ptr<MainWindow> w;
    {
        FirstStatusBarWatch watch(log);
        w = std::make_unique<MainWindow>(services);
    }
    EXPECT_EQ(w->windowTitle(), QStringLiteral("zorvane 2.6.0 Darwin box 32bit"));
    ASSERT_FALSE(log.messages.isEmpty());
    EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("Running zorvane on platform Darwin, ")));
    EXPECT_TRUE(log.messages[0].endsWith(QStringLiteral(" 32bit QT ") + QStringLiteral(QT_VERSION_STR)));
    EXPECT_EQ(log.last(), kOptX3);
    EXPECT_EQ(w->planner().fontIncrement(), 4);
    EXPECT_EQ(form(*w).textEdit->font().pointSize(), 13);
}

TEST(ConformanceStartUp, TheWindowAndTextAreaSizesAtTheEndOfStartUp)
{
    AppFixture f;
    MainWindow& w = f.w();
    EXPECT_EQ(w.height(), 701);
    EXPECT_EQ(form(w).textEdit->width(), 791);
    EXPECT_EQ(form(w).textEdit->height(), 201 + form(w).menubar->height());
    EXPECT_EQ(w.previewFrame().xoffset, 20);
    EXPECT_EQ(w.previewFrame().yoffset, 100 + form(w).toolBar->height());
}

// ---- app modes -----------------------------------------------------------------

TEST(ConformanceAppModes, EveryTransitionForcesTheLinearBoxOnlyWhenItMustFlip)
{
    AppFixture f;
    MainWindow& w = f.w();
    for (int from = 0; from < 5; ++from) {
        for (int to = 0; to < 5; ++to) {
            if (from == to)
                continue;
            form(w).comboBox_P->setCurrentIndex(from);
            ASSERT_EQ(form(w).checkBox_lin->isChecked(), linearMode(from));
            StatusLog log(form(w).statusbar);
            ToggleCount toggles(w);
            form(w).comboBox_P->setCurrentIndex(to);

            SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
            const bool flips = linearMode(from) != linearMode(to);
            EXPECT_EQ(toggles.count, flips ? 1 : 0);
            EXPECT_EQ(form(w).checkBox_lin->isChecked(), linearMode(to));
            const QString word = QString::fromLatin1(kModeWord[to]);
            // get [nested get when the box flips]; optimize (X3: no slider moves); create.
            QStringList expected = repeated(cam(QStringLiteral("X3"), word), flips ? 2 : 1);
            expected << kOptX3 << kCreate << kCreated
                     << QStringLiteral("Simulate camera X3 ") + word + QStringLiteral(" No AEB");
            EXPECT_EQ(log.messages, expected);
            EXPECT_TRUE(form(w).verticalSlider_MG->isEnabled());
        }
    }
}

TEST(ConformanceAppModes, ClickingTheLinearBoxRunsTheReadOutTwiceAndChangesNothingElse)
{
    AppFixture f;
    MainWindow& w = f.w();
    for (int app = 0; app < 5; ++app) {
        form(w).comboBox_P->setCurrentIndex(app);
        const QString doc = f.s().XMLTEXT;
        StatusLog log(form(w).statusbar);
        ToggleCount toggles(w);
        form(w).checkBox_lin->click();
        SCOPED_TRACE(app);
        EXPECT_EQ(toggles.count, 2);
        EXPECT_EQ(form(w).checkBox_lin->isChecked(), linearMode(app));
        EXPECT_EQ(log.messages, repeated(cam(QStringLiteral("X3"), QString::fromLatin1(kModeWord[app])), 2));
        EXPECT_EQ(f.s().XMLTEXT, doc);
    }
}

// ---- cascades ------------------------------------------------------------------

TEST(ConformanceCascades, CameraChangeNestsTheReadOutsInSliderOrderThenTheTilt)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).actionCreate_XML->trigger();  // a plan on the preview
    ASSERT_FALSE(f.s().plan.shots.isEmpty());
    const QString doc = form(w).textEdit->toPlainText();

    // Which slider moved, and what the planner holds once the run that the move
    // started has reported (the read-outs report a status; the tilt's override none,
    // so Optimize's own status follows it).
    QStringList seen;
    QString moved;
    PlannerWatch watch(w.planner(), [&](const PlannerEvent& e) {
        if (e.kind == PlannerEvent::Kind::ControlChanged) {
            const std::map<Control, QString> sliders{
                {Control::Columns, QStringLiteral("H")}, {Control::Rows, QStringLiteral("V")},
                {Control::Tilt, QStringLiteral("MG")}};
            const auto slider = sliders.find(e.control);
            if (slider != sliders.end())
                moved = slider->second;
        } else if (e.kind == PlannerEvent::Kind::Status && !moved.isEmpty()) {
            seen << moved + QStringLiteral(" AHO=%1 AVE=%2 OVER=%3 MG=%4")
                                .arg(f.s().AHO)
                                .arg(f.s().AVE)
                                .arg(f.s().MAXGIMBOVER)
                                .arg(form(w).label_MG->text());
            moved.clear();
        }
    });
    StatusLog log(form(w).statusbar);
    form(w).comboBox_D->setCurrentIndex(5);  // Mavic Pro

    EXPECT_EQ(seen, (QStringList{QStringLiteral("H AHO=8 AVE=3 OVER=20 MG=30°"), QStringLiteral("V AHO=8 AVE=4 OVER=20 MG=30°"),
                                 QStringLiteral("MG AHO=8 AVE=4 OVER=20 MG=20°")}));
    const QString camMav = cam(QStringLiteral("MAV"), QStringLiteral("tarvioSpherical"));
    EXPECT_EQ(log.messages, (QStringList{camMav, camMav, camMav,
                                         QStringLiteral("Optimize camera MAV, estimated size 21994x10644, FOH 65.47° FOV 50.73°")}));
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    EXPECT_EQ(form(w).textEdit->toPlainText(), doc);
}

TEST(ConformanceCascades, TheDistortionBoxResetsThePreviewAndReEstimatesWithoutAPlan)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(5);
    form(w).actionCreate_XML->trigger();
    ASSERT_FALSE(f.s().plan.shots.isEmpty());
    const QString doc = f.s().XMLTEXT;

    StatusLog log(form(w).statusbar);
    form(w).checkBox_dis->setChecked(true);  // MAV 1:1: 8 -> 10 columns, rows stay 4
    const QString camMav = cam(QStringLiteral("MAV"), QStringLiteral("tarvioSpherical"));
    EXPECT_EQ(log.messages, (QStringList{camMav, camMav,
                                         QStringLiteral("Optimize camera MAV, estimated size 28385x10644, FOH 50.73° FOV 50.73°")}));
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 10);
    EXPECT_EQ(form(w).verticalSlider_V->value(), 4);
}

TEST(ConformanceCascades, LensZenithAndZoomRunReadOutEstimateAndPlan)
{
    struct Case {
        const char* what;
        int camera;
        std::function<void(MainWindow&)> change;
        const char* code;
        int zenith;
        double focal, foh, fov;
    };
    const Case cases[] = {
        {"zenith combo", 0, [](MainWindow& w) { form(w).comboBox_Z->setCurrentIndex(1); }, "X3", 1, 3.428, 83.97, 67.14},
        {"lens combo", 2, [](MainWindow& w) { form(w).comboBox_F->setCurrentIndex(4); }, "X5", 0, 45.0, 21.76, 16.44},
        {"zoom slider on ZOO", 8, [](MainWindow& w) { form(w).verticalSlider_ZO->setValue(48); }, "ZOO", 0, 8.226, 41.12, 30.92},
        {"zoom slider on FUL", 10, [](MainWindow& w) { form(w).verticalSlider_ZO->setValue(75); }, "FUL", 0, 75.0, 26.99, 18.18},
        {"zoom slider on X7", 4, [](MainWindow& w) { form(w).verticalSlider_ZO->setValue(60); }, "X7", 0, 39.19, 33.41, 22.61},
    };
    for (const Case& c : cases) {
        AppFixture f;
        MainWindow& w = f.w();
        // A GO4 entry leaves the tilt disabled; the camera change keeps it so, only the
        // re-planning choices free it.
        form(w).actionMavic->trigger();
        form(w).comboBox_D->setCurrentIndex(c.camera);
        ASSERT_FALSE(form(w).verticalSlider_MG->isEnabled());
        const int h0 = form(w).horizontalSlider_H->value();
        const int v0 = form(w).verticalSlider_V->value();
        StatusLog log(form(w).statusbar);
        c.change(w);
        SCOPED_TRACE(c.what);
        const QString code = QString::fromLatin1(c.code);
        const int nested = (form(w).horizontalSlider_H->value() != h0) + (form(w).verticalSlider_V->value() != v0);
        const QString readOut = cam(code, QStringLiteral("tarvioSpherical"), QStringLiteral("drone"), c.zenith);
        ASSERT_GE(log.messages.size(), 5);
        EXPECT_EQ(log.messages.mid(0, 1 + nested), repeated(readOut, 1 + nested));
        EXPECT_TRUE(log.messages[1 + nested].startsWith(QStringLiteral("Optimize camera ") + code + QStringLiteral(", ")));
        EXPECT_EQ(log.messages.mid(2 + nested),
                  (QStringList{kCreate, kCreated, QStringLiteral("Simulate camera ") + code + QStringLiteral(" tarvioSpherical No AEB")}));
        EXPECT_TRUE(form(w).verticalSlider_MG->isEnabled());
        EXPECT_EQ(f.s().GRID_DIRECTION, QStringLiteral("tarvioSpherical"));
        EXPECT_TRUE(form(w).actionSave_JavaScript->isEnabled());
        // The plan's own lens derivation leaves the focal length the estimate used.
        EXPECT_EQ(f.s().FOCAL, c.focal);
        EXPECT_EQ(f.s().FOH, c.foh);
        EXPECT_EQ(f.s().FOV, c.fov);
    }
}

TEST(ConformanceCascades, AnAppChangeCanNestTheLinearBoxAndASliderInOneRun)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(3);  // X5S
    form(w).comboBox_F->setCurrentIndex(4);  // 45mm: 12 rows in the tarvio modes
    ASSERT_EQ(form(w).verticalSlider_V->value(), 12);
    StatusLog log(form(w).statusbar);
    form(w).comboBox_P->setCurrentIndex(0);  // Litchi: the box flips and the rows drop to 11
    const QString camLitchi = cam(QStringLiteral("X5S"), QStringLiteral("Litchi"));
    ASSERT_EQ(log.messages.size(), 7) << log.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(log.messages.mid(0, 3), repeated(camLitchi, 3));
    EXPECT_TRUE(log.messages[3].startsWith(QStringLiteral("Optimize camera X5S, ")));
    EXPECT_EQ(log.messages.mid(4), (QStringList{kCreate, kCreated, QStringLiteral("Simulate camera X5S Litchi No AEB")}));
    EXPECT_EQ(f.s().AVE, 11);
    EXPECT_TRUE(form(w).checkBox_lin->isChecked());
}

TEST(ConformanceCascades, PlainControlsRunOneReadOutAndTheTiltAndOverlapNone)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString doc = f.s().XMLTEXT;
    struct Case {
        const char* what;
        std::function<void()> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"column slider", [&] { form(w).horizontalSlider_H->setValue(9); }, {kCamX3}},
        {"row slider", [&] { form(w).verticalSlider_V->setValue(5); }, {kCamX3}},
        {"nadir box", [&] { form(w).checkBox_nadir->setChecked(false); }, {kCamX3}},
        {"AEB box", [&] { form(w).checkBox_AEB->setChecked(true); }, {kCamX3}},
        {"portrait box", [&] { form(w).checkBox_MavP->setChecked(true); }, {kCamX3}},
        {"OSMO box", [&] { form(w).checkBox_O->setChecked(true); },
         {cam(QStringLiteral("X3"), QStringLiteral("tarvioSpherical"), QStringLiteral("osmo"))}},
        {"tilt slider", [&] { form(w).verticalSlider_MG->setValue(45); }, {}},
        {"overlap box", [&] { form(w).spinBoxCut->setValue(40); }, {}},
    };
    for (const Case& c : cases) {
        StatusLog log(form(w).statusbar);
        c.change();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(log.messages, c.expected);
    }
    EXPECT_EQ(f.s().AHO, 9);
    EXPECT_EQ(f.s().AVE, 5);
    EXPECT_EQ(form(w).label_H->text(), QStringLiteral("9"));
    EXPECT_EQ(form(w).label_V->text(), QStringLiteral("5"));
    EXPECT_FALSE(f.s().NADIR);
    EXPECT_TRUE(f.s().AEB);
    EXPECT_TRUE(f.s().MAVP);  // checked while disabled still counts
    EXPECT_EQ(f.s().ROLL, 90);
    EXPECT_EQ(f.s().GIMBAL, QStringLiteral("osmo"));
    EXPECT_EQ(f.s().MAXGIMBOVER, 45);
    EXPECT_EQ(f.s().MAXGIMB, 45);
    EXPECT_EQ(form(w).label_MG->text(), QStringLiteral("45°"));
    EXPECT_EQ(f.s().CUT, 30.0);  // the overlap waits for the next calc or estimate
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_TRUE(f.s().plan.shots.isEmpty());

    // The next read-out takes the new overlap but keeps the sliders and the tilt.
    form(w).horizontalSlider_H->setValue(10);
    EXPECT_EQ(f.s().CUT, 40.0);
    EXPECT_EQ(f.s().MAXGIMB, 45);
    EXPECT_EQ(form(w).verticalSlider_V->value(), 5);
}

TEST(ConformanceCascades, BothOptimizeControlsDropTheTiltOverride)
{
    for (int control = 0; control < 2; ++control) {
        AppFixture f;
        MainWindow& w = f.w();
        form(w).verticalSlider_MG->setValue(55);
        form(w).spinBoxCut->setValue(20);
        StatusLog log(form(w).statusbar);
        if (control == 0)
            form(w).pushButtonOpt->click();
        else
            form(w).actionOptimize->trigger();
        SCOPED_TRACE(control);
        EXPECT_EQ(f.s().MAXGIMBOVER, 30);
        EXPECT_EQ(f.s().MAXGIMB, 30);
        EXPECT_EQ(form(w).verticalSlider_MG->value(), 30);
        EXPECT_EQ(form(w).label_MG->text(), QStringLiteral("30°"));
        EXPECT_EQ(f.s().CUT, 20.0);
        ASSERT_FALSE(log.messages.isEmpty());
        EXPECT_TRUE(log.last().startsWith(QStringLiteral("Optimize camera X3, ")));
        // Every message before the estimate's is a nested read-out of a moved slider.
        for (int i = 0; i + 1 < log.messages.size(); ++i)
            EXPECT_EQ(log.messages[i], kCamX3);
    }
}

TEST(ConformanceCascades, AGo4TiltOverrideReachesTheNextPlanMadeByCreateXml)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).actionMavic->trigger();  // MAV, tilt 15 (the camera's own is 20)
    form(w).horizontalSlider_H->setValue(9);  // a read-out: the mode word comes back
    EXPECT_EQ(f.s().GRID_DIRECTION, QStringLiteral("tarvioSpherical"));
    EXPECT_EQ(f.s().MAXGIMB, 15);
    form(w).actionCreate_XML->trigger();
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<position pitch=\"15\" roll=\"0\" yaw=\"0\"/></pict>")));
    EXPECT_FALSE(f.s().XMLTEXT.contains(QStringLiteral("pitch=\"20\"")));
    EXPECT_FALSE(form(w).verticalSlider_MG->isEnabled());  // only a choice that re-plans frees it
}

TEST(ConformanceCascades, AGo4EntryForAnotherCameraEstimatesFirstAndReportsLast)
{
    AppFixture f;
    MainWindow& w = f.w();
    StatusLog log(form(w).statusbar);
    form(w).actionMavic->trigger();
    const QString camMav = cam(QStringLiteral("MAV"), QStringLiteral("tarvioSpherical"));
    EXPECT_EQ(log.messages, (QStringList{camMav, camMav, camMav,
                                         QStringLiteral("Optimize camera MAV, estimated size 21994x10644, FOH 65.47° FOV 50.73°"),
                                         QStringLiteral("DJI GO4")}));
    log.messages.clear();
    form(w).horizontalSlider_H->setValue(20);
    log.messages.clear();
    form(w).actionMavic->trigger();  // same camera: no read-out, no estimate
    EXPECT_EQ(log.messages, QStringList{QStringLiteral("DJI GO4")});
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 20);
    EXPECT_EQ(f.s().plan.shots.size(), 34);
}

TEST(ConformanceCascades, Go4EntriesTakeZenithAndPortraitFromTheLastReadOut)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(5);
    form(w).checkBox_MavP->setChecked(true);
    form(w).comboBox_Z->setCurrentIndex(3);  // "9 Zenith": no points, yet in the name
    form(w).actionMavic->trigger();
    EXPECT_EQ(f.s().XMLFILE, f.s().mydocs + QStringLiteral("/MAV-GO4-ZENITH-3.xml"));
    EXPECT_EQ(f.s().XMLTEXT.count(QStringLiteral("<pict ")), 34);
    EXPECT_EQ(f.s().XMLTEXT.count(QStringLiteral(" roll=\"90\" ")), 34);
    ASSERT_EQ(f.s().plan.shots.size(), 34);
    EXPECT_EQ(shown(w)[0], (ShotPoint{double(w.previewFrame().xoffset), w.previewFrame().yoffset + 270.0}));
    EXPECT_EQ(shown(w)[31], (ShotPoint{w.previewFrame().xoffset + 480.0, w.previewFrame().yoffset + 175.5}));
}

// ---- enabled states ------------------------------------------------------------

TEST(ConformanceEnabled, LensControlsFollowTheSelectedCamera)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).verticalSlider_ZO->setValue(30);  // on X3: the label keeps its text
    EXPECT_EQ(form(w).label_ZO->text(), QStringLiteral("24mm"));
    for (int i = 0; i < form(w).comboBox_D->count(); ++i) {
        form(w).comboBox_D->setCurrentIndex(i);
        const QString code = QString::fromLatin1(CAM[static_cast<size_t>(i)].code);
        SCOPED_TRACE(code.toStdString());
        const bool lens = code == QLatin1String("X5") || code == QLatin1String("X5S");
        const bool zoom = code == QLatin1String("ZOO") || code == QLatin1String("FUL") || code == QLatin1String("X7");
        EXPECT_EQ(f.s().KAMERA, code);
        EXPECT_EQ(form(w).comboBox_F->isEnabled(), lens);
        EXPECT_EQ(form(w).checkBox_MavP->isEnabled(), code == QLatin1String("MAV"));
        EXPECT_EQ(form(w).verticalSlider_ZO->isEnabled(), zoom);
        EXPECT_EQ(form(w).label_ZO->isEnabled(), zoom);
        if (zoom) {
            EXPECT_EQ(form(w).label_ZO->text(), QStringLiteral("30mm"));
        }
        if (lens) {
            EXPECT_EQ(f.s().FOCAL, 12.0);
        }
    }
}

TEST(ConformanceEnabled, TheTiltSliderStaysFixedAfterAGo4EntryUntilKamerachange)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).actionMavic->trigger();
    ASSERT_FALSE(form(w).verticalSlider_MG->isEnabled());
    form(w).comboBox_D->setCurrentIndex(0);  // drops the plan and re-estimates only
    EXPECT_FALSE(form(w).verticalSlider_MG->isEnabled());
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 30);
    w.planner().optimize();
    form(w).horizontalSlider_H->setValue(12);
    form(w).checkBox_dis->setChecked(true);
    form(w).actionCreate_XML->trigger();
    EXPECT_FALSE(form(w).verticalSlider_MG->isEnabled());
    form(w).verticalSlider_ZO->setValue(33);  // the zoom re-plans at once
    EXPECT_TRUE(form(w).verticalSlider_MG->isEnabled());

    // Mavic 2 Zoom: the zoom controls stay off until the next read-out.
    form(w).actionMavic_2_Zoom->trigger();
    EXPECT_FALSE(form(w).verticalSlider_ZO->isEnabled());
    EXPECT_FALSE(form(w).label_ZO->isEnabled());
    form(w).checkBox_nadir->setChecked(false);
    EXPECT_TRUE(form(w).verticalSlider_ZO->isEnabled());
    EXPECT_TRUE(form(w).label_ZO->isEnabled());
    EXPECT_FALSE(form(w).verticalSlider_MG->isEnabled());
}

TEST(ConformanceEnabled, SaveJsFollowsOnlyTheLastCreate)
{
    AppFixture f;
    MainWindow& w = f.w();
    EXPECT_FALSE(form(w).actionSave_JavaScript->isEnabled());
    form(w).actionCreate_XML->trigger();  // tarvio left right spherical, drone
    EXPECT_TRUE(form(w).actionSave_JavaScript->isEnabled());
    form(w).comboBox_D->setCurrentIndex(5);  // no create
    EXPECT_TRUE(form(w).actionSave_JavaScript->isEnabled());
    form(w).actionMavic->trigger();
    EXPECT_TRUE(form(w).actionSave_JavaScript->isEnabled());
    form(w).actionCreate_XML->trigger();  // "DJI GO4": no generator, still disabled first
    EXPECT_FALSE(form(w).actionSave_JavaScript->isEnabled());
    form(w).comboBox_Z->setCurrentIndex(1);  // a plan in the tarvio spherical mode again
    EXPECT_TRUE(form(w).actionSave_JavaScript->isEnabled());
    form(w).checkBox_O->setChecked(true);  // a read-out only
    EXPECT_TRUE(form(w).actionSave_JavaScript->isEnabled());
    form(w).comboBox_P->setCurrentIndex(4);  // osmo: no row-wise plan
    EXPECT_FALSE(form(w).actionSave_JavaScript->isEnabled());
}

TEST(ConformanceEnabled, AnImportSelectsTheCameraWithoutAReadOut)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).actionCreate_XML->trigger();
    ASSERT_TRUE(form(w).actionSave_JavaScript->isEnabled());
    const QString folder = twoImageFolder(f.home, QStringLiteral("zoom"), QStringLiteral("FC2204"));
    ASSERT_FALSE(folder.isEmpty());
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();

    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 8);
    EXPECT_EQ(f.s().KAMERA, QStringLiteral("ZOO"));
    EXPECT_FALSE(form(w).verticalSlider_ZO->isEnabled());  // no get ran for the new camera
    EXPECT_FALSE(form(w).label_ZO->isEnabled());
    EXPECT_TRUE(form(w).actionSave_JavaScript->isEnabled());
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 25);
    EXPECT_EQ(f.s().MAXGIMBOVER, 25);  // the tilt slider's handler ran
    EXPECT_EQ(form(w).label_MG->text(), QStringLiteral("25°"));
    EXPECT_EQ(f.s().plan.shots.size(), 2);

    form(w).horizontalSlider_H->setValue(7);
    EXPECT_TRUE(form(w).verticalSlider_ZO->isEnabled());
    EXPECT_EQ(f.s().GRID_DIRECTION, QStringLiteral("tarvioSpherical"));
}

// ---- Create XML in every mode word ---------------------------------------------

TEST(ConformanceCreate, AfterAnImportTheEmptyModeWordShowsTheImportAgain)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).actionCreate_XML->trigger();
    const QString folder = twoImageFolder(f.home, QStringLiteral("has"), QStringLiteral("L1D-20c"));
    ASSERT_FALSE(folder.isEmpty());
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_EQ(f.s().GRID_DIRECTION, QString());
    const QString doc = f.s().XMLTEXT;
    const auto pts = shown(w);
    const QString xmlFile = f.s().XMLFILE;
    form(w).textEdit->setPlainText(QStringLiteral("edited"));

    StatusLog log(form(w).statusbar);
    form(w).actionCreate_XML->trigger();
    EXPECT_EQ(log.messages, (QStringList{kCreate, kCreated, QStringLiteral("Simulate camera HAS  No AEB")}));
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_EQ(form(w).textEdit->toPlainText(), doc);
    EXPECT_EQ(shown(w), pts);
    EXPECT_EQ(f.s().XMLFILE, xmlFile);
    EXPECT_FALSE(form(w).actionSave_JavaScript->isEnabled());
    EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Courier New"));
}

TEST(ConformanceCreate, WhileTheWordIsGenericTheComboHandlersStayQuiet)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_P->setCurrentIndex(2);
    const auto pts = shown(w);
    const QString doc = f.s().XMLTEXT;
    f.s().GRID_DIRECTION = QStringLiteral("GENERIC");
    StatusLog log(form(w).statusbar);
    form(w).comboBox_D->setCurrentIndex(2);
    form(w).comboBox_F->setCurrentIndex(3);
    form(w).comboBox_Z->setCurrentIndex(2);
    form(w).comboBox_P->setCurrentIndex(1);
    form(w).checkBox_dis->setChecked(true);
    form(w).verticalSlider_ZO->setValue(50);
    EXPECT_TRUE(log.messages.isEmpty()) << log.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(shown(w), pts);
    EXPECT_EQ(f.s().KAMERA, QStringLiteral("X3"));
    EXPECT_EQ(f.s().GRID_DIRECTION, QStringLiteral("GENERIC"));

    form(w).actionCreate_XML->trigger();  // no generator for this word
    EXPECT_EQ(log.messages, (QStringList{kCreate, kCreated, QStringLiteral("Simulate camera X3 GENERIC No AEB")}));
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_EQ(shown(w), pts);
}

TEST(ConformanceCreate, AnImportedCameraWithoutACatalogueRowLeavesCreateSilent)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = twoImageFolder(f.home, QStringLiteral("p4p"), QStringLiteral("FC6310"));
    ASSERT_FALSE(folder.isEmpty());
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    EXPECT_EQ(f.s().KAMERA, QStringLiteral("P4P"));
    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 0);
    EXPECT_EQ(f.s().MAXGIMB, 30);
    EXPECT_EQ(f.s().XMLFILE, f.s().mydocs + QStringLiteral("/P4P-GENERIC-2026-03-01_14h05m09s.xml"));
    // Aircraft yaw for a camera that is no gimbal camera.
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("yaw=\"10\"")));
    const QString doc = f.s().XMLTEXT;

    StatusLog log(form(w).statusbar);
    form(w).actionCreate_XML->trigger();
    EXPECT_TRUE(log.messages.isEmpty());
    EXPECT_EQ(f.s().XMLTEXT, doc);

    // The estimate still runs, with the lens values held before the import.
    form(w).actionOptimize->trigger();
    EXPECT_EQ(log.last(), QStringLiteral("Optimize camera P4P, estimated size 17148x8042, FOH 83.97° FOV 67.14°"));
}

TEST(ConformanceCreate, LeftRightModesWithTheOsmoGimbalKeepThePreviousPlan)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_P->setCurrentIndex(0);  // an up-down plan
    const auto pts = shown(w);
    const QString doc = f.s().XMLTEXT;
    const QString csv = f.s().CSVFILE;
    ASSERT_GT(pts.size(), 1);
    form(w).checkBox_O->setChecked(true);
    for (int app : {1, 3, 4}) {
        form(w).comboBox_P->setCurrentIndex(app);
        SCOPED_TRACE(app);
        EXPECT_EQ(shown(w), pts);
        EXPECT_EQ(f.s().XMLTEXT, doc);
        EXPECT_EQ(f.s().CSVFILE, csv);
        EXPECT_EQ(form(w).textEdit->toPlainText(), doc);
    }
    form(w).comboBox_P->setCurrentIndex(2);  // up-down modes plan with the osmo gimbal too
    EXPECT_NE(f.s().XMLTEXT, doc);
    EXPECT_TRUE(f.s().XMLFILE.contains(QStringLiteral("gimbal=osmo")));
}

TEST(ConformanceCreate, TheLensComboOfTheX5ReachesThePlan)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_D->setCurrentIndex(2);
    form(w).comboBox_F->setCurrentIndex(4);  // 45mm
    EXPECT_EQ(f.s().FOCAL, 45.0);
    EXPECT_EQ(f.s().CROP, 2.081);
    EXPECT_EQ(f.s().FOH, 21.76);
    EXPECT_EQ(f.s().FOV, 16.44);
    EXPECT_EQ(form(w).horizontalSlider_H->value(), 24);
    EXPECT_EQ(form(w).verticalSlider_V->value(), 11);
    EXPECT_EQ(f.statusText(), QStringLiteral("Simulate camera X5 tarvioSpherical No AEB"));
    // The file name carries truncate(FOCAL x CROP) (45 x 2.081 = 93.645) and the row count.
    EXPECT_TRUE(f.s().XMLFILE.contains(QStringLiteral(" X5 93mm 24x11 "))) << f.s().XMLFILE.toStdString();
}

TEST(ConformanceCreate, AnUnreadableFirstImageLeavesTheCameraToTheFirstImageRead)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeFolder(f.home, QStringLiteral("first-broken"));
    const QString broken = folder + QStringLiteral("/DJI_0001.JPG");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no image");
    }
    for (int i : {2, 3})
        ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i),
                                          fixture::djiShot(QStringLiteral("L1D-20c"), QStringLiteral("2026:05:01 10:00:0%1").arg(i),
                                                           QStringLiteral("+45.00"), QStringLiteral("-30.00"),
                                                           QStringLiteral("+1%1.00").arg(i), QStringLiteral("+0.00"),
                                                           QStringLiteral("+50.20"))));
    f.dialogs.fileAnswers.push_back(folder);
    StatusLog log(form(w).statusbar);
    form(w).actionCreate_XML_from_Exif->trigger();

    ASSERT_EQ(log.messages.size(), 3) << log.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("XMP/EXIF Fehler bei ") + broken + QStringLiteral(": ")));
    EXPECT_TRUE(log.messages[1].startsWith(QStringLiteral("XMP/EXIF Fehler bei ") + broken + QStringLiteral(": ")));
    EXPECT_EQ(log.messages[2],
              QStringLiteral("Create generic xml from image folder with xmp-exif data, L1D-20c 24mm, 3 images"));
    EXPECT_EQ(f.s().KAMERA, QStringLiteral("HAS"));
    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 7);
    EXPECT_EQ(f.s().XMLFILE, f.s().mydocs + QStringLiteral("/HAS-GENERIC-2026-03-01_14h05m09s.xml"));
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("CAM HAS 2 pictures</title>")));
    EXPECT_FALSE(f.s().XMLTEXT.contains(QStringLiteral(" id=\"1\">")));
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<pict bracket=\"1\" id=\"2\">")));
    // The gimbal yaw of the recognised gimbal camera.
    EXPECT_EQ(f.s().XMLTEXT.count(QStringLiteral("yaw=\"45\"")), 2);
    EXPECT_EQ(f.s().plan.shots.size(), 2);
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_TRUE(f.dialogs.boxes[0].text.contains(QStringLiteral("\nDJI_0001.JPG: ")));

    form(w).actionOptimize->trigger();
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("Optimize camera HAS, estimated size ")));
}

TEST(ConformanceCreate, WithoutAPlanTheWindowShowsThePlaceholder)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeCloudFolder(f.home, QStringLiteral("cloud"));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_TRUE(f.s().plan.shots.isEmpty());
    QImage shot(w.size(), QImage::Format_ARGB32);
    w.render(&shot);
    EXPECT_EQ(shown(w), (QVector<ShotPoint>{ShotPoint{0, 0}}));
    EXPECT_EQ(w.previewFrame().yoffset, 100 + form(w).toolBar->height());
}

// ---- file commands -------------------------------------------------------------

TEST(ConformanceFiles, SaveXmlStartsInTheLastFolderThatStillExists)
{
    AppFixture f;
    MainWindow& w = f.w();
    // A refused import sets LASTFILE and leaves XMLFILE empty.
    const QString folder = makeCloudFolder(f.home, QStringLiteral("cloud"));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_EQ(f.s().LASTFILE, folder);
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    ASSERT_TRUE(f.s().XMLFILE.isEmpty());

    // The text area holds the help text, which is saved anyway each time.
    f.dialogs.questionAnswers = {true, true, true};
    form(w).actionSave_XML->trigger();  // cancelled
    EXPECT_EQ(f.dialogs.fileProposals.last(), folder);
    EXPECT_EQ(f.s().LASTFILE, folder);

    const QString first = f.home.path() + QStringLiteral("/first.xml");
    f.dialogs.fileAnswers.push_back(first);
    form(w).actionSave_XML->trigger();
    EXPECT_EQ(f.dialogs.fileProposals.last(), folder);
    EXPECT_EQ(f.s().LASTFILE, folder);
    EXPECT_EQ(readAll(first), helpText().toUtf8());

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/DJI_0001.JPG")));
    ASSERT_TRUE(QDir().rmdir(folder));
    const QString second = f.home.path() + QStringLiteral("/second.xml");
    f.dialogs.fileAnswers.push_back(second);
    form(w).actionSave_XML->trigger();
    EXPECT_EQ(f.dialogs.fileProposals.last(), f.home.path());
    EXPECT_EQ(f.s().LASTFILE, f.home.path());
    EXPECT_EQ(f.statusText(), QStringLiteral("File ") + second + QStringLiteral("saved"));

    // The import's folder dialog starts there as well.
    form(w).actionCreate_XML_from_Exif->trigger();
    EXPECT_EQ(f.dialogs.fileTitles.last(), QStringLiteral("Choose Directory"));
    EXPECT_EQ(f.dialogs.fileProposals.last(), f.home.path());
}

TEST(ConformanceFiles, AfterGo4AndImportTheCsvIsStillThatOfTheLastGrid)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_P->setCurrentIndex(2);  // a plan with CSV
    const QString csvFile = f.s().CSVFILE;
    const QString csvText = f.s().CSVTEXT;
    const QString svgFile = f.s().SVGFILE;
    ASSERT_FALSE(csvText.isEmpty());
    form(w).actionSpark->trigger();
    EXPECT_EQ(f.s().XMLFILE, f.s().mydocs + QStringLiteral("/SPA-GO4-ZENITH-0.xml"));

    const QString xmlTarget = f.home.path() + QStringLiteral("/go4.xml");
    const QString csvTarget = f.home.path() + QStringLiteral("/plan.csv");
    f.dialogs.fileAnswers = {xmlTarget, csvTarget};
    form(w).actionSave_XML->trigger();
    form(w).actionSave_CSV->trigger();
    form(w).actionSave_SVG->trigger();  // cancelled: only the proposal matters here
    EXPECT_EQ(f.dialogs.fileTitles, (QStringList{QStringLiteral("Save XML File"), QStringLiteral("Save CSV File"),
                                                 QStringLiteral("Save SVG File")}));
    EXPECT_EQ(f.dialogs.fileProposals, (QStringList{f.s().mydocs + QStringLiteral("/SPA-GO4-ZENITH-0.xml"), csvFile, svgFile}));
    EXPECT_EQ(readAll(csvTarget), csvText.toUtf8());
    EXPECT_TRUE(readAll(xmlTarget).contains("<title>DJI GO4 SPA</title>"));
    EXPECT_EQ(f.s().LASTFILE, f.home.path());
}

// ---- help ----------------------------------------------------------------------

TEST(ConformanceHelp, TheTenLinesExactlyInTheirFontOnEveryPlatform)
{
    const QString expected =
        QStringLiteral("The general workflow is:\n\n"
                       "Copy your image files from the aircraft to the computer in a folder (not a Cloud!). You can use original DJI JPG or DNG files.\n"
                       "Do not use post-processed image files with Adobe Lightroom or Photomatix Pro. The XMP entries could be deleted.\n"
                       "The filename is encoded with ISO-8859-1, not utf-8. Be careful with umlauts. I use exiv2 to read EXIF and XMP.\n"
                       "Use the <Create XML from Exif> button to select the image folder. DJI* or PANO* must be included in the image name.\n"
                       "The zorvane extracts yaw and pitch positions from the original DJI image files and creates an xml file.\n"
                       "This xml file is used in PTGui, Autopano Giga and Hugin to merge the images.\n"
                       "For information on creating Zenith shots, please watch my videos on YouTube ")
        + QStringLiteral(ZORVANE_URL_VIDEOS) + QStringLiteral("\nFor more information visit ")
        + QStringLiteral(ZORVANE_URL_PRODUCT) + QStringLiteral("\n\nHappy Stitching!\n\n");
    EXPECT_EQ(helpText(), expected);

    struct Case {
        const char* platform;
        int help;
        int plan;
    };
    for (const Case& c : {Case{"Windows", 9, 10}, Case{"Darwin", 13, 14}, Case{"Linux", 13, 14}}) {
        AppFixture f{QString::fromLatin1(c.platform)};
        MainWindow& w = f.w();
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(form(w).textEdit->toPlainText(), expected);
        form(w).actionMavic->trigger();
        EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Courier New"));
        EXPECT_EQ(form(w).textEdit->font().pointSize(), c.plan);
        const QString go4File = f.s().XMLFILE;
        form(w).actionReadme->trigger();
        EXPECT_EQ(f.s().XMLTEXT, expected);
        EXPECT_EQ(form(w).textEdit->toPlainText(), expected);
        EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(form(w).textEdit->font().pointSize(), c.help);
        EXPECT_EQ(f.s().XMLFILE, go4File);  // the help is no document of its own
        form(w).comboBox_Z->setCurrentIndex(1);
        EXPECT_EQ(form(w).textEdit->font().pointSize(), c.plan);
    }
}
