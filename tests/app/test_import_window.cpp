// "Create XML from Exif..." as the window runs it: folder dialog, import, display.
#include "app_fixture.h"
#include "help.h"
#include "import/dji_fixture.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>


TEST(ImportWindow, TwoMavic2ProImagesBecomeAGenericDocument)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeFolder(f.home, QStringLiteral("flight"));
    // The two images differ in time, angles and height. The time of the second, seven seconds
    // later, is the one expected as END_TIME, and the gimbal yaw +45.50 is the one expected in the
    // document, not the +10.00 given after the pitch.
    ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_0001.JPG"),
                                      fixture::djiShot(QStringLiteral("L1D-20c"), QStringLiteral("2026:05:01 10:00:00"),
                                                       QStringLiteral("+45.50"), QStringLiteral("-30.00"),
                                                       QStringLiteral("+10.00"), QStringLiteral("+0.00"),
                                                       QStringLiteral("+50.20"))));
    ASSERT_TRUE(fixture::writeDjiJpeg(folder + QStringLiteral("/DJI_0002.JPG"),
                                      fixture::djiShot(QStringLiteral("L1D-20c"), QStringLiteral("2026:05:01 10:00:07"),
                                                       QStringLiteral("-90.00"), QStringLiteral("+0.00"),
                                                       QStringLiteral("+12.00"), QStringLiteral("+0.00"),
                                                       QStringLiteral("+50.40"))));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();

    EXPECT_EQ(f.dialogs.fileTitles, QStringList{QStringLiteral("Choose Directory")});
    // Nothing has been opened or saved yet, so the dialog starts in the home folder.
    EXPECT_EQ(f.dialogs.fileProposals, QStringList{f.home.path()});
    // The model name L1D-20c in the images selects the camera: combo entry 7 with the code HAS.
    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 7);
    EXPECT_EQ(f.s().CAMERA, QStringLiteral("HAS"));
    EXPECT_EQ(form(w).verticalSlider_MG->value(), 25);
    EXPECT_EQ(f.s().GRID_DIRECTION, GridDirection::None);
    // For an import the chosen folder itself is remembered, whereas Save XML remembers the folder
    // around the chosen file.
    EXPECT_EQ(f.s().LASTFILE, folder);
    EXPECT_EQ(f.s().END_TIME, QStringLiteral("2026:05:01 10:00:07"));
    // The time in the name is not that of the images, which were taken on another day, so it does
    // not come from their Exif data.
    EXPECT_EQ(f.s().XMLFILE, f.s().documentsFolder + QStringLiteral("/HAS-GENERIC-2026-03-01_14h05m09s.xml"));
    EXPECT_EQ(f.statusText(),
              QStringLiteral("Create generic xml from image folder with xmp-exif data, L1D-20c 24mm, 2 images"));
    EXPECT_EQ(form(w).textEdit->toPlainText(), f.s().XMLTEXT);
    EXPECT_EQ(form(w).textEdit->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(form(w).textEdit->font().pointSize(), 14);
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("    <title>24mm model L1D-20c CAM HAS 2 pictures</title>\n")));
    // A gimbal camera is placed by the gimbal yaw.
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<position pitch=\"-30\" roll=\"0\" yaw=\"45\"/></pict>")));
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<position pitch=\"0\" roll=\"0\" yaw=\"-90\"/></pict>")));
    // Stops the test before the first shot is read by its index below.
    ASSERT_EQ(f.s().plan.shots.size(), 2);
    EXPECT_EQ(shown(w)[0].x, w.previewFrame().xoffset + 46 * 1.5);  // round(45.5 + 180) = 226 (ties to even): yaw 46
    // The height counts down from pitch 90 with 1.5 pixels per degree: pitch -30 lies 120 degrees
    // below the top, which gives 180.
    EXPECT_EQ(shown(w)[0].y, w.previewFrame().yoffset + 180);

    // The camera combo reacts again once the import is over.
    form(w).comboBox_D->setCurrentIndex(0);
    // The import has itself set this combo to entry 7 and kept its own status text, so the
    // reaction seen here must be held back while an import runs.
    EXPECT_TRUE(f.statusText().startsWith(QStringLiteral("Optimize camera X3")));
    // Choosing another camera drops the imported shots.
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
}

