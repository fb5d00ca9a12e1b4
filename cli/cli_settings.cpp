// The rows of the command line's tables: each setting made on the planner's choice
// of the same meaning, each output the document the window's save command writes.
#include "camera.h"
#include "cli_options.h"
#include "coverage.h"
#include "estimate.h"
#include "hugin.h"
#include "mission_outputs.h"
#include "planner.h"
#include "services.h"
#include "shot.h"
#include "text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {

// The whole text must be a plain decimal integer. toInt alone would also take spaces around the
// number and a leading plus, so those are turned away here: "-3" gives -3, while "+3", " 3",
// "3.5", an empty text and a number too large for int give nothing. No range is checked; callers
// pass the number on to Planner::change or compare it with their own list.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || text.isEmpty() || text.trimmed() != text || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return n;
}

QString notANumber(const QString& value) { return QStringLiteral("'%1' is not a whole number").arg(value); }

QString cameraName(const Planner& p) { return p.currentText(Control::Camera); }

// Reads the mode the planner has now, so a refusal names the right one only when --mode was
// applied before the setting that refuses.
QString modeName(const Planner& p)
{
    return QStringLiteral("app mode %1 (%2)").arg(p.value(Control::App)).arg(p.currentText(Control::App));
}

// A number set as a user would, within its range while the control is enabled.
QString setNumber(Planner& p, Control c, const QString& value)
{
    const std::optional<int> n = wholeNumber(value);
    if (!n)
        return notANumber(value);
    return p.change(c, *n, value);
}

int itemCount(const Planner& p, Control c) { return p.control(c).items.size(); }

// The typed text goes along with the index because the two can differ: a camera given by name
// reaches change() as the row found plus the user's own words.
QString selectIndex(Planner& p, Control c, int index, const QString& typed) { return p.change(c, index, typed); }

// Outer spaces are dropped, inner runs of spaces count as one and case is ignored, so " mavic
// PRO" equals "Mavic Pro".
bool sameName(const QString& a, const QString& b) { return a.simplified().compare(b.simplified(), Qt::CaseInsensitive) == 0; }

// The camera list's row a user's text names: its index, its name as the list shows it,
// its catalogue code, or a model code its images carry in their EXIF; nothing for none.
std::optional<int> cameraRowNamed(const Planner& p, const QString& value)
{
    // A number is taken as an index before any name is tried, and it is returned without a range
    // check, even when negative. A camera whose name or code were only digits could therefore not
    // be found by it.
    if (const std::optional<int> n = wholeNumber(value))
        return *n;
    // From here the first match wins, and the sources are tried from the most visible to the
    // least: a name in the list beats a catalogue code, which beats an image model.
    const QStringList names = p.control(Control::Camera).items;
    for (int i = 0; i < names.size(); ++i)
        if (sameName(value, names[i]))
            return i;
    // The position in kCameras is handed back as a row of the camera list, so both must keep the
    // same order; a list sorted or filtered differently would select another camera.
    for (size_t i = 0; i < kCameras.size(); ++i)
        if (sameName(value, QLatin1String(kCameras[i].code)))
            return static_cast<int>(i);
    // If several cameras share an image model, the one that comes first in the catalogue is taken.
    for (size_t i = 0; i < kCameras.size(); ++i)
        for (const QString& model : modelCodesOf(QLatin1String(kCameras[i].code)))
            if (sameName(value, model))
                return static_cast<int>(i);
    return std::nullopt;
}

QString applyCamera(Planner& p, const QString& value)
{
    const std::optional<int> row = cameraRowNamed(p, value);
    if (!row)
        return QStringLiteral("'%1' is neither an index of the camera list nor a camera's name, code or image model (see --help)")
            .arg(value);
    return selectIndex(p, Control::Camera, *row, value);
}

// Unlike the camera, a mode is taken by index alone; whether the index exists is left to change().
QString applyMode(Planner& p, const QString& value)
{
    const std::optional<int> n = wholeNumber(value);
    if (!n)
        return notANumber(value);
    return selectIndex(p, Control::App, *n, value);
}

// The user gives a number of shots, but the control wants a position in its list, so the positions
// are searched for the one whose zenithShots() equals the number.
QString applyZenith(Planner& p, const QString& value)
{
    const std::optional<int> n = wholeNumber(value);
    // The test of n in the loop's condition also guards *n: a text that is no number skips the
    // loop and gets the same refusal as a number that is no choice.
    for (int i = 0; n && i < itemCount(p, Control::Zenith); ++i)
        if (zenithShots(i) == *n)
            return selectIndex(p, Control::Zenith, i, value);
    return QStringLiteral("'%1' is not one of the zenith choices 0, 2, 5 and 9").arg(value);
}

