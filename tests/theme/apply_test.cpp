/*
 * Runs AppTheme inside a real QApplication, against a fake platform and a clock the test sets, and
 * checks what the application ends up with: style sheet, base style, palette and the title bar
 * calls the fake recorded. The fixture first puts the application in a state that matches neither
 * theme, so a passing check means the theme really was applied. Many tests go through apply(),
 * which builds a short-lived AppTheme and applies it once; tests that need the object afterwards
 * build their own. Style, palette and sheet belong to the whole process, so they are saved before
 * and restored after each test. A QApplication has to exist before the fixture is built, because
 * it holds a QWidget.
 */
#include "app_theme.h"
#include "fake_theme_platform.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPalette>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The style under an application style sheet is wrapped; lifting the sheet for a
// moment shows the real one.
QString baseStyleName()
{
    // The sheet is copied before it is cleared, so the caller gets it back unchanged and may call
    // this between other checks. Names come back in lower case: after setStyle("Windows") the
    // result is "windows".
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString());
    const QString name = QApplication::style()->objectName();
    qApp->setStyleSheet(sheet);
    return name;
}

// A palette unlike either theme, so that every role a theme sets shows its effect.
QPalette startPalette()
{
    // The one-colour constructor derives the other roles from this green.
    return QPalette(QColor(10, 120, 30));
}

struct RoleColours {
    QPalette::ColorRole role;
    const char* name;
    QColor all;       // active and inactive
    // Checked apart from the other two groups because the themes dim some roles here: dark Text
    // goes from an opaque 208, 208, 208 to 164, 166, 168 with alpha 96.
    QColor disabled;
};

// Both sheets are compared as whole strings, so indentation and the final newline count as much as
// the colours.
const QString kNightSheet = QStringLiteral(
    "QToolTip {\n"
    "    color: #ffffff;\n"
    "    background-color: #2a82da;\n"
    "    border: 1px solid white;\n"
    "}\n");

const QString kDaySheet = QStringLiteral(
    "QToolTip {\n"
    "    color: #000000;\n"
    "    background-color: #f0f0f0;\n"
    "    border: 1px solid #888;\n"
    "}\n");

// The dark theme sets all five of these and kLightRoles holds none of them, so they are where dark
// colours could linger after a switch to light.
const QPalette::ColorRole kLeftToLight[] = {QPalette::Light, QPalette::Midlight, QPalette::Dark, QPalette::Mid,
                                             QPalette::NoRole};

// Uses EXPECT rather than ASSERT so that one run reports each wrong role, with the trace giving
// its name. QColor equality includes alpha, so a translucent colour does not match its opaque
// twin.
void expectPalette(const QPalette& p, const std::vector<RoleColours>& roles)
{
    for (const RoleColours& r : roles) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(p.color(QPalette::Active, r.role), r.all);
        EXPECT_EQ(p.color(QPalette::Inactive, r.role), r.all);
        EXPECT_EQ(p.color(QPalette::Disabled, r.role), r.disabled);
    }
}

