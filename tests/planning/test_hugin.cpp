// Hugin projects of imports and plan templates: the lines Hugin reads, and what
// Hugin's own tools make of them (checkpto, pano_modify, geocpset, nona,
// hugin_executor).
#include "hugin.h"

#include "estimate.h"
#include "generators.h"
#include "go4.h"
#include "hugin_fixture.h"
#include "positions.h"
#include "plan_setup.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace huginfix;

namespace {

// Both overloads give UTF-8 std::string values, which compare with plain literals and print
// readably when a test fails.
std::string str(const QString& s) { return s.toStdString(); }
std::string str(const QByteArray& s) { return s.toStdString(); }

// The lens the scenes are photographed with.
const Lens kLens{75.0, 59.69, 320, 240};

// A shot as an import has it, with one picture, its own file and its own pixel size. The picture
// number is 1 throughout; only the bracket number tells the images of one position apart.
Shot shotAt(
    const QString& file, double yaw, double pitch, double roll = 0.0, QSize size = QSize(320, 240), int bracket = 1)
{
    Shot s;
    s.pictures = {Picture{1, bracket}};
    s.yaw = yaw;
    s.pitch = pitch;
    s.roll = roll;
    s.file = file;
    s.width = size.width();
    s.height = size.height();
    return s;
}

// A shot as a planning mode has it, with neither file nor size, so a template must take the size
// from the plan's lens. Brackets are three pictures in one shot here, whereas an import has a shot
// for each.
Shot plannedShot(double yaw, double pitch, double roll = 0.0, bool aeb = false)
{
    Shot s;
    s.pictures = aeb ? QVector<Picture>{{1, 1}, {2, 2}, {3, 3}} : QVector<Picture>{{1, 1}};
    s.yaw = yaw;
    s.pitch = pitch;
    s.roll = roll;
    return s;
}

double number(const QString& field) { return field.toDouble(); }

// Returns the line that describes the panorama, or an empty array if the text has none, which
// panoramaValue then reports as -1.
QByteArray panoramaLine(const QByteArray& pto)
{
    for (const QByteArray& line : pto.split('\n'))
        if (line.startsWith("p "))
            return line;
    return QByteArray();
}

// Reads a whole number from the panorama line by its key letter: with key 'w' the token w1310
// gives 1310.
int panoramaValue(const QByteArray& pto, char key)
{
    // Requiring a digit after the key passes over tokens that share the letter but hold other
    // text. The cast matters because std::isdigit is undefined for negative char values.
    for (const QByteArray& token : panoramaLine(pto).split(' '))
        if (token.size() > 1 && token[0] == key && std::isdigit(static_cast<unsigned char>(token[1])))
            return token.mid(1).toInt();
    return -1;
}

// The plan the window makes for the settings with the estimated grid.
Plan generatedPlan(const plantest::Settings& set)
{
    // The same steps serve row-wise and column-wise apps, so a test changes the settings and gets
    // a plan of the fitting kind.
    PlanState s = plantest::makeState(set);
    const GridEstimate e = estimateGrid(s);
    // An estimate outside 6 to 25 columns or 3 to 12 rows is moved to the nearest bound, so 30
    // columns become 25.
    const int columns = std::clamp(e.columns, 6, 25), rows = std::clamp(e.rows, 3, 12);
    const FixedClock clock(plantest::fixedMoment());
    if (plantest::isRowWise(set.app))
        shootRowWise(s, clock, columns, rows);
    else
        shootColumnWise(s, clock, columns, rows);
    return s.plan;
}

Plan go4Plan(Go4Entry entry, bool aeb)
{
    plantest::Settings set;
    // The camera comes from the entry itself, so that the lens in the plan belongs to the pattern.
    set.camera = QLatin1String(go4Info(entry).code);
    set.aeb = aeb;
    PlanState s = plantest::makeState(set);
    buildGo4Document(s, FixedClock(plantest::fixedMoment()), entry);
    return s.plan;
}

int pictureCount(const Plan& plan)
{
    // Counts images, not shots: a bracketed shot adds three, and a shot with an empty picture list
    // still adds one.
    int n = 0;
    for (const Shot& shot : plan.shots)
        n += std::max(1, static_cast<int>(shot.pictures.size()));
    return n;
}

const plantest::App kApps[] = {plantest::App::LitchiUpDown, plantest::App::LitchiLeftRight, plantest::App::TarvioUpDown,
    plantest::App::TarvioLeftRight, plantest::App::TarvioSplit};

}  // namespace

// ---------------------------------------------------------------------------
// The lines

