/*
 * Checks how AppPreferences reads its JSON text and writes it back, with every expected value
 * built from a default instance through copyWith. A parameter table covers reads that succeed:
 * version 1 panel indexes translated, nulls and mistyped enum members falling back to defaults,
 * numbers truncated or saturated, and unknown members ignored. Other tests check which texts make
 * fromJsonString throw PreferencesFormatError, and that a bad route entry is only skipped and
 * reported through the optional list. They also check how clampedScale and sysexGapMs are limited,
 * how copyWith, equality and hashing agree, and that toJsonString writes an exact layout that
 * reads back to an equal value.
 */
#include "core/prefs/preferences.h"
#include "preferences_printer.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {
// One read case. The lambda passed to INSTANTIATE_TEST_SUITE_P turns name into the generated
// test's name, so it must be unique in the table and hold only letters, digits or underscores.
struct ReadCase {
    const char *name;
    const char *json;
    AppPreferences expected;
};

class PreferencesReadTest : public testing::TestWithParam<ReadCase> {};

// Every expectation starts from this value, so the table takes a missing or null member to read as
// what a default-constructed AppPreferences holds.
const AppPreferences defaults;
} // namespace

TEST_P(PreferencesReadTest, ReadsLikeTheFileRulesSay)
{
    EXPECT_EQ(AppPreferences::fromJsonString(GetParam().json), GetParam().expected);
}

// With version 1 or no version, selectedPanel 3 reads as 2 and 4 as 3, while 2, 9 and -1 give the
// default; version 1.9 counts as 1. With version 2 the index is kept, even at 42; 1.9 is truncated
// to 1 and 1e300 saturates to 2147483647. An enum member with the wrong case or a non-text value
// gives its default instead of failing. A partial monitor object keeps the MonitorPrefs defaults
// for the members it omits, and an integer uiScale reads as a double.
INSTANTIATE_TEST_SUITE_P(
    Table, PreferencesReadTest,
    testing::Values(
        ReadCase{"onlyVersion", R"({"version": 2})", defaults},
        ReadCase{"empty", "{}", defaults},
        ReadCase{"nullsAreDefaults", R"({"version": null, "uiScale": null, "monitor": null, "language": null})", defaults},
        ReadCase{"v1PanelTranslated", R"({"version": 1, "selectedPanel": 3})", defaults.copyWith({.selectedPanel = 2})},
        ReadCase{"noVersionIsV1", R"({"selectedPanel": 3})", defaults.copyWith({.selectedPanel = 2})},
        ReadCase{"v1RemovedPanel", R"({"version": 1, "selectedPanel": 2})", defaults},
        ReadCase{"v1Panel4", R"({"version": 1, "selectedPanel": 4})", defaults.copyWith({.selectedPanel = 3})},
        ReadCase{"v1OutOfRange", R"({"version": 1, "selectedPanel": 9})", defaults},
        ReadCase{"v1Negative", R"({"version": 1, "selectedPanel": -1})", defaults},
        ReadCase{"v2TakenAsIs", R"({"version": 2, "selectedPanel": 3})", defaults.copyWith({.selectedPanel = 3})},
        ReadCase{"v2OutOfRangeKept", R"({"version": 2, "selectedPanel": 42})", defaults.copyWith({.selectedPanel = 42})},
        ReadCase{"fractionalVersion", R"({"version": 1.9, "selectedPanel": 3})", defaults.copyWith({.selectedPanel = 2})},
        ReadCase{"panelTruncated", R"({"version": 2, "selectedPanel": 1.9})", defaults.copyWith({.selectedPanel = 1})},
        ReadCase{"hugePanelSaturates", R"({"version": 2, "selectedPanel": 1e300})",
                 defaults.copyWith({.selectedPanel = 2147483647})},
        ReadCase{"enumCaseSensitive", R"({"themeMode": "Dark"})", defaults},
        ReadCase{"enumOfOtherType", R"({"themeMode": 7, "uiMode": [], "logLevel": {}})", defaults},
        ReadCase{"enums", R"({"themeMode": "dark", "uiMode": "advanced", "logLevel": "extended"})",
                 defaults.copyWith({.themeMode = ThemeModePref::dark, .uiMode = UiMode::advanced,
                                    .logLevel = LogLevel::extended})},
        ReadCase{"integerScale", R"({"uiScale": 3})", defaults.copyWith({.uiScale = 3.0})},
        ReadCase{"partialMonitor", R"({"monitor": {"showHex": true, "fontSize": 2}})",
                 defaults.copyWith({.monitor = MonitorPrefs().copyWith({.showHex = true, .fontSize = 2.0})})},
        ReadCase{"unknownMembersIgnored", R"({"future": [1, 2], "language": "sv", "publishSource": true})",
                 defaults.copyWith({.language = QStringLiteral("sv"), .publishSource = true})}),
    [](const testing::TestParamInfo<ReadCase> &testCase) { return std::string(testCase.param.name); });

