// The two window forms carry many fixed texts, ranges and positions that the planning
// handlers and the user rely on; a typo in any of them is otherwise only seen on screen.
// These tables compare every one of them exactly as the generated form builds it.
#include "resources/icon_engine_name.h"
#include "ui_mission.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QIODevice>
#include <QCommandLinkButton>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTranslator>
#include <QtPlugin>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The forms' icons as the program builds them: each decodes its image when first asked.
Q_IMPORT_PLUGIN(LazyImageIconPlugin)

// The images live in a static library, so its resource collection has to be pulled in
// by name; the macro only works at global namespace scope.
static void registerFormImages()
{
    // Both fixtures come here from SetUpTestSuite, before the first form of their suite is built
    // and asks for an icon.
    Q_INIT_RESOURCE(image_rc);
}

namespace {

// Decoding as UTF-8 matters for the texts with a degree sign, such as "30°" and "Open 360° view".
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Identity for the plain run; the translation test swaps in the translator's marking.
using Expect = std::function<QString(const char*)>;
// Has the same signature as MarkingTranslator::mark, so either can be handed to checkAllTexts as
// its Expect.
QString asWritten(const char* text)
{
    return u8(text);
}


// An icon is right only when it was loaded from the expected embedded image: same size
// and same pixels. A wrong or misspelt path gives a null icon or a different picture.
// It must come through the engine that decodes on first use, or the window's start
// decodes every image of the form again.
::testing::AssertionResult showsImage(const QIcon& icon, const char* path)
{
    // The checks run from coarse to fine, so the message names the first thing that is wrong: no
    // such image, no icon, no entry of that size, other pixels, another engine.
    const QImage image(u8(path));
    if (image.isNull())
        return ::testing::AssertionFailure() << "embedded image " << path << " is missing";
    if (icon.isNull())
        return ::testing::AssertionFailure() << "icon is null, expected " << path;
    // Asked before the pixels are compared, because pixmap() may return a smaller picture than
    // requested.
    if (!icon.availableSizes().contains(image.size()))
        return ::testing::AssertionFailure() << "icon has no " << image.width() << "x" << image.height()
                                             << " entry, expected " << path;
    // Images in different pixel formats compare as unequal even when they look the same, so both
    // sides are converted to one format first.
    const QImage shown = icon.pixmap(image.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (shown != image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        return ::testing::AssertionFailure() << "icon shows another picture than " << path;
    // Identical pixels do not tell how the icon was loaded, so the engine's name is checked
    // separately.
    if (engineOf(icon) != QLatin1String("LazyImageIconEngine"))
        return ::testing::AssertionFailure() << path << " is decoded at once by " << engineOf(icon).toStdString();
    return ::testing::AssertionSuccess();
}

// Menu and toolbar entries as object names, a separator as "-".
QStringList entryNames(const QList<QAction*>& actions)
{
    QStringList names;
    for (const QAction* action : actions)
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

QStringList toList(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << u8(name);
    return list;
}

// Each test gets a new window filled by the generated form alone. No planning handler is
// connected, so the tests see the state the form itself sets, and a test that changes texts leaves
// nothing behind for the next.
class MainForm : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerFormImages(); }

    void SetUp() override
    {
        window = std::make_unique<QMainWindow>();
        ui.setupUi(window.get());
    }

    // Searches only the direct children of the central widget. A missing name, a widget nested
    // deeper or one of another class gives null, so callers assert on the result before they use
    // it.
    template <typename T>
    T* child(const char* name) const
    {
        return ui.centralwidget->findChild<T*>(u8(name), Qt::FindDirectChildrenOnly);
    }

    // Owns the widgets and actions that the raw pointers in ui refer to; ui deletes nothing.
    std::unique_ptr<QMainWindow> window;
    // The braces set the pointers to null until setupUi fills them in.
    Ui_MainWindow ui{};
};

// text has three cases: nullptr skips the check, "" demands an empty text, and anything else goes
// through the Expect function. A toolTip is compared in every row, the empty one included.
struct WidgetRow {
    const char* name;
    const char* className;
    QRect geometry;
    const char* text;    // nullptr: the form sets no text on it
    const char* toolTip; // "" when the widget has none
};

// The order is tested too: it has to match the order in which the form creates its controls, so a
// new control belongs at the same place here. Texts are compared to the last character, the
// closing blank of "How many horizontal pictures " included.
const WidgetRow kWidgets[] = {
    {"comboBox_D", "QComboBox", {20, 20, 211, 28}, nullptr, "Choose your aircraft"},
    {"comboBox_P", "QComboBox", {240, 20, 231, 28}, nullptr, "Choose your APP"},
    {"horizontalSlider_H", "QSlider", {70, 60, 441, 25}, nullptr, "How many horizontal pictures "},
    {"verticalSlider_V", "QSlider", {580, 120, 25, 221}, nullptr, "How many vertical pictures"},
    {"label_H", "QLabel", {20, 60, 41, 25}, "6", ""},
    {"label_V", "QLabel", {580, 90, 25, 25}, "4", ""},
    {"checkBox_nadir", "QCheckBox", {610, 120, 81, 20}, "1 Nadir", "Add nadir picture"},
    {"checkBox_O", "QCheckBox", {610, 150, 81, 20}, "OSMO", "OSMO gimbal"},
    {"commandLinkButton", "QCommandLinkButton", {740, 0, 84, 84}, "", ""},
    {"comboBox_F", "QComboBox", {480, 20, 81, 28}, nullptr, "Select focal length"},
    {"widget", "PreviewWidget", {20, 100, 540, 270}, nullptr, ""},
    {"textEdit", "QTextEdit", {20, 380, 791, 201}, nullptr, ""},
    {"spinBoxCut", "QSpinBox", {610, 290, 111, 25}, nullptr, "Enter the picture overlapping"},
    {"pushButtonOpt", "QPushButton", {610, 330, 111, 30}, "Optimize", "Optimize the grid structure"},
    {"label_ov", "QLabel", {610, 270, 121, 21}, "Overlapping [%]", "Picture overlapping 20% to 30%"},
    {"checkBox_lin", "QCheckBox", {610, 180, 81, 20}, "Linear", "Linear grid for DroneBlocks"},
    {"checkBox_dis", "QCheckBox", {610, 210, 141, 21}, "Distortion 1:1", "Square CCD, distortion optimization"},
    {"checkBox_MavP", "QCheckBox", {610, 240, 101, 20}, "Portrait", "Mavic portrait mode"},
    {"comboBox_Z", "QComboBox", {570, 20, 101, 28}, nullptr, "Select how many zenith shots"},
    {"verticalSlider_MG", "QSlider", {740, 119, 25, 221}, nullptr, "Maximum gimbal overwrite"},
    {"label_MG", "QLabel", {730, 90, 40, 20}, "30°", "Maximum gimbal overwrite"},
    {"verticalSlider_ZO", "QSlider", {780, 120, 25, 221}, nullptr, "35mm focal length"},
    {"label_ZO", "QLabel", {770, 90, 51, 20}, "24mm", "35mm focal length"},
    {"checkBox_AEB", "QCheckBox", {610, 90, 81, 20}, "AEB", "Add 3 AEB bracket"},
};

struct ItemRow {
    const char* text;
    const char* icon; // nullptr: plain text item
};

// The position in the list is the index in the combo box. A camera inserted in the middle moves
// all later ones, and the tests compare text and icon index by index.
const std::vector<ItemRow> kCameraItems = {
    {"Phantom 3 Pro, X3", ":/p3p.png"},
    {"Phantom 4 Pro, X4S", ":/p4p.png"},
    {"Inspire 1 X5", ":/i1.png"},
    {"Inspire 2 / Matrice X5S", ":/i2.png"},
    {"Inpire 2 X7", ":/i2.png"},
    {"Mavic Pro", ":/mav.png"},
    {"Mavic Air", ":/air.png"},
    {"Mavic Pro 2", ":/mavpro.png"},
    {"Mavic 2 Zoom", ":/mavzoom.png"},
    {"Spark", ":/spark.png"},
    {"Ronin MX Full Frame", ":/7R 2.png"},
    {"Mavic Mini 1 & 2", ":/MMI.png"},
    {"Mavic Air 2", ":/mavpro.png"},
    {"Mavic Air 2S", ":/mavpro.png"},
    {"Mavic 3, 3 Pro", ":/mavzoom.png"},
    {"Mini 3 Pro", ":/MMI.png"},
    {"Mavic 3 Enterprise", ":/mavzoom.png"},
    {"Mini 4, 5 Pro", ":/MMI.png"},
    {"Air 3, 3S 24mm", ":/MMI.png"},
    {"Air 3, 3S  70mm", ":/MMI.png"},
    {"Mavic 4 Pro 28mm", ":/mavpro.png"},
    {"Mavic 4 Pro 70mm", ":/mavpro.png"},
};

const std::vector<ItemRow> kAppItems = {
    {"Litchi up down linear", ":/litchi.png"},
    {"Litchi left right spherical", ":/litchi.png"},
    {"tarvio up down linear", ":/tarvio.png"},
    {"tarvio left right spherical", ":/tarvio.png"},
    {"tarvio split spherical", ":/tarvio.png"},
};

const std::vector<ItemRow> kFocalItems = {
    {"12mm", nullptr}, {"15mm", nullptr}, {"17mm", nullptr}, {"25mm", nullptr}, {"45mm", nullptr},
};

const std::vector<ItemRow> kZenithItems = {
    {"0 Zenith", nullptr}, {"2 Zenith", nullptr}, {"5 Zenith", nullptr}, {"9 Zenith", nullptr},
};

struct ComboRow {
    const char* name;
    const std::vector<ItemRow>* items;
    int initialIndex;
};

// Index 3 of kAppItems is "tarvio left right spherical"; the other three boxes start on their
// first item.
const ComboRow kCombos[] = {
    {"comboBox_D", &kCameraItems, 0},
    {"comboBox_P", &kAppItems, 3},
    {"comboBox_F", &kFocalItems, 0},
    {"comboBox_Z", &kZenithItems, 0},
};

// Unlike the text of a WidgetRow, a null here is checked and not skipped: without a toolTip the
// action must show the one Qt derives, and without an icon its icon must be null.
struct ActionRow {
    const char* name;
    const char* text;
    const char* toolTip; // nullptr: none set, Qt derives it from the text
    const char* icon;    // nullptr: none
};

// Listed in creation order, which one test compares with the window's own actions. Names are
// case-sensitive: actionTarvio in the DroneBlocks menu and actiontarvio in the APP menu are two
// different actions.
const ActionRow kActions[] = {
    {"actionVersion", "Version ...", nullptr, ":/xml2.png"},
    {"actionCreate_XML", "Create XML", "Create XML File for PTGui and Autopano", ":/simu.png"},
    {"actionSave_XML", "Save XML ...", "Save XML File", ":/xml-file.png"},
    {"actionMission", "Mission ...", nullptr, ":/droneblocks.png"},
    {"actionTarvio", "tarvio ...", nullptr, ":/logo.png"},
    {"actionSave_SVG", "Save SVG ...", nullptr, ":/inkscape.png"},
    {"actionSave_JavaScript", "Save JS ...", "Save JavaScript", ":/js_file.png"},
    {"actionOptimize", "Optimize", "Optimize grid for lens", ":/optimize.png"},
    {"actionLoad_Pano", "Load Pano image ...", "Load Pano image, max 7500x3750 pixel", ":/pano.jpg"},
    {"actionSave_CSV", "Save CSV ...", "Save Excel CSV file", ":/csv-file.png"},
    {"actionReadme", "Readme", nullptr, ":/xml-file.png"},
    {"actionMavic", "Mavic Pro", "Load GO4 XML", ":/mav.png"},
    {"actionSpark", "Spark", "Load GO4 XML", ":/spark.png"},
    {"actionP4P", "Phantom 4 Pro", nullptr, ":/p4p.png"},
    {"actionMavic_Air", "Mavic Air", nullptr, ":/mav.png"},
    {"actionMavic_2_Pro", "Mavic 2 Pro", nullptr, ":/mavpro.png"},
    {"actionMavic_2_Zoom", "Mavic 2 Zoom", nullptr, ":/mavzoom.png"},
    {"actiontarvio", "tarvio...", nullptr, ":/tarvio.png"},
    {"actionLitchi", "Litchi...", "Litchi APP", ":/litchi.png"},
    {"actionOstrani", "Ostrani...", " Ostrani iOS APP", ":/ostrani.png"},
    {"actionDroneBlocks", "DroneBlocks...", " DroneBlock based on Steem blocks", ":/droneblocks.png"},
    {"actionCreate_XML_from_Exif", "Create XML from Exif...", "Create XML from XMP Exif data from DJI JPG images",
     ":/exif.png"},
    {"actionEqui_2_Cube", "Equi 2 Cube", "Equirectangular to 6 cubes", ":/E2C.png"},
    {"actionCube_2_Equi", "Cube 2 Equi", "Cube to Equirectangular", ":/C2E.png"},
    {"actionQuit", "Quit", nullptr, nullptr},
    {"actionSave_Hugin", "Save Hugin project ...", nullptr, nullptr},
    {"actionStitch", "Stitch with Hugin ...", nullptr, nullptr},
    {"actionOpen_360_view", "Open 360° view", nullptr, nullptr},
    {"actionSave_Litchi", "Save Litchi mission ...", nullptr, nullptr},
    {"actionSave_KMZ", "Save DJI waypoint mission (KMZ) ...", nullptr, nullptr},
    {"actionSave_QGC", "Save QGroundControl plan ...", nullptr, nullptr},
    {"actionShow_coverage", "Show coverage", nullptr, nullptr},
    {"actionSave_fill_shots", "Save extra shots ...", nullptr, nullptr},
    {"actionCompare_plan", "Compare with plan ...", nullptr, nullptr},
};

struct MenuRow {
    const char* name;
    const char* title;
    QStringList entries;
};

// Built on the first call and then shared. The rows follow the menu bar from left to right, and
// the entries include the separators, so "-" on both sides of actionLoad_Pano pins that it stands
// in a group of its own.
const std::vector<MenuRow>& menus()
{
    static const std::vector<MenuRow> rows = {
        {"menuAbout", "File",
         toList({"actionVersion", "-", "actionCreate_XML", "actionCreate_XML_from_Exif", "actionSave_XML",
                 "actionSave_SVG", "actionSave_CSV", "actionSave_Hugin", "actionStitch", "actionOpen_360_view", "actionSave_Litchi",
                 "actionSave_KMZ", "actionSave_QGC", "-", "actionLoad_Pano", "-",
                 "actionQuit"})},
        {"menuDroneBlocks", "DroneBlocks", toList({"actionMission", "-", "actionTarvio"})},
        {"menuKorvelo", "JavaScript", toList({"actionSave_JavaScript"})},
        {"menuDJI_GO4", "DJI GO4",
         toList({"actionMavic", "actionMavic_Air", "actionMavic_2_Pro", "actionMavic_2_Zoom", "actionSpark",
                 "actionP4P"})},
        {"menuAPP", "APP", toList({"actiontarvio", "actionOstrani", "actionDroneBlocks", "actionLitchi"})},
        {"menuView", "View", toList({"actionShow_coverage", "actionSave_fill_shots", "actionCompare_plan"})},
        {"menuHelp", "Help", toList({"actionReadme"})},
    };
    return rows;
}

// The slider's help is rich text and therefore stays out of checkAllTexts;
// GimbalSliderExplainsItselfInThreeParagraphs takes it apart, and the translator test looks only
// at its marks.
const char* const kWhatsThisTitle = "Maximum gimbal overwrite";
const char* const kWhatsThisBody = "This function is only supported in tarvio APP. Calibrate your gimbal, if you like "
                                   "to use this function. Overwrite maximum gimbal can cause mal function and freeze "
                                   "the mission. ";

// Every text the window form shows, compared through `expect` so that the same tables
// serve both the plain run and the check that each one went through the translator.
void checkAllTexts(const Ui_MainWindow& ui, const QMainWindow& window, const Expect& expect)
{
    EXPECT_EQ(window.windowTitle(), expect("tarvio zorvane"));

    for (const WidgetRow& row : kWidgets) {
        SCOPED_TRACE(row.name);
        const QWidget* w = ui.centralwidget->findChild<QWidget*>(u8(row.name), Qt::FindDirectChildrenOnly);
        // An ASSERT leaves only checkAllTexts. The calling test goes on with its next statement,
        // though it is already marked as failed.
        ASSERT_NE(w, nullptr);
        // An empty tooltip does not go through expect, because mark would turn "" into "<<>>"
        // while the widget really has none.
        EXPECT_EQ(w->toolTip(), *row.toolTip ? expect(row.toolTip) : QString());
        if (row.text) {
            // Read as a property because labels and buttons both have a "text" but share no base
            // class that declares it.
            EXPECT_EQ(w->property("text").toString(), *row.text ? expect(row.text) : QString());
        }
    }

    for (const ComboRow& combo : kCombos) {
        SCOPED_TRACE(combo.name);
        const QComboBox* box = ui.centralwidget->findChild<QComboBox*>(u8(combo.name));
        ASSERT_NE(box, nullptr);
        // Has to stop here on a difference: the loop runs to the box's own count and would read
        // past the end of the table if the box held more items.
        ASSERT_EQ(box->count(), static_cast<int>(combo.items->size()));
        for (int i = 0; i < box->count(); ++i)
            EXPECT_EQ(box->itemText(i), expect((*combo.items)[i].text)) << "item " << i;
    }

    for (const ActionRow& row : kActions) {
        SCOPED_TRACE(row.name);
        const QAction* action = window.findChild<QAction*>(u8(row.name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), expect(row.text));
        if (row.toolTip) {
            EXPECT_EQ(action->toolTip(), expect(row.toolTip));
        } else {
            // No tooltip of its own: Qt's derived one from the text is what the user sees.
            QAction probe;
            // The derived tooltip is not simply the text, since Qt drops "..." and the mnemonic's
            // ampersand. A second action with the same text gives the right expectation without
            // copying that rule.
            probe.setText(action->text());
            EXPECT_EQ(action->toolTip(), probe.toolTip());
        }
    }

    // Only the titles are compared here, since they are what gets translated; the entries of each
    // menu have their own test.
    for (const MenuRow& row : menus()) {
        SCOPED_TRACE(row.name);
        const QMenu* menu = ui.menubar->findChild<QMenu*>(u8(row.name));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), expect(row.title));
    }