// One option serves two controls: cameras with interchangeable lenses take a focal length from
// their list, zoom cameras a value in a range. Which one applies depends on what the chosen camera
// enables, so --camera has to be applied first.
QString applyZoom(Planner& p, const QString& value)
{
    // Parsed before the camera is looked at, so a text that is no number is told as such even for
    // a fixed lens.
    const std::optional<int> n = wholeNumber(value);
    if (!n)
        return notANumber(value);
    if (p.isEnabled(Control::Lens)) {
        QStringList lenses;
        const auto& focals = p.lensFocalLengths();
        // The lens must match exactly; nothing is rounded to the nearest one. The lengths passed
        // over are collected for the refusal: with lenses of 24 and 35 mm, 50 runs through both
        // and the message lists "24, 35". The index in focals is used as the row of the lens
        // control, so their orders must agree.
        for (size_t i = 0; i < focals.size(); ++i) {
            if (focals[i] == *n)
                return selectIndex(p, Control::Lens, static_cast<int>(i), value);
            lenses << QString::number(focals[i]);
        }
        return QStringLiteral("the %1 takes the lenses %2 mm, not %3")
            .arg(cameraName(p), lenses.join(QStringLiteral(", ")), value);
    }
    // Reached only when no lens can be chosen. setNumber parses the text again, and change() then
    // judges the range.
    if (p.isEnabled(Control::Zoom))
        return setNumber(p, Control::Zoom, value);
    return QStringLiteral("the %1 has a fixed lens").arg(cameraName(p));
}

// The modes that lay out a plan for the hand-held gimbal: the column-wise ones.
bool modeMakesOsmoPlans(int appIndex)
{
    // An index without a mode gives a null pointer, which counts as a mode that makes no such
    // plan.
    const AppMode* mode = appModeAt(appIndex);
    return mode && !mode->rowWise;
}

QString applyOsmo(Planner& p, const QString&)
{
    // Asked before the box is touched, so a refused --osmo leaves the planner as it was. The mode
    // read here is the one --mode has set, as that row stands earlier in the table.
    if (!modeMakesOsmoPlans(p.value(Control::App)))
        return QStringLiteral("%1 makes no plan for the OSMO gimbal; the up-down modes 0 and 2 do").arg(modeName(p));
    p.setChecked(Control::Osmo, true);
    return QString();
}

// Works the other way round from applyOsmo: the box is set first and then read back, and a box
// that did not stay checked is the refusal.
QString applyLinear(Planner& p, const QString&)
{
    p.setChecked(Control::Linear, true);
    // The read-out puts the box back to the mode's own layout.
    if (!p.isChecked(Control::Linear))
        return QStringLiteral("%1 lays its shots out row by row; the up-down modes 0 and 2 are linear")
            .arg(modeName(p));
    return QString();
}

// Boxes go through change() as 1 or 0, so a refusal comes back as text, just as for numbers. The
// typed text is empty because these options have no value.
QString check(Planner& p, Control c, bool on) { return p.change(c, on ? 1 : 0, QString()); }

QString applyDistortion(Planner& p, const QString&) { return check(p, Control::Distortion, true); }

QString applyPortrait(Planner& p, const QString&)
{
    // Tested here so that the refusal can name the camera.
    if (!p.isEnabled(Control::Portrait))
        return QStringLiteral("the %1 has no portrait mode").arg(cameraName(p));
    return check(p, Control::Portrait, true);
}

QString applyAeb(Planner& p, const QString&) { return check(p, Control::Aeb, true); }

// The option takes something away: the control stands for the nadir shot itself, so it is switched
// off.
QString applyNoNadir(Planner& p, const QString&) { return check(p, Control::Nadir, false); }

QString applyOverlap(Planner& p, const QString& value)
{
    // A refused overlap returns before Optimize, which would otherwise recompute the plan from the
    // old overlap.
    const QString refused = setNumber(p, Control::Overlap, value);
    if (!refused.isEmpty())
        return refused;
    // Must follow the new overlap. The rows for --columns and --rows come later in the table, so
    // numbers given there are applied after Optimize and not before it.
    p.optimize();
    return QString();
}

QString applyMaxTilt(Planner& p, const QString& value) { return setNumber(p, Control::Tilt, value); }
QString applyColumns(Planner& p, const QString& value) { return setNumber(p, Control::Columns, value); }
QString applyRows(Planner& p, const QString& value) { return setNumber(p, Control::Rows, value); }

