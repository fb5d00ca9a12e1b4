/*
 * Holds the planning controls as plain data and turns each change of them into planning state, a
 * plan, a document and signals for the window. A choice goes through change or setValue, which
 * store the value, report it and hand it to runChangeOf; from there readOut copies the controls
 * into state_, optimize estimates grid and tilt and writes them back into the controls, and
 * createPlan lays out the shots. These handlers set controls themselves and so run inside one
 * another; the nesting ends because setting a value that already stands does nothing. Imports and
 * GO4 entries fill the same state_ by their own ways. Whichever way a plan is replaced,
 * planReplaced must run after state_.plan has changed, as it decides from it which commands are
 * offered.
 */
#include "planner.h"

#include "document_names.h"

#include "camera.h"
#include "clock.h"
#include "coverage_fill.h"
#include "positions.h"
#include "estimate.h"
#include "generators.h"
#include "help.h"
#include "numbers.h"
#include "papywizard.h"
#include "text_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

// One control's fixed description together with the state it starts in. The table itself is
// constant: the constructor copies start into controls_, and later changes touch that copy alone.
struct ControlRow {
    Control control;
    ControlKind kind;
    const char* objectName;
    ControlState start;
    // How a refusal names the control.
    const char* refusalName;
};

}  // namespace

// The position in this list is the camera's index in kCameras: readOut and currentSettings take
// the code of the chosen index from there. A name added, removed or moved here needs the same
// change there, or a choice would plan for another camera.
QStringList cameraListNames()
{
    return {QStringLiteral("Phantom 3 Pro, X3"), QStringLiteral("Phantom 4 Pro, X4S"), QStringLiteral("Inspire 1 X5"),
            QStringLiteral("Inspire 2 / Matrice X5S"), QStringLiteral("Inpire 2 X7"), QStringLiteral("Mavic Pro"),
            QStringLiteral("Mavic Air"), QStringLiteral("Mavic Pro 2"), QStringLiteral("Mavic 2 Zoom"),
            QStringLiteral("Spark"), QStringLiteral("Ronin MX Full Frame"), QStringLiteral("Mavic Mini 1 & 2"),
            QStringLiteral("Mavic Air 2"), QStringLiteral("Mavic Air 2S"), QStringLiteral("Mavic 3, 3 Pro"),
            QStringLiteral("Mini 3 Pro"), QStringLiteral("Mavic 3 Enterprise"), QStringLiteral("Mini 4, 5 Pro"),
            QStringLiteral("Air 3, 3S 24mm"), QStringLiteral("Air 3, 3S  70mm"), QStringLiteral("Mavic 4 Pro 28mm"),
            QStringLiteral("Mavic 4 Pro 70mm")};
}