// Disabled differs from the other groups for Window, WindowText, Light, Text, ButtonText and
// Shadow only. Window and Base share 46, 47, 48 while enabled but part when disabled, where Window
// becomes 68, 68, 68 and Base stays.
const std::vector<RoleColours> kDarkRoles = {
    {QPalette::Window, "Window", QColor(46, 47, 48, 255), QColor(68, 68, 68, 255)},
    {QPalette::WindowText, "WindowText", QColor(208, 208, 208, 255), QColor(164, 166, 168, 96)},
    {QPalette::Light, "Light", QColor(255, 255, 255, 255), QColor(46, 47, 48, 255)},
    {QPalette::Midlight, "Midlight", QColor(227, 227, 227, 255), QColor(227, 227, 227, 255)},
    {QPalette::Dark, "Dark", QColor(64, 66, 68, 255), QColor(64, 66, 68, 255)},
    {QPalette::Mid, "Mid", QColor(160, 160, 160, 255), QColor(160, 160, 160, 255)},
    {QPalette::Text, "Text", QColor(208, 208, 208, 255), QColor(164, 166, 168, 96)},
    {QPalette::BrightText, "BrightText", QColor(255, 51, 51, 255), QColor(255, 51, 51, 255)},
    {QPalette::Button, "Button", QColor(64, 66, 68, 255), QColor(64, 66, 68, 255)},
    {QPalette::ButtonText, "ButtonText", QColor(208, 208, 208, 255), QColor(164, 166, 168, 96)},
    {QPalette::Base, "Base", QColor(46, 47, 48, 255), QColor(46, 47, 48, 255)},
    {QPalette::Shadow, "Shadow", QColor(105, 105, 105, 255), QColor(0, 0, 0, 255)},
    {QPalette::Highlight, "Highlight", QColor(0, 0, 0, 102), QColor(0, 0, 0, 102)},
    {QPalette::HighlightedText, "HighlightedText", QColor(255, 255, 255, 255), QColor(255, 255, 255, 255)},
    {QPalette::Link, "Link", QColor(0, 122, 244, 255), QColor(0, 122, 244, 255)},
    {QPalette::LinkVisited, "LinkVisited", QColor(165, 122, 255, 255), QColor(165, 122, 255, 255)},
    {QPalette::AlternateBase, "AlternateBase", QColor(53, 54, 55, 255), QColor(53, 54, 55, 255)},
    {QPalette::NoRole, "NoRole", QColor(0, 0, 0, 255), QColor(0, 0, 0, 255)},
    {QPalette::ToolTipBase, "ToolTipBase", QColor(0, 0, 0, 102), QColor(0, 0, 0, 102)},
    {QPalette::ToolTipText, "ToolTipText", QColor(208, 208, 208, 255), QColor(208, 208, 208, 255)},
};

// Disabled differs for Window, WindowText, Base, Text and ButtonText. Roles missing here on
// purpose are checked through kLeftToLight, so a role the light theme starts to set has to move
// from that list to this one.
const std::vector<RoleColours> kLightRoles = {
    {QPalette::Window, "Window", QColor(240, 240, 240, 255), QColor(230, 230, 230, 255)},
    {QPalette::WindowText, "WindowText", QColor(0, 0, 0, 255), QColor(120, 120, 120, 255)},
    {QPalette::Base, "Base", QColor(255, 255, 255, 255), QColor(230, 230, 230, 255)},
    {QPalette::AlternateBase, "AlternateBase", QColor(245, 245, 245, 255), QColor(245, 245, 245, 255)},
    {QPalette::ToolTipBase, "ToolTipBase", QColor(255, 255, 220, 255), QColor(255, 255, 220, 255)},
    {QPalette::ToolTipText, "ToolTipText", QColor(0, 0, 0, 255), QColor(0, 0, 0, 255)},
    {QPalette::Text, "Text", QColor(0, 0, 0, 255), QColor(120, 120, 120, 255)},
    {QPalette::Button, "Button", QColor(240, 240, 240, 255), QColor(240, 240, 240, 255)},
    {QPalette::ButtonText, "ButtonText", QColor(0, 0, 0, 255), QColor(120, 120, 120, 255)},
    {QPalette::BrightText, "BrightText", QColor(255, 0, 0, 255), QColor(255, 0, 0, 255)},
    {QPalette::Highlight, "Highlight", QColor(0, 120, 215, 255), QColor(0, 120, 215, 255)},
    {QPalette::HighlightedText, "HighlightedText", QColor(255, 255, 255, 255), QColor(255, 255, 255, 255)},
    {QPalette::Link, "Link", QColor(0, 102, 204, 255), QColor(0, 102, 204, 255)},
    {QPalette::LinkVisited, "LinkVisited", QColor(128, 0, 128, 255), QColor(128, 0, 128, 255)},
    {QPalette::Shadow, "Shadow", QColor(160, 160, 160, 255), QColor(160, 160, 160, 255)},
};

