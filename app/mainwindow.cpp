/*
 * Builds the main window around the planner and carries changes both ways between the two. A
 * user's change goes from a control's signal to the planner's setValue or setChecked; the
 * planner's signals come back through showControl, which sets the control with its signals
 * blocked, so the round trip ends there. Controls are found by object name, so the form must be
 * set up before anything is bound. Menu commands either call the planner or open the window's own
 * dialogs. Background threads for stitching and comparing are waited for before the window goes.
 */
#include "mainwindow.h"

#include "clock.h"
#include "coverage_overlay.h"
#include "app_theme.h"
#include "dialogs.h"
#include "mission.h"
#include "shortcuts.h"
#include "stitch_job.h"
#include "ui_mainwindow.h"
#include "zorvane_config.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextEdit>
#include <QSignalBlocker>
#include <QUrl>

// The planner is built before the form's object, as the members are declared in that order, so its
// state is ready when the controls are first filled.
MainWindow::MainWindow(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services), planner_(services), ui_(std::make_unique<Ui_MainWindow>())
{
    ui_->setupUi(this);

    theme_ = std::make_unique<AppTheme>(*services_.themePlatform, *services_.clock);
    theme_->registerWindow(this);
    theme_->applyTimeTheme();

    connectCommands();
    bindControls();
    assignShortcuts(*ui_);

    // The built-in picture stands behind the plan until loadPanorama or another command replaces
    // it.
    background_ = QImage(QStringLiteral(":/pano.jpg"));

    if (services_.facts.platformName == QLatin1String("Windows")) {
        menuHeight_ = ui_->menubar->height();
    } else {
        // Elsewhere the menu bar's height is not counted in the offsets, and the text area takes
        // it up instead: with a bar of 22 pixels, a text area 500 high becomes 522.
        menuHeight_ = 0;
        ui_->textEdit->resize(ui_->textEdit->width(), ui_->textEdit->height() + ui_->menubar->height());
    }

    ui_->statusbar->showMessage(startupStatusText(services_.facts));

    xoffset_ = ui_->widget->x();
    yoffset_ = previewYOffset();

    setWindowTitle(windowTitleText(planner_.state().VERSION, services_.facts));

    pen_ = QPen(QColor(0, 0, 0), 1);
    brush_ = QBrush(preview::kBlueFill);
    // Measured after the text area's resize above, since these are the sizes that later growth is
    // reckoned from.
    startHeight_ = height();
    textWidth_ = ui_->textEdit->width();
    textHeight_ = ui_->textEdit->height();
    // The preview keeps pointers to members of this window instead of copies, so a new background,
    // pen or plan shows at the next paint without setting the source again. The functions are
    // asked for their values when the preview needs them, and the first brings yoffset_ up to date
    // on the way.
    ui_->widget->setSource(PreviewWidget::Source{&planner_.state(), &background_, &pen_, &brush_,
                                                 [this] {
                                                     yoffset_ = previewYOffset();
                                                     return PreviewFrame{xoffset_, yoffset_,
                                                                         planner_.fontIncrement()};
                                                 },
                                                 [this] { return drawnCoverage(); },
                                                 [this] { return planner_.planOutdated(); }});

    // Comes after bindControls has connected the planner's signals and the preview has its source,
    // so that whatever the planner reports while starting reaches the window.
    planner_.start();
    // The controls sit at fixed places; a smaller window would put the preview over the
    // status bar and hide the text area's scroll bars.
    setMinimumSize(size());
}



MainWindow::~MainWindow()
{
    // Hugin's tools stop with the window, and leave nothing half-written.
    if (stitch_) {
        // The flag is set before waiting; the other way round, closing the window would last as
        // long as the whole stitch.
        stitch_->cancel = true;
        stitch_->thread->wait();
    }
    // The thread posts its result to this window, and a QThread must not be destroyed while it
    // runs. A result already posted but not yet delivered is dropped by Qt together with the
    // window.
    if (comparing_)
        comparing_->wait();
}