namespace {

QStringList cameraItems() { return cameraListNames(); }

// The app list's modes: what each lays out and the mode word it leaves in the state.
const std::array<AppMode, 5> kAppModes{{
    {"Litchi up down linear", GridDirection::Litchi, false, false, false},
    {"Litchi left right spherical", GridDirection::Litchi, true, false, false},
    {"tarvio up down linear", GridDirection::TarvioLinear, false, false, false},
    {"tarvio left right spherical", GridDirection::TarvioSpherical, true, true, false},
    {"tarvio split spherical", GridDirection::TarvioSpherical, true, true, true},
}};

// Built from kAppModes, so an item's index is also its mode's index and appModeAt can look up the
// choice directly.
QStringList appItems()
{
    QStringList items;
    for (const AppMode& mode : kAppModes)
        items << QLatin1String(mode.name);
    return items;
}

// The index of an item selects the focal length in lensFocals_, so the order has to follow
// LENS_FOCAL_LENGTHS.
QStringList lensItems()
{
    return {QStringLiteral("12mm"), QStringLiteral("15mm"), QStringLiteral("17mm"), QStringLiteral("25mm"),
            QStringLiteral("45mm")};
}

// readOut passes the index, not the text, to zenithShots; the order therefore carries the meaning.
QStringList zenithItems()
{
    return {QStringLiteral("0 Zenith"), QStringLiteral("2 Zenith"), QStringLiteral("5 Zenith"),
            QStringLiteral("9 Zenith")};
}

ControlState number(int value, int minimum, int maximum, bool enabled = true)
{
    ControlState s;
    s.value = value;
    s.minimum = minimum;
    s.maximum = maximum;
    s.enabled = enabled;
    return s;
}

// The maximum is the last index, so change can test a list with the same range check as a number:
// five lenses give 0 to 4. An empty list gets -1 and accepts no index.
ControlState list(const QStringList& items, int index)
{
    ControlState s;
    s.items = items;
    s.value = index;
    s.minimum = 0;
    s.maximum = items.size() - 1;
    return s;
}

ControlState box(bool checked)
{
    ControlState s;
    s.value = checked ? 1 : 0;
    s.maximum = 1;
    return s;
}

ControlState label(const QString& text)
{
    ControlState s;
    s.text = text;
    return s;
}

ControlState command(bool enabled)
{
    ControlState s;
    s.enabled = enabled;
    return s;
}

// The controls as the window's form sets them up, before any handler ran. The zoom
// and the two commands start disabled: the window wires them so.
const std::array<ControlRow, kControlCount>& controlRows()
{
    // rowOf uses the control's enum value as an index into this table, so the rows must stand in
    // the order of the Control enum; a row out of place would give a control another one's kind,
    // name and range.
    static const std::array<ControlRow, kControlCount> rows{{
        {Control::Columns, ControlKind::Number, "horizontalSlider_H", number(6, 6, 25), "column slider's"},
        {Control::Rows, ControlKind::Number, "verticalSlider_V", number(3, 3, 12), "row slider's"},
        {Control::Tilt, ControlKind::Number, "verticalSlider_MG", number(30, 0, 70), "tilt slider's"},
        {Control::Zoom, ControlKind::Number, "verticalSlider_ZO", number(24, 24, 75, false), "zoom's"},
        {Control::Overlap, ControlKind::Number, "spinBoxCut", number(20, 20, 40), "overlap's"},
        {Control::Camera, ControlKind::List, "comboBox_D", list(cameraItems(), 0), "camera list's"},
        {Control::App, ControlKind::List, "comboBox_P", list(appItems(), 3), "app list's"},
        {Control::Lens, ControlKind::List, "comboBox_F", list(lensItems(), 0), "lens list's"},
        {Control::Zenith, ControlKind::List, "comboBox_Z", list(zenithItems(), 0), "zenith list's"},
        {Control::Nadir, ControlKind::Box, "checkBox_nadir", box(true), "Nadir box"},
        {Control::Osmo, ControlKind::Box, "checkBox_O", box(false), "OSMO box"},
        {Control::Linear, ControlKind::Box, "checkBox_lin", box(false), "Linear box"},
        {Control::Distortion, ControlKind::Box, "checkBox_dis", box(false), "Distortion box"},
        {Control::Portrait, ControlKind::Box, "checkBox_MavP", box(false), "Portrait box"},
        {Control::Aeb, ControlKind::Box, "checkBox_AEB", box(false), "AEB box"},
        {Control::ColumnsLabel, ControlKind::Label, "label_H", label(QStringLiteral("6")), ""},
        {Control::RowsLabel, ControlKind::Label, "label_V", label(QStringLiteral("4")), ""},
        {Control::TiltLabel, ControlKind::Label, "label_MG", label(QStringLiteral("30°")), ""},
        {Control::ZoomLabel, ControlKind::Label, "label_ZO", label(QStringLiteral("24mm")), ""},
        {Control::SaveJavaScript, ControlKind::Command, "actionSave_JavaScript", command(false), ""},
        {Control::SaveHugin, ControlKind::Command, "actionSave_Hugin", command(false), ""},
        {Control::ComparePlan, ControlKind::Command, "actionCompare_plan", command(false), ""},
        {Control::Stitch, ControlKind::Command, "actionStitch", command(false), ""},
        {Control::SaveExtraShots, ControlKind::Command, "actionSave_fill_shots", command(false), ""},
    }};
    return rows;
}

const ControlRow& rowOf(Control c) { return controlRows()[static_cast<size_t>(c)]; }

QString degreesText(int value) { return num::intText(value) + QStringLiteral("°"); }

// The grid that Create XML makes for the mode and gimbal read out last.
enum class GridKind { None, ColumnWise, RowWise, RowWiseWithJs };

// The app's mode as the last read-out left it in the state; none while the state
// holds an import's word instead.
const AppMode* modeReadOut(const PlanState& s, int app)
{
    // Comparing the direction as well as the index tells whether a read-out has put this mode into
    // the state. After importFolder has left None there, the app list still has a current item,
    // yet no mode counts as read out.
    const AppMode* mode = appModeAt(app);
    return mode && s.GRID_DIRECTION == mode->gridDirection ? mode : nullptr;
}

bool rowWiseMode(const PlanState& s, int app)
{
    const AppMode* mode = modeReadOut(s, app);
    return mode && mode->rowWise;
}

// Combines mode and gimbal. For example app 0 gives ColumnWise with either gimbal, while app 4
// gives RowWiseWithJs with the drone's gimbal and None with the hand-held one.
GridKind gridFor(const PlanState& s, int app)
{
    const AppMode* mode = modeReadOut(s, app);
    if (!mode)
        return GridKind::None;
    if (!mode->rowWise)
        return GridKind::ColumnWise;
    // The hand-held gimbal has no row-wise grid.
    if (s.GIMBAL != Gimbal::Drone)
        return GridKind::None;
    return mode->javaScript ? GridKind::RowWiseWithJs : GridKind::RowWise;
}

// The import reports and selects the camera through the planner.
struct PlannerImportHost : ImportHost {
    void status(const QString& message) override { onStatus(message); }
    void information(const QString& title, const QString& text) override { onInformation(title, text); }
    void warning(const QString& title, const QString& text) override { onWarning(title, text); }
    void selectCameraRow(int row) override { onSelectCamera(row); }
    void recomputeLens() override { onLensChanged(); }

