#pragma once
// A main window with every outside fact set by the test: clock, platform, dialogs
// (scripted answers, recorded calls), theme detection, metadata and file facts.
#include "planner/planner_events.h"
#include "planner/planner_internals.h"
#include "clock.h"
#include "dialogs.h"
#include "folderscan.h"
#include "metadata.h"
#include "mainwindow.h"
#include "folder_stitcher.h"
#include "window_form.h"

#include <QEvent>
#include "preview.h"
#include "theme_platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

struct FakeDialogs : Dialogs {
    struct Box {
        QString kind;
        QString title;
        QString text;
        QString acceptText;  // questions only
    };
    std::deque<QString> fileAnswers;  // answers of the file and folder dialogs, in order
    // Answers of the question boxes, in order: true chooses the box's accept button.
    // Without one the box is answered as Enter or Escape would: Cancel.
    std::deque<bool> questionAnswers;
    QStringList fileTitles;
    QStringList fileProposals;
    std::vector<Box> boxes;
    std::vector<QUrl> urls;

    QString answer(const QString& title, const QString& proposal)
    {
        fileTitles << title;
        fileProposals << proposal;
        if (fileAnswers.empty())
            return QString();
        QString a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
    QString saveFileName(QWidget*, const QString& title, const QString& proposal) override { return answer(title, proposal); }
    // The filters offered, one entry per filtered dialog; the filter chosen is the next
    // of filterAnswers, else the first offered.
    QStringList fileFilters;
    std::deque<QString> filterAnswers;
    QString saveFileName(QWidget*, const QString& title, const QString& proposal, const QString& filters,
                         QString* chosen) override
    {
        fileFilters << filters;
        QString pick = filters.split(QStringLiteral(";;")).front();
        if (!filterAnswers.empty()) {
            pick = filterAnswers.front();
            filterAnswers.pop_front();
        }
        if (chosen)
            *chosen = pick;
        return answer(title, proposal);
    }
    QString openFileName(QWidget*, const QString& title, const QString& proposal) override { return answer(title, proposal); }
    QString openFileName(QWidget*, const QString& title, const QString& proposal, const QString& filters) override
    {
        fileFilters << filters;
        return answer(title, proposal);
    }
    QString existingDirectory(QWidget*, const QString& title, const QString& start) override { return answer(title, start); }
    void information(QWidget*, const QString& title, const QString& text) override { boxes.push_back({"information", title, text, {}}); }
    void warning(QWidget*, const QString& title, const QString& text) override { boxes.push_back({"warning", title, text, {}}); }
    void about(QWidget*, const QString& title, const QString& text) override { boxes.push_back({"about", title, text, {}}); }
    bool question(QWidget*, const QString& title, const QString& text, const QString& acceptText) override
    {
        boxes.push_back({"question", title, text, acceptText});
        if (questionAnswers.empty())
            return false;
        const bool a = questionAnswers.front();
        questionAnswers.pop_front();
        return a;
    }
    // Answers of the offers, in order; without one the offer is closed.
    std::deque<bool> offerAnswers;
    bool offer(QWidget*, const QString& title, const QString& text, const QString& acceptText) override
    {
        boxes.push_back({"offer", title, text, acceptText});
        if (offerAnswers.empty())
            return false;
        const bool a = offerAnswers.front();
        offerAnswers.pop_front();
        return a;
    }
    // Answers of the text dialogs, in order; without one the dialog is cancelled. Each
    // is kept as a box of its title, its label as the text and its proposal as acceptText.
    std::deque<QString> textAnswers;
    std::optional<QString> text(QWidget*, const QString& title, const QString& label, const QString& proposal) override
    {
        boxes.push_back({"text", title, label, proposal});
        if (textAnswers.empty())
            return std::nullopt;
        const QString a = textAnswers.front();
        textAnswers.pop_front();
        return a;
    }
    void openUrl(const QUrl& url) override { urls.push_back(url); }
};

struct FakeThemePlatform : ThemePlatform {
    QString name = QStringLiteral("Linux");
    QString platformName() const override { return name; }
    std::optional<quint32> appsUseLightTheme() const override { return std::nullopt; }
    std::optional<int> runDefaultsReadAppleInterfaceStyle() const override { return std::nullopt; }
    std::optional<quint32> portalColorScheme() const override { return std::nullopt; }
    bool nativeWindowHandle(QWidget*, quintptr&) const override { return false; }
    void setWindowAttribute(quintptr, int, const qint32*, int) const override {}
};

// A stitch that takes as long as the test says: it reports the matching stage, waits
// to be released or cancelled, then reports blending and gives `result` (its output the
// panorama's path in the folder asked for).
struct FakeStitcher : Stitcher {
    QString missing;
    FolderOutcome outcome = FolderOutcome::Stitched;
    QString error;
    QString viewerPage;  // the result's page, if it has one
    QString reportFile = QStringLiteral("stitch-report.json");  // in the output folder; empty: none written
    std::atomic<bool> release{false};
    mutable std::atomic<int> started{0};
    mutable std::atomic<bool> sawCancel{false};
    // What the last stitch was asked; read it once the stitch is over.
    mutable StitchRequest asked;