void MainWindow::connectCommands()
{
    Ui_MainWindow& ui = *ui_;
    // Drops the checked flag that triggered() carries, so the commands can be lambdas without
    // parameters. With `this` as context, the connections end with the window.
    const auto on = [this](QAction* action, auto&& run) { connect(action, &QAction::triggered, this, run); };
    on(ui.actionVersion, [this] { showAbout(); });
    on(ui.actionCreate_XML, [this] { planner_.createXml(); });
    on(ui.actionCreate_XML_from_Exif, [this] { importFolder(); });
    on(ui.actionSave_XML, [this] { saveXml(); });
    on(ui.actionSave_SVG, [this] { saveSvg(); });
    on(ui.actionMission, [this] { openMission(); });
    on(ui.actionTarvio, [this] { openUrl(ZORVANE_URL_PRODUCT); });
    on(ui.actionSave_JavaScript,
       [this] { saveText(SavedText::JavaScript, QStringLiteral("Save Korvelo JavaScript File")); });
    on(ui.actionOptimize, [this] { planner_.optimize(); });
    on(ui.actionLoad_Pano, [this] { loadPanorama(); });
    on(ui.actionSave_CSV, [this] { saveText(SavedText::Csv, QStringLiteral("Save CSV File")); });
    on(ui.actionSave_Hugin, [this] { saveHugin(); });
    on(ui.actionStitch, [this] { stitchImport(); });
    on(ui.actionOpen_360_view, [this] { openViewerPage(); });
    // Until a stitch has written a viewer page.
    ui.actionOpen_360_view->setEnabled(false);
    on(ui.actionSave_Litchi, [this] { saveMission(MissionFormat::Litchi); });
    on(ui.actionSave_KMZ, [this] { saveMission(MissionFormat::Kmz); });
    on(ui.actionSave_QGC, [this] { saveMission(MissionFormat::QgcPlan); });

    // Uses toggled, not triggered, because showComparison also switches this action on with
    // setChecked, which emits only toggled.
    connect(ui.actionShow_coverage, &QAction::toggled, this, [this](bool shown) { showCoverage(shown); });
    on(ui.actionSave_fill_shots, [this] { saveExtraShots(); });
    on(ui.actionCompare_plan, [this] { compareWithPlan(); });
    on(ui.actionReadme, [this] { planner_.showHelp(); });
    on(ui.actionMavic, [this] { planner_.loadGo4(Go4Entry::MavicPro); });
    on(ui.actionMavic_Air, [this] { planner_.loadGo4(Go4Entry::MavicAir); });
    on(ui.actionSpark, [this] { planner_.loadGo4(Go4Entry::Spark); });
    on(ui.actionP4P, [this] { planner_.loadGo4(Go4Entry::Phantom4Pro); });
    on(ui.actionMavic_2_Pro, [this] { planner_.loadGo4(Go4Entry::Mavic2Pro); });
    on(ui.actionMavic_2_Zoom, [this] { planner_.loadGo4(Go4Entry::Mavic2Zoom); });
    on(ui.actionOstrani, [this] { openUrl(ZORVANE_URL_OSTRANI_APP); });
    on(ui.actiontarvio, [this] { openUrl(ZORVANE_URL_TARVIO_APP); });
    on(ui.actionLitchi, [this] { openUrl(ZORVANE_URL_LITCHI_APP); });
    on(ui.actionDroneBlocks, [this] { openUrl(ZORVANE_URL_DRONEBLOCKS_APP); });
    on(ui.actionEqui_2_Cube, [this] { showComingSoon(ComingSoonTool::EquirectangularToCube); });
    on(ui.actionCube_2_Equi, [this] { showComingSoon(ComingSoonTool::CubeToEquirectangular); });
    // Every window, the mission dialog too: closing only this one would leave it running.
    connect(ui.actionQuit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    connect(ui.pushButtonOpt, &QPushButton::clicked, this, [this] { planner_.optimize(); });
    connect(ui.commandLinkButton, &QCommandLinkButton::clicked, this, [this] { openUrl(ZORVANE_URL_PRODUCT); });
}

// Gives null for a control that is an action, since a QAction is not a widget.
QWidget* MainWindow::widgetOf(Control c) const
{
    return findChild<QWidget*>(QLatin1String(controlObjectName(c)));
}

void MainWindow::bindControls()
{
    // The cast relies on the Control values running from 0 to kControlCount - 1 without gaps.
    for (int i = 0; i < kControlCount; ++i) {
        const Control c = static_cast<Control>(i);
        // Range and value are set before the control is connected, so filling the form does not
        // look like input from the user.
        showControl(c);
        QObject* control = findChild<QObject*>(QLatin1String(controlObjectName(c)));
        // The class of the control decides which signal is connected. Actions and labels match
        // none of the cases and stay unconnected: they only show what the planner says.
        if (auto* slider = qobject_cast<QAbstractSlider*>(control))
            connect(slider, &QAbstractSlider::valueChanged, this, [this, c](int v) { planner_.setValue(c, v); });
        else if (auto* spin = qobject_cast<QSpinBox*>(control))
            connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
                    [this, c](int v) { planner_.setValue(c, v); });
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this, c](int index) { planner_.setValue(c, index); });
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            connect(box, &QCheckBox::stateChanged, this,
                    [this, c](int state) { planner_.setChecked(c, state != Qt::Unchecked); });
    }
    // Connected once, after the loop; inside it, each report would be handled once per control.
    showPlannerReports();
}