    std::function<void(const QString&)> onStatus;
    std::function<void(const QString&, const QString&)> onInformation;
    std::function<void(const QString&, const QString&)> onWarning;
    std::function<void(int)> onSelectCamera;
    std::function<void()> onLensChanged;
};

}  // namespace

// Returns null for an index outside the table, including the -1 of a list without a current item,
// so callers must test the result. The pointer goes into a constant table and stays valid.
const AppMode* appModeAt(int index)
{
    return index >= 0 && index < static_cast<int>(kAppModes.size()) ? &kAppModes[static_cast<size_t>(index)] : nullptr;
}

ControlKind controlKind(Control c) { return rowOf(c).kind; }
const char* controlObjectName(Control c) { return rowOf(c).objectName; }

// The other menu actions that go with a command, by object name: the three mission saves belong to
// the Hugin project's command. For other controls the list is empty.
QStringList commandsOfferedWith(Control c)
{
    if (c == Control::SaveHugin)
        return {QStringLiteral("actionSave_Litchi"), QStringLiteral("actionSave_KMZ"), QStringLiteral("actionSave_QGC")};
    return {};
}

Planner::Planner(const Services& services, QObject* parent)
    : QObject(parent), services_(services), lensFocals_(LENS_FOCAL_LENGTHS)
{
    // Copies the start states directly instead of through setValue, so no handler runs and nothing
    // is reported while the object is still being built.
    for (const ControlRow& row : controlRows())
        controls_[index(row.control)] = row.start;
    state_.documentsFolder = services_.documentsFolder;
    state_.PLATFORM = services_.facts.platformName;
    state_.START_TIME = stampText(services_.clock->now());
    state_.END_TIME = state_.START_TIME;
    // The preview is 540 pixels wide for the whole turn.
    state_.SCALE = 540 / 360.0;
    // Added to each point size: the document is shown at 10 points on Windows and 14 elsewhere,
    // the help at 9 and 13.
    fontIncrement_ = services_.facts.platformName == QLatin1String("Windows") ? 0 : 4;
}

// The first planning pass, separate from the constructor so that receivers can be connected before
// its signals are sent. The overlap is set before optimize, which takes it into the estimate; no
// plan is created yet.
void Planner::start()
{
    showHelp();
    setValue(Control::Overlap, 30);
    readOut();
    optimize();
    setEnabled(Control::ZoomLabel, false);
}

