// The main window read as its users see it: its start-up, the two ways to optimise,
// the placeholder without a plan, the file commands' proposals and start folders as
// its dialogs get them, and the help text in its font. The rules behind them are the
// planner's and are tested there.
#include "app_fixture.h"
#include "camera.h"
#include "help.h"
#include "numbers.h"
#include "zorvane_config.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStatusBar>
#include <gtest/gtest.h>


#include <functional>

namespace {

// Status messages are compared with these two strings as a whole, so a change to their wording or
// to the settings the window starts with shows up as a failure here.
const QString kCamX3 = QStringLiteral("CAM X3 APP tarvioSpherical GIMBAL drone ZENITH 0");
// The estimate the window gives for its starting values. The Optimize test expects it again after
// moving the tilt slider, which shows that the slider's value did not enter the estimate.
const QString kOptX3 = QStringLiteral("Optimize camera X3, estimated size 17148x8042, FOH 83.97° FOV 67.14°");

// Every status message a handler sets, repeats included: the bar is cleared after
// each one, so a second identical message is seen as a message of its own.
class StatusLog {
public:
    // A log made this way records nothing until attach() is called, which is what
    // FirstStatusBarWatch needs: the log has to exist before the bar does.
    StatusLog() = default;
    explicit StatusLog(QStatusBar* bar) { attach(bar); }
    // The connected lambda holds this log's address, so a copy would receive no messages itself,
    // and its destructor would cut the original's connection.
    StatusLog(const StatusLog&) = delete;
    StatusLog& operator=(const StatusLog&) = delete;
    // Without this a bar that outlives the log would go on calling a lambda whose captured pointer
    // dangles. If the bar died first, the connection is already gone and disconnecting has no
    // effect.
    ~StatusLog() { QObject::disconnect(connection_); }

    void attach(QStatusBar* bar)
    {
        bar_ = bar;
        bar->clearMessage();  // a first message equal to the one shown would go unseen
        // The bar is both sender and context object, so the connection ends with it and the lambda
        // can use bar_ without checking it.
        connection_ = QObject::connect(bar, &QStatusBar::messageChanged, bar, [this](const QString& m) {
            // Clearing the bar below emits messageChanged again, with an empty text, from inside
            // this handler. Returning here ends that recursion and keeps blanks out of the list.
            if (m.isEmpty())
                return;
            // The text is stored before the bar is cleared. While a log is attached the bar is
            // therefore empty again after each message, and tests have to read the log, not the
            // bar.
            messages << m;
            bar_->clearMessage();
        });
    }
    bool attached() const { return bar_ != nullptr; }
    // Gives an empty string when nothing was logged, whereas indexing messages directly needs a
    // size check first.
    QString last() const { return messages.isEmpty() ? QString() : messages.last(); }

    QStringList messages;

private:
    // Null until attach(), and so also the flag that attached() reads. It is not reset when the
    // bar is destroyed.
    QStatusBar* bar_ = nullptr;
    QMetaObject::Connection connection_;
};

// Attaches a StatusLog to the first status bar that comes into being while it is
// installed, so that the messages of a window's constructor are seen too.
class FirstStatusBarWatch : public QObject {
public:
    // Installed on the application object, the filter sees events for objects it has no pointer
    // to, which is the only way to reach a bar that is created inside a constructor. The
    // application must already exist.
    explicit FirstStatusBarWatch(StatusLog& log) : log_(log) { qApp->installEventFilter(this); }
    ~FirstStatusBarWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only the first bar counts. While the QWidget base of a bar is still being built, its
        // meta-object is not yet that of QStatusBar, so the cast fails and a later event attaches
        // it.
        if (!log_.attached())
            if (auto* bar = qobject_cast<QStatusBar*>(o))
                log_.attach(bar);
        // The base implementation returns false, so watching does not swallow events and the
        // window is built as it would be without the filter.
        return QObject::eventFilter(o, e);
    }

private:
    // Not owned: the log must outlive the watch, so the tests declare it outside the block that
    // holds the watch.
    StatusLog& log_;
};

// A file that cannot be opened reads as "<missing>", so a comparison fails with a telling value
// and is not confused with an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

// ---- start-up ------------------------------------------------------------------