// Brings one control into line with the planner's state, both at start-up and whenever the planner
// reports a change to it.
void MainWindow::showControl(Control c)
{
    const ControlState& s = planner_.control(c);
    QObject* control = findChild<QObject*>(QLatin1String(controlObjectName(c)));
    // Without this, a new range could send a false change to the planner: a slider at 80 that gets
    // the range 0 to 50 moves to 50 and would report that as the user's choice.
    const QSignalBlocker quiet(control);
    // An action has no value to show, only whether it is offered, and the commands that depend on
    // the same control are switched with it.
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setEnabled(s.enabled);
        for (const QString& name : commandsOfferedWith(c))
            if (auto* offered = findChild<QAction*>(name))
                offered->setEnabled(s.enabled);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(control);
    if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        // The range goes first, because Qt clamps the value to the current range: going from 0..10
        // to 0..100 with the value 60, the other order would leave the slider at 10.
        slider->setRange(s.minimum, s.maximum);
        slider->setValue(s.value);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setRange(s.minimum, s.maximum);
        spin->setValue(s.value);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setCurrentIndex(s.value);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(s.value != 0);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(s.text);
    }
    if (widget)
        widget->setEnabled(s.enabled);
}

// The receivers run inside the planner's emit when it comes from the window's thread, so the
// planner's call goes on only after a message box has been closed.
void MainWindow::showPlannerReports()
{
    const Planner* p = &planner_;
    connect(p, &Planner::controlChanged, this, [this](Control c) { showControl(c); });
    connect(p, &Planner::previewMarkChanged, this, [this] { ui_->widget->update(); });
    connect(p, &Planner::documentShown, this, [this] { showDocument(); });
    connect(p, &Planner::planChanged, this, [this] { showPlanChanged(); });
    connect(p, &Planner::repaintRequested, this, [this] { update(); });
    connect(p, &Planner::statusChanged, this, [this](const QString& text) { ui_->statusbar->showMessage(text); });
    connect(p, &Planner::information, this,
            [this](const QString& title, const QString& text) { services_.dialogs->information(this, title, text); });
    connect(p, &Planner::warning, this,
            [this](const QString& title, const QString& text) { services_.dialogs->warning(this, title, text); });
}

void MainWindow::showDocument()
{
    const ShownDocument& document = planner_.document();
    QTextEdit& edit = *ui_->textEdit;
    const QFont font(document.fontFamily, document.fontPoints);
    // Set before the text, so that the text is laid out once, in its final font.
    edit.setFont(font);
    // The text area lays a new text out at its width without the scroll bar, and once
    // more when the bar then appears: a text that needs the bar by its lines alone
    // (an import's document) is laid out once, with the bar already there.
    const bool needsBar = edit.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
        static_cast<qint64>(document.text.count(QLatin1Char('\n')) + 1) * QFontMetrics(font).lineSpacing() >
            edit.viewport()->height();
    // The estimate counts line breaks only: 2000 lines of 16 pixels make 32000, far above a
    // viewport 600 high. A text that overflows only because long lines wrap is not caught, and
    // takes the ordinary two layouts.
    if (needsBar)
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.setPlainText(document.text);
    // Given back at once, so that a short document shown next has no idle bar and the policy test
    // above holds again.
    if (needsBar)
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Rebuilds the coverage only while it is shown; otherwise the work would be spent on a view nobody
// sees.
void MainWindow::showPlanChanged()
{
    if (coverage_)
        showCoverageView();
}

// ---- help, About, mission dialog and links ----------------------------------

void MainWindow::showAbout()
{
    const MessageText box = aboutBox(planner_.state().VERSION, services_.facts);
    services_.dialogs->about(this, box.title, box.text);
}

void MainWindow::showComingSoon(ComingSoonTool tool)
{
    const MessageText box = comingSoonBox(tool);
    services_.dialogs->about(this, box.title, box.text);
}

void MainWindow::openMission()
{
    // Opening the dialog again replaces the earlier one, which is destroyed along with whatever
    // was entered in it. It gets no parent from here and is held by mission_.
    mission_ = std::make_unique<Mission>(*services_.dialogs);
    mission_->show();
}

void MainWindow::openUrl(const char* url) { services_.dialogs->openUrl(QUrl(QString::fromLatin1(url))); }
