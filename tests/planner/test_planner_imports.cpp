// What an import of tagged images does to the planner's choices and to what Create XML
// and the file commands do next: the camera selected without a read-out, the import
// shown again by Create XML, a camera outside the catalogue, an unreadable first image,
// and the folders and names the saves propose afterwards.
#include "help.h"
#include "import/fakes.h"
#include "planner_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kCreate = QStringLiteral("Create file...");
const QString kCreated = QStringLiteral("XML file created in your home folder");

// A DJI picture's tags: the camera model, its time, its gimbal angles and the aircraft's yaw.
FakeImage djiImage(const QString& model, const QString& time, const QString& gimbalYaw, const QString& gimbalPitch,
                   const QString& flightYaw)
{
    FakeImage im;
    im.tags = TagMap{{QStringLiteral("Exif.Image.Model"), model},
                     {QStringLiteral("Exif.Photo.FocalLengthIn35mmFilm"), QStringLiteral("24")},
                     {QStringLiteral("Exif.Image.DateTime"), QStringLiteral("2026:05:01 ") + time},
                     {QStringLiteral("Xmp.drone-dji.GimbalYawDegree"), gimbalYaw},
                     {QStringLiteral("Xmp.drone-dji.GimbalPitchDegree"), gimbalPitch},
                     {QStringLiteral("Xmp.drone-dji.FlightYawDegree"), flightYaw},
                     {QStringLiteral("Xmp.drone-dji.FlightPitchDegree"), QStringLiteral("+0.00")},
                     {QStringLiteral("Xmp.drone-dji.RelativeAltitude"), QStringLiteral("+50.20")}};
    return im;
}

// A folder of images the planner imports, as the folder dialog gives it.
struct Folder {
    explicit Folder(const QString& path) : facts(QStringLiteral("Linux"), path) {}
    void add(const QString& name, const FakeImage& image, FakeEntry entry = {})
    {
        reader.images.insert(facts.add(name, entry), image);
    }
    // Two images of `model`: one turned 45° and tilted down, one looking ahead.
    static void twoImagesOf(Folder& folder, const QString& model)
    {
        folder.add(QStringLiteral("DJI_0001.JPG"),
                   djiImage(model, QStringLiteral("10:00:00"), QStringLiteral("+45.00"), QStringLiteral("-30.00"),
                            QStringLiteral("+10.00")));
        folder.add(QStringLiteral("DJI_0002.JPG"),
                   djiImage(model, QStringLiteral("10:00:07"), QStringLiteral("-90.00"), QStringLiteral("+0.00"),
                            QStringLiteral("+12.00")));
    }
    FakeFacts facts;
    MapReader reader;
};

// A planner started over the folder's file facts.
struct ImportFixture : PlannerFixture {
    explicit ImportFixture(Folder& folder) : folder_(folder)
    {
        services.fileFacts = &folder.facts;
        planner = std::make_unique<Planner>(services);
        watch = std::make_unique<PlannerWatch>(*planner, [this](const PlannerEvent& e) { events.push_back(e); });
        started();
    }
    ImportReport import() { return p().importFolder(folder_.facts.folder(), folder_.reader); }
    Folder& folder_;
};

}  // namespace

TEST(PlannerImports, AnImportSelectsTheCameraWithoutAReadOut)
{
    Folder folder(QStringLiteral("/flights/zoom"));
    Folder::twoImagesOf(folder, QStringLiteral("FC2204"));
    ImportFixture f(folder);
    f.p().createXml();
    ASSERT_TRUE(f.p().isEnabled(Control::SaveJavaScript));
    EXPECT_EQ(f.import().outcome, ImportOutcome::Succeeded);

    EXPECT_EQ(f.p().value(Control::Camera), 8);
    EXPECT_EQ(f.s().CAMERA, QStringLiteral("ZOO"));
    // No read-out ran for the new camera: its zoom stays off.
    EXPECT_FALSE(f.p().isEnabled(Control::Zoom));
    EXPECT_FALSE(f.p().isEnabled(Control::ZoomLabel));
    EXPECT_TRUE(f.p().isEnabled(Control::SaveJavaScript));
    EXPECT_EQ(f.p().value(Control::Tilt), 25);
    EXPECT_EQ(f.s().TILT_OVERRIDE, 25);  // the tilt's handler ran
    EXPECT_EQ(f.p().control(Control::TiltLabel).text, QStringLiteral("25°"));
    EXPECT_EQ(f.s().plan.shots.size(), 2);

    f.p().setValue(Control::Columns, 7);
    EXPECT_TRUE(f.p().isEnabled(Control::Zoom));
    EXPECT_EQ(gridDirectionWord(f.s().GRID_DIRECTION), QStringLiteral("tarvioSpherical"));
}

