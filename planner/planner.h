#pragma once
// The planner: the user's choices as the window's controls hold them (each with its
// range, enabled state and item list), and everything the window's handlers do with
// them. It owns the planning state, the plan, the documents, the status texts and the
// messages it would show. The window and the command line are two views of it: they
// hand it the user's changes and show what it reports. Two parts of it have classes
// of their own: the coverage and comparison (coverageCheck()) and the files (files()).
//
// A choice behaves as its control does: a value outside the range is clamped, a
// range change clamps the value, and a change is reported - and runs what the window
// wired to that control - only when the value really changes. The handlers nest
// through these changes in the order the window's signals have always run them.
#include "coverage_check.h"
#include "exifimport.h"
#include "go4.h"
#include "hugin.h"
#include "plan_files.h"
#include "plan_settings.h"
#include "planstate.h"
#include "services.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Clock;
class MetadataReader;
struct FillShots;

// The window's controls that the planner holds, by what they choose.
enum class Control {
    // Numbers with a range: sliders and the overlap box.
    Columns,  // horizontalSlider_H
    Rows,     // verticalSlider_V
    Tilt,     // verticalSlider_MG
    Zoom,     // verticalSlider_ZO
    Overlap,  // spinBoxCut
    // Item lists: the value is the index of the current item.
    Camera,  // comboBox_D
    App,     // comboBox_P
    Lens,    // comboBox_F
    Zenith,  // comboBox_Z
    // Check boxes: the value is 1 when checked.
    Nadir,       // checkBox_nadir
    Osmo,        // checkBox_O
    Linear,      // checkBox_lin
    Distortion,  // checkBox_dis
    Portrait,    // checkBox_MavP
    Aeb,         // checkBox_AEB
    // Texts beside the sliders.
    ColumnsLabel,  // label_H
    RowsLabel,     // label_V
    TiltLabel,     // label_MG
    ZoomLabel,     // label_ZO
    // Commands that are only offered for some plans.
    SaveJavaScript,  // actionSave_JavaScript
    SaveHugin,       // actionSave_Hugin
    ComparePlan,     // actionCompare_plan
    Stitch,          // actionStitch
    SaveExtraShots,  // actionSave_fill_shots: while the coverage is shown and has extra shots
};
constexpr int kControlCount = static_cast<int>(Control::SaveExtraShots) + 1;

enum class ControlKind { Number, List, Box, Label, Command };

struct ControlState {
    int value = 0;
    int minimum = 0;
    int maximum = 0;
    bool enabled = true;
    QStringList items;  // lists
    QString text;       // labels
};

// The control's kind and the object name the window's form gives it.
ControlKind controlKind(Control c);
const char* controlObjectName(Control c);
// The object names of the commands that are offered exactly when `c` is, without a
// state of their own: the waypoint missions fly what a Hugin project holds.
QStringList commandsOfferedWith(Control c);

// The text area's content as the planner last showed it.
struct ShownDocument {
    QString text;
    QString fontFamily;
    int fontPoints = 0;
};

// One mode of the app list, in the list's order.
struct AppMode {
    const char* name;           // the list's item
    GridDirection gridDirection;  // the mode word it leaves in the planning state
    bool rowWise;               // row by row, with the linear box off; else column by column, linear
    bool javaScript;            // the row-wise plan comes with a JavaScript mission
    bool split;                 // the split spherical layout
};
// The mode at an index of the app list; nullptr for none.
const AppMode* appModeAt(int index);

// What an import of a folder gave, as data.
// The camera list's items as the window shows them, one per catalogue row.
QStringList cameraListNames();

struct ImportReport {
    ImportOutcome outcome = ImportOutcome::Failed;
    // The images the document does not list, with the reason, in the folder's order.
    QVector<importtext::UnreadImage> unread;
    // Cloud placeholders were skipped (the folder is not synchronised).
    bool placeholdersLeftOut = false;
};

// Where the preview's drawing is anchored in a window that is set up but never shown:
// the form puts the preview at (20, 100), below the tool bar at the height of a widget
// not yet laid out, 30. On Windows the menu bar lies above it too, at a height that
// depends on the style; the SVG's shots lie on whole and half pixels, so it does not
// reach them.
inline QPoint unshownPreviewOrigin() { return QPoint(20, 100 + 30); }

class Planner : public QObject {
    Q_OBJECT
public:
    explicit Planner(const Services& services, QObject* parent = nullptr);

    // What the window does once its form is up: the help text, the overlap of 30, the
    // read-out and the estimate.
    void start();

    // ---- the choices ---------------------------------------------------------
    const ControlState& control(Control c) const { return controls_[index(c)]; }
    int value(Control c) const { return control(c).value; }
    bool isEnabled(Control c) const { return control(c).enabled; }
    bool isChecked(Control c) const { return control(c).value != 0; }
    // The current item's text of a list; empty without a current item.
    QString currentText(Control c) const;

