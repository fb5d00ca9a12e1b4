// The rows of the command line's tables: each setting made on the window control of
// the same meaning, each output taken from the window's own save command.
#include "camera.h"
#include "cli_options.h"
#include "coverage.h"
#include "estimate.h"
#include "hugin.h"
#include "mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Stricter than toInt, which by itself accepts surrounding blanks and a leading plus: " 5" and
// "+5" are refused here, while "-5" passes and is left to the callers' range checks. A number too
// large for an int also comes back empty, because toInt clears ok on overflow.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || text.isEmpty() || text.trimmed() != text || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return n;
}

QString notANumber(const QString& value) { return QStringLiteral("'%1' is not a whole number").arg(value); }

// The caller passes `what` as a possessive, since the word range follows it: "camera list's" gives
// "99 lies outside the camera list's range, 0 to ...". The two texts go in with one arg call, then
// the limits fill the remaining markers from the lowest number up, so low has to come before high.
QString outOfRange(const QString& value, int low, int high, const char* what)
{
    return QStringLiteral("%1 lies outside the %2 range, %3 to %4").arg(value, QLatin1String(what)).arg(low).arg(high);
}

QString cameraName(const MainWindow& w) { return w.comboBox_D->currentText(); }

// Reads the current selection, so a refusal names the mode that is set when the option is applied.
QString modeName(const MainWindow& w)
{
    return QStringLiteral("app mode %1 (%2)").arg(w.comboBox_P->currentIndex()).arg(w.comboBox_P->currentText());
}

// A slider or spin box set to a number within its range.
template <typename Control>
QString setNumber(Control* control, const QString& value, const char* what)
{
    // Every path of the apply functions gives an empty string for success and the reason for a
    // refusal otherwise, so a caller tests isEmpty rather than a flag.
    const std::optional<int> n = wholeNumber(value);
    if (!n)
        return notANumber(value);
    // Qt's setValue pulls a number outside the range to the nearest limit without a word; checking
    // first turns that into a refusal. The limits are read from the control at this moment, so
    // they are the ones left by the options applied earlier.
    if (*n < control->minimum() || *n > control->maximum())
        return outOfRange(value, control->minimum(), control->maximum(), what);
    // Being disabled stops only the user's mouse and keyboard; setValue from code would still go
    // through, so the state has to be asked.
    if (!control->isEnabled())
        return QStringLiteral("the %1 cannot be changed now").arg(QLatin1String(what));
    // The change signal goes through the window's own binding to the planner, the same path a
    // user's drag takes. A number equal to the present one emits nothing.
    control->setValue(*n);
    return QString();
}

QString selectIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    return QString();
}

// A whole number is always taken as a list index and only other text is looked up as a code, so a
// code made of digits alone could not be reached by name.
QString applyCamera(MainWindow& w, const QString& value)
{
    int row = -1;
    if (const std::optional<int> n = wholeNumber(value)) {
        if (*n < 0 || *n >= w.comboBox_D->count())
            return outOfRange(value, 0, w.comboBox_D->count() - 1, "camera list's");
        row = *n;
    } else {
        // The position in CAM is used directly as the row of the combo box, so both must stay in
        // the same order. The search ignores case, so "mav" finds MAV, and it stops at the first
        // match.
        for (size_t i = 0; i < CAM.size() && row < 0; ++i)
            if (value.compare(QLatin1String(CAM[i].code), Qt::CaseInsensitive) == 0)
                row = static_cast<int>(i);
        if (row < 0)
            return QStringLiteral("'%1' is neither an index of the camera list nor a camera code such as X3 or MAV")
                .arg(value);
    }
    return selectIndex(w.comboBox_D, row);
}

// Choosing the mode runs the window's own handler, which later options depend on: --osmo and
// --linear both look at what the mode left behind.
QString applyMode(MainWindow& w, const QString& value)
{
    const std::optional<int> n = wholeNumber(value);
    if (!n)
        return notANumber(value);
    if (*n < 0 || *n >= w.comboBox_P->count())
        return outOfRange(value, 0, w.comboBox_P->count() - 1, "app list's");
    return selectIndex(w.comboBox_P, *n);
}

// The value is a number of shots, not a row: for "5" the loop selects the entry whose zenithShots
// is 5. Text that is no whole number skips the loop and ends in the same message as a number that
// is not offered.
QString applyZenith(MainWindow& w, const QString& value)
{
    const std::optional<int> n = wholeNumber(value);
    for (int i = 0; n && i < w.comboBox_Z->count(); ++i)
        if (zenithShots(i) == *n)
            return selectIndex(w.comboBox_Z, i);
    return QStringLiteral("'%1' is not one of the zenith choices 0, 2, 5 and 9").arg(value);
}