TEST(ConformanceStartUp, TheConstructorReportsItsStartThenTheReadOutThenTheEstimate)
{
    // Declared before the fixture and so destroyed after it: a message sent while the window is
    // torn down still finds its log.
    StatusLog log;
    std::unique_ptr<AppFixture> f;
    {
        // The filter is needed only while the window is built. Leaving the block removes it, but
        // the log's connection to the bar stays.
        FirstStatusBarWatch watch(log);
        f = std::make_unique<AppFixture>();
    }
    ASSERT_TRUE(log.attached());
    // Stops the test on any other count, since the checks below index messages 0 to 2; the failure
    // output lists what did arrive.
    ASSERT_EQ(log.messages.size(), 3) << log.messages.join(QStringLiteral(" | ")).toStdString();
    // The middle of the pattern accepts any text that does not begin with a blank, followed by a
    // three-part version number. The Qt version is escaped so that its dots match only dots.
    const QRegularExpression start(QStringLiteral("^Running zorvane on platform Linux, \\S.* \\d+\\.\\d+\\.\\d+ 64bit QT ")
                                   + QRegularExpression::escape(QStringLiteral(QT_VERSION_STR)) + QStringLiteral("$"));
    EXPECT_TRUE(start.match(log.messages[0]).hasMatch()) << log.messages[0].toStdString();
    EXPECT_EQ(log.messages[1], kCamX3);
    EXPECT_EQ(log.messages[2], kOptX3);

    // The About box names the runtime exactly as the start-up message does.
    const QString runtime = log.messages[0].mid(QStringLiteral("Running zorvane on platform Linux, ").size());
    // What follows the fixed prefix, down to the Qt version, has to be the last paragraph of the
    // box. The fixture records the box, so it can be read here as plain data.
    form(f->w()).actionVersion->trigger();
    ASSERT_EQ(f->dialogs.boxes.size(), 1u);
    EXPECT_TRUE(f->dialogs.boxes[0].text.endsWith(QStringLiteral("<p>") + runtime + QStringLiteral("</p>")))
        << f->dialogs.boxes[0].text.toStdString();
}

TEST(ConformanceStartUp, TitleAndStartMessageNameThePlatformHostAndPointerWidth)
{
    AppFixture base;
    // This is a copy, so the changed facts reach only the second window built below, not the one
    // the fixture has already made.
    WindowServices services = base.services;
    services.facts.platformName = QStringLiteral("Darwin");
    services.facts.hostName = QStringLiteral("box");
    services.facts.pointerBits = 32;
    StatusLog log;
    std::unique_ptr<MainWindow> w;
    {
        FirstStatusBarWatch watch(log);
        w = std::make_unique<MainWindow>(services);
    }
    // The version number is written out, so raising it in the program means changing it here too.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("zorvane 2.6.0 Darwin box 32bit"));
    ASSERT_FALSE(log.messages.isEmpty());
    EXPECT_TRUE(log.messages[0].startsWith(QStringLiteral("Running zorvane on platform Darwin, ")));
    EXPECT_TRUE(log.messages[0].endsWith(QStringLiteral(" 32bit QT ") + QStringLiteral(QT_VERSION_STR)));
    EXPECT_EQ(log.last(), kOptX3);
    EXPECT_EQ(w->planner().fontIncrement(), 4);
    // The same size that the help test expects for Darwin, since the text area holds the help at
    // start-up.
    EXPECT_EQ(form(*w).textEdit->font().pointSize(), 13);
}

TEST(ConformanceStartUp, TheWindowAndTextAreaSizesAtTheEndOfStartUp)
{
    AppFixture f;
    MainWindow& w = f.w();
    EXPECT_EQ(w.height(), 701);
    EXPECT_EQ(form(w).textEdit->width(), 791);
    // The heights of the menu bar and tool bar are read from the form and not fixed here. With a
    // menu bar 22 pixels high, for example, the text area would have to be 223 high.
    EXPECT_EQ(form(w).textEdit->height(), 201 + form(w).menubar->height());
    EXPECT_EQ(w.previewFrame().xoffset, 20);
    EXPECT_EQ(w.previewFrame().yoffset, 100 + form(w).toolBar->height());
}

// ---- the window's two Optimize controls ------------------------------------------