    // A user's change (or the command line's): clamps to the range, and when the value
    // changes reports it and runs what the control's change runs.
    void setValue(Control c, int value);
    void setChecked(Control c, bool on) { setValue(c, on ? 1 : 0); }
    // A change as a user asks for it, where the control says no rather than clamping:
    // empty when made, else why it was not (a value outside the range, a control that
    // is disabled now). `typed` is the value as the user wrote it.
    QString change(Control c, int value, const QString& typed);

    // The real focal lengths (mm) of the lens list's items.
    const std::array<int, 5>& lensFocalLengths() const { return lensFocals_; }

    // ---- the handlers ----------------------------------------------------------
    // Optimize: the lens, the estimate and the sliders moved to it; the tilt goes back
    // to the camera's own.
    void optimize();
    // Create XML: refuses a row-wise mode with the hand-held gimbal with a message box,
    // else makes the plan for the settings held.
    void createXml();
    // The help text in the text area ("Readme").
    void showHelp();
    // One of the GO4 sphere patterns.
    void loadGo4(Go4Entry entry);
    // "Create XML from Exif...": the folder as the folder dialog gave it, each image
    // read once through `reader`.
    ImportReport importFolder(const QString& folder, const MetadataReader& reader);

    // ---- its parts ------------------------------------------------------------------
    // The coverage of the plan shown and its comparison with a plan.
    CoverageCheck& coverageCheck() { return coverageCheck_; }
    const CoverageCheck& coverageCheck() const { return coverageCheck_; }
    // The files: proposals, questions, bytes and what a save reports.
    PlanFiles& files() { return files_; }
    const PlanFiles& files() const { return files_; }

    // ---- what it holds -----------------------------------------------------------
    // The planning state the writers, the import and the painter work on; it changes
    // only through the planner's choices and handlers.
    const PlanState& state() const { return state_; }
    const ShownDocument& document() const { return document_; }
    // The document as the text area gives it back: its own line breaks and spaces.
    QString documentAsShown() const;
    // The status bar's message, the last one reported.
    const QString& statusText() const { return status_; }
    // 0 on Windows, 4 elsewhere: the text area's and the preview's fonts are larger.
    int fontIncrement() const { return fontIncrement_; }

    // Whether the plan shown was made for other settings than the controls show now
    // (a GO4 pattern or an import is not made from the settings).
    bool planOutdated() const { return !outdatedPlanQuestionText().isEmpty(); }
    // The folder of the imported images shown; empty while a plan is shown.
    QString importedFolder() const;

signals:
    // What the planner reports, as it happens and in that order; the window shows
    // each at once.
    void controlChanged(Control control);  // its value, range, enabled state or text
    void documentShown();                  // the text area shows document()
    void planChanged();                    // the plan's shots were replaced
    void repaintRequested();               // the window repaints
    // The preview repaints: the overlap and the tilt re-plan nothing, and the preview
    // has to say at once whether the plan shown was made for other settings.
    void previewMarkChanged();
    void statusChanged(const QString& text);  // replaces the status bar's message
    void information(const QString& title, const QString& text);  // a message box
    void warning(const QString& title, const QString& text);

private:
    friend struct PlannerInternals;  // the tests that set up a state no choice leads to
    friend class CoverageCheck;
    friend class PlanFiles;

    static int index(Control c) { return static_cast<int>(c); }
    ControlState& mutableControl(Control c) { return controls_[index(c)]; }

    void status(const QString& text);
    void reportControl(Control c);
    void setEnabled(Control c, bool on);
    void setText(Control c, const QString& text);
    // Clamps the value into the new range, with the change that follows.
    void setRange(Control c, int minimum, int maximum);
    // What the window wired to the control's change.
    void runChangeOf(Control c);

    // The read-out: the controls into the planning state, the mode words, the
    // enabled states that depend on the camera; then the lens.
    void readOut();
    // The lens recomputation for the camera held.
    void recomputeLens();
    // The change handlers: a choice that re-plans at once, one that drops the plan
    // and re-estimates, and the tilt override.
    void replan();
    void dropPlanAndReestimate();
    void overrideTilt();

    // Create XML without its question: true when a grid was made.
    bool createPlan();
    // A new plan is shown: the commands it offers, and what the last one showed dropped.
    void planReplaced();
    void showDocument(const QString& family, int points);
    double lensFocal() const;
    // The settings the controls show now.
    PlanSettings currentSettings() const;
    QString outdatedPlanQuestionText() const;

    Services services_;
    PlanState state_;
    std::array<ControlState, kControlCount> controls_;
    std::array<int, 5> lensFocals_;
    ShownDocument document_;
    QString status_;
    int fontIncrement_ = 4;
    // What the plan of the last Create XML was made for, while that plan is the one
    // shown.
    std::optional<PlanSettings> planMadeFor_;
    CoverageCheck coverageCheck_{*this};
    PlanFiles files_{*this};
};
