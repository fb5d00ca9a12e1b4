#pragma once
// The planner: the user's choices as the window's controls hold them (each with its
// range, enabled state and item list), and everything the window's handlers do with
// them. It owns the planning state, the plan, the documents, the status texts and the
// messages it would show. The window and the command line are two views of it: they
// hand it the user's changes and show what it reports.
//
// A choice behaves as its control does: a value outside the range is clamped, a
// range change clamps the value, and a change is reported - and runs what the window
// wired to that control - only when the value really changes. The handlers nest
// through these changes in the order the window's signals have always run them.
#include "exifimport.h"
#include "go4.h"
#include "hugin.h"
#include "plan_settings.h"
#include "planstate.h"
#include "services.h"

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
};
constexpr int kControlCount = static_cast<int>(Control::Stitch) + 1;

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

// What the planner reports, in the order it happens.
struct PlannerEvent {
    enum class Kind {
        ControlChanged,  // value, range or enabled state of `control`
        DocumentShown,   // the text area shows document()
        PlanChanged,     // the plan's shots were replaced
        Repaint,         // the window repaints
        Status,          // `text` replaces the status bar's message
        Information,     // a message box with `title` and `text`
        Warning,
    };
    Kind kind = Kind::Status;
    Control control = Control::Columns;
    QString title;
    QString text;
};

// The text area's content as the planner last showed it.
struct ShownDocument {
    QString text;
    QString fontFamily;
    int fontPoints = 0;
};

// A question the caller puts to the user; true answers accept.
struct Question {
    QString title;
    QString text;
    QString acceptText;
};

// The texts the save commands write.
enum class SavedText { Xml, Csv, JavaScript };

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

class Planner {
public:
    using Listener = std::function<void(const PlannerEvent&)>;

    explicit Planner(const Services& services);

    // Every event from now on goes to each listener as it happens, in the order they
    // were added. Gives the number that removes it.
    int addListener(Listener listener);
    void removeListener(int id);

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
    // Clamps the value into the new range, with the change that follows.
    void setRange(Control c, int minimum, int maximum);
    // A change as a user asks for it, where the control says no rather than clamping:
    // empty when made, else why it was not (a value outside the range, a control that
    // is disabled now). `typed` is the value as the user wrote it.
    QString change(Control c, int value, const QString& typed);

    // The real focal lengths (mm) of the lens list's items.
    const std::array<int, 5>& lensFocalLengths() const { return lensFocals_; }

    // ---- the handlers ----------------------------------------------------------
    // The read-out: the controls into the planning state, the mode words, the
    // enabled states that depend on the camera; then the lens.
    void readOut();
    // The lens recomputation for the camera held.
    void recomputeLens();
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

    // ---- what it holds -----------------------------------------------------------
    // The planning state the writers, the import and the painter work on.
    PlanState& state() { return state_; }
    const PlanState& state() const { return state_; }
    const ShownDocument& document() const { return document_; }
    // The document as the text area gives it back: its own line breaks and spaces.
    QString documentAsShown() const;
    // The status bar's message, the last one reported.
    const QString& statusText() const { return status_; }
    // 0 on Windows, 4 elsewhere: the text area's and the preview's fonts are larger.
    int fontIncrement() const { return fontIncrement_; }

    // The settings the controls show now, and whether the plan shown was made for
    // others (a GO4 pattern or an import is not made from the settings).
    PlanSettings currentSettings() const;
    bool planOutdated() const { return !outdatedPlanQuestionText().isEmpty(); }

    // ---- saving ------------------------------------------------------------------
    // Where a file dialog starts: the last folder used while it exists, else home.
    QString startFolder() const;
    // The file name a save dialog proposes.
    QString proposedPath(SavedText which) const;
    // A Hugin project: an import's beside its images, named for their folder; a plan's
    // beside its document.
    QString proposedHuginPath() const;
    // The folder of the imported images shown; empty while a plan is shown.
    QString importedFolder() const;
    // Where the extra shots that close the holes are proposed to go.
    QString proposedExtraShotsPath() const;
    // Where a document that comes beside the plan's own is proposed to go: a short name
    // after the plan or the imported folder, then `suffix` ("-extra.csv").
    QString proposedNewDocumentPath(const QString& suffix) const;
    // The extra shots as the save writes them: the CSV shot list or a Papywizard document.
    enum class ExtraShotsFormat { Csv, Xml };
    QByteArray extraShotsBytes(const FillShots& fill, ExtraShotsFormat format) const;
    // The question before a save, when one is to be asked. `shown` is the text area's
    // text, which the XML save writes.
    std::optional<Question> questionBeforeSaving(SavedText which, const QString& shown) const;
    // The bytes a save writes, in the system's text mode.
    QByteArray savedBytes(SavedText which, const QString& shown) const;
    // After a successful save of `path` begun from `startFolder`.
    void fileSaved(SavedText which, const QString& path, const QString& startFolder);
    void fileSaved(const QString& path);
    // The Hugin project of the plan saved at `path`: the imported images where they
    // were taken, or a template of the planned shots.
    PtoProject huginProject(const QString& path, const ImageSizeOf& sizeOf) const;
    // The image of the import shown that a save to `path` would replace (the same file,
    // through links too); empty when it names none.
    QString importedImageAt(const QString& path) const;
    // The warning of a save that failed.
    PlannerEvent saveFailure(const QString& path, const QString& reason) const;

private:
    static int index(Control c) { return static_cast<int>(c); }
    ControlState& mutableControl(Control c) { return controls_[index(c)]; }

    void report(PlannerEvent event);
    void status(const QString& text);
    void message(PlannerEvent::Kind kind, const QString& title = QString(), const QString& text = QString());
    void repaint();
    void controlChanged(Control c);
    void setEnabled(Control c, bool on);
    void setText(Control c, const QString& text);
    // What the window wired to the control's change.
    void runChangeOf(Control c);

    // The change handlers: a choice that re-plans at once, one that drops the plan
    // and re-estimates, and the tilt override.
    void replan();
    void dropPlanAndReestimate();
    void overrideTilt();

    // Create XML without its question: true when a grid was made.
    bool createPlan();
    void planChanged();
    void showDocument(const QString& family, int points);
    double lensFocal() const;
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
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 0;
};
