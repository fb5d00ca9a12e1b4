/*
 * Checks how AppTheme settles on dark or light, by running it against a fake platform and a fixed
 * clock. The table rows set the fake's answers and the hour, build a theme on top, and compare the
 * appearance it detects and the final choice. Where the system gives no usable answer the
 * appearance is Undecided and the hour decides. The later tests narrow this down to the portal's
 * place in the order, the detection steps called directly, and the exact edges of the dark hours.
 */
#include "app_theme.h"
#include "fake_theme_platform.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Turns the value into a word so that a failed EXPECT_STREQ prints a readable name.
const char* text(Appearance a)
{
    switch (a) {
    case Appearance::Dark:
        return "Dark";
    case Appearance::Light:
        return "Light";
    case Appearance::Undecided:
        return "Undecided";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new enumerator lacks a case.
    return "?";
}

// One row holds the fake's answers, the time, and two separate expectations: the detected
// appearance and the final choice. They differ in kind, since Undecided still has to end in a
// definite true or false.
struct DecisionCase {
    const char* what;
    const char* platform;
    std::optional<quint32> appsUseLight;
    std::optional<int> defaultsStatus;
    int hour;
    int minute;
    Appearance system;
    bool dark;
};

TEST(ThemeDecision, SystemAppearanceFirstThenTimeOfDay)
{
    const std::optional<quint32> noValue;
    const std::optional<int> notRunnable;
    // Zero means dark and any other number light, for the registry value and the exit status
    // alike. Rows for the wrong source are built to expose a stray query: on Windows with no
    // registry value, status 0 would mean dark, yet at 12:00 the row expects Undecided and false.
    // In the same way "windows" with value 0 would be dark if names were matched without regard to
    // case.
    const DecisionCase cases[] = {
        {"Windows dark at noon", "Windows", 0u, notRunnable, 12, 0, Appearance::Dark, true},
        {"Windows light at 22:00", "Windows", 1u, notRunnable, 22, 0, Appearance::Light, false},
        {"Windows other value means light", "Windows", 2u, notRunnable, 3, 0, Appearance::Light, false},
        {"Windows all bits set means light", "Windows", 0xFFFFFFFFu, notRunnable, 3, 0, Appearance::Light, false},
        {"Windows no value 17:00", "Windows", noValue, notRunnable, 17, 0, Appearance::Undecided, true},
        {"Windows no value 07:59", "Windows", noValue, notRunnable, 7, 59, Appearance::Undecided, true},
        {"Windows no value 08:00", "Windows", noValue, notRunnable, 8, 0, Appearance::Undecided, false},
        {"Windows no value 16:59", "Windows", noValue, notRunnable, 16, 59, Appearance::Undecided, false},
        {"Windows does not ask defaults", "Windows", noValue, 0, 12, 0, Appearance::Undecided, false},
        {"macOS dark at noon", "Darwin", noValue, 0, 12, 0, Appearance::Dark, true},
        {"macOS light at 23:00", "Darwin", noValue, 1, 23, 0, Appearance::Light, false},
        {"macOS crashed defaults is light", "Darwin", noValue, -1, 23, 0, Appearance::Light, false},
        {"macOS defaults not runnable 06:00", "Darwin", noValue, notRunnable, 6, 0, Appearance::Undecided, true},
        {"macOS defaults not runnable noon", "Darwin", noValue, notRunnable, 12, 0, Appearance::Undecided, false},
        {"macOS does not read the registry", "Darwin", 0u, notRunnable, 12, 0, Appearance::Undecided, false},
        {"Linux 16:59", "Linux", 0u, 0, 16, 59, Appearance::Undecided, false},
        {"Linux 17:00", "Linux", 1u, 1, 17, 0, Appearance::Undecided, true},
        {"other system noon", "FreeBSD", 0u, 0, 12, 0, Appearance::Undecided, false},
        {"other system 20:00", "FreeBSD", 1u, 1, 20, 0, Appearance::Undecided, true},
        {"platform names are exact", "windows", 0u, 0, 12, 0, Appearance::Undecided, false},
    };
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake for every row keeps answers from leaking into the next. Its colorScheme
        // stays empty here, so the Linux rows fall through to the clock.
        FakeThemePlatform platform;
        platform.name = QString::fromLatin1(c.platform);
        platform.appsUseLight = c.appsUseLight;
        platform.defaultsStatus = c.defaultsStatus;
        const FixedClock clock(at(c.hour, c.minute));
        const AppTheme theme(platform, clock);

        EXPECT_STREQ(text(theme.systemAppearance()), text(c.system));
        EXPECT_EQ(theme.shouldUseDark(), c.dark);
    }
}