TEST(ImportWindow, CancelAndRefusedFolders)
{
    AppFixture f;
    MainWindow& w = f.w();
    form(f.w()).statusbar->showMessage(QStringLiteral("before"));
    form(w).actionCreate_XML_from_Exif->trigger();  // cancelled
    EXPECT_EQ(f.statusText(), QStringLiteral("before"));
    EXPECT_TRUE(f.s().LASTFILE.isEmpty());

    // An empty image file is a cloud placeholder on this system: the folder is refused.
    const QString folder = makeCloudFolder(f.home, QStringLiteral("cloud"));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("information"));
    EXPECT_EQ(f.dialogs.boxes[0].title, QStringLiteral("Images not available locally"));
    // The folder is remembered although it was refused, so the user can return to it once the
    // images are there.
    EXPECT_EQ(f.s().LASTFILE, folder);
    EXPECT_EQ(f.s().GRID_DIRECTION, GridDirection::None);
    // A refused import leaves the plan empty and the text area untouched, which still shows the
    // help text from the start.
    EXPECT_TRUE(f.s().XMLTEXT.isEmpty());
    EXPECT_EQ(form(w).textEdit->toPlainText(), helpText());
    EXPECT_EQ(f.statusText(), QStringLiteral("before"));

    // The next dialog starts in the refused folder.
    form(w).actionCreate_XML_from_Exif->trigger();
    // No answer is left for this dialog, so it is cancelled; only the folder it proposes matters
    // here.
    EXPECT_EQ(f.dialogs.fileProposals.last(), folder);
}