    EXPECT_EQ(ui.toolBar->windowTitle(), expect("toolBar"));
}

TEST_F(MainForm, WindowIsTheFixedSizeDocumentModeMainWindow)
{
    EXPECT_EQ(window->objectName(), u8("MainWindow"));
    // With absolute positions the window size matters: the rightmost controls of kWidgets end at
    // 824, as commandLinkButton does with 740 + 84, just inside the 830.
    EXPECT_EQ(window->size(), QSize(830, 701));
    EXPECT_TRUE(window->documentMode());
    EXPECT_TRUE(showsImage(window->windowIcon(), ":/xml2.png"));
    EXPECT_EQ(window->centralWidget(), ui.centralwidget);
    EXPECT_EQ(ui.centralwidget->objectName(), u8("centralwidget"));
    // Positions are absolute: a layout would move the controls away from the preview.
    EXPECT_EQ(ui.centralwidget->layout(), nullptr);
    EXPECT_EQ(window->menuBar(), ui.menubar);
    EXPECT_EQ(window->statusBar(), ui.statusbar);
    EXPECT_EQ(ui.statusbar->objectName(), u8("statusbar"));
}

TEST_F(MainForm, CentralWidgetHoldsEveryControlInCreationOrder)
{
    // Qt appends each new child to its parent's list, so the order of the list is the order of
    // creation. For widgets it also decides the default tab order and which of two overlapping
    // ones is drawn on top.
    QStringList expectedNames, actualNames;
    for (const WidgetRow& row : kWidgets)
        expectedNames << u8(row.name);
    for (const QWidget* w : ui.centralwidget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        actualNames << w->objectName();
    EXPECT_EQ(actualNames, expectedNames);

    for (const WidgetRow& row : kWidgets) {
        SCOPED_TRACE(row.name);
        const QWidget* w = child<QWidget>(row.name);
        ASSERT_NE(w, nullptr);
        // The meta object reports the real class, so a plain QWidget in place of the PreviewWidget
        // is noticed, which a search by QWidget* alone would let through.
        EXPECT_STREQ(w->metaObject()->className(), row.className);
        EXPECT_EQ(w->geometry(), row.geometry);
        EXPECT_TRUE(w->isEnabled());
    }
}

TEST_F(MainForm, TextsAndTooltipsAreExact)
{
    checkAllTexts(ui, *window, asWritten);
}

TEST_F(MainForm, SlidersHaveTheirRangesStartsAndTicks)
{
    // The starts agree with the labels where both are fixed here: verticalSlider_MG at 30 with
    // "30°", verticalSlider_ZO at 24 with "24mm". The inverted appearance of verticalSlider_V puts
    // its minimum, 3, at the top.
    struct Row {
        const char* name;
        Qt::Orientation orientation;
        int minimum, maximum, value;
        bool invertedAppearance;
    } const rows[] = {
        {"horizontalSlider_H", Qt::Horizontal, 6, 25, 6, false},
        {"verticalSlider_V", Qt::Vertical, 3, 12, 3, true},
        {"verticalSlider_MG", Qt::Vertical, 0, 70, 30, false},
        {"verticalSlider_ZO", Qt::Vertical, 24, 75, 24, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QSlider* slider = child<QSlider>(row.name);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->orientation(), row.orientation);
        EXPECT_EQ(slider->minimum(), row.minimum);
        EXPECT_EQ(slider->maximum(), row.maximum);
        EXPECT_EQ(slider->value(), row.value);
        EXPECT_EQ(slider->invertedAppearance(), row.invertedAppearance);
        // Inverting the appearance changes only where the minimum is drawn; with inverted controls
        // the keys and the wheel would change direction as well.
        EXPECT_FALSE(slider->invertedControls());
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);
        EXPECT_EQ(slider->tickInterval(), 1);
    }
}

