#include "mainwindow.h"

#include "camera.h"
#include "clock.h"
#include "coverage_overlay.h"
#include "app_theme.h"
#include "dialogs.h"
#include "estimate.h"
#include "generators.h"
#include "go4.h"
#include "help.h"
#include "mission.h"
#include "numbers.h"
#include "shortcuts.h"
#include "zorvane_config.h"

#include <QApplication>
#include <QUrl>

MainWindow::MainWindow(const WindowServices& services, QWidget* parent) : QMainWindow(parent), services_(services)
{
    state.mydocs = services_.mydocs;
    state.PLATFORM = services_.facts.platformName;
    state.FD = stampText(services_.clock->now());
    state.LD = state.FD;

    setupUi(this);

    theme = std::make_unique<AppTheme>(*services_.themePlatform, *services_.clock);
    theme->register_window(this);
    theme->apply_time_theme();

    connectHandlers();
    assignShortcuts(*this);

    grafik = QImage(QStringLiteral(":/pano.jpg"));

    const bool windows = services_.facts.platformName == QLatin1String("Windows");
    if (windows) {
        yoffsetmenu = menubar->height();
        fs = 0;
    } else {
        yoffsetmenu = 0;
        fs = 4;
        textEdit->resize(textEdit->width(), textEdit->height() + menubar->height());
    }

    status(QStringLiteral("Running zorvane on platform ") + services_.facts.platformName + QStringLiteral(", ")
           + runtimeVersionText(services_.facts) + QStringLiteral(" QT ") + QStringLiteral(QT_VERSION_STR));

    xoffset = widget->x();
    yoffset = previewYOffset();
    state.SCALE = widget->width() / 360.0;

    setWindowTitle(QStringLiteral("zorvane ") + state.VERSION + QStringLiteral(" ") + services_.facts.platformName
                   + QStringLiteral(" ") + services_.facts.hostName + QStringLiteral(" ")
                   + services_.facts.pointerWidthText());

    pen = QPen(QColor(0, 0, 0), 1);
    brush = QBrush(QColor(141, 180, 226, 100));
    I_F = I_F_DEFAULT;
    h = height();
    tw = textEdit->width();
    th = textEdit->height();
    widget->setSource(PreviewWidget::Source{&state, &grafik, &pen, &brush,
                                            [this] {
                                                yoffset = previewYOffset();
                                                return PreviewFrame{xoffset, yoffset, fs};
                                            },
                                            [this] { return coverage.get(); },
                                            [this] { return planOutdated(); }});

    onHelp();
    spinBoxCut->setValue(30);
    get();
    optimize();
    label_ZO->setEnabled(false);
    // The controls sit at fixed places; a smaller window would put the preview over the
    // status bar and hide the text area's scroll bars.
    setMinimumSize(size());
}

MainWindow::~MainWindow() = default;

