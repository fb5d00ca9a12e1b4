// Saving the plan's texts and loading a panorama background.
#include "app_fixture.h"
#include "help.h"
#include "import/dji_fixture.h"
#include "text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#endif
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a check can tell
// a file that was never written from one that was written empty. The file is opened without text
// mode, so line ends arrive exactly as they are on disk.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces whatever the file held. The function has to return void because ASSERT_TRUE leaves it
// with a plain return; that ends only this helper, so the calling test runs on after a failed
// open. The bytes are on disk when it returns, as the QFile closes in its destructor.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(SaveXml, RightAfterStartWritesTheHelpTextFromTheHomeFolder)
{
    AppFixture f;
    const QString target = f.home.path() + QStringLiteral("/help.xml");
    // Both answers are queued before the trigger, because the command opens its dialogs while
    // trigger() is still running.
    f.dialogs.fileAnswers.push_back(target);
    f.dialogs.questionAnswers.push_back(true);  // the help text is no plan: save it anyway
    form(f.w()).actionSave_XML->trigger();

    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("question"));
    ASSERT_EQ(f.dialogs.fileTitles, QStringList{QStringLiteral("Save XML File")});
    // No plan has been made yet, so the dialog is offered the bare home folder and no file name.
    EXPECT_EQ(f.dialogs.fileProposals.front(), f.home.path());
    // The help text is expected in UTF-8, unlike a plan, whose declaration asks for Latin-1 bytes.
    EXPECT_EQ(readAll(target), helpText().toUtf8());
    EXPECT_EQ(f.statusText(), QStringLiteral("File ") + target + QStringLiteral("saved"));
    // The folder of the chosen file is remembered, not the file: home/help.xml leaves home.
    EXPECT_EQ(f.s().LASTFILE, f.home.path());
}

TEST(SaveXml, WritesTheTextAreaAsLatin1WithReferencesAndProposesThePlanName)
{
    AppFixture f;
    form(f.w()).actionCreate_XML->trigger();
    // Stopping on an empty name keeps the later comparison of the proposal from passing with two
    // empty strings.
    const QString proposed = f.s().XMLFILE;
    ASSERT_FALSE(proposed.isEmpty());

    QString edited = form(f.w()).textEdit->toPlainText();
    // The new text mixes characters Latin-1 has (ü and the degree sign) with one it lacks (the
    // arrow), so both ways of writing a character are used. If the plan no longer held the generic
    // coordinates line, replace() would change nothing and the check of the written bytes would
    // fail.
    edited.replace(QStringLiteral("<gps> generic coordinates </gps>"), QStringLiteral("<gps>Zürich → 47°</gps>"));
    form(f.w()).textEdit->setPlainText(edited);

    const QString target = f.home.path() + QStringLiteral("/plan.xml");
    f.dialogs.fileAnswers.push_back(target);
    form(f.w()).actionSave_XML->trigger();

    EXPECT_EQ(f.dialogs.fileProposals.front(), proposed);
    const QByteArray bytes = readAll(target);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<papywizard version=\"c\">\n"));
    // In Latin-1 ü is the byte fc and the degree sign b0. The arrow is U+2192, decimal 8594, and
    // has no Latin-1 byte, so it becomes a numeric reference. The hex escapes end where they
    // should because r and the opening angle bracket are no hex digits.
    EXPECT_TRUE(bytes.contains("<gps>Z\xfcrich &#8594; 47\xb0</gps>\n"));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_TRUE(bytes.endsWith("</shoot>\n</papywizard>\n"));

    // Read back as the stitchers do: the declared encoding gives the same characters.
    QXmlStreamReader reader(bytes);
    // Stays empty if the reader meets no gps element, which then fails the comparison below.
    QString gps;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("gps"))
            gps = reader.readElementText();
    }
    // atEnd() also turns true after a parse error, so leaving the loop does not prove that the
    // document was well formed.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(gps, QStringLiteral("Zürich → 47°"));
}