// Unlike enum members, a member of the wrong JSON type makes the whole read throw. So do a
// top-level value that is not an object, truncated, empty or trailing text, and a number too large
// for a double, even inside an unknown member.
TEST(PreferencesTest, WrongTypesFailTheWholeRead)
{
    for (const char *text : {R"({"mainOnTop": "yes"})", R"({"uiScale": "1.5"})", R"({"monitor": 3})",
                             R"({"monitor": {"compact": 1}})", R"({"language": 5})", R"({"version": "2"})",
                             R"({"selectedPanel": true})", "[]", "42", "\"text\"", "{", "", "{\"a\": 1} x",
                             // a number beyond double's range is refused by the JSON parser itself
                             R"({"uiScale": 1e400})", R"({"future": -1e999})"}) {
        // Streaming the text names the input that failed to throw.
        EXPECT_THROW(AppPreferences::fromJsonString(text), PreferencesFormatError) << text;
    }
}

TEST(PreferencesTest, DeepNestingAndGarbageAreErrorsNotCrashes)
{
    // 200000 opening brackets followed by as many closing ones make a well-formed but very deep
    // array.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // As the whole document, this must end in PreferencesFormatError rather than a crash.
    EXPECT_THROW(AppPreferences::fromJsonString(deep), PreferencesFormatError);
    const std::string nestedMember = R"({"future": )" + deep + "}";
    // As the value of an unknown member, the same nesting is accepted and ignored, so the result
    // equals the defaults.
    EXPECT_EQ(AppPreferences::fromJsonString(nestedMember), defaults);
    // Ten mebibytes whose bytes are computed from their own index, so every run feeds the same
    // input.
    std::string garbage(10 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 2654435761u) >> 13);
    // Arbitrary binary input must be refused with the preferences error type, not some other
    // exception.
    EXPECT_THROW(AppPreferences::fromJsonString(garbage), PreferencesFormatError);
}

// clampedScale bounds the scale to 0.8..2.0 for use, while the uiScale field keeps what was read.
// 3.0 yields 2.0, 0.0 yields 0.8 and 1.25 passes through; the field still holds 3.0 afterwards.
TEST(PreferencesTest, ClampedScaleLimitsButNeverChangesTheStoredValue)
{
    EXPECT_EQ(defaults.copyWith({.uiScale = 3.0}).clampedScale(), 2.0);
    EXPECT_EQ(defaults.copyWith({.uiScale = 0.0}).clampedScale(), 0.8);
    EXPECT_EQ(defaults.copyWith({.uiScale = 1.25}).clampedScale(), 1.25);
    EXPECT_EQ(defaults.copyWith({.uiScale = 3.0}).uiScale, 3.0);
}