// ---- events ---------------------------------------------------------------------

void Planner::status(const QString& text)
{
    status_ = text;
    emit statusChanged(text);
}

// Callers store the new state first, so a receiver that reads the control back gets the new value.
void Planner::reportControl(Control c)
{
    emit controlChanged(c);
    // The overlap and the tilt re-plan nothing: the preview still has to say at once
    // that the plan shown was made for other settings.
    if (c == Control::Overlap || c == Control::Tilt)
        emit previewMarkChanged();
}

// ---- choices --------------------------------------------------------------------

QString Planner::currentText(Control c) const
{
    const ControlState& s = control(c);
    return s.value >= 0 && s.value < s.items.size() ? s.items[s.value] : QString();
}

// Brings the value into the control's range, then stores, reports and handles it. It does not look
// at enabled, so the planner's own code can set a control the user cannot change, as loadGo4 does
// with the tilt; user input goes through change, which checks.
void Planner::setValue(Control c, int value)
{
    ControlState& s = mutableControl(c);
    switch (controlKind(c)) {
    case ControlKind::Number:
        value = qBound(s.minimum, value, s.maximum);
        break;
    case ControlKind::List:
        // As a combo box: an index without an item leaves none current.
        if (value < 0 || value >= s.items.size())
            value = -1;
        break;
    case ControlKind::Box:
        value = value != 0 ? 1 : 0;
        break;
    case ControlKind::Label:
    case ControlKind::Command:
        return;
    }
    // An unchanged value ends here without a report or a handler. This stops the recursion when a
    // handler sets controls, and it means that code which needs the handler's effects in every
    // case must produce them itself.
    if (value == s.value)
        return;
    // Must be stored before the report and the handler, since both lead to code that reads the
    // control again.
    s.value = value;
    reportControl(c);
    runChangeOf(c);
}

// Applies a choice from outside and returns an empty string when it was taken, else the reason for
// the refusal. Unlike setValue it refuses a value out of range instead of clamping it: 30 columns
// at the starting range gives "30 lies outside the column slider's range, 6 to 25".
QString Planner::change(Control c, int value, const QString& typed)
{
    const ControlState& s = control(c);
    const QString name = QString::fromUtf8(rowOf(c).refusalName);
    switch (controlKind(c)) {
    case ControlKind::Number:
    case ControlKind::List:
        if (value < s.minimum || value > s.maximum)
            return QStringLiteral("%1 lies outside the %2 range, %3 to %4").arg(typed, name).arg(s.minimum).arg(s.maximum);
        break;
    case ControlKind::Box:
        // No range check is needed for a box: setValue turns each value other than 0 into 1.
        break;
    case ControlKind::Label:
    case ControlKind::Command:
        return QStringLiteral("the %1 is no choice").arg(QLatin1String(rowOf(c).objectName));
    }
    // A list takes a choice even while it is disabled, as the window's code chooses
    // the camera of an import or a GO4 entry.
    if (!s.enabled && controlKind(c) != ControlKind::List)
        return QStringLiteral("the %1 cannot be changed now").arg(name);
    setValue(c, value);
    return QString();
}

// Changes a number's limits and pulls its value inside them. If the value has to move, its handler
// runs as for a user's change: 24 in a new range of 30 to 75 becomes 30. If it stays, the control
// is still reported so that the new limits can be shown.
void Planner::setRange(Control c, int minimum, int maximum)
{
    if (controlKind(c) != ControlKind::Number)
        return;
    ControlState& s = mutableControl(c);
    // A maximum below the minimum is raised to it, since qBound needs its limits in order.
    maximum = std::max(minimum, maximum);
    if (s.minimum == minimum && s.maximum == maximum)
        return;
    s.minimum = minimum;
    s.maximum = maximum;
    const int clamped = qBound(minimum, s.value, maximum);
    if (clamped == s.value) {
        reportControl(c);
        return;
    }
    s.value = clamped;
    reportControl(c);
    runChangeOf(c);
}

// Reports a real change only and runs no handler, so readOut can call it on every pass without
// setting off another.
void Planner::setEnabled(Control c, bool on)
{
    ControlState& s = mutableControl(c);
    if (s.enabled == on)
        return;
    s.enabled = on;
    reportControl(c);
}