// What the number means depends on the camera already chosen, so --camera has to be applied first.
// An enabled lens list accepts only its exact focal lengths, an enabled slider accepts its whole
// range, and with neither the lens is fixed.
QString applyZoom(MainWindow& w, const QString& value)
{
    const std::optional<int> n = wholeNumber(value);
    if (!n)
        return notANumber(value);
    if (w.comboBox_F->isEnabled()) {
        QStringList lenses;
        // Entry i of I_F belongs to row i of the lens box. The lenses passed over are collected on
        // the way, so that the refusal can list them all.
        for (size_t i = 0; i < w.I_F.size(); ++i) {
            if (w.I_F[i] == *n)
                return selectIndex(w.comboBox_F, static_cast<int>(i));
            lenses << QString::number(w.I_F[i]);
        }
        return QStringLiteral("the %1 takes the lenses %2 mm, not %3")
            .arg(cameraName(w), lenses.join(QStringLiteral(", ")), value);
    }
    if (w.verticalSlider_ZO->isEnabled())
        return setNumber(w.verticalSlider_ZO, value, "zoom's");
    return QStringLiteral("the %1 has a fixed lens").arg(cameraName(w));
}

// The modes that lay out a plan for the hand-held gimbal; the others make none with it.
bool modeMakesOsmoPlans(int appIndex) { return appIndex == 0 || appIndex == 2; }

// The mode is checked before the box is touched, so a refusal leaves the window as it was.
QString applyOsmo(MainWindow& w, const QString&)
{
    if (!modeMakesOsmoPlans(w.comboBox_P->currentIndex()))
        return QStringLiteral("%1 makes no plan for the OSMO gimbal; the up-down modes 0 and 2 do").arg(modeName(w));
    w.checkBox_O->setChecked(true);
    return QString();
}

QString applyLinear(MainWindow& w, const QString&)
{
    // The window's handler runs inside setChecked, so by the next statement the box already shows
    // what the planner made of the request.
    w.checkBox_lin->setChecked(true);
    // The read-out puts the box back to the mode's own layout.
    if (!w.checkBox_lin->isChecked())
        return QStringLiteral("%1 lays its shots out row by row; the up-down modes 0 and 2 are linear")
            .arg(modeName(w));
    return QString();
}

// Serves both directions: --no-nadir passes false to clear its box, the other callers pass true.
// The enabled state is asked because setChecked works on a disabled box too.
QString check(QCheckBox* box, bool on, const QString& refusal)
{
    if (!box->isEnabled())
        return refusal;
    box->setChecked(on);
    return QString();
}

QString applyDistortion(MainWindow& w, const QString&)
{
    return check(w.checkBox_dis, true, QStringLiteral("the Distortion box cannot be changed now"));
}

QString applyPortrait(MainWindow& w, const QString&)
{
    return check(w.checkBox_MavP, true, QStringLiteral("the %1 has no portrait mode").arg(cameraName(w)));
}

QString applyAeb(MainWindow& w, const QString&)
{
    return check(w.checkBox_AEB, true, QStringLiteral("the AEB box cannot be changed now"));
}

QString applyNoNadir(MainWindow& w, const QString&)
{
    return check(w.checkBox_nadir, false, QStringLiteral("the Nadir box cannot be changed now"));
}

// Two steps in a fixed order: the overlap alone re-plans nothing, and the click then runs Optimize
// with the new value. After a refused number the click is left out, so no optimizing happens with
// the old overlap.
QString applyOverlap(MainWindow& w, const QString& value)
{
    const QString refused = setNumber(w.spinBoxCut, value, "overlap's");
    if (!refused.isEmpty())
        return refused;
    w.pushButtonOpt->click();
    return QString();
}

QString applyMaxTilt(MainWindow& w, const QString& value)
{
    return setNumber(w.verticalSlider_MG, value, "tilt slider's");
}
QString applyColumns(MainWindow& w, const QString& value)
{
    return setNumber(w.horizontalSlider_H, value, "column slider's");
}
QString applyRows(MainWindow& w, const QString& value) { return setNumber(w.verticalSlider_V, value, "row slider's"); }

Document xmlDocument(const MainWindow& w, const QString&)
{
    return Document{w.savedBytes(SavedText::Xml), QString(), false};
}
Document csvDocument(const MainWindow& w, const QString&)
{
    return Document{w.savedBytes(SavedText::Csv), QString(), false};
}

// The menu entry's enabled state decides, so the command line refuses in the same situations in
// which the window greys the entry out. This refusal is the one document here whose last field is
// true.
Document javaScriptDocument(const MainWindow& w, const QString&)
{
    if (!w.actionSave_JavaScript->isEnabled())
        return Document{QByteArray(),
            QStringLiteral("only the tarvio spherical modes 3 and 4 without --osmo make a JavaScript mission"), true};
    return Document{w.savedBytes(SavedText::JavaScript), QString(), false};
}

// Empty bytes are the sign that drawing failed, and they are turned into an error text here.
Document svgDocument(const MainWindow& w, const QString&)
{
    const QByteArray svg = w.savedSvgBytes();
    return Document{svg, svg.isEmpty() ? QStringLiteral("the preview could not be drawn") : QString(), false};
}