// Every test starts from a style, palette and sheet unlike either theme, and hands the
// application back as it found it.
class AppliedTheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        // All three values are read before anything is changed, since TearDown can only give back
        // what was seen here.
        savedSheet_ = qApp->styleSheet();
        savedStyle_ = baseStyleName();
        savedPalette_ = QApplication::palette();

        qApp->setStyleSheet(QString());
        // What the toolkit gives a role nobody sets, under the style the themes use.
        QApplication::setStyle(QStringLiteral("Fusion"));
        // A default QPalette has no role set explicitly, so the palette read back on the next line
        // holds the toolkit's own colours. Fusion has to be in place first, as the defaults depend
        // on the style.
        QApplication::setPalette(QPalette());
        fusionDefaults = QApplication::palette();

        QApplication::setStyle(QStringLiteral("Windows"));
        QApplication::setPalette(startPalette());
        // An unrelated rule rather than an empty sheet: it shows whether a call replaces the sheet
        // or leaves it alone.
        qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        // If the starting style were already Fusion, later checks for "fusion" would prove
        // nothing. A failed ASSERT here makes gtest skip the test body, while TearDown still runs.
        ASSERT_EQ(baseStyleName(), QStringLiteral("windows"));
    }

    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        // A style without a name cannot be recreated by name, so in that case the current one
        // stays.
        if (!savedStyle_.isEmpty())
            QApplication::setStyle(savedStyle_);
        QApplication::setPalette(savedPalette_);
        // Comes last so that the style and palette are restored with no sheet in force.
        qApp->setStyleSheet(savedSheet_);
    }

    // The AppTheme is gone when this returns; what remains is the state of the application and the
    // calls recorded in platform. Those records add up over repeated calls, so a test that loops
    // has to clear them itself. The portal's value is not touched here and must be set beforehand.
    void apply(const char* platformName, std::optional<quint32> appsUseLight, int hour, int minute = 0)
    {
        platform.name = QString::fromLatin1(platformName);
        platform.appsUseLight = appsUseLight;
        clock.set(at(hour, minute));
        AppTheme theme(platform, clock);
        theme.registerWindow(&window);
        theme.applyTimeTheme();
    }

    // The light theme keeps the toolkit's own Light, Midlight, Dark, Mid and NoRole.
    void expectLightPalette(const QPalette& p) const
    {
        expectPalette(p, kLightRoles);
        // Comparing with fusionDefaults instead of fixed numbers keeps the check valid whatever
        // colours the toolkit picks for these roles.
        for (QPalette::ColorRole role : kLeftToLight) {
            SCOPED_TRACE(testing::Message() << "role left alone " << int(role));
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                EXPECT_EQ(p.color(group, role), fusionDefaults.color(group, role));
        }
    }

    void expectThemePalette(bool dark) const
    {
        if (dark)
            expectPalette(QApplication::palette(), kDarkRoles);
        else
            expectLightPalette(QApplication::palette());
    }

    FakeThemePlatform platform;
    FixedClock clock{at(12, 0)};
    QWidget window;
    // Filled in by SetUp, so it is only meaningful inside a test body.
    QPalette fusionDefaults;

private:
    QString savedSheet_;
    QString savedStyle_;
    QPalette savedPalette_;
};

TEST_F(AppliedTheme, WindowsDarkAtNoonGivesDarkThemeAndDarkTitleBar)
{
    // By the clock noon would be light, so a dark result can only come from the setting of 0.
    apply("Windows", 0u, 12);

    EXPECT_EQ(qApp->styleSheet(), kNightSheet);
    EXPECT_EQ(baseStyleName(), QStringLiteral("fusion"));
    expectPalette(QApplication::palette(), kDarkRoles);
    // A widget made afterwards takes it up too.
    QWidget fresh;
    EXPECT_EQ(fresh.palette().color(QPalette::Window), QColor(46, 47, 48, 255));

    // ASSERT on the size, because the next line indexes the list and must not run when it is
    // empty.
    ASSERT_EQ(platform.handleRequests.size(), 1u);
    EXPECT_EQ(platform.handleRequests[0], &window);
    ASSERT_EQ(platform.attributeCalls.size(), 1u);
    EXPECT_EQ(platform.attributeCalls[0].handle, platform.handle);
    EXPECT_EQ(platform.attributeCalls[0].attribute, 20);
    EXPECT_EQ(platform.attributeCalls[0].value, 1);
    EXPECT_EQ(platform.attributeCalls[0].size, 4);
}