TEST_F(MainForm, LabelsAndCheckBoxesStartAsDrawn)
{
    // The four value labels are centred. label_ov has the alignment a QLabel starts with, so its
    // row guards against it being centred along with the others.
    const struct {
        const char* name;
        Qt::Alignment alignment;
    } labels[] = {
        {"label_H", Qt::AlignCenter},
        {"label_V", Qt::AlignCenter},
        {"label_MG", Qt::AlignCenter},
        {"label_ZO", Qt::AlignCenter},
        {"label_ov", Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (const auto& row : labels) {
        SCOPED_TRACE(row.name);
        const QLabel* label = child<QLabel>(row.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->alignment(), row.alignment);
    }

    // Lists all six check boxes of kWidgets; only checkBox_nadir starts checked.
    const struct {
        const char* name;
        bool checked;
    } boxes[] = {
        {"checkBox_nadir", true}, {"checkBox_O", false},    {"checkBox_lin", false},
        {"checkBox_dis", false},  {"checkBox_MavP", false}, {"checkBox_AEB", false},
    };
    for (const auto& row : boxes) {
        SCOPED_TRACE(row.name);
        const QCheckBox* box = child<QCheckBox>(row.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), row.checked);
    }
}

TEST_F(MainForm, RemainingControlSettings)
{
    EXPECT_EQ(ui.comboBox_D->maximumSize(), QSize(500, 500));
    EXPECT_EQ(ui.comboBox_D->iconSize(), QSize(20, 20));
    EXPECT_TRUE(ui.comboBox_D->hasFrame());
    EXPECT_EQ(ui.comboBox_P->maximumSize(), QSize(500, 500));
    EXPECT_EQ(ui.comboBox_P->iconSize(), QSize(20, 20));

    EXPECT_EQ(ui.commandLinkButton->iconSize(), QSize(72, 72));
    EXPECT_TRUE(showsImage(ui.commandLinkButton->icon(), ":/xml2.png"));

    EXPECT_EQ(ui.textEdit->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_FALSE(ui.textEdit->isReadOnly());

    // A QSpinBox pulls a value outside its range to the nearer end, so 10 would become 20 and 50
    // would become 40.
    EXPECT_EQ(ui.spinBoxCut->minimum(), 20);
    EXPECT_EQ(ui.spinBoxCut->maximum(), 40);

    EXPECT_EQ(ui.pushButtonOpt->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(ui.pushButtonOpt->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // StrongFocus lets the button take the focus by Tab as well as by a click.
    EXPECT_EQ(ui.pushButtonOpt->focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(showsImage(ui.pushButtonOpt->icon(), ":/optimize.png"));
}

// Only icons and start indexes are checked here. The item texts are left to checkAllTexts, which
// also runs with the translator.
TEST_F(MainForm, ComboItemsCarryTheirIconsAndStartIndex)
{
    for (const ComboRow& combo : kCombos) {
        SCOPED_TRACE(combo.name);
        const QComboBox* box = child<QComboBox>(combo.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentIndex(), combo.initialIndex);
        ASSERT_EQ(box->count(), static_cast<int>(combo.items->size()));
        for (int i = 0; i < box->count(); ++i) {
            const ItemRow& item = (*combo.items)[i];
            if (item.icon)
                EXPECT_TRUE(showsImage(box->itemIcon(i), item.icon)) << "item " << i;
            else
                EXPECT_TRUE(box->itemIcon(i).isNull()) << "item " << i;
        }
    }
}

TEST_F(MainForm, GimbalSliderExplainsItselfInThreeParagraphs)
{
    const QString html = ui.verticalSlider_MG->whatsThis();
    QTextDocument doc;
    // The document splits the HTML into the paragraphs a user sees; the contains() checks on the
    // string below it hold the stored markup to its exact form.
    doc.setHtml(html);
    ASSERT_EQ(doc.blockCount(), 3) << html.toStdString();

    const QTextBlock title = doc.firstBlock();
    EXPECT_EQ(title.text(), u8(kWhatsThisTitle));
    // A span's weight belongs to the characters, so it is read from the first fragment and not
    // from the block. DemiBold as the lower bound also accepts a bolder title.
    EXPECT_GE(title.begin().fragment().charFormat().fontWeight(), QFont::DemiBold);
    EXPECT_TRUE(html.contains(u8("font-weight:600;")));

    const QTextBlock gap = title.next();
    // A <br /> becomes a line separator character within its paragraph and starts no new block, so
    // the gap counts as one block and the total stays at three.
    EXPECT_EQ(gap.text(), QString(QChar::LineSeparator));
    EXPECT_TRUE(html.contains(u8("<p><br /></p>")));

    const QTextBlock body = gap.next();
    EXPECT_EQ(body.text().trimmed(), u8(kWhatsThisBody).trimmed());
    EXPECT_EQ(body.charFormat().fontWeight(), QFont::Normal);
    // Rich-text layout drops the trailing blank, so the stored text is checked for it.
    EXPECT_TRUE(html.contains(u8(kWhatsThisBody) + u8("</p>")));
}

TEST_F(MainForm, MenusListTheirEntriesInOrder)
{
    QStringList expectedMenus, actualMenus;
    for (const MenuRow& row : menus())
        expectedMenus << u8(row.name);
    // An entry without a menu is listed under its own name, so a stray action in the menu bar
    // shows up as a difference in the list and not as a null pointer.
    for (const QAction* action : ui.menubar->actions())
        actualMenus << (action->menu() ? action->menu()->objectName() : action->objectName());
    EXPECT_EQ(actualMenus, expectedMenus);

    for (const MenuRow& row : menus()) {
        SCOPED_TRACE(row.name);
        const QMenu* menu = ui.menubar->findChild<QMenu*>(u8(row.name));
        ASSERT_NE(menu, nullptr);
        // Separators count as entries, so a missing or doubled one fails here like a missing
        // action.
        EXPECT_EQ(entryNames(menu->actions()), row.entries);
    }
    EXPECT_EQ(ui.menubar->objectName(), u8("menubar"));
    // On macOS Quit moves into the application menu, where users look for it.
    EXPECT_EQ(ui.actionQuit->menuRole(), QAction::QuitRole);
}

TEST_F(MainForm, ToolBarSitsOnTopWithTextUnderIcons)
{
    EXPECT_EQ(ui.toolBar->objectName(), u8("toolBar"));
    EXPECT_EQ(window->toolBarArea(ui.toolBar), Qt::TopToolBarArea);
    EXPECT_FALSE(ui.toolBar->isMovable());
    EXPECT_TRUE(ui.toolBar->isFloatable());
    EXPECT_EQ(ui.toolBar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The bar is the only place for actionOptimize, actionEqui_2_Cube and actionCube_2_Equi: none
    // of the menus in menus() lists them.
    EXPECT_EQ(entryNames(ui.toolBar->actions()),
              toList({"actionCreate_XML", "actionOptimize", "actionSave_XML", "actionSave_JavaScript",
                      "actionSave_SVG", "actionSave_CSV", "actionCreate_XML_from_Exif", "actionEqui_2_Cube",
                      "actionCube_2_Equi"}));
}

TEST_F(MainForm, ActionsAreCreatedInOrderWithTheirIcons)
{
    QStringList expectedNames, actualNames;
    for (const ActionRow& row : kActions)
        expectedNames << u8(row.name);
    // Direct children only: the separators and the title action of a menu belong to that menu and
    // would otherwise be mixed in with the form's own actions.
    for (const QAction* action : window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        actualNames << action->objectName();
    EXPECT_EQ(actualNames, expectedNames);

    for (const ActionRow& row : kActions) {
        SCOPED_TRACE(row.name);
        const QAction* action = window->findChild<QAction*>(u8(row.name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(action, nullptr);
        if (row.icon)
            EXPECT_TRUE(showsImage(action->icon(), row.icon));
        else
            EXPECT_TRUE(action->icon().isNull());
        EXPECT_TRUE(action->isEnabled());
    }
}

// An action without a tooltip of its own must follow its text; a tooltip set to the
// same words would look identical until the text changes.
TEST_F(MainForm, ActionsWithoutTooltipFollowTheirText)
{
    for (const ActionRow& row : kActions) {
        if (row.toolTip)
            continue;
        SCOPED_TRACE(row.name);
        QAction* action = window->findChild<QAction*>(u8(row.name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(action, nullptr);
        // The window belongs to this test alone, so the text need not be set back.
        action->setText(u8("probe text"));
        EXPECT_EQ(action->toolTip(), u8("probe text"));
    }
}

// Marks every text it is asked for in one context, so that a text set outside the
// translation call, or under another context, stays unmarked and shows up.
class MarkingTranslator : public QTranslator {
public:
    explicit MarkingTranslator(const char* context)
        : context_(context)
    {
    }
    // Static so that the tests can build their expectation with the function the translator uses:
    // "Quit" becomes "<<Quit>>" on both sides.
    static QString mark(const char* text) { return u8("<<") + u8(text) + u8(">>"); }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // A null string tells Qt that this translator has no entry, and the source text appears
        // unmarked. Empty sources are treated alike, so an empty text stays empty as checkAllTexts
        // expects. The contexts are compared by content, since equal literals may have different
        // addresses.
        if (qstrcmp(context, context_) != 0 || !sourceText || !*sourceText)
            return QString();
        return mark(sourceText);
    }
    // A QTranslator that has loaded no file reports itself empty, and installTranslator returns
    // false for an empty one; without this override the ASSERT_TRUE in both translation tests
    // would fail.
    bool isEmpty() const override { return false; }

private:
    // Only the pointer is kept, so the string must outlive the translator; both tests pass a
    // literal.
    const char* context_;
};

TEST_F(MainForm, EveryTextGoesThroughTheTranslatorUnderMainWindow)
{
    MarkingTranslator translator("MainWindow");
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // setupUi has already set the texts without a translator, so they have to be set a second time
    // to pass through it.
    ui.retranslateUi(window.get());
    // Removed before the comparison, so that a failed check cannot leave it installed for later
    // tests. The marked texts remain, since they are stored in the widgets and a bare QMainWindow
    // does not set them again.
    QCoreApplication::removeTranslator(&translator);

    checkAllTexts(ui, *window, &MarkingTranslator::mark);
    const QString help = ui.verticalSlider_MG->whatsThis();
    // Marks at both ends show that the whole help is one translated text and not a translated part
    // inside fixed markup.
    EXPECT_TRUE(help.startsWith(u8("<<")) && help.endsWith(u8(">>"))) << help.toStdString();
}

// Does for the dialog what MainForm does for the window. The QDialog is a plain one without the
// program's handlers, so a press of a button here could open no page.
class MissionForm : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerFormImages(); }
    void SetUp() override
    {
        dialog = std::make_unique<QDialog>();
        ui.setupUi(dialog.get());
    }
    std::unique_ptr<QDialog> dialog;
    Ui_DialogDroneBlocks ui{};
};

TEST_F(MissionForm, DialogHasItsTitleIconAndWidgets)
{
    EXPECT_EQ(dialog->objectName(), u8("DialogDroneBlocks"));
    EXPECT_EQ(dialog->size(), QSize(513, 462));
    EXPECT_EQ(dialog->windowTitle(), u8("DroneBlocks Mission Code"));
    EXPECT_TRUE(showsImage(dialog->windowIcon(), ":/droneblocks.png"));
    EXPECT_EQ(dialog->layout(), nullptr);

    // Like kWidgets, the rows stand in creation order. The loop collects their names, and the
    // comparison with the dialog's real children comes after it, which also catches a widget that
    // has no row.
    const struct {
        const char* name;
        const char* className;
        QRect geometry;
    } rows[] = {
        {"commandLinkButton_mission", "QCommandLinkButton", {10, 130, 151, 281}},
        {"commandLinkButton_db", "QCommandLinkButton", {400, 10, 84, 84}},
        {"textEdit", "QTextEdit", {160, 120, 331, 301}},
        {"Titel", "QLabel", {20, 10, 311, 61}},
    };
    QStringList expectedNames, actualNames;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expectedNames << u8(row.name);
        const QWidget* w = dialog->findChild<QWidget*>(u8(row.name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->metaObject()->className(), row.className);
        EXPECT_EQ(w->geometry(), row.geometry);
        EXPECT_TRUE(w->isEnabled());
    }
    for (const QWidget* w : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        actualNames << w->objectName();
    EXPECT_EQ(actualNames, expectedNames);
}

TEST_F(MissionForm, ButtonsShowOnlyTheirPictures)
{
    // These rows hold the button pointers themselves, so the table can be built only once SetUp
    // has filled ui.
    const struct {
        QCommandLinkButton* button;
        const char* icon;
        QSize iconSize;
    } rows[] = {
        {ui.commandLinkButton_mission, ":/blocks.png", {131, 260}},
        {ui.commandLinkButton_db, ":/droneblocks.png", {72, 72}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button->objectName().toStdString());
        EXPECT_TRUE(row.button->text().isEmpty());
        EXPECT_TRUE(showsImage(row.button->icon(), row.icon));
        EXPECT_EQ(row.button->iconSize(), row.iconSize);
        // Push buttons inside a dialog are auto-default unless told otherwise, and a command link
        // button is a push button, so the form has to turn this off for each of them.
        EXPECT_FALSE(row.button->isDefault());
        EXPECT_FALSE(row.button->autoDefault());
    }
}

// Enter must never open a web page: neither button may take it, whether the dialog or
// the focused button receives the key.
TEST_F(MissionForm, EnterPressesNoButton)
{
    int clicks = 0;
    // Both buttons raise the same counter; which of them was pressed does not matter, since the
    // count has to stay at 0.
    for (QCommandLinkButton* button : {ui.commandLinkButton_mission, ui.commandLinkButton_db})
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });

    // Shown before the loop because a hidden widget does not receive the focus yet, and because
    // the check after it asks whether the dialog is still open.
    dialog->show();
    for (QCommandLinkButton* button : {ui.commandLinkButton_mission, ui.commandLinkButton_db}) {
        button->setFocus();
        // Two buttons, two receivers and two keys make eight presses with their releases. A key
        // the button ignores travels on to the dialog, so the first receiver covers that path too;
        // the second starts at the dialog directly.
        for (QWidget* target : {static_cast<QWidget*>(button), static_cast<QWidget*>(dialog.get())}) {
            for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                // sendEvent delivers before it returns, so the event may live on the stack and the
                // counter is up to date after the loop.
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QApplication::sendEvent(target, &release);
            }
        }
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialog->isVisible()) << "Enter must not close the dialog through a default button";
    dialog->hide();
}

TEST_F(MissionForm, TitleIsTwoParagraphsWithTheMakerLabel)
{
    const QString html = ui.Titel->text();
    QTextDocument doc;
    doc.setHtml(html);
    ASSERT_EQ(doc.blockCount(), 2) << html.toStdString();

    const QTextBlock heading = doc.firstBlock();
    EXPECT_EQ(heading.text(), u8("Mission Code"));
    // The size is set on the characters, so it is read from the first fragment of the heading.
    EXPECT_DOUBLE_EQ(heading.begin().fragment().charFormat().fontPointSize(), 12.0);

    const QString byline = heading.next().text();
    const QString suffix = u8(" full sphercic mission");
    // Only the end of the line is spelled out. The size check then demands at least one character
    // before it, so a byline made up of the suffix alone fails.
    EXPECT_TRUE(byline.endsWith(suffix)) << byline.toStdString();
    EXPECT_GT(byline.size(), suffix.size()) << "the maker label is missing";
}

TEST_F(MissionForm, TextsGoThroughTheTranslatorUnderTheDialogName)
{
    // The context is the form's class name; a text set under "MainWindow" would come back
    // unmarked.
    MarkingTranslator translator("DialogDroneBlocks");
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    ui.retranslateUi(dialog.get());
    QCoreApplication::removeTranslator(&translator);

    EXPECT_EQ(dialog->windowTitle(), MarkingTranslator::mark("DroneBlocks Mission Code"));
    // The label holds rich text, so its opening mark is enough here; the plain window title is
    // compared as a whole.
    EXPECT_TRUE(ui.Titel->text().startsWith(u8("<<"))) << ui.Titel->text().toStdString();
}

} // namespace