void Planner::setText(Control c, const QString& text)
{
    ControlState& s = mutableControl(c);
    if (s.text == text)
        return;
    s.text = text;
    reportControl(c);
}

// Sorts the controls by how much a change undoes. Camera and distortion drop the plan, the second
// group makes a new one at once, and the third only updates the state and leaves the plan in
// place, which outdatedPlanQuestionText can then point out.
void Planner::runChangeOf(Control c)
{
    switch (c) {
    case Control::Camera:
    case Control::Distortion:
        dropPlanAndReestimate();
        break;
    case Control::App:
    case Control::Lens:
    case Control::Zenith:
    case Control::Zoom:
        replan();
        break;
    case Control::Columns:
    case Control::Rows:
    case Control::Nadir:
    case Control::Osmo:
    case Control::Linear:
    case Control::Portrait:
    case Control::Aeb:
        readOut();
        break;
    case Control::Tilt:
        overrideTilt();
        break;
    case Control::Overlap:
        // Only Optimize takes the overlap; the preview still has to say at once that
        // the plan shown was made for another.
    case Control::ColumnsLabel:
    case Control::RowsLabel:
    case Control::TiltLabel:
    case Control::ZoomLabel:
    case Control::SaveJavaScript:
    case Control::SaveHugin:
    case Control::ComparePlan:
    case Control::Stitch:
    case Control::SaveExtraShots:
        break;
    }
}

// Without a current lens item the focal length already in the state is kept.
double Planner::lensFocal() const
{
    const int idx = value(Control::Lens);
    return idx >= 0 && idx < static_cast<int>(lensFocals_.size()) ? lensFocals_[static_cast<size_t>(idx)] : state_.FOCAL;
}

// ---- handlers -------------------------------------------------------------------

void Planner::readOut()
{
    // Copies the controls into the state and adjusts which controls can be used. It may run within
    // itself or within optimize, so it must depend on nothing but the controls and state_, and
    // give the same result when repeated.
    PlanState& s = state_;
    s.COLUMNS = value(Control::Columns);
    s.ROWS = value(Control::Rows);

    const int camIdx = value(Control::Camera);
    // With no camera current the code in the state stays, and the traits below are taken from
    // that.
    if (camIdx >= 0 && camIdx < static_cast<int>(kCameras.size()))
        s.CAMERA = QString::fromLatin1(kCameras[static_cast<size_t>(camIdx)].code);

    const CameraTraits traits = cameraTraits(s.CAMERA);
    if (traits.lens == LensKind::Interchangeable) {
        setEnabled(Control::Lens, true);
        s.FOCAL = lensFocal();
    } else {
        setEnabled(Control::Lens, false);
    }

    setEnabled(Control::Portrait, traits.portrait);

    if (traits.lens == LensKind::Zoom) {
        setEnabled(Control::Zoom, true);
        setEnabled(Control::ZoomLabel, true);
        setText(Control::ZoomLabel, num::intText(value(Control::Zoom)) + QStringLiteral("mm"));
    } else {
        setEnabled(Control::Zoom, false);
        setEnabled(Control::ZoomLabel, false);
    }

    s.PORTRAIT = isChecked(Control::Portrait);
    // The portrait setting is also kept as a roll of 90 degrees, so the two must change together.
    s.ROLL = s.PORTRAIT ? 90 : 0;
    s.NADIR = isChecked(Control::Nadir);
    s.ZENITH_INDEX = value(Control::Zenith);
    s.ZENITH_SHOTS = zenithShots(s.ZENITH_INDEX);
    s.GIMBAL = isChecked(Control::Osmo) ? Gimbal::Osmo : Gimbal::Drone;
    s.DISTORTION = isChecked(Control::Distortion);
    s.AEB = isChecked(Control::Aeb);
    setText(Control::ColumnsLabel, num::intText(value(Control::Columns)));
    setText(Control::RowsLabel, num::intText(value(Control::Rows)));

    // Cleared first because without a current app item the block below is skipped, and an earlier
    // mode's split would remain.
    s.SPLIT = false;
    if (const AppMode* mode = appModeAt(value(Control::App))) {
        s.GRID_DIRECTION = mode->gridDirection;
        // The linear box always shows the mode's own layout; putting it back runs this
        // read-out once more, inside this one.
        setChecked(Control::Linear, !mode->rowWise);
        s.RASTER = mode->rowWise ? Raster::Spherical : Raster::Linear;
        s.SPLIT = mode->split;
    }

    // Comes after the camera, lens and mode are in the state, since the derivations work on it;
    // the repaint and the status line then see the finished result.
    recomputeLens();
    emit repaintRequested();
    status(readOutStatus(s));
}