    QString missingTools(bool) const override { return missing; }
    FolderReport stitch(const StitchRequest& request, const std::atomic<bool>& cancel,
                        const std::function<void(StitchStage)>& onStage) const override
    {
        asked = request;
        ++started;
        FolderReport r;
        r.folder = request.folder;
        r.name = QDir(request.folder).dirName();
        onStage(StitchStage::Matching);
        while (!release && !cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (cancel) {
            sawCancel = true;
            r.outcome = FolderOutcome::Cancelled;
            return r;
        }
        onStage(StitchStage::Blending);
        r.outcome = outcome;
        r.error = error;
        r.output = request.outputDir + QStringLiteral("/") + r.name + QStringLiteral(".jpg");
        if (outcome == FolderOutcome::Stitched) {
            r.images = 21;
            r.controlPoints = 412;
            r.meanControlPointError = 0.26;
            r.medianMetadataError = 0.41;
            r.largestMetadataError = 1.2;
            r.coveredPercent = 71.3;
            r.seconds = 38.2;
        }
        r.reportFile = reportFile.isEmpty() ? QString() : request.outputDir + QStringLiteral("/") + reportFile;
        r.viewerPage = viewerPage;
        return r;
    }
};

// A new folder below the test's home folder.
inline QString makeFolder(const QTemporaryDir& home, const QString& name)
{
    const QString folder = home.path() + QStringLiteral("/") + name;
    QDir().mkpath(folder);
    return folder;
}

// A folder whose one image is empty: on this system a cloud placeholder.
inline QString makeCloudFolder(const QTemporaryDir& home, const QString& name)
{
    const QString folder = makeFolder(home, name);
    QFile placeholder(folder + QStringLiteral("/DJI_0001.JPG"));
    placeholder.open(QIODevice::WriteOnly);
    return folder;
}

// The embedded images, as the program registers them at start-up.
// The plan's preview points where the window shows them; without a plan the one point (0, 0).
inline QVector<ShotPoint> shown(const MainWindow& w)
{
    return windowPoints(w.planner().state().plan, w.previewFrame().xoffset, w.previewFrame().yoffset);
}


// Counts the paint events of the widget it is installed on.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

inline void registerWindowImages() { Q_INIT_RESOURCE(image_rc); }

// The preview of `s` as the window's surface has always received it, cut to the preview.
inline QImage drawnAtTheWindowsOffsets(const MainWindow& w, const PlanState& s, bool outdated = false)
{
    QImage surface(w.size(), QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::transparent);
    {
        QPainter p(&surface);
        // The window's pen and first fill.
        QBrush brush(preview::kBlueFill);
        paintScreenPreview(p, s, w.previewFrame(), w.previewBackground(), QPen(QColor(0, 0, 0), 1), brush, outdated);
    }
    const PreviewFrame frame = w.previewFrame();
    return surface.copy(frame.xoffset, frame.yoffset, preview::kWidth, preview::kHeight)
        .convertToFormat(QImage::Format_RGB32);
}

// What the preview widget shows now.
inline QImage shownPreview(MainWindow& w) { return form(w).widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Pixels that differ between two images of one size.
inline int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

class AppFixture {
public:
    explicit AppFixture(const QString& platform = QStringLiteral("Linux"))
        : clock(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9)))
    {
        registerWindowImages();
        theme.name = platform;
        services.clock = &clock;
        services.dialogs = &dialogs;
        services.facts.platformName = platform;
        services.facts.hostName = QStringLiteral("studio");
        services.facts.pointerBits = 64;
        services.facts.homeDir = home.path();
        services.themePlatform = &theme;
        services.documentsFolder = home.path() + QStringLiteral("/Documents/zorvane");
        services.metadata = &metadata;
        services.fileFacts = &fileFacts;
        services.stitcher = &stitcher;
        window = std::make_unique<MainWindow>(services);
    }

    MainWindow& w() { return *window; }
    // The state, to read it or to set up one no choice leads to.
    PlanState& s() { return PlannerInternals::state(window->planner()); }
    QString statusText() const { return form(*window).statusbar->currentMessage(); }

    QTemporaryDir home;
    FixedClock clock;
    FakeDialogs dialogs;
    FakeThemePlatform theme;
    Exiv2MetadataReader metadata;
    SystemFileFacts fileFacts{QStringLiteral("Linux")};
    FakeStitcher stitcher;
    WindowServices services;
    std::unique_ptr<MainWindow> window;
};
