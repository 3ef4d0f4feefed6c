/*
 * Pins the English catalogue word for word. A parameterised table calls one accessor of the
 * English AppLocalizations per case and compares its result with the exact expected text. Two
 * further tests build custom tables to show that the choice of plural form follows the language
 * code, not which forms the table supplies. Cases with arguments use distinct values, so a
 * placeholder filled with the wrong argument is caught. Count cases cover both the form for one
 * and the form for many.
 */
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Looks the English catalogue up again on each call and returns a reference to it.
const AppLocalizations &en()
{
    return AppLocalizations::forLanguage(u"en");
}

// One row of the text table; text is deferred, so a case's accessor runs only when that case's
// test runs.
struct TextCase {
    const char *name;
    std::function<QString()> text;
    const char *expected;
};

class EnglishTextTest : public testing::TestWithParam<TextCase> {};
} // namespace

TEST_P(EnglishTextTest, ReadsExactly)
{
    // The expected text is decoded from UTF-8, so ellipses, dashes, middle dots and curly quotes
    // must match character for character.
    EXPECT_EQ(GetParam().text(), QString::fromUtf8(GetParam().expected));
}

// Several rows show how arguments are filled. devicesSummary(1, 2, 3, 4) reads "1 of 2 inputs · 3
// of 4 outputs", so the arguments land in order. monitorPanicSent(0) uses the plural text "0
// messages", while routingCount(0) has its own "No routes". monitorStats(1234567, …) prints the
// number without group separators. monitorStatsFiltered starts with a space and a middle dot, so
// it can be appended to the stats line. Inserted values are not scanned again, so "{path} {error}"
// passed as a path appears literally.
INSTANTIATE_TEST_SUITE_P(
    Table, EnglishTextTest,
    testing::Values(
        TextCase{"monitorClear", [] { return en().monitorClear(); }, "Clear"},
        TextCase{"monitorColChannel", [] { return en().monitorColChannel(); }, "Ch"},
        TextCase{"monitorSaveSysex", [] { return en().monitorSaveSysex(); }, "Save SysEx…"},
        TextCase{"monitorSearchHint", [] { return en().monitorSearchHint(); }, "Search text or hex (e.g. 90 3c)"},
        TextCase{"keyboardComputerOn", [] { return en().keyboardComputerOn(); },
                 "Computer keyboard ON — A–P play C4 major, , / . shift octave"},
        TextCase{"keyboardOctaveHint", [] { return en().keyboardOctaveHint(); }, "A–P = C4 · , / . = octave"},
        TextCase{"devicesNoInputs", [] { return en().devicesNoInputs(); },
                 "No MIDI inputs found. Connect a device or start a MIDI app, then press Refresh."},
        TextCase{"prefsMiddleCHelp", [] { return en().prefsMiddleCHelp(); },
                 "C3: Logic, Ableton, Cubase, Yamaha · C4: Roland, scientific"},
        TextCase{"prefsUiModeSimpleHint", [] { return en().prefsUiModeSimpleHint(); },
                 "Simple: Devices · Monitor · Keyboard (Sender & Routing hidden)."},
        TextCase{"prefsTabGeneral", [] { return en().prefsTabGeneral(); }, "General"},
        TextCase{"promoBody", [] { return en().promoBody(); },
                 "ChordPro editor, chord diagrams, setlists, transpose and autoscroll. Pro adds MIDI and footswitch "
                 "control for the stage. Free to start — for Mac, iPhone and iPad."},
        TextCase{"promoRailLabel", [] { return en().promoRailLabel(); }, "Chordnest"},
        TextCase{"promoWebsiteTooltip", [] { return en().promoWebsiteTooltip(); }, "Open chordnest.app"},
        TextCase{"senderPitchTooltip", [] { return en().senderPitchTooltip(); },
                 "Pitch bend (−8192 … +8191); sent when you release the slider"},
        TextCase{"senderPublish", [] { return en().senderPublish(); }, "Publish “Tonoscope” as a MIDI source"},
        TextCase{"senderSendTo", [] { return en().senderSendTo(); }, "Send to:"},
        TextCase{"senderSysexFrame", [] { return en().senderSysexFrame(); },
                 "SysEx must start with F0, end with F7, and contain only data bytes (00–7F) in between"},
        TextCase{"supportLogOffHint", [] { return en().supportLogOffHint(); }, "Off: no app logs are written."},
        TextCase{"supportTitle", [] { return en().supportTitle(); }, "Support"},
        TextCase{"prefsTabMonitor", [] { return en().prefsTabMonitor(); }, "Monitor"},
        TextCase{"prefsTabSupport", [] { return en().prefsTabSupport(); }, "Support"},
        TextCase{"senderOutputTooltip", [] { return en().senderOutputTooltip(); },
                 "Choose the MIDI output to send to"},
        TextCase{"keyboardTitle", [] { return en().keyboardTitle(); }, "Keyboard"},
        // Every parameterised text, each argument distinct so a swapped placeholder shows.
        TextCase{"aboutLinkFailed", [] { return en().aboutLinkFailed(QStringLiteral("no browser")); },
                 "Link could not be opened (no browser)"},
        TextCase{"aboutTagline", [] { return en().aboutTagline(QStringLiteral("CoreMIDI")); },
                 "MIDI monitor & test tool (CoreMIDI): devices, monitor, keyboard, sender and routing."},
        TextCase{"aboutTaglineAlsa", [] { return en().aboutTagline(QStringLiteral("ALSA")); },
                 "MIDI monitor & test tool (ALSA): devices, monitor, keyboard, sender and routing."},
        TextCase{"aboutVersion", [] { return en().aboutVersion(QStringLiteral("2.0.0")); }, "Version 2.0.0"},
        TextCase{"devicesSummary", [] { return en().devicesSummary(1, 2, 3, 4); },
                 "1 of 2 inputs · 3 of 4 outputs connected"},
        TextCase{"keyboardOctaveShift", [] { return en().keyboardOctaveShift(QStringLiteral("-2")); }, "(oct -2)"},
        TextCase{"monitorActiveNotes", [] { return en().monitorActiveNotes(3); }, "3 active notes"},
        TextCase{"monitorActiveNotesOne", [] { return en().monitorActiveNotes(1); }, "1 active note"},
        TextCase{"monitorChannelTooltip", [] { return en().monitorChannelTooltip(16); }, "Channel 16"},
        TextCase{"monitorFilterBy", [] { return en().monitorFilterBy(QStringLiteral("Source")); }, "Filter by Source"},
        TextCase{"monitorFiltersActive", [] { return en().monitorFiltersActive(2); }, "2 active"},
        TextCase{"monitorNoEventsFiltered", [] { return en().monitorNoEventsFiltered(4321); },
                 "No events for the active filter (4321 total)"},
        TextCase{"monitorOpenFailed", [] { return en().monitorOpenFailed(QStringLiteral("bad JSON")); },
                 "Could not open the file (bad JSON)"},
        TextCase{"monitorPanicSent", [] { return en().monitorPanicSent(0); }, "Panic sent: 0 messages"},
        TextCase{"monitorPanicSentOne", [] { return en().monitorPanicSent(1); }, "Panic sent: 1 message"},
        TextCase{"monitorSaveFailed", [] { return en().monitorSaveFailed(QStringLiteral("disk full")); },
                 "Could not save (disk full)"},
        TextCase{"monitorSaved", [] { return en().monitorSaved(QStringLiteral("/tmp/a.midilog")); }, "Saved: /tmp/a.midilog"},
        TextCase{"monitorStatsNoGrouping", [] { return en().monitorStats(1234567, 8, 9); },
                 "received 1234567 · dropped 8 · notes 9"},
        TextCase{"monitorStatsFiltered", [] { return en().monitorStatsFiltered(5, 10); }, " · filtered: 5/10"},
        TextCase{"monitorViewingFile", [] { return en().monitorViewingFile(QStringLiteral("set.midilog"), 12); },
                 "File: set.midilog · 12 events"},
        TextCase{"monitorViewingFileOne", [] { return en().monitorViewingFile(QStringLiteral("set.midilog"), 1); },
                 "File: set.midilog · 1 event"},
        TextCase{"routingTranspose", [] { return en().routingTranspose(-12); }, "transpose -12 st"},
        TextCase{"senderMidiSourceError", [] { return en().senderMidiSourceError(QStringLiteral("busy")); },
                 "MIDI source: busy"},
        TextCase{"senderSysexInvalid", [] { return en().senderSysexInvalid(QStringLiteral("zz")); }, "“zz” is not a hex byte"},
        TextCase{"supportContactUnavailable", [] { return en().supportContactUnavailable(QStringLiteral("no mail")); },
                 "Contact unavailable (no mail)"},
        TextCase{"supportLogLevelSet", [] { return en().supportLogLevelSet(QStringLiteral("Extended")); },
                 "Log level: Extended"},
        TextCase{"supportReportFailed", [] { return en().supportReportFailed(QStringLiteral("x")); },
                 "Report could not be sent (x)"},
        // A value is inserted as it is, even when it looks like a placeholder.
        TextCase{"valueKeptVerbatim", [] { return en().monitorSaved(QStringLiteral("{path} {error}")); },
                 "Saved: {path} {error}"},
        TextCase{"routingCountZero", [] { return en().routingCount(0); }, "No routes"},
        TextCase{"routingCountOne", [] { return en().routingCount(1); }, "1 route"},
        TextCase{"routingCountTwo", [] { return en().routingCount(2); }, "2 routes"},
        TextCase{"routingCountMany", [] { return en().routingCount(1000000); }, "1000000 routes"}),
    [](const testing::TestParamInfo<TextCase> &testCase) { return std::string(testCase.param.name); });