// Derives lens and field of view anew while keeping the tilt in force: whatever the derivations
// leave in MAX_TILT, TILT_OVERRIDE replaces it. optimize goes the other way and makes the derived
// tilt the new override.
void Planner::recomputeLens()
{
    deriveLens(state_, lensFocal(), value(Control::Zoom));
    state_.OVERLAP = value(Control::Overlap);
    deriveFieldOfView(state_);
    if (state_.TILT_OVERRIDE != state_.MAX_TILT)
        state_.MAX_TILT = state_.TILT_OVERRIDE;
}

void Planner::optimize()
{
    deriveLens(state_, lensFocal(), value(Control::Zoom));
    state_.OVERLAP = value(Control::Overlap);
    deriveFieldOfView(state_);
    // Has to precede the setValue calls below. A changed column or row count runs readOut and with
    // it recomputeLens, which would otherwise put the previous override back into MAX_TILT before
    // the tilt control takes it.
    state_.TILT_OVERRIDE = state_.MAX_TILT;

    // Kept as a local value because setting the columns can run a read-out that writes the state
    // before the rows are set.
    const GridEstimate grid = estimateGrid(state_);
    // The controls clamp the estimate to their ranges: an estimate of 4 columns becomes 6 at the
    // starting limits.
    setValue(Control::Columns, grid.columns);
    setValue(Control::Rows, grid.rows);
    setValue(Control::Tilt, state_.MAX_TILT);

    // The labels are written here as well, because setValue runs no handler when the estimate
    // equals the value already set.
    setText(Control::ColumnsLabel, num::intText(value(Control::Columns)));
    setText(Control::RowsLabel, num::intText(value(Control::Rows)));
    setText(Control::TiltLabel, degreesText(value(Control::Tilt)));
    emit repaintRequested();
    status(estimateStatus(state_));
}

void Planner::createXml()
{
    // The hand-held gimbal has no row-wise grid: nothing would be made, and the plan
    // left in place would pass for the new one.
    if (findCameraRow(state_.CAMERA) >= 0 && state_.GIMBAL == Gimbal::Osmo
        && rowWiseMode(state_, value(Control::App))) {
        emit information(QStringLiteral("Create XML"),
                QStringLiteral("The hand-held OSMO gimbal plans column by column only: choose an up down mode "
                               "(Litchi up down linear or tarvio up down linear) for it.\n\n"
                               "No plan was made; the previous plan is unchanged."));
        return;
    }
    // An unknown camera also arrives here; createPlan turns it away without changing anything.
    createPlan();
}

// Lays out the grid for the state as last read out, shows the document, and returns true if a grid
// was made. It does not read the controls into the state itself, so readOut must have run for the
// current mode. replan calls it directly, without the message createXml gives for the hand-held
// gimbal, so GridKind::None can occur here.
bool Planner::createPlan()
{
    if (findCameraRow(state_.CAMERA) < 0)
        return false;
    status(QStringLiteral("Create file..."));
    // Withdrawn before the layout and given back only by a row-wise mode with JavaScript, so the
    // command cannot remain from an earlier plan.
    setEnabled(Control::SaveJavaScript, false);
    deriveLensForCreate(state_, value(Control::Zoom));

    const Clock& clock = *services_.clock;
    const GridKind grid = gridFor(state_, value(Control::App));
    switch (grid) {
    case GridKind::ColumnWise:
        shootColumnWise(state_, clock, state_.COLUMNS, state_.ROWS);
        break;
    case GridKind::RowWise:
    case GridKind::RowWiseWithJs:
        shootRowWise(state_, clock, state_.COLUMNS, state_.ROWS);
        setEnabled(Control::SaveJavaScript, grid == GridKind::RowWiseWithJs);
        break;
    case GridKind::None:
        break;
    }

    status(QStringLiteral("XML file created in your home folder"));
    planReplaced();
    showDocument(QStringLiteral("Courier New"), 10 + fontIncrement_);
    // Without a grid the earlier settings stay remembered, so the document is not taken as made
    // for the current ones. They are recorded before the repaint is requested, so a check made on
    // that signal compares with the new plan's settings.
    if (grid != GridKind::None)
        planMadeFor_ = currentSettings();
    emit repaintRequested();
    status(simulateStatus(state_));
    return grid != GridKind::None;
}