TEST_F(AppliedTheme, WindowsLightAtNightGivesLightThemeAndLightTitleBar)
{
    // The reverse conflict: 22:00 is dark by the clock, and the setting of 1 has to win.
    apply("Windows", 1u, 22);

    EXPECT_EQ(qApp->styleSheet(), kDaySheet);
    EXPECT_EQ(baseStyleName(), QStringLiteral("fusion"));
    expectLightPalette(QApplication::palette());

    ASSERT_EQ(platform.attributeCalls.size(), 1u);
    EXPECT_EQ(platform.attributeCalls[0].handle, platform.handle);
    EXPECT_EQ(platform.attributeCalls[0].attribute, 20);
    // Light is sent as an explicit 0, not by leaving the call out.
    EXPECT_EQ(platform.attributeCalls[0].value, 0);
    EXPECT_EQ(platform.attributeCalls[0].size, 4);
}

TEST_F(AppliedTheme, TimeRuleThemesOtherSystemsWithoutTitleBarCall)
{
    struct Case {
        const char* platform;
        int hour, minute;
        bool dark;
    };
    // 16:59 and 17:00 pin the evening edge: the last light minute and the first dark one.
    const Case cases[] = {
        {"Linux", 16, 59, false},
        {"Linux", 17, 0, true},
        {"Darwin", 6, 0, true},  // "defaults" not runnable
        {"Darwin", 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.hour << ":" << c.minute);
        platform.attributeCalls.clear();
        platform.handleRequests.clear();
        // Without this, the palette from the case before could satisfy the check when two cases in
        // a row expect the same theme, as the second and third do.
        QApplication::setPalette(startPalette());
        // The Windows setting is 0, meaning dark, in each case. The light results at 16:59 and at
        // noon show that it is ignored on these systems.
        apply(c.platform, 0u, c.hour, c.minute);

        EXPECT_EQ(qApp->styleSheet(), c.dark ? kNightSheet : kDaySheet);
        EXPECT_EQ(baseStyleName(), QStringLiteral("fusion"));
        expectThemePalette(c.dark);
        EXPECT_TRUE(platform.handleRequests.empty());
        EXPECT_TRUE(platform.attributeCalls.empty());
    }
}

TEST_F(AppliedTheme, LinuxDesktopPreferenceIsAskedOnceAndWinsOverTheClock)
{
    struct Case {
        std::optional<quint32> colorScheme;
        int hour;
        bool dark;
    };
    // The first two cases set the portal against the clock: 1 gives dark at noon, 2 gives light at
    // 23:00. With 0 or no answer the clock decides, so 23:00 is dark and noon is light.
    const Case cases[] = {{1u, 12, true}, {2u, 23, false}, {0u, 23, true}, {std::nullopt, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "portal " << (c.colorScheme ? int(*c.colorScheme) : -1) << " at " << c.hour);
        platform.colorScheme = c.colorScheme;
        // Each case builds a new AppTheme, so the count of one is per object and has to start from
        // zero.
        platform.portalReads = 0;
        QApplication::setPalette(startPalette());
        apply("Linux", std::nullopt, c.hour);

        EXPECT_EQ(platform.portalReads, 1);
        EXPECT_EQ(qApp->styleSheet(), c.dark ? kNightSheet : kDaySheet);
        expectThemePalette(c.dark);
        EXPECT_TRUE(platform.attributeCalls.empty());
    }
}

