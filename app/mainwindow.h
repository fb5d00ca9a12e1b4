#pragma once
// The one main window: a view of the planner. Each control is bound to the planner's
// choice of the same meaning: a user's change goes to the planner, and whatever the
// planner changes comes back to the controls without re-entering it. The status bar
// and the message boxes show what the planner reports; the file dialogs, the preview
// and the outside links are the window's own.
#include "coverage_compare.h"
#include "missions.h"
#include "planner.h"
#include "preview.h"
#include "window_services.h"
#include "window_texts.h"

#include <QBrush>
#include <QImage>
#include <QMainWindow>
#include <QPen>
#include <QThread>

#include <memory>

class Ui_MainWindow;
class Mission;
struct CoverageView;
class AppTheme;
class QWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const WindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The model the window shows; a change made on it shows in the controls.
    Planner& planner() { return planner_; }
    const Planner& planner() const { return planner_; }

    // Where the preview's drawing is anchored, as the window last painted it.
    PreviewFrame previewFrame() const;
    // The picture the preview draws the plan over.
    const QImage& previewBackground() const { return background_; }
    // The coverage drawn over the plan while "Show coverage" is on; none otherwise.
    const CoverageView* coverageShown() const { return coverage_.get(); }
    // While "Compare with plan" reads and pairs a plan.
    bool comparingWithPlan() const { return comparing_ != nullptr; }
    // The mission dialog, once opened.
    Mission* missionDialog() const { return mission_.get(); }

    // The bytes "Save SVG ..." writes; empty when the drawing failed.
    QByteArray savedSvgBytes() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void connectCommands();
    void bindControls();
    void showControl(Control c);
    // What the planner reports, shown as it happens.
    void showPlannerReports();
    void showDocument();
    void showPlanChanged();
    QWidget* widgetOf(Control c) const;

    // File commands.
    void saveText(SavedText which, const QString& dialogTitle);
    void saveXml();
    void saveSvg();
    void saveHugin();
    void loadPanorama();
    void showCoverage(bool on);
    // The view of the coverage the planner keeps while it is shown.
    void showCoverageView();
    const CoverageView* drawnCoverage() const;
    void saveExtraShots();
    void compareWithPlan();
    // A waypoint mission of what the window shows: the missing planned shots after a
    // comparison, else the extra shots while the coverage is shown, else the plan.
    void saveMission(MissionFormat format);
    void showComparison(unsigned plan, const PlanCompared& compared);
    void importFolder();
    bool ask(const Question& question);
    void warnSaveFailed(const QString& path, const QString& reason);
    // Warns and gives true when a save to `path` would replace an image of the import shown.
    bool refuseImportedImage(const QString& path);
    bool writeTextFile(const QString& path, const QByteArray& bytes);

    // The stitch of the imported folder, in the background.
    void stitchImport();
    void showStitchStage(int stage);
    void finishStitch(const struct FolderReport& report);
    // The stitched panorama behind the shots, and its viewer page for "Open 360° view".
    void showStitchedPanorama(const struct FolderReport& report);
    void openViewerPage();

    // Help, About, the mission dialog and the links.
    void showAbout();
    void showComingSoon(ComingSoonTool tool);
    void openMission();
    void openUrl(const char* url);

    // The preview's top offset as the window has always counted it, the menu bar's
    // height only on Windows: the drawing's pixel grid and the SVG are anchored at it.
    int previewYOffset() const;

    WindowServices services_;
    Planner planner_;
    std::unique_ptr<Ui_MainWindow> ui_;
    std::unique_ptr<AppTheme> theme_;
    std::unique_ptr<Mission> mission_;
    std::unique_ptr<CoverageView> coverage_;
    // The stitch under way, if one is.
    std::unique_ptr<struct StitchJob> stitch_;
    // The viewer page of the last panorama stitched, if it has one.
    QString viewerPage_;
    // The plan being read and compared with the images, if one is.
    std::unique_ptr<QThread> comparing_;
    QImage background_;
    // Menu bar height on Windows, else 0.
    int menuHeight_ = 0;
    int xoffset_ = 0;
    int yoffset_ = 0;
    QPen pen_;
    QBrush brush_;
    // Window height and text area size at the end of start-up: the text area takes up
    // what the window grows by.
    int startHeight_ = 0;
    int textWidth_ = 0;
    int textHeight_ = 0;
};