TEST(SaveCsvAndJs, ProposeThePlanPathsAndWriteTheTexts)
{
    AppFixture f;
    form(f.w()).actionCreate_XML->trigger();  // tarvio left right spherical: CSV and JavaScript
    // The entry is offered for some plans only. The test stops here if the start settings no
    // longer give such a plan, as the rest would then say nothing about what a user can do.
    ASSERT_TRUE(form(f.w()).actionSave_JavaScript->isEnabled());

    const QString csv = f.home.path() + QStringLiteral("/a.csv");
    const QString js = f.home.path() + QStringLiteral("/a.js");
    // The answers are used up in this order, so the CSV save has to be triggered before the
    // JavaScript one.
    f.dialogs.fileAnswers = {csv, js};
    form(f.w()).actionSave_CSV->trigger();
    // Checked between the two saves, since the second one overwrites the status text.
    EXPECT_EQ(f.statusText(), QStringLiteral("File ") + csv + QStringLiteral("saved"));
    form(f.w()).actionSave_JavaScript->trigger();

    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(f.dialogs.fileTitles, (QStringList{QStringLiteral("Save CSV File"), QStringLiteral("Save Korvelo JavaScript File")}));
    EXPECT_EQ(f.dialogs.fileProposals, (QStringList{f.s().CSVFILE, f.s().JSFILE}));
    EXPECT_EQ(readAll(csv), f.s().CSVTEXT.toUtf8());
    // The header has a line break on both sides, so it must fill a line of its own and cannot be
    // the first line of the file.
    EXPECT_TRUE(readAll(csv).contains("\nYAW;PITCH\n"));
    EXPECT_EQ(readAll(js), f.s().JSTEXT.toUtf8());
    EXPECT_EQ(f.statusText(), QStringLiteral("File ") + js + QStringLiteral("saved"));
    EXPECT_TRUE(f.s().LASTFILE.isEmpty());  // only Save XML remembers a folder
}

TEST(SaveCsvAndJs, BeforeAnyPlanTheProposalIsEmptyAndAnEmptyFileIsWritten)
{
    AppFixture f;
    const QString csv = f.home.path() + QStringLiteral("/empty.csv");
    f.dialogs.fileAnswers.push_back(csv);
    form(f.w()).actionSave_CSV->trigger();
    // A list with one empty string, not an empty list: the dialog was opened once and had nothing
    // to propose.
    EXPECT_EQ(f.dialogs.fileProposals, QStringList{QString()});
    // The size alone would not do, because QFileInfo reports 0 for a file that does not exist as
    // well.
    EXPECT_TRUE(QFileInfo(csv).isFile());
    EXPECT_EQ(QFileInfo(csv).size(), 0);
}

// No answer is queued, so the file dialogs come back as cancelled. The plan is made first because
// Save XML would otherwise ask its question about a text that is no plan, and the check for no
// boxes would fail.
TEST(SaveCommands, CancelChangesNothingAndSaysNothing)
{
    AppFixture f;
    f.w().planner().createXml();
    // A text the commands do not write themselves, so finding it again afterwards shows that none
    // of them touched the status bar.
    form(f.w()).statusbar->showMessage(QStringLiteral("before"));
    form(f.w()).actionSave_XML->trigger();
    form(f.w()).actionSave_CSV->trigger();
    form(f.w()).actionSave_JavaScript->trigger();
    form(f.w()).actionLoad_Pano->trigger();
    form(f.w()).actionSave_SVG->trigger();
    // Five titles for five triggers show that the commands really got as far as their dialogs.
    // Without this count the checks below would also pass for commands that did nothing.
    EXPECT_EQ(f.dialogs.fileTitles.size(), 5);
    EXPECT_EQ(f.statusText(), QStringLiteral("before"));
    EXPECT_TRUE(f.s().LASTFILE.isEmpty());
    EXPECT_TRUE(f.dialogs.boxes.empty());
    EXPECT_EQ(QDir(f.home.path()).entryList(QDir::Files).size(), 0);
}