TEST(PreferencesTest, CopyWithKeepsUnsetFieldsAndEqualityComparesEveryField)
{
    // copyWith takes designated initializers: each field named in the braces is replaced, and
    // every other field is copied from the receiver.
    const AppPreferences changed = defaults.copyWith({.mainOnTop = true, .language = QString()});
    EXPECT_TRUE(changed.mainOnTop);
    // An empty argument changes nothing.
    EXPECT_EQ(changed.copyWith({}), changed);
    EXPECT_NE(changed, defaults);
    EXPECT_EQ(defaults.copyWith({.uiScale = -0.0}), defaults.copyWith({.uiScale = 0.0})); // numeric equality
    // Equality looks into the nested MonitorPrefs as well.
    EXPECT_NE(defaults.copyWith({.monitor = MonitorPrefs().copyWith({.compact = true})}), defaults);

    // QSet needs a qHash for AppPreferences that agrees with ==. Defaults and its unchanged copy
    // collapse into one entry and changed stays separate, giving a size of 2.
    QSet<AppPreferences> set{defaults, defaults.copyWith({}), changed};
    EXPECT_EQ(set.size(), 2);
}

// A route entry case: json is spliced in as the first element of a routes list.
struct RouteEntryCase {
    const char *name;
    const char *json;
    const char *skipped; // what the skip reason says; empty: the entry reads
};

class SavedRouteReadTest : public testing::TestWithParam<RouteEntryCase> {};

TEST_P(SavedRouteReadTest, ABrokenEntryCostsThatRouteOnly)
{
    const RouteEntryCase &c = GetParam();
    // The case's entry comes first and a valid a-to-b route second, with uiMode set beside routes.
    // This shows that a broken entry costs only itself, while later routes and the other members
    // still read.
    const std::string text = std::string(R"({"version": 2, "uiMode": "advanced", "routes": [)") + c.json
                             + R"(, {"fromId": "a", "toId": "b"}]})";
    QStringList skipped;
    // Passing a list makes route entry problems land there as reasons instead of failing the read.
    const AppPreferences prefs = AppPreferences::fromJsonString(text, &skipped);
    EXPECT_EQ(prefs.uiMode, UiMode::advanced) << "the other settings are read";
    // An empty skipped text means the entry must read, leaving both routes.
    if (*c.skipped == 0) {
        EXPECT_TRUE(skipped.isEmpty()) << skipped.join('\n').toStdString();
        EXPECT_EQ(prefs.routes.size(), 2);
        return;
    }
    // Otherwise there must be exactly one reason, holding the expected fragment, and only the
    // trailing a-to-b route survives. That route gave no options, so they read as plain.
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped.first().contains(QString::fromUtf8(c.skipped))) << skipped.first().toStdString();
    ASSERT_EQ(prefs.routes.size(), 1);
    EXPECT_EQ(prefs.routes.first().fromId, "a");
    EXPECT_TRUE(prefs.routes.first().options.isPlain()) << "missing options mean a plain route";
}

// Traced limits: transpose 48 reads, but -49 is refused with "-48..48" and 1.5 as not a whole
// number. toChannel 1 reads and 17 does not. Channels "16" reads and "1-17" does not. Velocity
// "127" reads, while "0" and "250%" are refused. An empty types text reads, but an unknown type
// name does not. A missing or empty port id and a non-object entry each get their own reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedRouteReadTest,
    testing::Values(
        RouteEntryCase{"full", R"({"fromId": "x", "toId": "y", "types": "note,cc", "channels": "16",
                        "toChannel": 1, "velocity": "127", "transpose": 48})", ""},
        RouteEntryCase{"no_types_is_a_choice", R"({"fromId": "x", "toId": "y", "types": ""})", ""},
        RouteEntryCase{"not_an_object", R"("x → y")", "must be an object"},
        RouteEntryCase{"id_missing", R"({"toId": "y"})", "\"fromId\" must be a text"},
        RouteEntryCase{"id_empty", R"({"fromId": "", "toId": "y"})", "a port id is empty"},
        RouteEntryCase{"enabled_text", R"({"fromId": "x", "toId": "y", "enabled": "yes"})", "\"enabled\""},
        RouteEntryCase{"unknown_type", R"({"fromId": "x", "toId": "y", "types": "note,chords"})", "\"types\""},
        RouteEntryCase{"channel_17", R"({"fromId": "x", "toId": "y", "channels": "1-17"})", "\"channels\""},
        RouteEntryCase{"transpose_fraction", R"({"fromId": "x", "toId": "y", "transpose": 1.5})", "whole number"},
        RouteEntryCase{"transpose_far", R"({"fromId": "x", "toId": "y", "transpose": -49})", "-48..48"},
        RouteEntryCase{"to_channel_17", R"({"fromId": "x", "toId": "y", "toChannel": 17})", "target channel 17"},
        RouteEntryCase{"velocity_zero", R"({"fromId": "x", "toId": "y", "velocity": "0"})", "\"velocity\""},
        RouteEntryCase{"percent_too_high", R"({"fromId": "x", "toId": "y", "velocity": "250%"})", "\"velocity\""}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