void MainWindow::connectHandlers()
{
    connect(actionVersion, &QAction::triggered, this, &MainWindow::onAbout);
    connect(actionCreate_XML, &QAction::triggered, this, &MainWindow::create);
    connect(actionCreate_XML_from_Exif, &QAction::triggered, this, &MainWindow::exif);
    connect(actionSave_XML, &QAction::triggered, this, &MainWindow::save);
    connect(actionSave_SVG, &QAction::triggered, this, &MainWindow::paintsvg);
    connect(actionMission, &QAction::triggered, this, &MainWindow::onMission);
    connect(actionTarvio, &QAction::triggered, this, &MainWindow::onTarvio);
    connect(actionSave_JavaScript, &QAction::triggered, this, &MainWindow::saveJavaScript);
    connect(actionOptimize, &QAction::triggered, this, &MainWindow::optimize);
    actionSave_JavaScript->setEnabled(false);
    connect(actionLoad_Pano, &QAction::triggered, this, &MainWindow::openPano);
    connect(actionSave_CSV, &QAction::triggered, this, &MainWindow::saveCSV);
    connect(actionSave_Hugin, &QAction::triggered, this, &MainWindow::saveHugin);
    connect(actionShow_coverage, &QAction::toggled, this, &MainWindow::showCoverage);
    actionSave_Hugin->setEnabled(false);
    connect(actionReadme, &QAction::triggered, this, &MainWindow::onHelp);
    connect(actionMavic, &QAction::triggered, this, &MainWindow::load_Mavic);
    connect(actionMavic_Air, &QAction::triggered, this, &MainWindow::load_Mavic_Air);
    connect(actionSpark, &QAction::triggered, this, &MainWindow::load_Spark);
    connect(actionP4P, &QAction::triggered, this, &MainWindow::load_P4P);
    connect(actionMavic_2_Pro, &QAction::triggered, this, &MainWindow::load_M2P);
    connect(actionMavic_2_Zoom, &QAction::triggered, this, &MainWindow::load_M2Z);
    connect(actionOstrani, &QAction::triggered, this, &MainWindow::OstraniAPP);
    connect(actiontarvio, &QAction::triggered, this, &MainWindow::tarvioAPP);
    connect(actionLitchi, &QAction::triggered, this, &MainWindow::LitchiAPP);
    connect(actionDroneBlocks, &QAction::triggered, this, &MainWindow::DroneBlocksAPP);
    connect(actionEqui_2_Cube, &QAction::triggered, this, &MainWindow::Equi2Cube);
    connect(actionCube_2_Equi, &QAction::triggered, this, &MainWindow::Cube2Equi);
    // Every window, the mission dialog too: closing only this one would leave it running.
    connect(actionQuit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(comboBox_D, indexChanged, this, &MainWindow::kamerachange2);
    connect(comboBox_P, indexChanged, this, &MainWindow::kamerachange);
    connect(comboBox_F, indexChanged, this, &MainWindow::kamerachange);
    connect(comboBox_Z, indexChanged, this, &MainWindow::kamerachange);
    connect(horizontalSlider_H, &QSlider::valueChanged, this, &MainWindow::get);
    connect(verticalSlider_V, &QSlider::valueChanged, this, &MainWindow::get);
    connect(verticalSlider_MG, &QSlider::valueChanged, this, &MainWindow::maxgimbover);
    connect(verticalSlider_ZO, &QSlider::valueChanged, this, &MainWindow::kamerachange);
    verticalSlider_ZO->setEnabled(false);
    connect(checkBox_nadir, &QCheckBox::stateChanged, this, &MainWindow::get);
    connect(checkBox_O, &QCheckBox::stateChanged, this, &MainWindow::get);
    connect(checkBox_lin, &QCheckBox::stateChanged, this, &MainWindow::get);
    connect(checkBox_dis, &QCheckBox::stateChanged, this, &MainWindow::kamerachange2);
    connect(checkBox_MavP, &QCheckBox::stateChanged, this, &MainWindow::get);
    connect(checkBox_AEB, &QCheckBox::stateChanged, this, &MainWindow::get);
    connect(pushButtonOpt, &QPushButton::clicked, this, &MainWindow::optimize);
    // The overlap and the tilt have no handler that repaints: the preview still has
    // to say at once that the plan shown was made for other settings.
    const auto repaintPreview = [this] { widget->update(); };
    connect(spinBoxCut, QOverload<int>::of(&QSpinBox::valueChanged), this, repaintPreview);
    connect(verticalSlider_MG, &QSlider::valueChanged, this, repaintPreview);
    connect(commandLinkButton, &QCommandLinkButton::clicked, this, &MainWindow::onTarvio);
}

void MainWindow::status(const QString& text) { statusbar->showMessage(text); }

void MainWindow::planChanged()
{
    actionSave_Hugin->setEnabled(!state.plan.shots.isEmpty());
    if (coverage)
        *coverage = coverageViewOf(state.plan);
}

void MainWindow::showCoverage(bool on)
{
    coverage = on ? std::make_unique<CoverageView>(coverageViewOf(state.plan)) : nullptr;
    widget->update();
}

void MainWindow::showDocument(const QString& family, int points)
{
    textEdit->setFont(QFont(family, points));
    textEdit->setPlainText(state.XMLTEXT);
}

double MainWindow::lensFocal() const
{
    const int idx = comboBox_F->currentIndex();
    return idx >= 0 && idx < static_cast<int>(I_F.size()) ? I_F[static_cast<size_t>(idx)] : state.FOCAL;
}

// ---- planning handlers ------------------------------------------------------

void MainWindow::get()
{
    state.AHO = horizontalSlider_H->value();
    state.AVE = verticalSlider_V->value();

    const int camIdx = comboBox_D->currentIndex();
    if (camIdx >= 0 && camIdx < static_cast<int>(CAM.size()))
        state.KAMERA = QString::fromLatin1(CAM[static_cast<size_t>(camIdx)].code);

    const CameraTraits traits = cameraTraits(state.KAMERA);
    if (traits.lens == LensKind::Interchangeable) {
        comboBox_F->setEnabled(true);
        state.FOCAL = lensFocal();
    } else {
        comboBox_F->setEnabled(false);
    }

    checkBox_MavP->setEnabled(traits.portrait);

    if (traits.lens == LensKind::Zoom) {
        verticalSlider_ZO->setEnabled(true);
        label_ZO->setEnabled(true);
        label_ZO->setText(num::intText(verticalSlider_ZO->value()) + QStringLiteral("mm"));
    } else {
        verticalSlider_ZO->setEnabled(false);
        label_ZO->setEnabled(false);
    }

    state.MAVP = checkBox_MavP->isChecked();
    state.ROLL = state.MAVP ? 90 : 0;
    state.NADIR = checkBox_nadir->isChecked();
    state.ZENITH = comboBox_Z->currentIndex();
    state.ZENIT = zenithShots(state.ZENITH);
    state.GIMBAL = checkBox_O->isChecked() ? QStringLiteral("osmo") : QStringLiteral("drone");
    state.DISTORTION = checkBox_dis->isChecked();
    state.AEB = checkBox_AEB->isChecked();
    label_H->setText(num::intText(horizontalSlider_H->value()));
    label_V->setText(num::intText(verticalSlider_V->value()));

    state.SPLIT = false;
    const auto rasterFromBox = [this] {
        return checkBox_lin->isChecked() ? QStringLiteral("linear") : QStringLiteral("spherical");
    };
    switch (comboBox_P->currentIndex()) {
    case 0:
        state.GRID_DIRECTION = QStringLiteral("Litchi");
        state.RASTER = QStringLiteral("linear");
        checkBox_lin->setChecked(true);
        break;
    case 1:
        state.GRID_DIRECTION = QStringLiteral("Litchi");
        checkBox_lin->setChecked(false);
        state.RASTER = rasterFromBox();
        break;
    case 2:
        state.GRID_DIRECTION = QStringLiteral("tarvioLinear");
        state.RASTER = QStringLiteral("linear");
        checkBox_lin->setChecked(true);
        break;
    case 3:
        checkBox_lin->setChecked(false);
        state.RASTER = rasterFromBox();
        state.GRID_DIRECTION = QStringLiteral("tarvioSpherical");
        break;
    case 4:
        checkBox_lin->setChecked(false);
        state.GRID_DIRECTION = QStringLiteral("tarvioSpherical");
        state.RASTER = QStringLiteral("spherical");
        state.SPLIT = true;
        break;
    default:
        break;
    }

    calc();
    update();
    status(readOutStatus(state));
}

void MainWindow::calc()
{
    deriveLens(state, lensFocal(), verticalSlider_ZO->value());
    state.CUT = spinBoxCut->value();
    deriveFieldOfView(state);
    if (state.MAXGIMBOVER != state.MAXGIMB)
        state.MAXGIMB = state.MAXGIMBOVER;
}

void MainWindow::optimize()
{
    deriveLens(state, lensFocal(), verticalSlider_ZO->value());
    state.CUT = spinBoxCut->value();
    deriveFieldOfView(state);
    state.MAXGIMBOVER = state.MAXGIMB;

    const GridEstimate grid = estimateGrid(state);
    horizontalSlider_H->setValue(grid.columns);
    verticalSlider_V->setValue(grid.rows);
    verticalSlider_MG->setValue(state.MAXGIMB);

    label_H->setText(num::intText(horizontalSlider_H->value()));
    label_V->setText(num::intText(verticalSlider_V->value()));
    label_MG->setText(num::intText(verticalSlider_MG->value()) + QStringLiteral("°"));
    update();
    status(estimateStatus(state));
}

namespace {

// The grid that Create XML makes for the mode and gimbal read out last.
enum class GridKind { None, ColumnWise, RowWise, RowWiseWithJs };

bool rowWiseMode(const PlanState& s, int app)
{
    return (s.GRID_DIRECTION == QLatin1String("Litchi") && app == 1)
        || s.GRID_DIRECTION == QLatin1String("tarvioSpherical");
}

GridKind gridFor(const PlanState& s, int app)
{
    const bool drone = s.GIMBAL == QLatin1String("drone");
    if (s.GRID_DIRECTION == QLatin1String("Litchi") && app == 0)
        return GridKind::ColumnWise;
    if (s.GRID_DIRECTION == QLatin1String("tarvioLinear"))
        return GridKind::ColumnWise;
    if (rowWiseMode(s, app) && drone)
        return s.GRID_DIRECTION == QLatin1String("tarvioSpherical") ? GridKind::RowWiseWithJs : GridKind::RowWise;
    return GridKind::None;
}

}  // namespace

void MainWindow::create()
{
    // The hand-held gimbal has no row-wise grid: nothing would be made, and the plan
    // left in place would pass for the new one.
    if (findCameraRow(state.KAMERA) >= 0 && state.GIMBAL == QLatin1String("osmo")
        && rowWiseMode(state, comboBox_P->currentIndex())) {
        services_.dialogs->information(
            this, QStringLiteral("Create XML"),
            QStringLiteral("The hand-held OSMO gimbal plans column by column only: choose an up down mode "
                           "(Litchi up down linear or tarvio up down linear) for it.\n\n"
                           "No plan was made; the previous plan is unchanged."));
        return;
    }
    createPlan();
}

bool MainWindow::createPlan()
{
    if (findCameraRow(state.KAMERA) < 0)
        return false;
    status(QStringLiteral("Create file..."));
    actionSave_JavaScript->setEnabled(false);
    deriveLensForCreate(state, verticalSlider_ZO->value());

    const Clock& clock = *services_.clock;
    const GridKind grid = gridFor(state, comboBox_P->currentIndex());
    switch (grid) {
    case GridKind::ColumnWise:
        Shooting_up_down(state, clock, state.AHO, state.AVE);
        break;
    case GridKind::RowWise:
    case GridKind::RowWiseWithJs:
        Shooting_left_right(state, clock, state.AHO, state.AVE);
        actionSave_JavaScript->setEnabled(grid == GridKind::RowWiseWithJs);
        break;
    case GridKind::None:
        break;
    }

    status(QStringLiteral("XML file created in your home folder"));
    planChanged();
    showDocument(QStringLiteral("Courier New"), 10 + fs);
    if (grid != GridKind::None)
        planMadeFor_ = currentSettings();
    update();
    status(simulateStatus(state));
    return grid != GridKind::None;
}

PlanSettings MainWindow::currentSettings() const
{
    PlanSettings s;
    s.columns = horizontalSlider_H->value();
    s.rows = verticalSlider_V->value();
    const int camIdx = comboBox_D->currentIndex();
    if (camIdx >= 0 && camIdx < static_cast<int>(CAM.size()))
        s.camera = QString::fromLatin1(CAM[static_cast<size_t>(camIdx)].code);
    s.app = comboBox_P->currentText();
    s.overlap = spinBoxCut->value();
    s.tilt = verticalSlider_MG->value();
    s.zenith = comboBox_Z->currentText();
    s.nadir = checkBox_nadir->isChecked();
    s.osmo = checkBox_O->isChecked();
    s.linear = checkBox_lin->isChecked();
    s.distortion = checkBox_dis->isChecked();
    s.portrait = checkBox_MavP->isChecked();
    s.aeb = checkBox_AEB->isChecked();
    s.lens = comboBox_F->currentText();
    s.zoom = verticalSlider_ZO->value();
    return s;
}

QString MainWindow::outdatedPlanQuestionText() const
{
    return planMadeFor_ ? outdatedPlanQuestion(*planMadeFor_, currentSettings()) : QString();
}

bool MainWindow::planOutdated() const { return !outdatedPlanQuestionText().isEmpty(); }

void MainWindow::kamerachange()
{
    if (state.GRID_DIRECTION == QLatin1String("GENERIC"))
        return;
    get();
    optimize();
    verticalSlider_MG->setEnabled(true);
    createPlan();
}

void MainWindow::kamerachange2()
{
    if (state.GRID_DIRECTION == QLatin1String("GENERIC"))
        return;
    state.plan = Plan{};
    planChanged();
    get();
    optimize();
}

void MainWindow::maxgimbover()
{
    state.MAXGIMBOVER = verticalSlider_MG->value();
    label_MG->setText(num::intText(verticalSlider_MG->value()) + QStringLiteral("°"));
    calc();
}

// ---- GO4 sphere patterns ----------------------------------------------------

void MainWindow::loadGo4(Go4Entry entry)
{
    const Go4EntryInfo info = go4Info(entry);
    state.KAMERA = QString::fromLatin1(info.code);
    const int row = findCameraRow(state.KAMERA);
    if (row >= 0)
        comboBox_D->setCurrentIndex(row);
    calc();
    verticalSlider_MG->setValue(info.tilt);
    verticalSlider_MG->setEnabled(false);
    label_MG->setText(num::intText(verticalSlider_MG->value()) + QStringLiteral("°"));
    buildGo4Document(state, *services_.clock, entry);
    planChanged();
    planMadeFor_.reset();
    showDocument(QStringLiteral("Courier New"), 10 + fs);
    if (entry == Go4Entry::Mavic2Zoom) {
        verticalSlider_ZO->setEnabled(false);
        label_ZO->setEnabled(false);
    }
    status(QStringLiteral("DJI GO4"));
    update();
}

void MainWindow::load_Mavic() { loadGo4(Go4Entry::MavicPro); }
void MainWindow::load_Mavic_Air() { loadGo4(Go4Entry::MavicAir); }
void MainWindow::load_M2P() { loadGo4(Go4Entry::Mavic2Pro); }
void MainWindow::load_M2Z() { loadGo4(Go4Entry::Mavic2Zoom); }
void MainWindow::load_Spark() { loadGo4(Go4Entry::Spark); }
void MainWindow::load_P4P() { loadGo4(Go4Entry::Phantom4Pro); }

// ---- help, About, mission dialog and links ----------------------------------

void MainWindow::onHelp()
{
    state.XMLTEXT = helpText();
    showDocument(QStringLiteral("Arial"), 9 + fs);
}

void MainWindow::onAbout()
{
    services_.dialogs->about(this, QStringLiteral("Zorvane Pro Version, dark theme ") + state.VERSION,
                             aboutText(runtimeVersionText(services_.facts)));
}

void MainWindow::Equi2Cube()
{
    services_.dialogs->about(this, QStringLiteral("Coming soon "),
                             QStringLiteral("Equirectangular to Cube panorama tool, coming soon..."));
}

void MainWindow::Cube2Equi()
{
    services_.dialogs->about(this, QStringLiteral("Coming soon "),
                             QStringLiteral("Cube to Equirectangular panorama tool, coming soon..."));
}

void MainWindow::onMission()
{
    mission = std::make_unique<Mission>(*services_.dialogs);
    mission->show();
}

void MainWindow::onTarvio() { services_.dialogs->openUrl(QUrl(QStringLiteral(ZORVANE_URL_PRODUCT))); }
void MainWindow::tarvioAPP() { services_.dialogs->openUrl(QUrl(QStringLiteral(ZORVANE_URL_TARVIO_APP))); }
void MainWindow::OstraniAPP() { services_.dialogs->openUrl(QUrl(QStringLiteral(ZORVANE_URL_OSTRANI_APP))); }
void MainWindow::DroneBlocksAPP() { services_.dialogs->openUrl(QUrl(QStringLiteral(ZORVANE_URL_DRONEBLOCKS_APP))); }
void MainWindow::LitchiAPP() { services_.dialogs->openUrl(QUrl(QStringLiteral(ZORVANE_URL_LITCHI_APP))); }
