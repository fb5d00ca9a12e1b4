#pragma once
// The one main window: its handlers read the controls, call the planning core and
// move the controls; every cascade between them runs through Qt's change signals.
#include "plan_settings.h"
#include "planstate.h"
#include "platform_facts.h"
#include "ui_uixml.h"

#include <QBrush>
#include <QImage>
#include <QMainWindow>
#include <QPen>

#include <array>
#include <memory>
#include <optional>

class Clock;
class Dialogs;
class Mission;
struct CoverageView;
class AppTheme;
class ThemePlatform;
class MetadataReader;
class FileFacts;
enum class Go4Entry;

// The texts the save commands write.
enum class SavedText { Xml, Csv, JavaScript };

// Everything the window needs from outside itself; tests hand in their own.
struct WindowServices {
    const Clock* clock = nullptr;
    Dialogs* dialogs = nullptr;
    PlatformFacts facts;
    const ThemePlatform* themePlatform = nullptr;
    const MetadataReader* metadata = nullptr;
    const FileFacts* fileFacts = nullptr;
    QString mydocs;
};

class MainWindow : public QMainWindow, public Ui_MainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const WindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    PlanState state;

    // Window members the preview, the import and the GO4 entries share.
    std::unique_ptr<AppTheme> theme;
    QImage grafik;
    int yoffsetmenu = 0;
    int fs = 4;
    int xoffset = 0;
    int yoffset = 0;
    QPen pen;
    QBrush brush;
    std::array<int, 5> I_F{};
    int h = 0;
    int tw = 0;
    int th = 0;
    std::unique_ptr<Mission> mission;
    // The coverage of the plan shown, while "Show coverage" is on.
    std::unique_ptr<CoverageView> coverage;

    // The bytes "Save XML ...", "Save CSV ..." and "Save JS ..." write: the text area's
    // plain text or the plan's texts, in the system's text mode.
    QByteArray savedBytes(SavedText which) const;
    // The bytes "Save SVG ..." writes; empty when the drawing failed.
    QByteArray savedSvgBytes() const;

public slots:
    // Planning handlers.
    void get();
    void calc();
    void optimize();
    void create();
    void kamerachange();
    void kamerachange2();
    void maxgimbover();

    // File commands.
    void save();
    void saveCSV();
    void saveJavaScript();
    void openPano();
    void paintsvg();
    void saveHugin();
    void showCoverage(bool on);

    // Image folder import.
    void exif();

    // GO4 sphere patterns.
    void load_Mavic();
    void load_Mavic_Air();
    void load_M2P();
    void load_M2Z();
    void load_Spark();
    void load_P4P();

    // Help, About, mission dialog and links.
    void onHelp();
    void onAbout();
    void Equi2Cube();
    void Cube2Equi();
    void onMission();
    void onTarvio();
    void tarvioAPP();
    void OstraniAPP();
    void DroneBlocksAPP();
    void LitchiAPP();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void connectHandlers();
    void status(const QString& text);
    void showDocument(const QString& family, int points);
    // What follows the plan held: the commands that need shots, the coverage shown.
    void planChanged();
    void loadGo4(Go4Entry entry);
    // Create XML's work without its questions, also run by the controls that re-plan
    // at once: true when a grid was made.
    bool createPlan();
    // The planning controls as they are now.
    PlanSettings currentSettings() const;
    // The question before the plan of the last Create XML is saved, when the controls
    // no longer say what it was made for; otherwise empty.
    QString outdatedPlanQuestionText() const;
    bool planOutdated() const;
    // True when the plan shown is current or the user chose to save it anyway.
    bool confirmSavingOutdatedPlan();
    // Before a text area without a plan is saved as XML: true when the user chose to
    // save its text anyway.
    bool confirmSavingNoPlan();
    // The warning of every save that failed, with the system's reason.
    void reportSaveFailure(const QString& path, const QString& reason);
    bool writeTextFile(const QString& path, const QByteArray& bytes);
    double lensFocal() const;
    QString startFolder() const;
    // The preview's top offset as the window has always counted it, the menu bar's
    // height only on Windows: the drawing's pixel grid and the SVG are anchored at it.
    int previewYOffset() const;

    WindowServices services_;
    // What the plan of the last Create XML was made for, while that plan is the one
    // shown; a GO4 pattern or an import is not made from the settings.
    std::optional<PlanSettings> planMadeFor_;
};