TEST(PlannerImports, AfterAnImportCreateXmlWithTheEmptyModeWordShowsTheImportAgain)
{
    Folder folder(QStringLiteral("/flights/has"));
    Folder::twoImagesOf(folder, QStringLiteral("L1D-20c"));
    ImportFixture f(folder);
    f.p().createXml();
    f.import();
    ASSERT_EQ(f.s().GRID_DIRECTION, GridDirection::None);
    const QString doc = f.s().XMLTEXT;
    const QVector<Shot> shots = f.s().plan.shots;
    const QString xmlFile = f.s().XMLFILE;
    f.events.clear();

    f.p().createXml();
    EXPECT_EQ(f.statuses(), (QStringList{kCreate, kCreated, QStringLiteral("Simulate camera HAS  No AEB")}));
    EXPECT_EQ(f.s().XMLTEXT, doc);
    EXPECT_EQ(f.p().document().text, doc);
    EXPECT_EQ(f.p().document().fontFamily, QStringLiteral("Courier New"));
    EXPECT_EQ(f.s().plan.shots.size(), shots.size());
    EXPECT_EQ(f.s().XMLFILE, xmlFile);
    EXPECT_FALSE(f.p().isEnabled(Control::SaveJavaScript));
}

TEST(PlannerImports, AnImportedCameraWithoutACatalogueRowLeavesCreateSilent)
{
    Folder folder(QStringLiteral("/flights/p4p"));
    Folder::twoImagesOf(folder, QStringLiteral("FC6310"));
    ImportFixture f(folder);
    f.import();
    EXPECT_EQ(f.s().CAMERA, QStringLiteral("P4P"));
    EXPECT_EQ(f.p().value(Control::Camera), 0);
    EXPECT_EQ(f.s().MAX_TILT, 30);
    EXPECT_EQ(f.s().XMLFILE, f.s().documentsFolder + QStringLiteral("/P4P-GENERIC-2026-03-01_14h05m09s.xml"));
    // The aircraft's yaw for a camera that is no gimbal camera.
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("yaw=\"10\"")));
    const QString doc = f.s().XMLTEXT;
    f.events.clear();

    f.p().createXml();
    EXPECT_TRUE(f.statuses().isEmpty()) << f.take();
    EXPECT_EQ(f.s().XMLTEXT, doc);

    // The estimate still runs, with the lens values held before the import.
    f.p().optimize();
    EXPECT_EQ(f.statuses().last(), QStringLiteral("Optimize camera P4P, estimated size 17148x8042, FOH 83.97° FOV 67.14°"));
}

TEST(PlannerImports, AnUnreadableFirstImageLeavesTheCameraToTheFirstImageRead)
{
    Folder folder(QStringLiteral("/flights/first-broken"));
    FakeImage broken;
    broken.readable = false;
    folder.add(QStringLiteral("DJI_0001.JPG"), broken);
    for (int i : {2, 3})
        folder.add(QStringLiteral("DJI_000%1.JPG").arg(i),
                   djiImage(QStringLiteral("L1D-20c"), QStringLiteral("10:00:0%1").arg(i), QStringLiteral("+45.00"),
                            QStringLiteral("-30.00"), QStringLiteral("+1%1.00").arg(i)));
    ImportFixture f(folder);
    f.import();

    const QString brokenPath = folder.facts.folder() + QStringLiteral("/DJI_0001.JPG");
    const QString unread = QStringLiteral("XMP/EXIF Fehler bei ") + brokenPath + QStringLiteral(": cannot parse");
    EXPECT_EQ(f.statuses(),
              (QStringList{unread, unread,
                           QStringLiteral("Create generic xml from image folder with xmp-exif data, L1D-20c 24mm, 3 images")}));
    EXPECT_EQ(f.s().CAMERA, QStringLiteral("HAS"));
    EXPECT_EQ(f.p().value(Control::Camera), 7);
    EXPECT_EQ(f.s().XMLFILE, f.s().documentsFolder + QStringLiteral("/HAS-GENERIC-2026-03-01_14h05m09s.xml"));
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("CAM HAS 2 pictures</title>")));
    EXPECT_FALSE(f.s().XMLTEXT.contains(QStringLiteral(" id=\"1\">")));
    EXPECT_TRUE(f.s().XMLTEXT.contains(QStringLiteral("<pict bracket=\"1\" id=\"2\">")));
    // The gimbal yaw of the recognised gimbal camera.
    EXPECT_EQ(f.s().XMLTEXT.count(QStringLiteral("yaw=\"45\"")), 2);
    EXPECT_EQ(f.s().plan.shots.size(), 2);
    const std::vector<PlannerEvent> boxes = f.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("\nDJI_0001.JPG: ")));

    f.p().optimize();
    EXPECT_TRUE(f.statuses().last().startsWith(QStringLiteral("Optimize camera HAS, estimated size ")));
}