Document ptoDocument(const MainWindow& w, const QString& file)
{
    const Plan& plan = w.state.plan;
    if (plan.shots.isEmpty())
        return Document{QByteArray(), QStringLiteral("no shots, so no Hugin project was written"), false};
    // Imported shots name their images relative to where the project goes (standard
    // output: the current folder).
    const QString where = file == QLatin1String("-") ? QDir::current().filePath(QStringLiteral("project.pto"))
                                                                  : QFileInfo(file).absoluteFilePath();
    // The first shot decides for the whole plan: without an image file it is a planned grid and
    // gives a template, with one it is an import and gives a project. The callback asks the reader
    // for the image's size without decoding the picture.
    const PtoProject project = plan.shots.front().file.isEmpty()
        ? ptoTemplate(plan)
        : ptoProject(plan, where, [](const QString& image) { return QImageReader(image).size(); });
    return Document{project.text, project.error, false};
}

Document coverageDocument(const MainWindow& w, const QString&)
{
    return Document{coverageJson(computeCoverage(w.state.plan)), QString(), false};
}

}  // namespace

// Call it after all settings are applied, because it compares the wanted tilt with the slider's
// final position. With --max-tilt 20 and the slider back at 30 it gives the note; with the slider
// still at 20, or without the option, it gives an empty string.
QString tiltUndoneNote(const MainWindow& window, const CommandLine& line)
{
    // Entry i of line.settings belongs to row i of the table, so the two are walked with one
    // index.
    const std::vector<SettingRow>& rows = settingRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (QLatin1String(rows[i].name) != QLatin1String("--max-tilt") || !line.settings[i])
            continue;
        const int shown = window.verticalSlider_MG->value();
        if (shown != line.settings[i]->toInt())
            return QStringLiteral("--max-tilt %1: the Optimize of --overlap set the tilt back to the camera's %2")
                .arg(*line.settings[i])
                .arg(shown);
    }
    return QString();
}

// The row order is also the index into CommandLine::settings, so code that fills or reads those
// values must use this same table. A null second column marks an option without a value, and its
// apply function ignores the text it gets. The list is built on the first call and stays alive, so
// the reference may be kept.
const std::vector<SettingRow>& settingRows()
{
    // In the order a user goes through the window. The estimates that camera, mode,
    // zenith, zoom and distortion run set the sliders and the tilt, so those come
    // first; the Optimize of --overlap sets the tilt back to the camera's own, as
    // in the window, and the command line says so when it undoes --max-tilt.
    static const std::vector<SettingRow> rows{
        {"--camera", "N|CODE", kPlanCommand, "camera: index in the camera list, or its code (MAV, AIS, ...)",
            applyCamera},
        {"--mode", "N", kPlanCommand, "app mode: index in the app list (below)", applyMode},
        {"--zenith", "0|2|5|9", kPlanCommand, "number of zenith shots", applyZenith},
        {"--zoom", "MM", kPlanCommand, "focal length: zoom (35 mm equivalent) or lens of the camera", applyZoom},
        {"--osmo", nullptr, kPlanCommand, "hand-held OSMO gimbal", applyOsmo},
        {"--linear", nullptr, kPlanCommand, "linear grid (the up-down modes are)", applyLinear},
        {"--distortion", nullptr, kPlanCommand, "square 1:1 crop against distortion", applyDistortion},
        {"--portrait", nullptr, kPlanCommand, "portrait orientation (Mavic Pro)", applyPortrait},
        {"--aeb", nullptr, kPlanCommand | kImportCommand, "three exposure brackets per shot", applyAeb},
        {"--no-nadir", nullptr, kPlanCommand, "no nadir shot", applyNoNadir},
        {"--max-tilt", "DEG", kPlanCommand, "highest gimbal tilt, over the camera's own", applyMaxTilt},
        {"--overlap", "PCT", kPlanCommand, "picture overlap in percent, then Optimize (which resets the tilt)",
            applyOverlap},
        {"--columns", "N", kPlanCommand, "number of columns", applyColumns},
        {"--rows", "N", kPlanCommand, "number of rows", applyRows},
    };
    return rows;
}

// The third column is a bit mask of the commands that offer the row: CSV and JavaScript belong to
// plan alone, the other four to import as well. As with the settings, one list is built on the
// first call and shared afterwards.
const std::vector<OutputRow>& outputRows()
{
    // The XML comes first: it is the document every import writes.
    static const std::vector<OutputRow> rows{
        {"--xml", ".xml", kPlanCommand | kImportCommand, "Papywizard XML, as \"Save XML ...\" writes it", xmlDocument},
        {"--csv", ".csv", kPlanCommand, "CSV shot list, as \"Save CSV ...\"", csvDocument},
        {"--js", ".js", kPlanCommand, "JavaScript mission, as \"Save JS ...\"", javaScriptDocument},
        {"--svg", ".svg", kPlanCommand | kImportCommand, "sphere preview, as \"Save SVG ...\"", svgDocument},
        {"--pto", ".pto", kPlanCommand | kImportCommand,
            "Hugin project of the imported images, or template of the plan",
            ptoDocument},
        {"--coverage-json", ".coverage.json", kPlanCommand | kImportCommand,
            "sphere coverage: covered share, holes and shared share per shot", coverageDocument},
    };
    return rows;
}