Document xmlDocument(const OutputSource& o, const QString&)
{
    // XML is the one format that is given the document as shown; the CSV and JavaScript calls
    // below pass an empty text instead.
    return Document{o.planner.files().savedBytes(SavedText::Xml, o.planner.documentAsShown()), QString(), false};
}
Document csvDocument(const OutputSource& o, const QString&)
{
    return Document{o.planner.files().savedBytes(SavedText::Csv, QString()), QString(), false};
}

Document javaScriptDocument(const OutputSource& o, const QString&)
{
    // Availability is taken from the save control, so the command line and the window agree on
    // which plans have a mission. This refusal carries true as its last value, while the failures
    // of the preview and the Hugin project below carry false.
    if (!o.planner.isEnabled(Control::SaveJavaScript))
        return Document{QByteArray(),
            QStringLiteral("only the tarvio spherical modes 3 and 4 without --osmo make a JavaScript mission"), true};
    return Document{o.planner.files().savedBytes(SavedText::JavaScript, QString()), QString(), false};
}

Document svgDocument(const OutputSource& o, const QString&)
{
    const QByteArray svg = svgPreviewBytes(o.planner.state(), o.frame, o.background);
    // Empty bytes are the only sign of a failed drawing, so they are turned into a message here.
    return Document{svg, svg.isEmpty() ? QStringLiteral("the preview could not be drawn") : QString(), false};
}

Document ptoDocument(const OutputSource& o, const QString& file)
{
    // Without this test an empty plan would go on to the project writer; the reason is returned in
    // place of a file.
    if (!o.planner.files().offersHuginProject())
        return Document{QByteArray(), QStringLiteral("no shots, so no Hugin project was written"), false};
    // Imported shots name their images relative to where the project goes (standard
    // output: the current folder).
    const QString where = file == QLatin1String("-") ? QDir::current().filePath(QStringLiteral("project.pto"))
                                                     : QFileInfo(file).absoluteFilePath();
    // The path must be absolute for relative image names to be worked out: "out/p.pto" given in
    // /home/u becomes /home/u/out/p.pto. The image sizes are fetched through the callback, and an
    // image that cannot be read yields an invalid size.
    const PtoProject project =
        o.planner.files().huginProject(where, [](const QString& image) { return QImageReader(image).size(); });
    return Document{project.text, project.error, false};
}

Document coverageDocument(const OutputSource& o, const QString&)
{
    // The coverage is dereferenced without a test, so it must have been computed before. The rows
    // that need it have true as the second of their two flags; a new row that reads o.coverage
    // needs the same.
    const CoverageFacts& c = *o.coverage;
    // The comparison exists only when there were planned shots to compare with; otherwise a null
    // pointer is passed on.
    return Document{coverageJson(c.counted.coverage, &c.counted.fill, c.comparison ? &*c.comparison : nullptr,
                        c.counted.counted),
        QString(), false};
}

// The extra shots' documents, also when there are none: a plan without holes gets a
// list that says so by its length.
QString noFillReason(const FillShots& fill)
{
    // Only the status decides: Ok with an empty list is no failure, and for any other status the
    // text of fillFigures becomes the document's error.
    return fill.status == CoverageStatus::Ok ? QString() : fillFigures(fill);
}

Document fillDocument(const OutputSource& o, ExtraShotsFormat format)
{
    const FillShots& fill = o.coverage->counted.fill;
    // The bytes are made whatever the status, so a document can hold both a text and a reason.
    return Document{o.planner.files().extraShotsBytes(fill, format), noFillReason(fill), false};
}

Document fillCsvDocument(const OutputSource& o, const QString&) { return fillDocument(o, ExtraShotsFormat::Csv); }
Document fillXmlDocument(const OutputSource& o, const QString&) { return fillDocument(o, ExtraShotsFormat::Xml); }

}  // namespace

// Looks only at which options were given, not at their values, and needs no planner, so it can run
// before any setting is made.
QString settingsThatUndoEachOther(const CommandLine& line)
{
    const std::vector<SettingRow>& rows = settingRows();
    auto given = [&](const char* name) {
        // Slot i of line.settings belongs to row i of the table, so the two must keep the same
        // length and order. The names are compared by content, since comparing the char pointers
        // would compare addresses.
        for (size_t i = 0; i < rows.size(); ++i)
            if (QLatin1String(rows[i].name) == QLatin1String(name))
                return line.settings[i].has_value();
        // A name that is in no row counts as not given, so renaming an option in the table means
        // renaming it in the test below as well.
        return false;
    };
    if (given("--max-tilt") && given("--overlap"))
        return QStringLiteral("--max-tilt and --overlap: the Optimize of --overlap sets the tilt back to the "
                              "camera's own, so --max-tilt would be lost; give one of them");
    return QString();
}