TEST(HuginProject, ListsTheImagesInShootingOrderRelativeToTheProjectWithAnglesInHuginsRange)
{
    // The third yaw is beyond a full turn: 400 must come out as 40. The first pitch has more
    // decimals than are written, and the second is small enough to need an exponent.
    const Plan plan{kLens,
        {shotAt(QStringLiteral("/card/DCIM/PANORAMA/100_0001/DJI_0001.JPG"), 12.3, -33.333333333333336, 0.1),
            shotAt(QStringLiteral("/card/DCIM/PANORAMA/100_0001/DJI_0002.JPG"), -170.25, 1e-05, -2.5),
            shotAt(QStringLiteral("/card/DCIM/PANORAMA/100_0001/DJI_0003.JPG"), 400.0, -90.0, 0.0)}};
    const PtoProject p = ptoProject(plan, QStringLiteral("/home/u/stitch/pano.pto"));
    ASSERT_TRUE(p.ok()) << str(p.error);
    const QList<Fields> images = imageLines(p.text);
    ASSERT_EQ(images.size(), 3);
    // The project is in /home/u/stitch, three folders below the root, hence three steps up before
    // the path goes down again.
    const char* const names[] = {"\"../../../card/DCIM/PANORAMA/100_0001/DJI_0001.JPG\"",
        "\"../../../card/DCIM/PANORAMA/100_0001/DJI_0002.JPG\"",
        "\"../../../card/DCIM/PANORAMA/100_0001/DJI_0003.JPG\""};
    // Angles to a billionth of a degree, yaw from -180 to 180 as Hugin keeps it.
    const char* const angles[][3]
        = {{"12.3", "-33.333333333", "0.1"}, {"-170.25", "1e-05", "-2.5"}, {"40.0", "-90.0", "0.0"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(str(images[i]["n"]), names[i]);
        EXPECT_EQ(str(images[i]["w"] + "x" + images[i]["h"]), "320x240");
        EXPECT_EQ(str(images[i]["f"]), "0");
        // "=0" links a value to that of image 0. With one size and one angle of view, the whole
        // set shares the first image's lens.
        EXPECT_EQ(str(images[i]["v"]), i == 0 ? "75.0" : "=0");
        EXPECT_EQ(str(images[i]["a"]), i == 0 ? "0" : "=0");
        EXPECT_EQ(str(images[i]["y"]), angles[i][0]);
        EXPECT_EQ(str(images[i]["p"]), angles[i][1]);
        EXPECT_EQ(str(images[i]["r"]), angles[i][2]);
        EXPECT_EQ(str(images[i]["j"]), "0");
    }
    const QByteArray pano = panoramaLine(p.text);
    EXPECT_TRUE(pano.startsWith("p f2 w")) << str(pano);
    EXPECT_TRUE(pano.contains(" v360 ")) << str(pano);
    // The canvas is a full sphere, 360 by 180 degrees, so the width must be exactly twice the
    // height.
    EXPECT_EQ(panoramaValue(p.text, 'h') * 2, panoramaValue(p.text, 'w'));
    EXPECT_TRUE(p.text.contains("\n#hugin_blender internal\n"));
    // The first image anchors the optimiser; the others may move.
    EXPECT_TRUE(p.text.contains("\nv y1\nv p1\nv r1\nv y2\nv p2\nv r2\nv\n")) << str(p.text);
    // With no image left fixed, the whole panorama could turn freely during optimisation.
    EXPECT_FALSE(p.text.contains("\nv y0\n"));
}

TEST(HuginProject, BracketsOfOnePositionFormAStack)
{
    // An AEB import: brackets 1-3 at each position, their angles as read differing a little.
    const QString dir = QStringLiteral("/p/");
    Plan plan{kLens, {}};
    // i / 3 is a whole-number division, so the yaws are 0, 0.1 and 0.2, then 60, 60.1 and 60.2.
    // The small differences must vanish through the links.
    for (int i = 0; i < 6; ++i)
        plan.shots.append(shotAt(dir + QString::number(i) + QStringLiteral(".jpg"), (i / 3) * 60.0 + i % 3 * 0.1, -10.0,
            0.0, QSize(320, 240), i % 3 + 1));
    const PtoProject p = ptoProject(plan, dir + QStringLiteral("x.pto"));
    ASSERT_TRUE(p.ok()) << str(p.error);
    const QList<Fields> images = imageLines(p.text);
    ASSERT_EQ(images.size(), 6);
    // The image each one is linked to; an empty string marks the first of a stack, which holds
    // values of its own.
    const char* const linked[] = {"", "=0", "=0", "", "=3", "=3"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Position and stack number are linked together, so that a stack moves as one. The
        // exposure value Eev is left out because brackets differ in just that.
        for (const char* key : {"y", "p", "r", "TrX", "TrY", "TrZ", "Tpy", "Tpp", "j"}) {
            if (*linked[i]) {
                EXPECT_EQ(str(images[i][QString::fromLatin1(key)]), linked[i]) << key;
            }
        }
        // Each bracket keeps its own exposure.
        EXPECT_EQ(str(images[i]["Eev"]), "0");
    }
    EXPECT_EQ(str(images[3]["y"]), "60.0");
    EXPECT_EQ(str(images[3]["j"]), "0");
    // Only image 3 may be optimised: image 0 is the anchor, and the others follow the first image
    // of their stack.
    EXPECT_TRUE(p.text.contains("\nv y3\nv p3\nv r3\nv\n")) << str(p.text);
    EXPECT_FALSE(p.text.contains("\nv y1\n"));
}

TEST(HuginProject, ImagesOfAnotherSizeGetALensOfTheirOwn)
{
    // Hugin holds one size per lens. A scaled copy keeps the angle of view, a turned
    // picture sees across its width what the camera sees across its height.
    const QString d = QStringLiteral("/p/");
    // The first image of a size starts a lens and later ones link to it: c follows image 0, and e
    // follows image 1. The small d has the same angle as a but still needs its own lens.
    const Plan plan{kLens,
        {shotAt(d + QStringLiteral("a.jpg"), 0, 0), shotAt(d + QStringLiteral("b.jpg"), 60, 0, 0, QSize(240, 320)),
            shotAt(d + QStringLiteral("c.jpg"), 120, 0),
            shotAt(d + QStringLiteral("d.jpg"), 180, 0, 0, QSize(160, 120)),
            shotAt(d + QStringLiteral("e.jpg"), 240, 0, 0, QSize(240, 320))}};
    const PtoProject p = ptoProject(plan, d + QStringLiteral("x.pto"));
    ASSERT_TRUE(p.ok()) << str(p.error);
    const QList<Fields> images = imageLines(p.text);
    ASSERT_EQ(images.size(), 5);
    // At the same distance from lens to image, the tangent of half the angle shrinks with the
    // width: tan(37.5) * 240 / 320 is about 0.5755, which gives about 59.84 degrees.
    const double turned = 2.0 * std::atan(std::tan(rad(37.5)) * 240.0 / 320.0) * 180.0 / kPi;
    EXPECT_EQ(str(images[0]["v"]), "75.0");
    EXPECT_NEAR(number(images[1]["v"]), turned, 1e-9);
    EXPECT_EQ(str(images[2]["v"]), "=0");
    EXPECT_EQ(str(images[3]["v"]), "75.0");
    EXPECT_EQ(str(images[4]["v"]), "=1");
    // The vignetting value must link to the same image as the angle of view, since both belong to
    // the lens.
    EXPECT_EQ(str(images[4]["Vb"]), "=1");
    EXPECT_EQ(str(images[1]["w"] + "x" + images[1]["h"]), "240x320");
    // The sharpest lens sizes the panorama: 320 pixels across 75 degrees.
    EXPECT_NEAR(panoramaValue(p.text, 'w'), 2 * kPi * 160 / std::tan(rad(37.5)), 2.0);
}

TEST(HuginProject, SizesThePlanDoesNotKnowAreAskedFor)
{
    const QString file = QStringLiteral("/p/DJI_0001.JPG");
    // A size of 0 x 0 stands for unknown and is what makes ptoProject turn to the callback.
    Plan plan{kLens, {shotAt(file, 0, 0, 0, QSize(0, 0))}};
    QStringList asked;
    const PtoProject p = ptoProject(plan, QStringLiteral("/p/x.pto"), [&](const QString& path) {
        asked.append(path);
        return QSize(4000, 3000);
    });
    ASSERT_TRUE(p.ok()) << str(p.error);
    // Also shows that the callback ran just once for the image and got its path as the plan has
    // it.
    EXPECT_EQ(asked, QStringList{file});
    EXPECT_EQ(str(imageLines(p.text)[0]["w"] + "x" + imageLines(p.text)[0]["h"]), "4000x3000");

    // Two ways of not learning the size: no callback at all, and a callback that returns an
    // invalid QSize. Both must end in an error naming the file, with no half-written text.
    for (const ImageSizeOf& sizeOf : {ImageSizeOf(), ImageSizeOf([](const QString&) { return QSize(); })}) {
        const PtoProject failed = ptoProject(plan, QStringLiteral("/p/x.pto"), sizeOf);
        EXPECT_FALSE(failed.ok());
        EXPECT_TRUE(failed.text.isEmpty());
        EXPECT_TRUE(failed.error.contains(file)) << str(failed.error);
    }
}

TEST(HuginProject, NamesAreWrittenInAFormHuginReadsOrRefused)
{
    // Hugin knows no escapes: a quoted name ends at the next quote, a bare one at the
    // next blank. (nona reads these files in HuginTools.NonaFindsImagesOfEveryName.)
    const struct {
        const char* file;   // UTF-8
        // Names without a quote are written in quotes. A name holding a quote goes bare, which
        // works only without blanks, and a leading quote gets "./" before it, or it would read as
        // the start of a quoted name. Line breaks can't be written either way.
        const char* field;  // nullptr: refused
    } cases[] = {
        {"DJI 0001.JPG", "\"DJI 0001.JPG\""},
        {"Käse über Ölberg.jpg", "\"Käse über Ölberg.jpg\""},
        {"日本.jpg", "\"日本.jpg\""},
        {"it's #1;=2.jpg", "\"it's #1;=2.jpg\""},
        {"tab\there.jpg", "\"tab\there.jpg\""},
        {"say\"cheese\".jpg", "say\"cheese\".jpg"},
        {"\"quoted.jpg", "./\"quoted.jpg"},
        {"say \"cheese\".jpg", nullptr},
        {"line\nbreak.jpg", nullptr},
        {"carriage\rreturn.jpg", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QStringLiteral("/p/") + QString::fromUtf8(c.file);
        const PtoProject p = ptoProject(Plan{kLens, {shotAt(file, 0, 0)}}, QStringLiteral("/p/x.pto"));
        if (c.field) {
            ASSERT_TRUE(p.ok()) << str(p.error);
            EXPECT_EQ(str(imageLines(p.text)[0]["n"]), c.field);
            // Looks at the raw bytes as well, because they also show that the name is the last
            // field of its line and that nothing was escaped.
            EXPECT_TRUE(p.text.contains(QByteArray(" n") + c.field + "\n"));
        } else {
            EXPECT_FALSE(p.ok());
            EXPECT_TRUE(p.text.isEmpty());
            EXPECT_TRUE(p.error.contains(file)) << str(p.error);
        }
    }
}

TEST(HuginProject, NothingIsWrittenWithoutImagesOrAngleOfView)
{
    const Shot one = shotAt(QStringLiteral("/p/a.jpg"), 0, 0);
    // Each broken shot is a copy of the good one with a single fault, so that fault alone can be
    // the reason for the refusal.
    Shot noFile = one;
    noFile.file.clear();
    Shot notANumber = one;
    notANumber.pitch = std::nan("");
    // A flat image can't span 180 degrees: the tangent of half that angle has no finite value, so
    // no width for the panorama could be worked out. The good shot beside a broken one must not
    // rescue the project.
    const std::pair<const char*, Plan> cases[] = {
        {"no readable image", Plan{kLens, {}}},
        {"no angle of view", Plan{Lens{0.0, 0.0, 320, 240}, {one}}},
        {"angle of view of 180 degrees", Plan{Lens{180.0, 120.0, 320, 240}, {one}}},
        {"a shot without its file", Plan{kLens, {one, noFile}}},
        {"an angle that is no number", Plan{kLens, {one, notANumber}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const PtoProject p = ptoProject(c.second, QStringLiteral("/p/x.pto"));
        EXPECT_FALSE(p.ok());
        EXPECT_FALSE(p.error.isEmpty());
        EXPECT_TRUE(p.text.isEmpty());
    }
    // The wording is shown to the user, so the empty import is checked literally.
    EXPECT_EQ(str(ptoProject(Plan{kLens, {}}, QStringLiteral("/p/x.pto")).error),
        "No image could be read, so no Hugin project was written.");
}

// The panorama's width grows with an image's width and with a narrowing angle of view;
// past what the project's integer fields hold it would wrap round to a negative size.
TEST(HuginProject, APanoramaWiderThanAProjectHoldsIsRefusedNamingTheImage)
{
    const QString a = QStringLiteral("/p/a.jpg"), b = QStringLiteral("/p/b.jpg");
    const Lens rightAngle{90.0, 73.74, 320, 240};
    // At 90 degrees the panorama is pi image widths wide: 683565274 pixels give the
    // widest panorama that fits, one pixel more does not.
    const struct {
        const char* label;
        Plan plan;
        // Where a path is given, the error must name that image: in the first case b, whose width
        // is the cause, though a comes before it.
        const char* named;  // nullptr: written
    } cases[] = {
        {"a hostile image width", Plan{kLens, {shotAt(a, 0, 0), shotAt(b, 90, 0, 0, QSize(2000000000, 1500000000))}},
            "/p/b.jpg"},
        {"a tiny angle of view", Plan{Lens{1e-6, 1e-6, 320, 240}, {shotAt(a, 0, 0), shotAt(b, 90, 0)}}, "/p/a.jpg"},
        {"the widest that fits", Plan{rightAngle, {shotAt(a, 0, 0, 0, QSize(683565274, 300))}}, nullptr},
        {"one pixel wider", Plan{rightAngle, {shotAt(a, 0, 0, 0, QSize(683565275, 300))}}, "/p/a.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const PtoProject p = ptoProject(c.plan, QStringLiteral("/p/x.pto"));
        if (!c.named) {
            ASSERT_TRUE(p.ok()) << str(p.error);
            // Pi times 683565274 is about 2147483643.05, and the written width is the even number
            // above it, so that the height is exactly half. One pixel more gives about
            // 2147483646.2, past the limit of 2147483646.
            EXPECT_EQ(panoramaValue(p.text, 'w'), 2147483644);
            EXPECT_EQ(panoramaValue(p.text, 'h'), 1073741822);
            continue;
        }
        EXPECT_TRUE(p.text.isEmpty());
        EXPECT_TRUE(p.error.startsWith(QStringLiteral("The panorama of ") + QLatin1String(c.named) + QLatin1Char(' ')))
            << str(p.error);
        EXPECT_TRUE(p.error.endsWith(
            QStringLiteral("would be more than 2147483646 pixels wide, more than a Hugin project holds, so no Hugin "
                           "project was written.")))
            << str(p.error);
    }
    EXPECT_EQ(str(ptoProject(cases[0].plan, QStringLiteral("/p/x.pto")).error),
        "The panorama of /p/b.jpg (2000000000 x 1500000000 pixels, 75.0\u00b0 wide) would be more than 2147483646 "
        "pixels wide, more than a Hugin project holds, so no Hugin project was written.");

    Plan tiny;
    // Over a small angle the width is nearly 4000 * 360 / 0.00001, or 144 thousand million pixels.
    // A template has no files to blame, so the error speaks of the camera's pictures.
    tiny.lens = Lens{1e-5, 1e-5, 4000, 3000};
    tiny.shots = {plannedShot(0, 0), plannedShot(90, 0)};
    const PtoProject t = ptoTemplate(tiny);
    EXPECT_TRUE(t.text.isEmpty());
    EXPECT_EQ(str(t.error),
        "The panorama of the camera's pictures (4000 x 3000 pixels, 1e-05\u00b0 wide) would be more than "
        "2147483646 pixels wide, more than a Hugin template holds, so no Hugin template was written.");
}

TEST(HuginTemplate, PlaceholdersAtTheCameraSizeWithOneStackPerBracketedShot)
{
    // Two bracketed shots make six images. The second has yaw 360, which must be written as 0.0
    // and not linked to the first shot, whose yaw is also 0.
    const Plan plan{Lens{65.47, 50.73, 4000, 3000}, {plannedShot(0, -90, 0, true), plannedShot(360, 30, 0, true)}};
    const PtoProject p = ptoTemplate(plan);
    ASSERT_TRUE(p.ok()) << str(p.error);
    const QList<Fields> images = imageLines(p.text);
    ASSERT_EQ(images.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(str(images[i]["n"]), "\"shot_000" + std::to_string(i + 1) + ".jpg\"");
        EXPECT_EQ(str(images[i]["w"] + "x" + images[i]["h"]), "4000x3000");
        EXPECT_EQ(str(images[i]["v"]), i == 0 ? "65.47" : "=0");
        // Images 1 and 2 link to image 0, and images 4 and 5 to image 3; the first of each three
        // holds its own value.
        EXPECT_EQ(str(images[i]["y"]), i % 3 ? (i < 3 ? "=0" : "=3") : "0.0") << "yaw 360 is 0";
        EXPECT_EQ(str(images[i]["j"]), i % 3 ? (i < 3 ? "=0" : "=3") : "0");
    }
    // Four digits are the least, not the limit: larger numbers keep all their digits, so names
    // stay distinct.
    EXPECT_EQ(str(ptoTemplateName(12345)), "shot_12345.jpg");

    EXPECT_FALSE(ptoTemplate(Plan{Lens{65.47, 50.73, 4000, 3000}, {}}).ok());
    // Without the camera's pixel size there is nothing to give the placeholders, so the template
    // is refused like one without shots.
    EXPECT_FALSE(ptoTemplate(Plan{Lens{65.47, 50.73, 0, 0}, plan.shots}).ok());
}

TEST(HuginTemplate, PortraitPicturesAreUprightInTheirFiles)
{
    // A portrait plan rolls every shot by 90 degrees; its lens is already the
    // portrait frame, so the files hold the turn and Hugin must not turn them again.
    const PtoProject p
        = ptoTemplate(Plan{Lens{50.73, 65.47, 3000, 4000}, {plannedShot(0, 0, 90), plannedShot(45, 0, 90)}});
    ASSERT_TRUE(p.ok()) << str(p.error);
    const QList<Fields> images = imageLines(p.text);
    EXPECT_EQ(str(images[0]["w"] + "x" + images[0]["h"] + " r" + images[0]["r"]), "3000x4000 r0.0");
    EXPECT_EQ(str(images[1]["r"]), "0.0");
}

// ---------------------------------------------------------------------------
// Hugin's tools

namespace {

// A folder with real images of the scene for the shots' angles.
struct Scene {
    // The folder is deleted with its contents when the scene goes out of scope, so paths from it
    // are good only while the scene lives.
    QTemporaryDir dir;
    // The picture from which the views are rendered and against which the remapped results are
    // later compared.
    QImage pano = sourcePanorama();

    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    // Renders the view into `relative` (folders made as needed) and returns its shot.
    Shot photograph(
        const QString& relative, const View& v, QSize size = QSize(320, 240), double hfov = 75.0, int bracket = 1)
    {
        // Saving an image does not create missing folders, and the tests use nested ones.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        const bool saved = renderView(pano, v, hfov, size).save(path(relative), "JPG", 95);
        EXPECT_TRUE(saved) << str(relative);
        // The angle of view used for rendering is not kept in the shot. The caller must see that
        // the plan's lens gives the same angle for this size, or the image won't fit where the
        // project puts it.
        return shotAt(path(relative), v.yaw, v.pitch, v.roll, size, bracket);
    }

    // Image names in a project are relative to its folder, so the path given here must be the one
    // ptoProject was called with, or nona would look for the images in the wrong place.
    QString write(const QString& relative, const PtoProject& p) const
    {
        EXPECT_TRUE(p.ok()) << str(p.error);
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        EXPECT_TRUE(writeBytes(path(relative), p.text));
        return path(relative);
    }
};

// Views all around at a 75-degree lens, none of them symmetric to another, some rolled.
const View kViews[] = {{10, 0, 0}, {75, 5, 3.5}, {140, -5, 0}, {205, 0, -2.0}, {270, 10, 0}, {330, -10, 0}, {40, 50, 0},
    {160, 45, 15}, {280, 55, 0}, {100, -50, 0}, {220, -45, -12}, {340, -55, 0}, {0, -90, 0}, {30, 88, 0}};

}  // namespace

TEST(HuginTools, CheckptoReadsEveryProjectWithItsLensesAndStacks)
{
    REQUIRE_HUGIN_TOOLS();
    QTemporaryDir dir;
    const QString d = dir.path() + QStringLiteral("/");
    Plan aebImport{kLens, {}};
    // i / 3 is a whole number before it is multiplied, so the nine images stand in threes at 0,
    // 120 and 240 degrees.
    for (int i = 0; i < 9; ++i)
        aebImport.shots.append(
            shotAt(d + QString::number(i) + QStringLiteral(".jpg"), i / 3 * 120.0, 0, 0, QSize(320, 240), i % 3 + 1));
    // Four images in three sizes: a and c share a lens, so checkpto should report three lenses but
    // four stacks.
    const Plan mixedSizes{kLens,
        {shotAt(d + QStringLiteral("a.jpg"), 0, 0), shotAt(d + QStringLiteral("b.jpg"), 90, 0, 0, QSize(240, 320)),
            shotAt(d + QStringLiteral("c.jpg"), 180, 0),
            shotAt(d + QStringLiteral("d.jpg"), 270, 0, 0, QSize(160, 120))}};
    // These names cover a blank, a quote inside and at the start, and letters outside ASCII. No
    // image files are made in this test, so checkpto has only the project text to go by.
    const Plan oddNames{kLens,
        {shotAt(d + QStringLiteral("sub dir/a b.jpg"), 0, 0), shotAt(d + QStringLiteral("q\"x.jpg"), 90, 0),
            shotAt(d + QStringLiteral("\"q.jpg"), 180, 0), shotAt(d + QStringLiteral("Übersicht ä.jpg"), 270, 0)}};
    const struct {
        const char* name;
        PtoProject project;
        int images, lenses, stacks;
    } cases[] = {
        {"import", ptoProject(Plan{kLens, {shotAt(d + QStringLiteral("a.jpg"), 0, 0)}}, d + QStringLiteral("one.pto")),
            1, 1, 1},
        {"bracketed import", ptoProject(aebImport, d + QStringLiteral("aeb.pto")), 9, 1, 3},
        {"images of three sizes", ptoProject(mixedSizes, d + QStringLiteral("sizes.pto")), 4, 3, 4},
        {"odd names, project elsewhere", ptoProject(oddNames, d + QStringLiteral("project/odd.pto")), 4, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.project.ok()) << str(c.project.error);
        const QString file
            = d + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".pto");
        ASSERT_TRUE(writeBytes(file, c.project.text));
        const Check check = checkpto(file);
        EXPECT_EQ(check.images, c.images) << check.output;
        EXPECT_EQ(check.lenses, c.lenses) << check.output;
        EXPECT_EQ(check.stacks, c.stacks) << check.output;
        // Without control points every stack is a group of its own; one group is connected.
        EXPECT_EQ(check.exitCode, c.stacks == 1 ? 0 : c.stacks) << check.output;
    }
}

// The templates of every planning mode: one image per picture, one stack per shot.
TEST(HuginTools, CheckptoReadsTheTemplateOfEveryPlanMode)
{
    REQUIRE_HUGIN_TOOLS();
    QTemporaryDir dir;
    std::vector<std::pair<std::string, Plan>> plans;
    for (plantest::App app : kApps) {
        // Variant 0 is the plain plan. Variant 1 joins brackets, portrait and zenith index 2, and
        // variant 2 has distortion on and the nadir off. This tries each option without running
        // every combination.
        for (int variant = 0; variant < 3; ++variant) {
            plantest::Settings set;
            set.app = app;
            set.aeb = variant == 1;
            set.portrait = variant == 1;
            set.zenithIndex = variant == 1 ? 2 : 0;
            set.distortion = variant == 2;
            set.nadir = variant != 2;
            plans.emplace_back(
                "app " + std::to_string(int(app)) + " variant " + std::to_string(variant), generatedPlan(set));
        }
    }
    plantest::Settings osmo;
    osmo.osmo = true;
    osmo.camera = QStringLiteral("X3");
    plans.emplace_back("hand-held gimbal", generatedPlan(osmo));
    for (Go4Entry entry : {Go4Entry::MavicPro, Go4Entry::MavicAir, Go4Entry::Mavic2Pro, Go4Entry::Mavic2Zoom,
             Go4Entry::Spark, Go4Entry::Phantom4Pro})
        for (bool aeb : {false, true})
            plans.emplace_back("GO4 " + std::to_string(int(entry)) + (aeb ? " AEB" : ""), go4Plan(entry, aeb));
    const QString file = dir.path() + QStringLiteral("/template.pto");
    // The template file is overwritten in each round, so a failed write has to stop the test, or
    // checkpto would read the previous plan.
    for (const auto& [name, plan] : plans) {
        SCOPED_TRACE(name);
        const PtoProject p = ptoTemplate(plan);
        ASSERT_TRUE(p.ok()) << str(p.error);
        ASSERT_TRUE(writeBytes(file, p.text));
        const Check check = checkpto(file);
        EXPECT_EQ(check.images, pictureCount(plan)) << check.output;
        // The placeholders share the camera's one size, so there is never a reason for a second
        // lens.
        EXPECT_EQ(check.lenses, 1) << check.output;
        EXPECT_EQ(check.stacks, plan.shots.size()) << check.output;
        // With no control points each shot is a group by itself, and checkpto returns the number
        // of groups. This holds because these plans have more than one shot; a single group would
        // return 0.
        EXPECT_EQ(check.exitCode, plan.shots.size()) << check.output;
    }
}

TEST(HuginTools, ThePanoramaHasHuginsOptimalSize)
{
    REQUIRE_HUGIN_TOOLS();
    QTemporaryDir dir;
    for (const char* camera : {"X3", "MAV", "M4P", "FUL"}) {
        SCOPED_TRACE(camera);
        plantest::Settings set;
        set.camera = QLatin1String(camera);
        const PtoProject p = ptoTemplate(generatedPlan(set));
        const QString file = dir.path() + QStringLiteral("/plan.pto");
        const QString optimal = dir.path() + QStringLiteral("/optimal.pto");
        ASSERT_TRUE(writeBytes(file, p.text));
        // With --canvas=AUTO pano_modify works out the best canvas size itself, which makes its
        // output an independent reference for the width in the template.
        const ToolRun r = run(
            QStringLiteral("pano_modify"), {QStringLiteral("--canvas=AUTO"), QStringLiteral("-o"), optimal, file});
        ASSERT_EQ(r.exitCode, 0) << str(r.output);
        QFile f(optimal);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const int hugins = panoramaValue(f.readAll(), 'w');
        // Half a percent of play, 50 pixels in 10000, allows for different rounding but not for a
        // different formula or the wrong lens.
        EXPECT_NEAR(panoramaValue(p.text, 'w'), hugins, hugins * 0.005) << str(panoramaLine(p.text));
    }
}

TEST(HuginTools, GeocpsetConnectsEveryImageOfAFullPlan)
{
    REQUIRE_HUGIN_TOOLS();
    QTemporaryDir dir;
    std::vector<std::pair<std::string, Plan>> plans;
    for (plantest::App app : kApps) {
        plantest::Settings set;
        set.app = app;
        plans.emplace_back("app " + std::to_string(int(app)), generatedPlan(set));
    }
    plantest::Settings aeb;
    aeb.aeb = true;
    plans.emplace_back("AEB", generatedPlan(aeb));
    plans.emplace_back("GO4 Mavic Pro", go4Plan(Go4Entry::MavicPro, false));
    const QString file = dir.path() + QStringLiteral("/plan.pto");
    const QString connected = dir.path() + QStringLiteral("/connected.pto");
    for (const auto& [name, plan] : plans) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeBytes(file, ptoTemplate(plan).text));
        // Makes sure the plan starts out in several groups; otherwise the exit code of 0 further
        // down would prove nothing about geocpset.
        ASSERT_GT(checkpto(file).exitCode, 1);
        const ToolRun r = run(QStringLiteral("geocpset"), {QStringLiteral("-o"), connected, file});
        ASSERT_EQ(r.exitCode, 0) << str(r.output);
        const Check check = checkpto(connected);
        // 0 means one connected group: control points now link the images into a single whole,
        // without gaps between rows or columns.
        EXPECT_EQ(check.exitCode, 0) << check.output;
        EXPECT_EQ(check.images, pictureCount(plan)) << check.output;
    }
}

TEST(HuginTools, NonaFindsImagesOfEveryNameFromAProjectInAnotherFolder)
{
    REQUIRE_HUGIN_TOOLS();
    Scene scene;
    // A quote goes only into a path without blanks.
    const char* const names[] = {"card/pano dir/DJI 0001.JPG", "card/pano dir/Käse über Ölberg.jpg",
        "card/pano dir/日本.jpg", "card/pano dir/it's #1;=2.jpg", "card/pano dir/tab\there.jpg",
        "card/100_0001/say\"cheese\".jpg", "card/100_0001/\"quoted.jpg", "projects/\"quoted.jpg"};
    Plan plan{kLens, {}};
    // Pairs the names with the views in order. There are eight names and fourteen views, so the
    // index stays in range; a longer list of names would need more views.
    int k = 0;
    for (const char* name : names)
        plan.shots.append(scene.photograph(QString::fromUtf8(name), kViews[k++]));
    // ToolRun from elsewhere: names are found relative to the project, not to the caller.
    const QString pto = scene.write(QStringLiteral("projects/odd_names.pto"),
        ptoProject(plan, scene.path(QStringLiteral("projects/odd_names.pto"))));
    ToolRun r;
    const QStringList layers = remapWithNona(pto, &r);
    EXPECT_EQ(r.exitCode, 0) << str(r.output);
    // One layer for each name shows that no image was skipped; the comparison below then shows
    // that each landed where its view belongs.
    EXPECT_EQ(layers.size(), static_cast<int>(std::size(names))) << str(r.output);
    const Agreement a = compareWithSource(scene.pano, layers);
    EXPECT_LT(a.meanDifference, 5.0);
}

TEST(HuginEndToEnd, RemappedViewsOfAnImportMatchThePanorama)
{
    REQUIRE_HUGIN_TOOLS();
    Scene scene;
    Plan plan{kLens, {}};
    int n = 0;
    // Numbers start at 1, so the special cases 4, 6 and 9 are the views at index 3, 5 and 8.
    for (const View& v : kViews) {
        ++n;
        const QString name = QStringLiteral("DJI_%1.JPG").arg(n, 4, 10, QLatin1Char('0'));
        if (n == 4 || n == 9) {
            // Turned and smaller pictures in the same folder.
            plan.shots.append(
                scene.photograph(name, v, QSize(240, 320), 2.0 * std::atan(std::tan(rad(37.5)) * 0.75) * 180.0 / kPi));
        } else if (n == 6) {
            // A smaller copy at the default 75 degrees: the project must give it a lens of its own
            // with the same angle of view.
            plan.shots.append(scene.photograph(name, v, QSize(160, 120)));
        } else {
            plan.shots.append(scene.photograph(name, v));
        }
    }
    // Brackets 2 and 3 of the last position, read at slightly other angles.
    plan.shots.append(scene.photograph(QStringLiteral("DJI_0015.JPG"), kViews[13], QSize(320, 240), 75.0, 2));
    plan.shots.append(scene.photograph(QStringLiteral("DJI_0016.JPG"), kViews[13], QSize(320, 240), 75.0, 3));
    // The pictures were taken at exactly kViews[13]; only the recorded angles are shifted. They
    // fit the panorama only if the project ignores these angles and links both images to bracket
    // 1, at index 13.
    plan.shots[14].yaw += 0.4;
    plan.shots[15].pitch -= 0.4;

    const QString pto
        = scene.write(QStringLiteral("pano.pto"), ptoProject(plan, scene.path(QStringLiteral("pano.pto"))));
    ToolRun r;
    const QStringList layers = remapWithNona(pto, &r);
    ASSERT_EQ(layers.size(), plan.shots.size()) << str(r.output);
    const Agreement a = compareWithSource(scene.pano, layers);
    EXPECT_LT(a.meanDifference, 5.0);
    // The views overlap and leave gaps, so full coverage is not expected. The bound rules out a
    // good average that rests on just a few pixels.
    EXPECT_GT(a.covered, 0.6);
}

// Tests the measure itself: a correct project must stay below 5 and each fault must exceed 10, so
// the limit of 5 in the other tests really tells right from wrong.
TEST(HuginEndToEnd, TheComparisonSeesMisplacedImages)
{
    REQUIRE_HUGIN_TOOLS();
    Scene scene;
    Plan right{kLens, {}};
    int n = 0;
    for (const View& v : kViews)
        right.shots.append(scene.photograph(QStringLiteral("DJI_%1.JPG").arg(++n, 4, 10, QLatin1Char('0')), v));
    // The first entry changes nothing and serves as the control. The others alter the plan after
    // the pictures were taken, so that files and angles no longer agree.
    const std::pair<const char*, std::function<void(Plan&)>> faults[] = {
        {"as taken", [](Plan&) {}},
        {"yaw turned the other way",
            [](Plan& p) {
                for (Shot& s : p.shots)
                    s.yaw = -s.yaw;
            }},
        {"pitch turned the other way",
            [](Plan& p) {
                for (Shot& s : p.shots)
                    s.pitch = -s.pitch;
            }},
        {"roll turned the other way",
            [](Plan& p) {
                for (Shot& s : p.shots)
                    s.roll = -s.roll;
            }},
        {"angle of view 10% too wide", [](Plan& p) { p.lens.hfov *= 1.1; }},
        {"images in another order",
            [](Plan& p) {
                // Swaps the files of neighbours, 0 with 1, 2 with 3 and so on. The angles stay in
                // place, so with fourteen views every picture ends up in another's position.
                for (int i = 0; i + 1 < p.shots.size(); i += 2)
                    std::swap(p.shots[i].file, p.shots[i + 1].file);
            }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.first);
        // Each fault starts from a fresh copy, so faults don't add up.
        Plan plan = right;
        fault.second(plan);
        if (std::string(fault.first).find("roll") != std::string::npos) {
            // Only the rolled views can show a wrong roll.
            QVector<Shot> rolled;
            // Of the views only those rolled by 15 and -12 degrees pass. The others, rolled by 3.5
            // degrees at most, would dilute the average and hide the fault.
            for (const Shot& s : plan.shots)
                if (std::abs(s.roll) > 10)
                    rolled.append(s);
            plan.shots = rolled;
        }
        const QString pto
            = scene.write(QStringLiteral("fault.pto"), ptoProject(plan, scene.path(QStringLiteral("fault.pto"))));
        // The roll case has two shots where the others have fourteen, so layers from an earlier
        // round would remain in the folder beside the new ones if they were not removed.
        for (const QString& old : QDir(scene.dir.path()).entryList({QStringLiteral("layer_*")}))
            QFile::remove(scene.path(old));
        const Agreement a = compareWithSource(scene.pano, remapWithNona(pto));
        // Converting one side to std::string compares the text; two char pointers would be
        // compared by address.
        if (fault.first == std::string("as taken"))
            EXPECT_LT(a.meanDifference, 5.0);
        else
            EXPECT_GT(a.meanDifference, 10.0);
    }
}

TEST(HuginEndToEnd, HuginExecutorStitchesAnImportWithHuginsOwnBlender)
{
    REQUIRE_HUGIN_TOOLS();
    Scene scene;
    Plan plan{kLens, {}};
    int n = 0;
    for (const View& v : kViews)
        plan.shots.append(scene.photograph(QStringLiteral("DJI_%1.JPG").arg(++n, 4, 10, QLatin1Char('0')), v));
    PtoProject p = ptoProject(plan, scene.path(QStringLiteral("pano.pto")));
    // Checked first because replace does nothing when the text isn't found, and the missing PNG
    // would then look like a stitching failure.
    ASSERT_TRUE(p.text.contains("\n#hugin_outputImageType tif\n"));
    // PNG only so that the test can read the result; the stitching is the same.
    p.text.replace("\n#hugin_outputImageType tif\n", "\n#hugin_outputImageType png\n");
    const QString pto = scene.write(QStringLiteral("pano.pto"), p);
    const ToolRun r = run(QStringLiteral("hugin_executor"),
        {QStringLiteral("--stitching"), QStringLiteral("--prefix=") + scene.path(QStringLiteral("stitched")), pto});
    EXPECT_EQ(r.exitCode, 0) << str(r.output);
    ASSERT_TRUE(QFileInfo::exists(scene.path(QStringLiteral("stitched.png")))) << str(r.output);
    // The executor gives one blended picture instead of a layer per image, so the comparison gets
    // a list of one and also judges the blending.
    const Agreement a = compareWithSource(scene.pano, {scene.path(QStringLiteral("stitched.png"))});
    EXPECT_LT(a.meanDifference, 5.0);
    EXPECT_GT(a.covered, 0.6);
}

TEST(HuginEndToEnd, ATemplateFilledWithTheFlightsPicturesMatchesThePanorama)
{
    // Portrait pictures as the camera stores them (upright), three brackets a shot:
    // the template's names, sizes, stacks and rolls must fit them in their order.
    REQUIRE_HUGIN_TOOLS();
    Scene scene;
    // The camera held upright sees 75 degrees down its height, and across its width 2 *
    // atan(tan(37.5) * 0.75), about 59.84 degrees.
    const double portraitHfov = 2.0 * std::atan(std::tan(rad(37.5)) * 0.75) * 180.0 / kPi;
    Plan plan{Lens{portraitHfov, 75.0, 240, 320}, {}};
    int picture = 0;
    for (const View& v : kViews) {
        // The plan records the portrait turn as a roll of 90, while the pictures are rendered with
        // roll 0, as upright files. They match only if the template leaves the roll out.
        plan.shots.append(plannedShot(v.yaw, v.pitch, 90.0, true));
        // The counter runs on across shots, giving shot_0001.jpg to shot_0042.jpg for fourteen
        // views. Only the files matter here, so the shots that photograph returns are dropped.
        for (int bracket = 0; bracket < 3; ++bracket)
            scene.photograph(ptoTemplateName(++picture), View{v.yaw, v.pitch, 0.0}, QSize(240, 320), portraitHfov);
    }
    const QString pto = scene.write(QStringLiteral("template.pto"), ptoTemplate(plan));
    ToolRun r;
    const QStringList layers = remapWithNona(pto, &r);
    ASSERT_EQ(layers.size(), picture) << str(r.output);
    const Agreement a = compareWithSource(scene.pano, layers);
    EXPECT_LT(a.meanDifference, 5.0);
    EXPECT_GT(a.covered, 0.6);
}

// ---------------------------------------------------------------------------
// The lens from the images, one image per shot

TEST(HuginLens, TheAngleOfViewComesFromTheImagesFocalLengthAsPtoGenReckonsIt)
{
    // Values pto_gen 2022.0 wrote for images tagged FocalLengthIn35mmFilm 26.
    EXPECT_NEAR(angleOfViewFrom35mm(26.0, QSize(400, 300)), 67.29866699742, 1e-9);
    // The turned image has the same diagonal but the shorter side across, so the angle is smaller.
    EXPECT_NEAR(angleOfViewFrom35mm(26.0, QSize(300, 400)), 53.0595084145206, 1e-9);

    // An image with its own focal length takes it; one without takes the camera's.
    Shot tagged = shotAt(QStringLiteral("/p/a.jpg"), 0, 0, 0, QSize(4000, 3000));
    tagged.focal35 = 26.0;
    Shot untagged = shotAt(QStringLiteral("/p/b.jpg"), 60, 0, 0, QSize(4000, 3000));
    Shot absurd = shotAt(QStringLiteral("/p/c.jpg"), 120, 0, 0, QSize(4000, 3000));
    absurd.focal35 = 1e-9;  // no lens sees 180 degrees: the camera's angle stands
    const PtoProject p = ptoProject(Plan{kLens, {tagged, untagged, absurd}}, QStringLiteral("/p/x.pto"));
    ASSERT_TRUE(p.ok()) << str(p.error);
    const QList<Fields> images = imageLines(p.text);
    ASSERT_EQ(images.size(), 3);
    EXPECT_NEAR(number(images[0]["v"]), 67.2987, 1e-4);
    EXPECT_EQ(str(images[1]["v"]), "=0");  // one lens per image size, as Hugin keeps it
    // The result depends on the image's proportions and not its pixel count: 4000 x 3000 gives the
    // same angle as 400 x 300.
    EXPECT_NEAR(angleOfViewFrom35mm(26.0, QSize(4000, 3000)), number(images[0]["v"]), 1e-9);

    // The camera's angle alone does for an image that has its own.
    const PtoProject alone = ptoProject(Plan{Lens{}, {tagged}}, QStringLiteral("/p/x.pto"));
    // Lens{} has no angle of view, which is refused for images without a focal length but is no
    // obstacle here.
    EXPECT_TRUE(alone.ok()) << str(alone.error);
}

TEST(HuginProject, ARawAndJpegPairIsOneImageTheJpeg)
{
    const QString dir = QStringLiteral("/card/100_0001/");
    const struct {
        const char* name;
        QStringList files;
        bool aeb;
        QStringList expected;        // the images, in order
        // Indices into the expected images, not into the files; the first file of a position may
        // be a RAW that is dropped.
        QVector<int> stackStarts;    // image indices that begin a stack
    } cases[] = {
        {"pairs", {"DJI_0001.DNG", "DJI_0001.JPG", "DJI_0002.dng", "DJI_0002.jpg", "DJI_0003.DNG"}, false,
            {"DJI_0001.JPG", "DJI_0002.jpg", "DJI_0003.DNG"}, {0, 1, 2}},
        {"a RAW without its JPEG stays", {"DJI_0001.DNG", "DJI_0002.JPG"}, false, {"DJI_0001.DNG", "DJI_0002.JPG"},
            {0, 1}},
        {"bracketed pairs keep their sets of three",
            {"DJI_0001.DNG", "DJI_0001.JPG", "DJI_0002.DNG", "DJI_0002.JPG", "DJI_0003.DNG", "DJI_0003.JPG",
                "DJI_0004.DNG", "DJI_0004.JPG", "DJI_0005.DNG", "DJI_0005.JPG", "DJI_0006.DNG", "DJI_0006.JPG"},
            true,
            {"DJI_0001.JPG", "DJI_0002.JPG", "DJI_0003.JPG", "DJI_0004.JPG", "DJI_0005.JPG", "DJI_0006.JPG"}, {0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan{kLens, {}};
        int counter = 0;
        for (const QString& f : c.files) {
            ++counter;
            // Brackets are counted over files, RAWs included, so the six JPEGs that remain carry
            // 2, 1, 3, 2, 1, 3. The stacks must still begin at images 0 and 3, so a stored bracket
            // of 1 alone can't decide where one starts.
            const int bracket = c.aeb ? (counter % 3 == 0 ? 3 : counter % 3) : 1;
            // The yaw grows by 20 with every file, so the RAW and JPEG of a pair have different
            // angles and can be matched only by name.
            plan.shots.append(shotAt(dir + f, counter * 20.0, -10.0, 0.0, QSize(320, 240), bracket));
        }
        QStringList names;
        // The function returns indices into the shots it was given, RAWs included, hence the way
        // back through plan.shots.
        for (int i : oneImagePerPosition(plan.shots))
            names << QFileInfo(plan.shots[i].file).fileName();
        const PtoProject p = ptoProject(plan, dir + QStringLiteral("x.pto"));
        ASSERT_TRUE(p.ok()) << str(p.error);
        const QList<Fields> images = imageLines(p.text);
        ASSERT_EQ(images.size(), c.expected.size());
        QVector<int> starts;
        for (int i = 0; i < images.size(); ++i) {
            EXPECT_EQ(str(images[i]["n"]), "\"" + str(c.expected[i]) + "\"");
            // An image with a yaw of its own begins a stack; a linked one starts with an equals
            // sign and belongs to an earlier image.
            if (!images[i]["y"].startsWith(QLatin1Char('=')))
                starts.append(i);
        }
        EXPECT_EQ(starts, c.stackStarts);
        // The coverage's one image per position: the first of every stack.
        QStringList firsts;
        for (int i : c.stackStarts)
            firsts << c.expected[i];
        // Coverage and the Hugin project must agree on what counts as one position, or the
        // coverage would be reckoned from other pictures than those stitched.
        EXPECT_EQ(names, firsts);
    }
}

TEST(CoveragePlan, AnImportCountsEachPositionOnceWithTheLensItsImagesName)
{
    Plan imported;
    imported.lens = kLens;
    imported.shots = {shotAt(QStringLiteral("DJI_0001.DNG"), 0, 0), shotAt(QStringLiteral("DJI_0001.JPG"), 0, 0),
                      shotAt(QStringLiteral("DJI_0002.DNG"), 60, 0), shotAt(QStringLiteral("DJI_0002.JPG"), 60, 0)};
    // 26 mm differs clearly from the plan's 75 degrees, so the counted plan shows which of the two
    // lenses was used.
    for (Shot& s : imported.shots)
        s.focal35 = 26.0;

    const Plan counted = coveragePlanOf(imported);
    // Four files are two positions, and of each pair the JPEG is kept even though the RAW comes
    // first.
    ASSERT_EQ(counted.shots.size(), 2);
    EXPECT_EQ(counted.shots[0].file, QStringLiteral("DJI_0001.JPG"));
    EXPECT_EQ(counted.shots[1].file, QStringLiteral("DJI_0002.JPG"));
    // 26 mm on a 4:3 image: 2 atan(34.61 / 52) across, 2 atan(25.96 / 52) down.
    EXPECT_NEAR(counted.lens.hfov, 67.30, 0.01);
    EXPECT_NEAR(counted.lens.vfov, 53.06, 0.01);
    // The shots are 320 x 240, so this ties the coverage to the same function that gives the
    // project its angle of view.
    EXPECT_NEAR(counted.lens.hfov, angleOfViewFrom35mm(26.0, QSize(320, 240)), 1e-12);

    // Without a focal length the plan's lens stays; a planned grid stays whole.
    for (Shot& s : imported.shots)
        s.focal35 = 0.0;
    EXPECT_EQ(coveragePlanOf(imported).lens.hfov, kLens.hfov);
    Plan planned;
    planned.lens = kLens;
    planned.shots = {plannedShot(0, 0, 0, true), plannedShot(90, 0, 0, true)};
    const Plan same = coveragePlanOf(planned);
    EXPECT_EQ(same.shots.size(), 2);
    // In a planned grid the brackets are already inside one shot, so nothing is merged and the
    // three pictures remain.
    EXPECT_EQ(same.shots[1].pictures.size(), 3);
    EXPECT_EQ(same.lens.hfov, kLens.hfov);
}