TEST(PlannerImports, TheXmlSaveStartsInTheLastFolderThatStillExists)
{
    QTemporaryDir home;
    const QString cloud = home.path() + QStringLiteral("/cloud");
    ASSERT_TRUE(QDir().mkdir(cloud));
    // Only a placeholder of a picture that is not on this device yet: the import is
    // refused, and it leaves its folder as the last one used and no document name.
    Folder folder(cloud);
    folder.add(QStringLiteral("DJI_0001.JPG"), FakeImage{}, FakeEntry{false, std::nullopt, 0});
    ImportFixture f(folder);
    PlanFiles& files = f.p().files();
    EXPECT_NE(f.import().outcome, ImportOutcome::Succeeded);
    ASSERT_EQ(f.s().LASTFILE, cloud);
    EXPECT_TRUE(f.s().plan.shots.isEmpty());
    ASSERT_TRUE(f.s().XMLFILE.isEmpty());
    EXPECT_EQ(files.startFolder(), cloud);
    EXPECT_EQ(files.proposedPath(SavedText::Xml), cloud);

    // A save begun there keeps it.
    files.fileSaved(SavedText::Xml, home.path() + QStringLiteral("/first.xml"), files.startFolder());
    EXPECT_EQ(f.s().LASTFILE, cloud);
    EXPECT_EQ(f.p().statusText(), QStringLiteral("File ") + home.path() + QStringLiteral("/first.xml") + QStringLiteral("saved"));

    // Gone, it gives way to the home folder, which the next save keeps.
    ASSERT_TRUE(QDir().rmdir(cloud));
    EXPECT_EQ(files.startFolder(), f.services.facts.homeDir);
    EXPECT_EQ(files.proposedPath(SavedText::Xml), f.services.facts.homeDir);
    files.fileSaved(SavedText::Xml, home.path() + QStringLiteral("/second.xml"), files.startFolder());
    EXPECT_EQ(f.s().LASTFILE, f.services.facts.homeDir);
}

TEST(PlannerImports, AfterGo4TheCsvProposedIsStillThatOfTheLastGrid)
{
    PlannerFixture f;
    f.started();
    f.p().setValue(Control::App, 2);  // a plan with CSV
    const QString csvFile = f.s().CSVFILE;
    const QString csvText = f.s().CSVTEXT;
    const QString svgFile = f.s().SVGFILE;
    ASSERT_FALSE(csvText.isEmpty());
    f.p().loadGo4(Go4Entry::Spark);
    const PlanFiles& files = f.p().files();
    EXPECT_EQ(files.proposedPath(SavedText::Xml), f.s().documentsFolder + QStringLiteral("/SPA-GO4-ZENITH-0.xml"));
    EXPECT_EQ(files.proposedPath(SavedText::Csv), csvFile);
    EXPECT_EQ(f.s().SVGFILE, svgFile);
    EXPECT_EQ(files.savedBytes(SavedText::Csv, QString()), csvText.toUtf8());
    EXPECT_TRUE(f.p().document().text.contains(QStringLiteral("<title>DJI GO4 SPA</title>")));
}