TEST(ConformanceOptimize, TheButtonAndTheMenuCommandBothRunTheEstimateWithoutTheTiltOverride)
{
    // Pass 0 clicks the button and pass 1 triggers the menu command, each on a new fixture so that
    // the first pass cannot prepare the result of the second.
    for (int control = 0; control < 2; ++control) {
        AppFixture f;
        MainWindow& w = f.w();
        // Any value other than 30 would do: both controls have to bring the slider and its label
        // back to 30 before the estimate.
        form(w).verticalSlider_MG->setValue(55);
        // Start-up already leaves the expected estimate in the bar, so without another text in
        // between the last check would pass even if the control did nothing.
        form(w).statusbar->showMessage(QStringLiteral("before"));
        if (control == 0)
            form(w).pushButtonOpt->click();
        else
            form(w).actionOptimize->trigger();
        SCOPED_TRACE(control);
        EXPECT_EQ(form(w).verticalSlider_MG->value(), 30);
        EXPECT_EQ(form(w).label_MG->text(), QStringLiteral("30°"));
        EXPECT_EQ(f.statusText(), kOptX3);
    }
}

// ---- what an import leaves ------------------------------------------------------

TEST(ConformanceCreate, WithoutAPlanTheWindowShowsThePlaceholder)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeCloudFolder(f.home, QStringLiteral("cloud"));
    // Dialog answers are queued before the command is triggered, because the command asks for its
    // folder while trigger() is still running.
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_TRUE(f.s().plan.shots.isEmpty());
    QImage shot(w.size(), QImage::Format_ARGB32);
    // Painting into an image runs the preview's drawing without the window being on screen, so the
    // points are read after a real paint.
    w.render(&shot);
    // The placeholder is exactly one point at 0/0, not an empty list, even though the plan has no
    // shots.
    EXPECT_EQ(shown(w), (QVector<ShotPoint>{ShotPoint{0, 0}}));
    EXPECT_EQ(w.previewFrame().yoffset, 100 + form(w).toolBar->height());
}

// ---- file commands -------------------------------------------------------------

TEST(ConformanceFiles, SaveXmlStartsInTheLastFolderThatStillExists)
{
    AppFixture f;
    MainWindow& w = f.w();
    // A refused import sets LASTFILE and leaves XMLFILE empty.
    const QString folder = makeCloudFolder(f.home, QStringLiteral("cloud"));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    // The rest of the test depends on this state: with an XMLFILE set, the proposal would not have
    // to come from LASTFILE.
    ASSERT_EQ(f.s().LASTFILE, folder);
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    ASSERT_TRUE(f.s().XMLFILE.isEmpty());

    // The text area holds the help text, which is saved anyway each time.
    f.dialogs.questionAnswers = {true, true, true};
    // The only file answer went to the import, so this dialog returns without a file. The question
    // answer is still used up, which is why three are queued for three saves.
    form(w).actionSave_XML->trigger();  // cancelled
    EXPECT_EQ(f.dialogs.fileProposals.last(), folder);
    EXPECT_EQ(f.s().LASTFILE, folder);

    const QString first = f.home.path() + QStringLiteral("/first.xml");
    f.dialogs.fileAnswers.push_back(first);
    form(w).actionSave_XML->trigger();
    // The first save went into the home folder, yet LASTFILE still names the import folder: saving
    // the XML does not move it while that folder exists.
    EXPECT_EQ(f.dialogs.fileProposals.last(), folder);
    EXPECT_EQ(f.s().LASTFILE, folder);
    EXPECT_EQ(readAll(first), helpText().toUtf8());

    // rmdir() removes only an empty folder, so the image has to go first.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/DJI_0001.JPG")));
    ASSERT_TRUE(QDir().rmdir(folder));
    const QString second = f.home.path() + QStringLiteral("/second.xml");
    f.dialogs.fileAnswers.push_back(second);
    form(w).actionSave_XML->trigger();
    // Now that the import folder is gone, both the proposal and LASTFILE itself fall back to the
    // home folder that held it.
    EXPECT_EQ(f.dialogs.fileProposals.last(), f.home.path());
    EXPECT_EQ(f.s().LASTFILE, f.home.path());
    EXPECT_EQ(f.statusText(), QStringLiteral("File ") + second + QStringLiteral("saved"));

    // The import's folder dialog starts there as well.
    form(w).actionCreate_XML_from_Exif->trigger();
    EXPECT_EQ(f.dialogs.fileTitles.last(), QStringLiteral("Choose Directory"));
    EXPECT_EQ(f.dialogs.fileProposals.last(), f.home.path());
}