TEST_F(AppliedTheme, LinuxFollowsTheDesktopsLaterPreferences)
{
    platform.colorScheme = 2u;
    clock.set(at(12, 0));
    // Built here and not through apply(), because the object must still be alive when the
    // announcements arrive.
    AppTheme theme(platform, clock);
    theme.registerWindow(&window);
    theme.applyTimeTheme();
    ASSERT_EQ(platform.followRequests, 1);
    ASSERT_EQ(qApp->styleSheet(), kDaySheet);

    struct Case {
        const char* what;
        quint32 announced;
        int hour;
        bool dark;
    };
    // Expected themes alternate, starting from the light sheet asserted above. The wait below ends
    // as soon as the sheet matches, so two equal neighbours would let it end before the
    // announcement had been applied. Keep the alternation when adding a case.
    const Case cases[] = {
        {"prefers dark at noon", 1u, 12, true},
        {"prefers light in the evening", 2u, 20, false},
        {"no preference in the evening: the clock", 0u, 20, true},
        {"no preference at noon: the clock", 0u, 12, false},
        {"unknown value before eight: the clock", 7u, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.set(at(c.hour, 0));
        QApplication::setPalette(startPalette());
        platform.announce(c.announced);
        // Applied once the moment the desktop's announcements are gathered in has passed.
        QElapsedTimer waited;
        waited.start();
        // The sheet does not change inside announce(), so events are pumped until it does. Five
        // seconds is only the limit for a failing run; a passing one leaves as soon as the sheet
        // matches.
        while (qApp->styleSheet() != (c.dark ? kNightSheet : kDaySheet) && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(qApp->styleSheet(), c.dark ? kNightSheet : kDaySheet);
        EXPECT_EQ(baseStyleName(), QStringLiteral("fusion"));
        expectThemePalette(c.dark);
    }
    // The announcement carries the value: the portal is not asked again, and applying
    // once more does not follow twice.
    EXPECT_EQ(platform.portalReads, 1);
    // The read count is checked before this call, so it covers the announcements only and says
    // nothing about reads made by applying again.
    theme.applyTimeTheme();
    EXPECT_EQ(platform.followRequests, 1);
    EXPECT_TRUE(platform.attributeCalls.empty());
}

TEST_F(AppliedTheme, OnlyAPortalThatAnsweredIsFollowed)
{
    struct Case {
        const char* platform;
        std::optional<quint32> colorScheme;
        int followRequests;
    };
    // The last two rows give the portal an answer of 1, so their zero comes from the platform name
    // and not from a silent portal.
    const Case cases[] = {
        {"Linux", 0u, 1},  // no preference now, but the desktop may choose one later
        {"Linux", std::nullopt, 0},  // no bus, a silent bus or no portal: never waited for again
        {"Windows", 1u, 0},
        {"Darwin", 1u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " portal " << (c.colorScheme ? int(*c.colorScheme) : -1));
        platform.name = QString::fromLatin1(c.platform);
        platform.colorScheme = c.colorScheme;
        // The fake is shared by all the cases, while each one gets a fresh AppTheme.
        platform.followRequests = 0;
        AppTheme theme(platform, clock);
        theme.applyTimeTheme();
        EXPECT_EQ(platform.followRequests, c.followRequests);
    }
}

TEST_F(AppliedTheme, NoRegisteredWindowMeansNoTitleBarCall)
{
    platform.name = QStringLiteral("Windows");
    platform.appsUseLight = 0u;
    AppTheme theme(platform, clock);
    theme.applyTimeTheme();

    // The theme itself does not depend on a window: the setting of 0 still brings the dark sheet
    // at the fixture's noon.
    EXPECT_EQ(qApp->styleSheet(), kNightSheet);
    EXPECT_TRUE(platform.handleRequests.empty());
    EXPECT_TRUE(platform.attributeCalls.empty());
}

TEST_F(AppliedTheme, DestroyedWindowIsNotTouched)
{
    platform.name = QStringLiteral("Windows");
    platform.appsUseLight = 0u;
    AppTheme theme(platform, clock);
    auto gone = std::make_unique<QWidget>();
    theme.registerWindow(gone.get());
    // The widget dies while theme still has it registered. Applying afterwards must notice this
    // and not even ask for a handle, since the pointer would dangle.
    gone.reset();
    theme.applyTimeTheme();

    EXPECT_EQ(qApp->styleSheet(), kNightSheet);
    EXPECT_TRUE(platform.handleRequests.empty());
    EXPECT_TRUE(platform.attributeCalls.empty());
}

TEST_F(AppliedTheme, TitleBarFailuresLeaveTheRestApplied)
{
    struct Case {
        const char* what;
        bool handleAvailable, handleThrows, attributeThrows;
    };
    const Case cases[] = {
        {"no native handle", false, false, false},
        {"handle request throws", true, true, false},
        {"attribute call throws", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.handleAvailable = c.handleAvailable;
        platform.handleThrows = c.handleThrows;
        platform.attributeThrows = c.attributeThrows;
        platform.attributeCalls.clear();
        // Each case expects the same dark sheet, so the one left by the previous case has to go
        // first.
        qApp->setStyleSheet(QString());

        // The fake's exceptions have to be caught inside AppTheme; one that escaped could also cut
        // short the rest of the theming.
        EXPECT_NO_THROW(apply("Windows", 0u, 12));
        EXPECT_EQ(qApp->styleSheet(), kNightSheet);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(46, 47, 48, 255));
        EXPECT_TRUE(platform.attributeCalls.empty());
    }
}

// Counts the reads, to show nothing looks at the time again.
class CountingClock : public FixedClock {
public:
    using FixedClock::FixedClock;
    QDateTime now() const override
    {
        ++reads;
        return FixedClock::now();
    }
    // Mutable because now() is const in the interface it overrides.
    mutable int reads = 0;
};

TEST_F(AppliedTheme, ThemeChosenBeforeFivePmStaysLight)
{
    CountingClock counting(at(16, 59));
    AppTheme theme(platform, counting);
    theme.registerWindow(&window);
    theme.applyTimeTheme();
    ASSERT_EQ(qApp->styleSheet(), kDaySheet);
    // Taken as a baseline, so the test does not fix how many reads a single apply needs.
    const int readsAtStart = counting.reads;

    // Moves to the first dark minute, so that a fresh look at the clock from here on would choose
    // the other theme.
    counting.set(at(17, 0));
    window.show();
    QEventLoop loop;
    // Spinning the loop for 50 ms delivers the events from show() and gives a short timer the
    // chance to fire.
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    QEvent themeChange(QEvent::ThemeChange);
    QCoreApplication::sendEvent(&window, &themeChange);
    QCoreApplication::processEvents();

    // Has to stand before shouldUseDark() below, which consults the clock itself and would raise
    // the count.
    EXPECT_EQ(counting.reads, readsAtStart);
    EXPECT_EQ(qApp->styleSheet(), kDaySheet);
    expectLightPalette(QApplication::palette());
    // The clock has moved on; only nobody asked.
    EXPECT_TRUE(theme.shouldUseDark());
    window.hide();
}

TEST_F(AppliedTheme, SetDarkAndSetLightBringFusionAndTheirPalette)
{
    AppTheme::setDark(*qApp);
    EXPECT_EQ(baseStyleName(), QStringLiteral("fusion"));
    expectPalette(QApplication::palette(), kDarkRoles);
    // The sheet from SetUp survives: setDark changes style and palette, and the tooltip sheet is
    // left to nightCSS.
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel { color: red; }"));

    qApp->setStyleSheet(QString());
    // Leaves Fusion again, so the second half shows that setLight brings it by itself.
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setPalette(startPalette());
    AppTheme::setLight(*qApp);
    EXPECT_EQ(baseStyleName(), QStringLiteral("fusion"));
    expectLightPalette(QApplication::palette());
}

TEST_F(AppliedTheme, LightAfterDarkDoesNotInheritTheDarkRoles)
{
    // If a toolkit default equalled the dark colour, a leftover could not be told from a proper
    // reset. A Mid still at 160, 160, 160, for example, would go unseen.
    ASSERT_NE(fusionDefaults.color(QPalette::Midlight), QColor(227, 227, 227, 255));
    ASSERT_NE(fusionDefaults.color(QPalette::Dark), QColor(64, 66, 68, 255));
    ASSERT_NE(fusionDefaults.color(QPalette::Mid), QColor(160, 160, 160, 255));

    AppTheme::setDark(*qApp);
    // Nothing is reset in between, unlike in the test above, so setLight has to clear the dark
    // roles on its own.
    AppTheme::setLight(*qApp);
    expectLightPalette(QApplication::palette());
}

TEST_F(AppliedTheme, TooltipSheetsReplaceTheWholeSheet)
{
    AppTheme::nightCSS(*qApp);
    // Full equality also shows that the QLabel rule from SetUp is gone; the second check shows the
    // same for the night rules.
    EXPECT_EQ(qApp->styleSheet(), kNightSheet);
    AppTheme::dayCSS(*qApp);
    EXPECT_EQ(qApp->styleSheet(), kDaySheet);
}

}  // namespace