// Makes a new plan right after a choice. The read-out must come first, as it stores the mode that
// createPlan looks for, and the estimate second, as it sets the grid to lay out.
void Planner::replan()
{
    // A Generic direction blocks replanning and, in dropPlanAndReestimate, dropping the plan.
    // importFolder sets the direction to None on each way out, so the block does not outlast an
    // import.
    if (state_.GRID_DIRECTION == GridDirection::Generic)
        return;
    readOut();
    optimize();
    // Undoes the lock that loadGo4 puts on the tilt.
    setEnabled(Control::Tilt, true);
    createPlan();
}

// Empties the plan but leaves document_ and planMadeFor_ alone: the old text stays on show and is
// still compared with the settings it was made for.
void Planner::dropPlanAndReestimate()
{
    if (state_.GRID_DIRECTION == GridDirection::Generic)
        return;
    state_.plan = Plan{};
    planReplaced();
    readOut();
    optimize();
}

void Planner::overrideTilt()
{
    // The override must be stored before recomputeLens, which copies it to MAX_TILT. With the
    // slider at 40 the tilt stays 40 whatever the lens would give; columns and rows are not
    // estimated again.
    state_.TILT_OVERRIDE = value(Control::Tilt);
    setText(Control::TiltLabel, degreesText(value(Control::Tilt)));
    recomputeLens();
}

void Planner::planReplaced()
{
    setEnabled(Control::SaveHugin, files_.offersHuginProject());
    // Only images can be compared with what was planned for them, or stitched.
    setEnabled(Control::ComparePlan, coverageCheck_.offersComparison());
    setEnabled(Control::Stitch, !importedFolder().isEmpty());
    coverageCheck_.planReplaced();
    // Sent last, so receivers find the commands and the coverage check already brought up to date.
    emit planChanged();
}

// ---- the text area -----------------------------------------------------------------

void Planner::showDocument(const QString& family, int points)
{
    // Takes a copy of XMLTEXT, so a later change of the state's text is not shown until this is
    // called again.
    document_ = ShownDocument{state_.XMLTEXT, family, points};
    emit documentShown();
}

void Planner::showHelp()
{
    // The help takes the place of the document text in the state, while state_.plan keeps its
    // shots.
    state_.XMLTEXT = helpText();
    showDocument(QStringLiteral("Arial"), 9 + fontIncrement_);
}

// Loads a fixed GO4 entry in place of a planned grid. Camera and tilt are set before the document
// is built, because choosing the camera can drop the plan and run an estimate that changes the
// tilt.
void Planner::loadGo4(Go4Entry entry)
{
    const Go4EntryInfo info = go4Info(entry);
    state_.CAMERA = QString::fromLatin1(info.code);
    const int row = findCameraRow(state_.CAMERA);
    // An entry's camera need not be in the list. Then the list keeps its item and only the state
    // holds the entry's code.
    if (row >= 0)
        setValue(Control::Camera, row);
    // Needed when the camera was already current or is not listed, as no handler has then derived
    // the lens.
    recomputeLens();
    setValue(Control::Tilt, info.tilt);
    setEnabled(Control::Tilt, false);
    setText(Control::TiltLabel, degreesText(value(Control::Tilt)));
    buildGo4Document(state_, *services_.clock, entry);
    planReplaced();
    // The entry was not made from the controls, so there are no settings it could be outdated
    // against.
    planMadeFor_.reset();
    showDocument(QStringLiteral("Courier New"), 10 + fontIncrement_);
    if (entry == Go4Entry::Mavic2Zoom) {
        // Must follow the camera choice, whose read-out enables the zoom for a camera with a zoom
        // lens.
        setEnabled(Control::Zoom, false);
        setEnabled(Control::ZoomLabel, false);
    }
    status(QStringLiteral("DJI GO4"));
    emit repaintRequested();
}