TEST(ConformanceFiles, AfterGo4AndImportTheCsvIsStillThatOfTheLastGrid)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).comboBox_P->setCurrentIndex(2);  // a plan with CSV
    // The names and the text are copied before the GO4 command runs, so the checks below compare
    // with the grid's values and not with whatever the state holds by then.
    const QString csvFile = f.s().CSVFILE;
    const QString csvText = f.s().CSVTEXT;
    const QString svgFile = f.s().SVGFILE;
    ASSERT_FALSE(csvText.isEmpty());
    // This command replaces the XML document and its file name, while the CSV and SVG of the grid
    // made above have to survive it.
    form(w).actionSpark->trigger();
    EXPECT_EQ(f.s().XMLFILE, f.s().documentsFolder + QStringLiteral("/SPA-GO4-ZENITH-0.xml"));

    const QString xmlTarget = f.home.path() + QStringLiteral("/go4.xml");
    const QString csvTarget = f.home.path() + QStringLiteral("/plan.csv");
    // Answers are used in the order of the dialogs: XML first, then CSV. Nothing is left for the
    // SVG dialog, which therefore counts as cancelled.
    f.dialogs.fileAnswers = {xmlTarget, csvTarget};
    form(w).actionSave_XML->trigger();
    form(w).actionSave_CSV->trigger();
    form(w).actionSave_SVG->trigger();  // cancelled: only the proposal matters here
    EXPECT_EQ(f.dialogs.fileTitles, (QStringList{QStringLiteral("Save XML File"), QStringLiteral("Save CSV File"),
                                                 QStringLiteral("Save SVG File")}));
    EXPECT_EQ(f.dialogs.fileProposals, (QStringList{f.s().documentsFolder + QStringLiteral("/SPA-GO4-ZENITH-0.xml"), csvFile, svgFile}));
    EXPECT_EQ(readAll(csvTarget), csvText.toUtf8());
    EXPECT_TRUE(readAll(xmlTarget).contains("<title>DJI GO4 SPA</title>"));
    EXPECT_EQ(f.s().LASTFILE, f.home.path());
}

// ---- help ----------------------------------------------------------------------

TEST(ConformanceHelp, TheTenLinesExactlyInTheirFontOnEveryPlatform)
{
    // The text is spelled out here so that a change to the help has to be made twice; only the two
    // URLs come from the configuration.
    const QString expected =
        QStringLiteral("The general workflow is:\n\n"
                       "Copy your image files from the aircraft to the computer in a folder (not a Cloud!). You can use original DJI JPG or DNG files.\n"
                       "Do not use post-processed image files with Adobe Lightroom or Photomatix Pro. The XMP entries could be deleted.\n"
                       "The filename is encoded with ISO-8859-1, not utf-8. Be careful with umlauts. I use exiv2 to read EXIF and XMP.\n"
                       "Use the <Create XML from Exif> button to select the image folder. DJI* or PANO* must be included in the image name.\n"
                       "The zorvane extracts yaw and pitch positions from the original DJI image files and creates an xml file.\n"
                       "This xml file is used in PTGui, Autopano Giga and Hugin to merge the images.\n"
                       "For information on creating Zenith shots, please watch my videos on YouTube ")
        + QStringLiteral(ZORVANE_URL_VIDEOS) + QStringLiteral("\nFor more information visit ")
        + QStringLiteral(ZORVANE_URL_PRODUCT) + QStringLiteral("\n\nHappy Stitching!\n\n");
    EXPECT_EQ(helpText(), expected);

    struct Case {
        const char* platform;
        int help;
        int plan;
    };
    // Help and plan sizes differ by one point on each platform, so the size alone tells which kind
    // of text the area is formatted for.
    for (const Case& c : {Case{"Windows", 9, 10}, Case{"Darwin", 13, 14}, Case{"Linux", 13, 14}}) {
        AppFixture f{QString::fromLatin1(c.platform)};
        MainWindow& w = f.w();
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(form(w).textEdit->toPlainText(), expected);
        form(w).actionMavic->trigger();
        EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Courier New"));
        EXPECT_EQ(form(w).textEdit->font().pointSize(), c.plan);
        // Kept from before the help is opened, to show that the help replaces XMLTEXT but not the
        // file name.
        const QString go4File = f.s().XMLFILE;
        form(w).actionReadme->trigger();
        EXPECT_EQ(f.s().XMLTEXT, expected);
        EXPECT_EQ(form(w).textEdit->toPlainText(), expected);
        EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Arial"));
        EXPECT_EQ(form(w).textEdit->font().pointSize(), c.help);
        EXPECT_EQ(f.s().XMLFILE, go4File);  // the help is no document of its own
        // Changing the zenith setting makes a plan again, which has to bring the text area from
        // the help size back to the plan size.
        form(w).comboBox_Z->setCurrentIndex(1);
        EXPECT_EQ(form(w).textEdit->font().pointSize(), c.plan);
    }
}