TEST(ThemeDecision, LinuxFollowsTheDesktopPortalBeforeTheClock)
{
    struct Case {
        const char* what;
        const char* platform;
        std::optional<quint32> colorScheme;
        int hour;
        Appearance system;
        bool dark;
        // Portal reads expected for one shouldUseDark() call, including any made while the theme
        // is constructed.
        int portalReads;
    };
    const std::optional<quint32> noPortal;
    // Only 1 and 2 express a preference; 0, larger values and a missing answer leave the hour to
    // decide. On Darwin at 22:00 the portal's 2 would give light, so the expected true, with 0
    // reads, shows it was not consulted.
    const Case cases[] = {
        {"prefers dark at noon", "Linux", 1u, 12, Appearance::Dark, true, 1},
        {"prefers light at 22:00", "Linux", 2u, 22, Appearance::Light, false, 1},
        {"no preference at 17:00", "Linux", 0u, 17, Appearance::Undecided, true, 1},
        {"no preference at noon", "Linux", 0u, 12, Appearance::Undecided, false, 1},
        {"unknown value at 20:00", "Linux", 3u, 20, Appearance::Undecided, true, 1},
        {"unknown value at noon", "Linux", 0xFFFFFFFFu, 12, Appearance::Undecided, false, 1},
        {"no portal at 07:00", "Linux", noPortal, 7, Appearance::Undecided, true, 1},
        {"no portal at 08:00", "Linux", noPortal, 8, Appearance::Undecided, false, 1},
        {"Windows does not ask the portal", "Windows", 1u, 12, Appearance::Undecided, false, 0},
        {"macOS does not ask the portal", "Darwin", 2u, 22, Appearance::Undecided, true, 0},
        {"other systems do not ask it", "FreeBSD", 1u, 12, Appearance::Undecided, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeThemePlatform platform;
        platform.name = QString::fromLatin1(c.platform);
        platform.colorScheme = c.colorScheme;
        const FixedClock clock(at(c.hour, 0));
        const AppTheme theme(platform, clock);

        EXPECT_EQ(theme.shouldUseDark(), c.dark);
        // The count has to be checked before systemAppearance() is called, because that call also
        // needs the portal's answer and could raise it.
        EXPECT_EQ(platform.portalReads, c.portalReads);
        EXPECT_STREQ(text(theme.systemAppearance()), text(c.system));
    }
}

TEST(ThemeDecision, DetectionStepsReadTheirOwnSource)
{
    struct Case {
        std::optional<quint32> appsUseLight;
        std::optional<int> defaultsStatus;
        Appearance windows;
        Appearance macos;
    };
    // Each row feeds both steps at once with answers that may disagree: value 0 with no status
    // must give Dark for Windows and Undecided for macOS, so a step reading the other's source
    // fails.
    const Case cases[] = {
        {0u, 0, Appearance::Dark, Appearance::Dark},
        {1u, 1, Appearance::Light, Appearance::Light},
        {0u, std::nullopt, Appearance::Dark, Appearance::Undecided},
        {std::nullopt, 0, Appearance::Undecided, Appearance::Dark},
        {std::nullopt, 255, Appearance::Undecided, Appearance::Light},
        {7u, std::nullopt, Appearance::Light, Appearance::Undecided},
    };
    for (const Case& c : cases) {
        FakeThemePlatform platform;
        platform.name = QStringLiteral("Linux");  // the steps themselves do not look at the name
        platform.appsUseLight = c.appsUseLight;
        platform.defaultsStatus = c.defaultsStatus;
        const FixedClock clock(at(12, 0));
        const AppTheme theme(platform, clock);
        // -99 marks an absent answer. The cast to int matters: with a quint32 in the other branch,
        // -99 would be converted to unsigned and print as 4294967197.
        SCOPED_TRACE(testing::Message() << "registry " << (c.appsUseLight ? int(*c.appsUseLight) : -99)
                                        << " defaults " << (c.defaultsStatus ? *c.defaultsStatus : -99));
        EXPECT_STREQ(text(theme.windowsAppearance()), text(c.windows));
        EXPECT_STREQ(text(theme.macosAppearance()), text(c.macos));
    }
}

TEST(ThemeDecision, DarkFromFivePmToBeforeEightAm)
{
    struct Case {
        int hour, minute, second;
        bool dark;
    };
    // The dark span crosses midnight, including 17:00:00 and excluding 08:00:00. The pairs one
    // second apart, such as 07:59:59 dark and 08:00:00 light, pin both edges.
    const Case cases[] = {
        {0, 0, 0, true},    {7, 59, 59, true}, {8, 0, 0, false},  {12, 0, 0, false},
        {16, 59, 59, false}, {17, 0, 0, true},  {23, 59, 59, true},
    };
    FakeThemePlatform platform;
    FixedClock clock(at(0, 0));
    // Built once, outside the loop, unlike in the other tests: the theme has to ask the clock
    // again on each call, so a time remembered from construction (00:00, dark) would fail the
    // daytime rows.
    const AppTheme theme(platform, clock);
    for (const Case& c : cases) {
        clock.set(at(c.hour, c.minute, c.second));
        SCOPED_TRACE(clock.now().toString(QStringLiteral("HH:mm:ss")).toStdString());
        EXPECT_EQ(theme.isDarkTime(), c.dark);
    }
}

}  // namespace