namespace {
// Plural rules belong to the language, not to the table: a table of Japanese
// forms without "one" under "ja", and one with "one" under "fr".
AppLocalizationTexts withRoutingForms(L10nText zero, L10nText one, L10nText other)
{
    // Starts from a copy of the English table so that every other text stays filled; only the
    // three routing forms are replaced.
    AppLocalizationTexts texts = appLocalizationTextsEn;
    texts.routingCountZero = zero;
    texts.routingCountOne = one;
    texts.routingCountOther = other;
    return texts;
}
} // namespace

TEST(RoutingCountTest, LanguageWithoutOneUsesOtherForOne)
{
    // The form for one is null; Japanese puts a count of 1 under other, so that slot is never
    // read.
    const AppLocalizationTexts texts = withRoutingForms("ルーティングなし", nullptr, "{count}件のルーティング");
    const AppLocalizations ja(QStringLiteral("ja"), texts);
    // Zero uses its own text even in a language without a form for one.
    EXPECT_EQ(ja.routingCount(0), QStringLiteral("ルーティングなし"));
    // A count of 1 fills {count} in the other form, giving "1" in place of the placeholder.
    EXPECT_EQ(ja.routingCount(1), QStringLiteral("1件のルーティング"));
    EXPECT_EQ(ja.routingCount(7), QStringLiteral("7件のルーティング"));
}

TEST(RoutingCountTest, LanguageWithOneUsesIt)
{
    // The French form for one carries no {count}, which the checks allow for this form.
    const AppLocalizationTexts texts = withRoutingForms("Aucune route", "Une route", "{count} routes");
    const AppLocalizations fr(QStringLiteral("fr"), texts);
    EXPECT_EQ(fr.routingCount(0), QStringLiteral("Aucune route"));
    // French puts a count of 1 under one, so that text is returned as it is, with no number
    // inserted.
    EXPECT_EQ(fr.routingCount(1), QStringLiteral("Une route"));
    // Two falls to the other form, and {count} becomes "2".
    EXPECT_EQ(fr.routingCount(2), QStringLiteral("2 routes"));
}