TEST(ImportWindow, AFolderWithoutImagesShowsTheFailureNote)
{
    AppFixture f;
    const QString folder = makeFolder(f.home, QStringLiteral("nothing"));
    f.dialogs.fileAnswers.push_back(folder);
    form(f.w()).actionCreate_XML_from_Exif->trigger();
    EXPECT_EQ(f.statusText(), QStringLiteral("No valid XMP Exif data found!"));
    EXPECT_TRUE(form(f.w()).textEdit->toPlainText().startsWith(QStringLiteral("No valid XMP Exif data in this folder found\n\nFolder  ") + folder));
    // The note appears in Arial 13, while a document from an import is shown in Courier New 14, so
    // the font changes with the kind of text.
    EXPECT_EQ(form(f.w()).textEdit->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(form(f.w()).textEdit->font().pointSize(), 13);
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    EXPECT_EQ(f.s().GRID_DIRECTION, GridDirection::None);
}

namespace {

// An image of the Mavic 2 Pro (placed by the gimbal yaw) taken at this yaw and pitch.
bool writeShotAt(const QString& path, const char* yaw, const char* pitch)
{
    // Time, model and the remaining values are the same for every image, so images made here
    // differ in yaw and pitch only.
    return fixture::writeDjiJpeg(path, fixture::djiShot(QStringLiteral("L1D-20c"), QStringLiteral("2026:05:01 10:00:00"),
                                                        QString::fromLatin1(yaw), QString::fromLatin1(pitch),
                                                        QStringLiteral("+0.00"), QStringLiteral("+0.00"),
                                                        QStringLiteral("+50.00")));
}

// The centres of the circles an SVG file draws.
QVector<QPointF> svgCircles(const QString& path)
{
    QFile file(path);
    // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a value.
    // If the file cannot be opened, the failure is recorded and the list comes back without
    // circles.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QVector<QPointF> out;
    while (!xml.atEnd()) {
        // Both element names are taken, as a circle may be written either way and both keep their
        // centre in cx and cy. The centres are returned in the order of the file.
        if (xml.readNext() == QXmlStreamReader::StartElement
            && (xml.name() == QLatin1String("circle") || xml.name() == QLatin1String("ellipse")))
            out.append(QPointF(xml.attributes().value("cx").toDouble(), xml.attributes().value("cy").toDouble()));
    }
    return out;
}

}  // namespace

// A planned shot at yaw 0 lies in the middle of the preview, yaw -90 a quarter turn to
// the left of it; an imported one of the same angles lies in the same place.
TEST(ImportWindow, ImportedShotsAreDrawnWhereThePlannedOnesOfTheSameAnglesAre)
{
    AppFixture f;
    MainWindow& w = f.w();
    w.show();
    const QString folder = makeFolder(f.home, QStringLiteral("angles"));
    // The file names give the order of the shots, and the indices 0 to 2 used further down rely on
    // it.
    ASSERT_TRUE(writeShotAt(folder + QStringLiteral("/DJI_0001.JPG"), "+0.00", "+0.00"));
    ASSERT_TRUE(writeShotAt(folder + QStringLiteral("/DJI_0002.JPG"), "-90.00", "-30.00"));
    ASSERT_TRUE(writeShotAt(folder + QStringLiteral("/DJI_0003.JPG"), "+179.00", "+60.00"));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();
    ASSERT_EQ(f.s().plan.shots.size(), 3);
    const QString document = form(w).textEdit->toPlainText();
    EXPECT_TRUE(document.contains(QStringLiteral("<position pitch=\"0\" roll=\"0\" yaw=\"0\"/></pict>")));
    EXPECT_TRUE(document.contains(QStringLiteral("<position pitch=\"-30\" roll=\"0\" yaw=\"-90\"/></pict>")));

    // The same shots as a planner places them: x from yaw 0 on, in the direction of
    // turning, 1.5 pixels per degree.
    PlanState planned = f.s();
    // Yaw 0 gives x 0, and pitch 0 lies 90 degrees below the top, so y is 90 times 1.5, or 135.
    planned.plan.shots[0].point = ShotPoint{0, 135};
    // Yaw -90 is 270 degrees in the direction of turning, so x is 405; pitch -30 is 120 degrees
    // below the top, so y is 180.
    planned.plan.shots[1].point = ShotPoint{270 * 1.5, 120 * 1.5};
    // Yaw 179 gives x 268.5, and pitch 60 is 30 degrees below the top, so y is 45.
    planned.plan.shots[2].point = ShotPoint{179 * 1.5, 30 * 1.5};
    const QImage shown = shownPreview(w);
    // Allows one pixel in a thousand to differ, rounded down: an image of 540 by 270 has 145800
    // pixels and may differ in 145. A shot drawn in the wrong place is meant to exceed that, small
    // differences at the edges of the circles are not.
    EXPECT_LE(differingPixels(shown, drawnAtTheWindowsOffsets(w, planned)), shown.width() * shown.height() / 1000);

    const QString svg = f.home.path() + QStringLiteral("/angles.svg");
    f.dialogs.fileAnswers.push_back(svg);
    form(w).actionSave_SVG->trigger();
    // In the drawing yaw 0 lies at x 270. Yaw -90 is 135 pixels to the left of it, at 135, and yaw
    // 179 is 268.5 to the right, at 538.5. The heights are the same as in the planned points
    // above.
    EXPECT_EQ(svgCircles(svg), (QVector<QPointF>{{270, 135}, {135, 180}, {538.5, 45}}));
}

TEST(ImportWindow, ImagesThatCouldNotBeReadAreNamedAndTheTitleCountsTheDocumentsImages)
{
    AppFixture f;
    MainWindow& w = f.w();
    const QString folder = makeFolder(f.home, QStringLiteral("broken"));
    // Begins like a JPEG and then breaks off into text, so the failure comes from reading the
    // content and not from the first bytes. The space after e0 is needed, because the c of the
    // next word is a hex digit and would become part of the escape.
    const QByteArray noImage("\xff\xd8\xff\xe0 cut off during the copy");
    // Unreadable images stand first, in the middle and last, so the import can neither give up at
    // the first failure nor take the camera from the first file of the folder.
    ASSERT_TRUE(fixture::writeFile(folder + QStringLiteral("/DJI_0001.JPG"), noImage));
    ASSERT_TRUE(writeShotAt(folder + QStringLiteral("/DJI_0002.JPG"), "+10.00", "-30.00"));
    ASSERT_TRUE(fixture::writeFile(folder + QStringLiteral("/DJI_0003.JPG"), "not a picture at all"));
    ASSERT_TRUE(writeShotAt(folder + QStringLiteral("/DJI_0004.JPG"), "+100.00", "-30.00"));
    ASSERT_TRUE(fixture::writeFile(folder + QStringLiteral("/DJI_0005.JPG"), noImage));
    f.dialogs.fileAnswers.push_back(folder);
    form(w).actionCreate_XML_from_Exif->trigger();

    // The camera comes from the first image that could be read.
    EXPECT_EQ(f.s().CAMERA, QStringLiteral("HAS"));
    EXPECT_EQ(form(w).comboBox_D->currentIndex(), 7);
    const QString document = form(w).textEdit->toPlainText();
    EXPECT_TRUE(document.contains(QStringLiteral("<title>24mm model L1D-20c CAM HAS 2 pictures</title>")))
        << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("<focal>24</focal>")));
    // Only the two readable images become shots, and the title above counts these two rather than
    // the five files.
    EXPECT_EQ(document.count(QStringLiteral("<pict ")), 2);
    EXPECT_TRUE(document.contains(QStringLiteral("yaw=\"100\"")));  // placed by the gimbal yaw
    EXPECT_EQ(f.s().plan.shots.size(), 2);

    // One warning after the import names every image left out, each with its reason.
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].kind, QStringLiteral("warning"));
    const QStringList lines = f.dialogs.boxes[0].text.split(QLatin1Char('\n'));
    for (const char* name : {"DJI_0001.JPG", "DJI_0003.JPG", "DJI_0005.JPG"}) {
        const QString prefix = QString::fromLatin1(name) + QStringLiteral(": ");
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
        // Has to stop the test when no line is found, since the next check reads through the
        // iterator.
        ASSERT_NE(line, lines.end()) << name;
        // The prefix already ends with a colon and a space; more than three further characters are
        // asked for, so that a stray sign does not pass for a reason.
        EXPECT_GT(line->size(), prefix.size() + 3) << name;  // a reason follows the name
    }
    EXPECT_FALSE(f.dialogs.boxes[0].text.contains(QStringLiteral("DJI_0002.JPG")));
    EXPECT_FALSE(f.dialogs.boxes[0].text.contains(QStringLiteral("DJI_0004.JPG")));

    // An import in which every image could be read says nothing more.
    const QString good = makeFolder(f.home, QStringLiteral("good"));
    ASSERT_TRUE(writeShotAt(good + QStringLiteral("/DJI_0001.JPG"), "+10.00", "-30.00"));
    ASSERT_TRUE(writeShotAt(good + QStringLiteral("/DJI_0002.JPG"), "+20.00", "-30.00"));
    // Removes the warning of the first import, so that a box found below can only come from the
    // second.
    f.dialogs.boxes.clear();
    f.dialogs.fileAnswers.push_back(good);
    form(w).actionCreate_XML_from_Exif->trigger();
    EXPECT_TRUE(f.dialogs.boxes.empty());
}