TEST(SaveCommands, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    AppFixture f;
    const QString existing = f.home.path() + QStringLiteral("/keep.csv");
    writeBytes(existing, "old content\n");
    // Two targets that cannot be written whatever the rights of the user: a folder standing where
    // the file should go, and a path that runs through keep.csv, which is a regular file and so
    // cannot contain anything.
    const QString folder = f.home.path() + QStringLiteral("/folder.csv");
    ASSERT_TRUE(QDir(f.home.path()).mkdir(QStringLiteral("folder.csv")));
    const QString noParent = f.home.path() + QStringLiteral("/keep.csv/inside.csv");

    QStringList targets{folder, noParent};
    // The full device shows a write that fails after the file was opened; never let
    // the test create a regular file in its place where a system lacks it.
    const QFileInfo fullDevice(QStringLiteral("/dev/full"));
    if (fullDevice.exists() && !fullDevice.isFile() && !fullDevice.isDir())
        targets << QStringLiteral("/dev/full");

    form(f.w()).actionCreate_XML->trigger();
    for (const QString& target : targets) {
        // Boxes and status text are reset for each target, so the checks see only what this one
        // save did.
        f.dialogs.boxes.clear();
        form(f.w()).statusbar->showMessage(QStringLiteral("before"));
        f.dialogs.fileAnswers.push_back(target);
        form(f.w()).actionSave_CSV->trigger();
        SCOPED_TRACE(target.toStdString());
        ASSERT_EQ(f.dialogs.boxes.size(), 1u);
        EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("warning"));
        EXPECT_TRUE(f.dialogs.boxes[0].text.contains(target));
        // The fixed words and the path make up the two sizes added here; a longer text means that
        // a reason follows the colon. The wording is left open, since it differs from target to
        // target.
        EXPECT_GT(f.dialogs.boxes[0].text.size(), QStringLiteral("Could not save the file : ").size() + target.size());
        EXPECT_EQ(f.statusText(), QStringLiteral("before"));
    }
    // The path through keep.csv must not have led the save to remove or replace the file that
    // stood in its way.
    EXPECT_EQ(readAll(existing), QByteArray("old content\n"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A failing Save XML does not move the start folder either.
    f.dialogs.fileAnswers.push_back(folder);
    // The text area still holds the plan created above, so Save XML goes straight to the file
    // dialog and uses the queued folder there.
    form(f.w()).actionSave_XML->trigger();
    EXPECT_TRUE(f.s().LASTFILE.isEmpty());
}

TEST(SaveCommands, ReplacingAFileLeavesOnlyTheNewText)
{
    AppFixture f;
    const QString target = f.home.path() + QStringLiteral("/plan.csv");
    // Long old content shows whether the file is really replaced: if the new text is shorter than
    // 5000 bytes and was only written over the start, the x characters behind it would fail the
    // comparison.
    writeBytes(target, QByteArray(5000, 'x'));
    form(f.w()).actionCreate_XML->trigger();
    f.dialogs.fileAnswers.push_back(target);
    form(f.w()).actionSave_CSV->trigger();
    EXPECT_EQ(readAll(target), f.s().CSVTEXT.toUtf8());
    // A helper file left beside the target would show up in this list, unless its name is hidden,
    // as QDir::Files leaves hidden files out.
    EXPECT_EQ(QDir(f.home.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.csv")});
}

TEST(TextFile, LineEndsAndEncodingsByPlatformAndDeclaration)
{
    const QString csv = QStringLiteral("YAW;PITCH\n0;30\n");
    EXPECT_EQ(textFileBytes(csv, false, false), QByteArray("YAW;PITCH\n0;30\n"));
    // The second argument decides the line ends: true turns each line feed into a carriage return
    // and a line feed, false leaves the text alone.
    EXPECT_EQ(textFileBytes(csv, true, false), QByteArray("YAW;PITCH\r\n0;30\r\n"));

    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<t>ä€</t>\n");
    // With the third argument set, the declared encoding is followed: ä becomes the byte e4, while
    // the euro sign, U+20AC or decimal 8364, has no Latin-1 byte and becomes a reference.
    EXPECT_EQ(textFileBytes(xml, false, true), QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<t>\xe4&#8364;</t>\n"));
    // Without the third argument the declaration is ignored and the local encoding is used, though
    // the text names iso-8859-1.
    EXPECT_EQ(textFileBytes(xml, false, false), xml.toLocal8Bit());
    // Single quotes and capital letters are both valid in a declaration and have to be recognised.
    EXPECT_TRUE(declaresLatin1(QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>")));
    // Only a declaration at the very start counts. This text merely quotes one on its second line,
    // as a text about plans may do, and must not be taken for Latin-1.
    EXPECT_FALSE(declaresLatin1(QStringLiteral("The general workflow is:\n<?xml encoding=\"iso-8859-1\"?>")));
}

TEST(LoadPano, AnyTwoToOneImageIsReadAtThePreviewsSizeOthersAreRefused)
{
    struct Case {
        int w, hgt;
        const char* warning;  // nullptr: accepted
    };
    // The ratio is exact, with no tolerance. The refused sizes are one row too high: twice 3751 is
    // 7502, not 7500, and twice 2001 is 4002, not 4000. The size 7502 by 3751 is accepted, so it
    // is not the odd height that is refused. The first row is accepted, so the refused ones after
    // it are compared with a background that was really loaded.
    const Case cases[] = {
        {7500, 3750, nullptr},
        {7500, 3751, "Picture ratio is not 2:1 <p> this is not a panorama </p>"},
        {7502, 3751, nullptr},    // larger than the old limit of 7500 pixels
        {16000, 8000, nullptr},   // a panorama of today's cameras
        {4000, 2000, nullptr},
        {4000, 2001, "Picture ratio is not 2:1 <p> this is not a panorama </p>"},
        {16000, 8001, "Picture ratio is not 2:1 <p> this is not a panorama </p>"},
        {2, 1, nullptr},
    };
    // One window serves the whole table, so the background of an accepted picture is still there
    // when the next one is refused.
    AppFixture f;
    for (const Case& c : cases) {
        const QString path = f.home.path() + QStringLiteral("/pano_%1x%2.png").arg(c.w).arg(c.hgt);
        // One bit a pixel keeps the large files small to make.
        QImage picture(c.w, c.hgt, QImage::Format_Mono);
        // The picture has a single colour, so one pixel is enough to recognise it after scaling.
        picture.fill(1);
        ASSERT_TRUE(picture.save(path));
        // Taken before the trigger; the copy keeps the old pixels even if the window then replaces
        // its background.
        const QImage before = f.w().previewBackground();
        f.dialogs.boxes.clear();
        f.dialogs.fileAnswers.push_back(path);
        form(f.w()).actionLoad_Pano->trigger();
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(f.dialogs.fileTitles.last(), QStringLiteral("Open Pano picture 2:1"));
        EXPECT_EQ(f.dialogs.fileProposals.last(), QStringLiteral("*.jpg"));
        if (c.warning) {
            ASSERT_EQ(f.dialogs.boxes.size(), 1u);
            EXPECT_EQ(f.dialogs.boxes[0].title, QStringLiteral("Warning"));
            EXPECT_EQ(f.dialogs.boxes[0].text, QString::fromLatin1(c.warning));
            EXPECT_EQ(f.w().previewBackground(), before);
        } else {
            EXPECT_TRUE(f.dialogs.boxes.empty());
            // Whatever the size of the file, from 2 by 1 up to 16000 by 8000, the image kept is as
            // large as the preview widget.
            EXPECT_EQ(f.w().previewBackground().size(), form(f.w()).widget->size());
            EXPECT_EQ(f.w().previewBackground().pixelColor(270, 135), picture.pixelColor(0, 0));
        }
    }
}

TEST(LoadPano, TheNewBackgroundIsShownAtOnce)
{
    AppFixture f;
    MainWindow& w = f.w();
    // A hidden widget gets no paint events, so the window has to be shown before repaints can be
    // counted.
    w.show();
    // Lets the first painting of the window happen now, before the counter is installed, so that
    // it is not taken for the repaint after loading.
    QCoreApplication::processEvents();
    const QString path = f.home.path() + QStringLiteral("/red.png");
    // 1080 by 540 is exactly 2:1, so the picture is accepted and no warning gets in the way.
    QImage red(1080, 540, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    ASSERT_TRUE(red.save(path));

    // Declared after the fixture and so destroyed before the window; Qt then drops it from the
    // widget's filters by itself.
    PaintCounter counter;
    form(w).widget->installEventFilter(&counter);
    f.dialogs.fileAnswers.push_back(path);
    form(w).actionLoad_Pano->trigger();
    // A repaint asked for with update() is only queued, so it is delivered here, before the count
    // is read.
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    // A corner away from the grid lines shows the new background.
    EXPECT_EQ(shownPreview(w).pixelColor(7, 7), QColor(200, 0, 0));
}

TEST(LoadPano, AFileThatIsNoImageIsRefusedAndTheBackgroundStays)
{
    AppFixture f;
    const QString path = f.home.path() + QStringLiteral("/broken.jpg");
    // The first three bytes are those of a real JPEG and the name ends in .jpg, so neither the
    // signature nor the suffix is enough to accept the file; it must fail on decoding.
    writeBytes(path, "\xff\xd8\xff not really a jpeg");
    const QImage before = f.w().previewBackground();
    f.dialogs.fileAnswers.push_back(path);
    form(f.w()).actionLoad_Pano->trigger();
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(f.dialogs.boxes[0].text.contains(QStringLiteral("broken.jpg")));
    EXPECT_EQ(f.w().previewBackground(), before);
}

// The text area may hold the help text, an import's failure note or anything typed:
// one click of Save XML would put it in place of a saved plan.
TEST(SaveXml, ATextThatIsNoPlanIsWrittenOnlyAfterTheUserSaysSo)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(w).actionCreate_XML->trigger();
    // Kept before the cases overwrite the text area, as the cut plan and the last part of the test
    // are built from it.
    const QString plan = form(w).textEdit->toPlainText();
    const QString planFile = f.s().XMLFILE;

    // A case is a way to fill the text area, not a fixed text, because the help text has to come
    // through its own menu entry. The functions refer to w and plan of this test and may run only
    // while both exist.
    struct Case {
        const char* what;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"the help text", [&] { form(w).actionReadme->trigger(); }},
        {"typed text", [&] { form(w).textEdit->setPlainText(QStringLiteral("my notes about <papywizard> files")); }},
        {"an empty text area", [&] { form(w).textEdit->clear(); }},
        {"a plan cut short", [&] { form(w).textEdit->setPlainText(plan.section(QLatin1Char('\n'), 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        // Read back from the text area after the case has filled it, since this is what the save
        // is expected to write.
        const QString shownText = form(w).textEdit->toPlainText();
        const QString target = f.home.path() + QStringLiteral("/plan.xml");
        // Written anew for each case, because the confirmed save at the end of the previous one
        // has replaced the content.
        writeBytes(target, "saved plan\n");

        // Cancel, the default, writes nothing and opens no file dialog.
        f.dialogs.boxes.clear();
        f.dialogs.fileTitles.clear();
        // No answer to the question is queued, so it falls back to cancel. The file answer is then
        // not used up and serves the confirmed save further down, which queues none of its own.
        f.dialogs.fileAnswers = {target};
        form(f.w()).statusbar->showMessage(QStringLiteral("before"));
        form(w).actionSave_XML->trigger();
        ASSERT_EQ(f.dialogs.boxes.size(), 1u);
        EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("question"));
        EXPECT_EQ(f.dialogs.boxes[0].acceptText, QStringLiteral("Save anyway"));
        EXPECT_TRUE(f.dialogs.boxes[0].text.contains(QStringLiteral("no Papywizard plan")));
        // The question comes before the file dialog, so a user who cancels is never asked for a
        // name.
        EXPECT_TRUE(f.dialogs.fileTitles.isEmpty());
        EXPECT_EQ(readAll(target), QByteArray("saved plan\n"));
        EXPECT_EQ(f.statusText(), QStringLiteral("before"));

        // Saving the text stays possible.
        f.dialogs.questionAnswers = {true};
        form(w).actionSave_XML->trigger();
        // The proposal still names the last plan although the text is none, which is why the
        // question has to come first.
        EXPECT_EQ(f.dialogs.fileProposals.last(), planFile);
        EXPECT_EQ(readAll(target), textFileBytes(shownText, false, true));
        EXPECT_EQ(f.statusText(), QStringLiteral("File ") + target + QStringLiteral("saved"));
    }

    // A plan, edited or not, is saved without a question.
    for (const QString& text : {plan, QStringLiteral("\n<!-- mine -->\n") + plan.section(QLatin1Char('\n'), 1)}) {
        form(w).textEdit->setPlainText(text);
        f.dialogs.boxes.clear();
        const QString target = f.home.path() + QStringLiteral("/real.xml");
        f.dialogs.fileAnswers = {target};
        form(w).actionSave_XML->trigger();
        EXPECT_TRUE(f.dialogs.boxes.empty());
        EXPECT_EQ(readAll(target), textFileBytes(text, false, true));
    }
}

namespace {

// The full device, where the system has one: every write fails as on a full disk.
bool haveFullDevice()
{
    const QFileInfo fullDevice(QStringLiteral("/dev/full"));
    // The device is neither a regular file nor a folder. A regular file of that name would accept
    // the bytes, and the failure the callers wait for would not come.
    return fullDevice.exists() && !fullDevice.isFile() && !fullDevice.isDir();
}

}  // namespace

TEST(SaveSvg, AFailedWriteIsReportedLikeTheOtherSavesAndSuccessStaysSilent)
{
    AppFixture f;
    MainWindow& w = f.w();
    // Makes the plan directly on the planner, without the menu entry, as only its shots are needed
    // for the drawing.
    w.planner().createXml();
    const QString folder = f.home.path() + QStringLiteral("/folder.svg");
    ASSERT_TRUE(QDir(f.home.path()).mkdir(QStringLiteral("folder.svg")));
    QStringList targets{folder};
    if (haveFullDevice())
        targets << QStringLiteral("/dev/full");
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        f.dialogs.boxes.clear();
        form(w).statusbar->showMessage(QStringLiteral("before"));
        f.dialogs.fileAnswers = {target};
        form(w).actionSave_SVG->trigger();
        ASSERT_EQ(f.dialogs.boxes.size(), 1u);
        EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(f.dialogs.boxes[0].title, QStringLiteral("Warning"));
        const QString prefix = QStringLiteral("Could not save the file ") + target + QStringLiteral(": ");
        EXPECT_TRUE(f.dialogs.boxes[0].text.startsWith(prefix)) << f.dialogs.boxes[0].text.toStdString();
        // Anything longer than the prefix means that a reason follows the colon.
        EXPECT_GT(f.dialogs.boxes[0].text.size(), prefix.size());
        EXPECT_EQ(f.statusText(), QStringLiteral("before"));
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());

    const QString good = f.home.path() + QStringLiteral("/plan.svg");
    f.dialogs.boxes.clear();
    f.dialogs.fileAnswers = {good};
    form(w).actionSave_SVG->trigger();
    EXPECT_TRUE(f.dialogs.boxes.empty());
    EXPECT_TRUE(readAll(good).contains("<svg"));
    // The text is still the one set in the last round of the loop: a successful SVG save reports
    // nothing, whereas the XML, CSV and JavaScript saves name the written file in the status bar.
    EXPECT_EQ(f.statusText(), QStringLiteral("before"));
}

TEST(SaveCommands, AFullDiskIsReportedWithTheSystemsReason)
{
    if (!haveFullDevice())
        GTEST_SKIP() << "no full device on this system";
    AppFixture f;
    MainWindow& w = f.w();
    // With a plan in the text area Save XML asks no question, so the only box left to expect is
    // the warning.
    w.planner().createXml();
    // Compared word for word, unlike the length checks of the other failure tests: the reason has
    // to be the one for a full disk and not a general failure.
    const QString expected = QStringLiteral("Could not save the file /dev/full: No space left on device");
    const std::function<void()> saves[] = {[&] { form(w).actionSave_XML->trigger(); }, [&] { form(w).actionSave_CSV->trigger(); }, [&] { form(w).actionSave_JavaScript->trigger(); },
                                           [&] { form(w).actionSave_SVG->trigger(); }};
    for (const auto& save : saves) {
        f.dialogs.boxes.clear();
        f.dialogs.fileAnswers = {QStringLiteral("/dev/full")};
        save();
        // The saves in the table have no names, so the title of the last dialog tells in the
        // output which of them failed.
        ASSERT_EQ(f.dialogs.boxes.size(), 1u) << f.dialogs.fileTitles.last().toStdString();
        EXPECT_EQ(f.dialogs.boxes[0].text, expected) << f.dialogs.fileTitles.last().toStdString();
    }
}

#ifdef Q_OS_UNIX
// A file that may grow only so far stands for a disk that fills up during the save:
// nothing at all or only the first bytes can be written.
TEST(SaveCommands, ASaveThatStopsShortNeverPassesForSavedAndKeepsTheOldFile)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.planner().createXml();
    const QString target = f.home.path() + QStringLiteral("/plan.txt");
    // The reason is taken from the system for EFBIG, the error a write gets beyond the size limit,
    // and decoded from the local encoding, as strerror() returns plain bytes.
    const QString expected = QStringLiteral("Could not save the file ") + target + QStringLiteral(": ")
        + QString::fromLocal8Bit(std::strerror(EFBIG));
    const std::function<void()> saves[] = {[&] { form(w).actionSave_XML->trigger(); }, [&] { form(w).actionSave_CSV->trigger(); }, [&] { form(w).actionSave_JavaScript->trigger(); },
                                           [&] { form(w).actionSave_SVG->trigger(); }};
    // With 0 not a single byte can be written; with 40 a first piece goes through and the rest
    // fails, so a save that looks only at its first write would take the file for complete.
    for (const rlim_t limit : {rlim_t(0), rlim_t(40)}) {
        for (const auto& save : saves) {
            // Has to come before the limit is lowered, or this write would be cut short as well.
            writeBytes(target, "old content\n");
            f.dialogs.boxes.clear();
            f.dialogs.fileAnswers = {target};
            form(w).statusbar->showMessage(QStringLiteral("before"));
            {
                // Beyond the limit a write fails with EFBIG instead of ending the process.
                const auto previous = std::signal(SIGXFSZ, SIG_IGN);
                rlimit original{};
                ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
                // Starts from the original values so that the hard limit stays as it is. Only the
                // soft limit is lowered, and a process may raise that again without special
                // rights.
                rlimit limited = original;
                limited.rlim_cur = limit;
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
                // The limit holds for the whole process, so nothing but the save runs under it.
                // The checks wait until it is lifted, because a failure message written to a log
                // file could be cut off too.
                save();
                setrlimit(RLIMIT_FSIZE, &original);
                std::signal(SIGXFSZ, previous);
            }
            // Set only after the save, because the dialog title that names the command is not
            // known earlier.
            SCOPED_TRACE(f.dialogs.fileTitles.last().toStdString() + " up to " + std::to_string(limit) + " bytes");
            ASSERT_EQ(f.dialogs.boxes.size(), 1u);
            EXPECT_EQ(f.dialogs.boxes[0].text, expected);
            EXPECT_EQ(f.statusText(), QStringLiteral("before"));
            // The old content survives only if the save does not empty the target before the new
            // bytes are complete.
            EXPECT_EQ(readAll(target), QByteArray("old content\n"));
            EXPECT_EQ(QDir(f.home.path()).entryList(QDir::Files), QStringList{QStringLiteral("plan.txt")});
        }
    }
}
#endif

TEST(SaveCommands, NoSaveReplacesAnImageOfTheImportShownNotEvenThroughALink)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeFolder(f.home, QStringLiteral("flight"));
    // Gives DJI_0001.JPG a yaw of +90.00 and DJI_0002.JPG one of +180.00.
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_000%1.JPG").arg(i),
                                          fixture::djiShot(QStringLiteral("L1D-20c"), QStringLiteral("2026:05:01 10:00:00"),
                                                           QStringLiteral("+%1.00").arg(90 * i), QStringLiteral("-10.00"),
                                                           QStringLiteral("+0.00"), QStringLiteral("+0.00"),
                                                           QStringLiteral("+50.00"))));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    const QString image = folder + QStringLiteral("/DJI_0002.JPG");
    const QString link = f.home.filePath(QStringLiteral("cover.jpg"));
    // A symbolic link outside the flight folder, with a name that tells nothing about the image it
    // leads to.
    ASSERT_TRUE(QFile::link(image, link));
    const QByteArray before = readAll(image);
    ASSERT_FALSE(before.isEmpty());

    // The member pointer lets one loop body run five different menu entries; it is applied to the
    // form of this window at the time of the trigger.
    struct Case {
        const char* save;
        QAction* Form::*action;
    };
    // Five saves with three spellings of one file make fifteen rounds. The link and the path with
    // its dot parts differ from the imported name as text, so a plain comparison of strings would
    // let them through.
    for (const Case& c : {Case{"XML", &Form::actionSave_XML}, Case{"CSV", &Form::actionSave_CSV},
                          Case{"JavaScript", &Form::actionSave_JavaScript}, Case{"SVG", &Form::actionSave_SVG},
                          Case{"Hugin", &Form::actionSave_Hugin}})
        for (const QString& path : {image, link, folder + QStringLiteral("/../flight/./DJI_0002.JPG")}) {
            SCOPED_TRACE(std::string(c.save) + " to " + path.toStdString());
            f.dialogs.boxes.clear();
            f.dialogs.fileAnswers = {path};
            // The JavaScript save is offered for other plans only; its command still guards.
            (form(w).*c.action)->setEnabled(true);
            (form(w).*c.action)->trigger();
            ASSERT_EQ(f.dialogs.boxes.size(), 1u);
            EXPECT_EQ(f.dialogs.boxes.back().kind, QStringLiteral("warning"));
            // The message holds both names: the path as it was chosen, and the image it leads to
            // under its imported name.
            EXPECT_EQ(f.dialogs.boxes.back().text, QStringLiteral("Could not save the file ") + path
                                                       + QStringLiteral(": it is the imported image ") + image
                                                       + QStringLiteral(", which it would replace"));
            EXPECT_EQ(readAll(image), before);
            // A save that puts a new file in the place of its target would leave the image alone
            // but turn the link into a regular file, which the bytes of the image would not show.
            EXPECT_TRUE(QFileInfo(link).isSymLink());
        }

    // Another file of the folder is saved as before.
    const QString beside = folder + QStringLiteral("/DJI_0002.xml");
    f.dialogs.boxes.clear();
    f.dialogs.fileAnswers = {beside};
    form(w).actionSave_XML->trigger();
    EXPECT_TRUE(f.dialogs.boxes.empty());
    // Any content will do here; only the marker of readAll for a file that cannot be opened is
    // ruled out.
    EXPECT_NE(readAll(beside), QByteArray("<missing>"));
}