ImportReport Planner::importFolder(const QString& folder, const MetadataReader& reader)
{
    // The host lives only for this call, so its functions can safely hold this planner.
    PlannerImportHost host;
    host.onStatus = [this](const QString& text) { status(text); };
    host.onInformation = [this](const QString& title, const QString& text) { emit information(title, text); };
    host.onWarning = [this](const QString& title, const QString& text) { emit warning(title, text); };
    host.onSelectCamera = [this](int row) { setValue(Control::Camera, row); };
    host.onLensChanged = [this] { recomputeLens(); };
    ImportReport r;
    ImportLeftOut leftOut;
    r.outcome = runImport(state_, folder, host, reader, *services_.fileFacts, *services_.clock, &leftOut);
    r.unread = leftOut.unread;
    r.placeholdersLeftOut = leftOut.placeholders;
    QString family = QStringLiteral("Courier New");
    int points = 10 + fontIncrement_;
    switch (r.outcome) {
    case ImportOutcome::Succeeded:
        // Brings the control in line with the import's tilt. The control clamps it, and if the
        // value changes, overrideTilt makes it the tilt in force.
        setValue(Control::Tilt, state_.MAX_TILT);
        break;
    case ImportOutcome::Failed:
        // A failed import still goes on to replace the plan and the document, but its text appears
        // in the font of the help.
        family = QStringLiteral("Arial");
        points = 9 + fontIncrement_;
        break;
    case ImportOutcome::Refused:
    case ImportOutcome::FolderUnreadable:
        // These two outcomes return before the steps below, so the document shown and the settings
        // remembered for it stay.
        state_.GRID_DIRECTION = GridDirection::None;
        return r;
    }
    planReplaced();
    planMadeFor_.reset();
    showDocument(family, points);
    emit repaintRequested();
    // With None in place modeReadOut finds no mode until the next read-out stores one, and replan
    // accepts choices again.
    state_.GRID_DIRECTION = GridDirection::None;
    return r;
}

// ---- what it holds --------------------------------------------------------------

QString Planner::documentAsShown() const { return textAsTextAreaGivesItBack(document_.text); }

PlanSettings Planner::currentSettings() const
{
    // Read from the controls, not from state_, because some changes reach the state late: a new
    // overlap is not stored until the lens is next derived.
    PlanSettings s;
    s.columns = value(Control::Columns);
    s.rows = value(Control::Rows);
    const int camIdx = value(Control::Camera);
    if (camIdx >= 0 && camIdx < static_cast<int>(kCameras.size()))
        s.camera = QString::fromLatin1(kCameras[static_cast<size_t>(camIdx)].code);
    s.app = currentText(Control::App);
    s.overlap = value(Control::Overlap);
    s.tilt = value(Control::Tilt);
    s.zenith = currentText(Control::Zenith);
    s.nadir = isChecked(Control::Nadir);
    s.osmo = isChecked(Control::Osmo);
    s.linear = isChecked(Control::Linear);
    s.distortion = isChecked(Control::Distortion);
    s.portrait = isChecked(Control::Portrait);
    s.aeb = isChecked(Control::Aeb);
    s.lens = currentText(Control::Lens);
    s.zoom = value(Control::Zoom);
    return s;
}

QString Planner::outdatedPlanQuestionText() const
{
    // Empty too when no settings are remembered, as after an import or a GO4 entry.
    return planMadeFor_ ? outdatedPlanQuestion(*planMadeFor_, currentSettings()) : QString();
}

// ---- the images shown ------------------------------------------------------------

QString Planner::importedFolder() const
{
    // The first shot that has a file decides, and shots without one are passed over. An empty
    // result means that the plan holds no images, which is how planReplaced decides on the stitch
    // command.
    for (const Shot& shot : state_.plan.shots)
        if (!shot.file.isEmpty())
            return QFileInfo(shot.file).absolutePath();
    return QString();
}