TEST(ImportWindow, ARefusedFolderNamesItsPlaceholders)
{
    AppFixture f;
    const QString folder = makeFolder(f.home, QStringLiteral("half copied"));
    ASSERT_TRUE(writeShotAt(folder + QStringLiteral("/DJI_0001.JPG"), "+10.00", "-30.00"));
    for (const char* name : {"DJI_0002.JPG", "DJI_0007.JPG"}) {
        // Opening for writing and closing again creates a file of 0 bytes, which the import takes
        // for an image kept only in the cloud.
        QFile placeholder(folder + QStringLiteral("/") + QString::fromLatin1(name));
        ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    }
    // One readable image is in the folder as well, yet the placeholders are enough to refuse the
    // whole import.
    f.dialogs.fileAnswers.push_back(folder);
    form(f.w()).actionCreate_XML_from_Exif->trigger();
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].title, QStringLiteral("Images not available locally"));
    // Refers to the text inside the recorded box, so no further box may be recorded while it is in
    // use.
    const QString& text = f.dialogs.boxes[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Some of the selected images are only stored in the cloud.\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Then restart the import.")));
    // The names close the message, one on each line in the order of the folder, with nothing after
    // the last.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nDJI_0002.JPG\nDJI_0007.JPG"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("DJI_0001.JPG")));
}