// A null in place of the value's name marks an option without a value, whose function ignores its
// text. The position of a new row matters twice: it decides when the setting is applied, and it is
// the index of its slot in CommandLine::settings.
const std::vector<SettingRow>& settingRows()
{
    // In the order a user goes through the window. The estimates that camera, mode,
    // zenith, zoom and distortion run set the sliders and the tilt, so those come
    // first; the Optimize of --overlap sets the tilt back to the camera's own, as
    // in the window, so the line cannot have both --overlap and --max-tilt.
    static const std::vector<SettingRow> rows{
        {"--camera", "CAMERA", kPlanCommand,
            "camera: its index, name, code or image model in the list below (any case)",
            applyCamera},
        {"--mode", "N", kPlanCommand, "app mode: index in the app list (below)", applyMode},
        {"--zenith", "0|2|5|9", kPlanCommand, "number of zenith shots", applyZenith},
        {"--zoom", "MM", kPlanCommand, "focal length: zoom (35 mm equivalent) or lens of the camera", applyZoom},
        {"--osmo", nullptr, kPlanCommand, "hand-held OSMO gimbal", applyOsmo},
        {"--linear", nullptr, kPlanCommand,
            "linear grid; taken only by the up-down modes 0 and 2, the others lay their shots out row by row",
            applyLinear},
        {"--distortion", nullptr, kPlanCommand, "square 1:1 crop against distortion", applyDistortion},
        {"--portrait", nullptr, kPlanCommand, "portrait orientation (Mavic Pro)", applyPortrait},
        {"--aeb", nullptr, kPlanCommand | kImportCommand, "three exposure brackets per shot", applyAeb},
        {"--no-nadir", nullptr, kPlanCommand, "no nadir shot", applyNoNadir},
        {"--max-tilt", "DEG", kPlanCommand, "highest gimbal tilt, over the camera's own (not with --overlap)",
            applyMaxTilt},
        {"--overlap", "PCT", kPlanCommand,
            "picture overlap in percent, then Optimize, which sets the tilt back to the camera's own (so "
            "--max-tilt is refused with it)",
            applyOverlap},
        {"--columns", "N", kPlanCommand, "number of columns", applyColumns},
        {"--rows", "N", kPlanCommand, "number of rows", applyRows},
    };
    return rows;
}

// No two rows share a suffix, so one base name serves them all without a clash: plan.csv,
// plan.fill.csv and plan.litchi.csv are three files. The command bits say which command offers the
// output.
const std::vector<OutputRow>& outputRows()
{
    // The XML comes first: it is the document every import writes.
    static const std::vector<OutputRow> rows{
        {"--xml", ".xml", kPlanCommand | kImportCommand, "Papywizard XML, as \"Save XML ...\" writes it", false,
            false, xmlDocument},
        {"--csv", ".csv", kPlanCommand, "CSV shot list, as \"Save CSV ...\"", false, false, csvDocument},
        {"--js", ".js", kPlanCommand, "JavaScript mission, as \"Save JS ...\"", false,
            false, javaScriptDocument},
        {"--svg", ".svg", kPlanCommand | kImportCommand, "sphere preview, as \"Save SVG ...\"", true,
            false, svgDocument},
        {"--pto", ".pto", kPlanCommand | kImportCommand, "Hugin project template of the plan", false, false,
            ptoDocument, "Hugin project of the imported images, as \"Save Hugin project\""},
        {"--coverage-json", ".coverage.json", kPlanCommand | kImportCommand,
            "sphere coverage: covered share, holes with their extent, shared share per shot, the extra shots "
            "and the unreachable share (with --against: the missing planned shots and the unplanned images)",
            false, true, coverageDocument},
        {"--fill-csv", ".fill.csv", kPlanCommand | kImportCommand,
            "the extra shots that close the coverage's holes, as a CSV shot list", false, true, fillCsvDocument},
        {"--fill-xml", ".fill.xml", kPlanCommand | kImportCommand,
            "the same extra shots as a Papywizard XML document", false, true, fillXmlDocument},
        // The missions report no coverage, but the extra and missing shots they may fly
        // come with it.
        {"--litchi", ".litchi.csv", kPlanCommand | kImportCommand,
            "Litchi waypoint mission (CSV) of --mission-of's shots at --at; past 99 waypoints "
            "several missions FILE-1, FILE-2, ... flown one after the other", false, true, litchiDocument},
        {"--kmz", ".kmz", kPlanCommand | kImportCommand,
            "DJI waypoint mission (WPML KMZ) for DJI Pilot 2, or to replace a DJI Fly mission", false, true,
            kmzDocument},
        {"--qgc-plan", ".plan", kPlanCommand | kImportCommand,
            "QGroundControl plan (PX4, ArduPilot) of the same shots", false, true, qgcPlanDocument},
    };
    return rows;
}
