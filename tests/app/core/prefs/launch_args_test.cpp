/*
 * Tests the launch-argument helpers: applyLaunchArgs overriding a stored record from command-line
 * arguments, isKeyboardWindow, the screenshot environment variables and formatArgList. The
 * override rules sit in one parameterised table whose case names become the test names.
 */
#include "core/prefs/launch_args.h"
#include "preferences_printer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct LaunchCase {
    const char *name;
    QStringList args;
    AppPreferences expected;
};

// Every case starts from this record, and a case with no valid override expects it back unchanged.
AppPreferences stored()
{
    return AppPreferences().copyWith({.themeMode = ThemeModePref::dark, .uiMode = UiMode::simple, .selectedPanel = 1,
                                      .language = QStringLiteral("de")});
}

class LaunchArgsTest : public testing::TestWithParam<LaunchCase> {};
} // namespace

TEST_P(LaunchArgsTest, AppliesOverrides)
{
    EXPECT_EQ(applyLaunchArgs(stored(), GetParam().args), GetParam().expected);
}

// For each option only the first occurrence counts, even when it is unparsable and a later one
// would be valid. Values match exactly and case-sensitively, and unknown values leave the stored
// field alone. A negative panel is taken as given, an empty --lang= clears the language, and
// arguments not in the exact lowercase --key= form are ignored. The lambda turns each case name
// into its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchArgsTest,
    testing::Values(
        LaunchCase{"none", {}, stored()},
        LaunchCase{"firstPanelWins", {"--panel=2", "--panel=3"}, stored().copyWith({.selectedPanel = 2})},
        LaunchCase{"unparsablePanelKeepsStored", {"--panel=x", "--panel=3"}, stored()},
        LaunchCase{"negativePanel", {"--panel=-4"}, stored().copyWith({.selectedPanel = -4})},
        LaunchCase{"uiModeIsCaseSensitive", {"--ui-mode=Advanced"}, stored()},
        LaunchCase{"uiMode", {"--ui-mode=advanced"}, stored().copyWith({.uiMode = UiMode::advanced})},
        LaunchCase{"theme", {"--theme=light"}, stored().copyWith({.themeMode = ThemeModePref::light})},
        LaunchCase{"unknownTheme", {"--theme=blue"}, stored()},
        LaunchCase{"emptyLangMeansSystem", {"--lang="}, stored().copyWith({.language = QString()})},
        LaunchCase{"lang", {"--lang=pt", "--lang=fr"}, stored().copyWith({.language = QStringLiteral("pt")})},
        LaunchCase{"unrelatedIgnored", {"--open-settings", "panel=3", "--PANEL=3"}, stored()},
        LaunchCase{"all", {"--theme=system", "--ui-mode=advanced", "--panel=3", "--lang=ja"},
                   stored().copyWith({.themeMode = ThemeModePref::system, .uiMode = UiMode::advanced,
                                      .selectedPanel = 3, .language = QStringLiteral("ja")})}),
    [](const testing::TestParamInfo<LaunchCase> &testCase) { return std::string(testCase.param.name); });

// Only an element equal to --window=keyboard counts; a change of case or an added suffix does not
// match, and other arguments beside it do no harm.
TEST(LaunchArgsTest, KeyboardWindowNeedsTheExactElement)
{
    EXPECT_TRUE(isKeyboardWindow({"--panel=3", "--window=keyboard"}));
    EXPECT_FALSE(isKeyboardWindow({"--window=Keyboard"}));
    EXPECT_FALSE(isKeyboardWindow({"--window=keyboard2"}));
}

TEST(LaunchArgsTest, ScreenshotEnvironment)
{
    // Both variables are cleared first so the defaults are seen whatever the environment held.
    unsetenv("TONOSCOPE_SCREENSHOT_DIR");
    unsetenv("TONOSCOPE_SCREENSHOT_SETTLE_MS");
    EXPECT_EQ(screenshotDirectory(), std::nullopt);
    EXPECT_EQ(screenshotSettleMs(), 1500);

    setenv("TONOSCOPE_SCREENSHOT_DIR", "  \t ", 1);
    EXPECT_EQ(screenshotDirectory(), std::nullopt);
    // Whitespace around the directory is trimmed, and a value that is only whitespace counts as
    // unset.
    setenv("TONOSCOPE_SCREENSHOT_DIR", " /tmp/shots ", 1);
    EXPECT_EQ(screenshotDirectory(), QStringLiteral("/tmp/shots"));

    const struct {
        const char *value;
        int expected;
    } settles[] = {{"abc", 1500}, {"250", 250}, {"0", 0}, {"-5", 0}, {"-2147483648", 0}};
    for (const auto &c : settles) {
        setenv("TONOSCOPE_SCREENSHOT_SETTLE_MS", c.value, 1);
        EXPECT_EQ(screenshotSettleMs(), c.expected) << c.value;
    }
    // Cleared again so later tests do not see these variables.
    unsetenv("TONOSCOPE_SCREENSHOT_DIR");
    unsetenv("TONOSCOPE_SCREENSHOT_SETTLE_MS");
}

TEST(LaunchArgsTest, ArgListPrintsLikeTheLogExpects)
{
    EXPECT_EQ(formatArgList({}), "[]");
    EXPECT_EQ(formatArgList({"--window=keyboard"}), "[--window=keyboard]");
    EXPECT_EQ(formatArgList({"--panel=2", "--lang=de"}), "[--panel=2, --lang=de]");
}