// A routes member that is an object rather than a list is dropped with one "must be a list"
// reason, and the rest still reads. sysexGapMs is kept within 0..1000: 5000 becomes 1000, -3
// becomes 0, and a missing member gives 20.
TEST(PreferencesTest, RoutesThatAreNotAListAreSkippedAndTheGapIsKeptInRange)
{
    QStringList skipped;
    const AppPreferences prefs =
        AppPreferences::fromJsonString(R"({"routes": {"fromId": "x"}, "sysexGapMs": 5000, "uiMode": "advanced"})",
                                       &skipped);
    EXPECT_EQ(prefs.uiMode, UiMode::advanced);
    EXPECT_TRUE(prefs.routes.isEmpty());
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped.first().contains("must be a list")) << skipped.first().toStdString();
    EXPECT_EQ(prefs.sysexGapMs, 1000);
    EXPECT_EQ(AppPreferences::fromJsonString(R"({"sysexGapMs": -3})").sysexGapMs, 0);
    EXPECT_EQ(AppPreferences::fromJsonString("{}").sysexGapMs, 20);
}

// toJsonString is compared character for character. The layout uses two-space indents and members
// in a fixed order, and every member is written even at its default. Doubles such as fontSize keep
// a decimal point, and nothing follows the closing brace.
TEST(PreferencesTest, FileTextHasTheExactLayout)
{
    // channels is a bit mask in which bit n stands for channel n+1: 0x020F sets bits 0 to 3 and
    // bit 9, which the file writes as "1-4,10". typeBit(note) alone writes as "note", and percent
    // mode with velocity 80 writes as "80%".
    const SavedRoute route{.fromId = QStringLiteral("jack:Keys:out"),
                           .fromName = QStringLiteral("Keys:out"),
                           .toId = QStringLiteral("jack:Drums:in"),
                           .toName = QStringLiteral("Drums:in"),
                           .enabled = false,
                           .transpose = -12,
                           .options = {.types = RouteOptions::typeBit(RouteType::note),
                                       .channels = 0x020F,
                                       .toChannel = 10,
                                       .velocityMode = RouteVelocityMode::percent,
                                       .velocity = 80}};
    const AppPreferences prefs = defaults.copyWith({.uiScale = 1.25, .uiMode = UiMode::advanced,
                                                    .language = QStringLiteral("pt"), .routes = QList{route},
                                                    .sysexGapMs = 50});
    const std::string expected = R"({
  "version": 2,
  "themeMode": "system",
  "uiScale": 1.25,
  "uiMode": "advanced",
  "monitor": {
    "colorCode": true,
    "showSeq": true,
    "showHex": false,
    "fontSize": 1.0,
    "compact": false,
    "showTime": true,
    "middleC3": false,
    "programFromOne": true,
    "showDelta": false
  },
  "mainOnTop": false,
  "keyboardOnTop": false,
  "selectedPanel": 0,
  "keyboardOpen": false,
  "logLevel": "on",
  "language": "pt",
  "publishSource": false,
  "routes": [
    {
      "fromId": "jack:Keys:out",
      "fromName": "Keys:out",
      "toId": "jack:Drums:in",
      "toName": "Drums:in",
      "enabled": false,
      "transpose": -12,
      "types": "note",
      "channels": "1-4,10",
      "toChannel": 10,
      "velocity": "80%"
    }
  ],
  "sysexGapMs": 50
})";
    EXPECT_EQ(prefs.toJsonString(), expected);
    // Reading the written text gives back an equal value, so the writer and the reader agree on
    // every field set here.
    EXPECT_EQ(AppPreferences::fromJsonString(expected), prefs);
}
