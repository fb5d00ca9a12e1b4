#pragma once
// The one main window: its handlers read the controls, call the planning core and
// move the controls; every cascade between them runs through Qt's change signals.
#include "planstate.h"
#include "platform_facts.h"
#include "ui_uixml.h"

#include <QBrush>
#include <QImage>
#include <QMainWindow>
#include <QPen>

#include <array>
#include <memory>

class Clock;
class Dialogs;
class Mission;
struct CoverageView;
class dark_theme;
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
    std::unique_ptr<dark_theme> theme;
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
    bool writeTextFile(const QString& path, const QByteArray& bytes);
    double lensFocal() const;
    QString startFolder() const;
    // The preview's top offset as the window has always counted it, the menu bar's
    // height only on Windows: the drawing's pixel grid and the SVG are anchored at it.
    int previewYOffset() const;

    WindowServices services_;
};
