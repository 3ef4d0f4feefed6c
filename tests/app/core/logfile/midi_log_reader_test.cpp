/*
 * Tests MidiLog::fromJsonString from outside: accepted inputs are compared as logSummary text, one
 * header line then one line per event; rejected inputs by the exact MidiLogFormatError message;
 * and very deep, long or large inputs must still read. The rules shown: missing or null members
 * read as absent, non-object events are skipped, unknown members are ignored, numbers are cut
 * toward zero and clamped, a repeated key takes its last value, and a UTF-8 byte order mark is
 * allowed.
 */
#include "midi_log_test_support.h"

#include <gtest/gtest.h>

namespace {

// A minimal valid header at version 1 around the given event list text.
std::string withEvents(const std::string &events)
{
    return R"({"format": "tonoscope-log", "version": 1, "appVersion": "2.0.0", "events": [)" + events + "]}";
}

// Gives the error message, or a text no case expects, so a read that succeeds fails the
// comparison; exceptions of other types escape and fail the test.
std::string readError(const std::string &text)
{
    try {
        MidiLog::fromJsonString(text);
    } catch (const MidiLogFormatError &error) {
        return error.what();
    }
    return "(read without error)";
}

// One table row; name labels the case in gtest output through PrintTo and the name generator
// below.
struct ReadCase {
    const char *name;
    std::string text;
    std::vector<std::string> expected; // logSummary of the result
};

// gtest finds this overload by argument-dependent lookup and prints only the case name instead of
// the row's bytes.
void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class MidiLogReadTest : public testing::TestWithParam<ReadCase> {};

// The header summary for a log with appVersion 2.0.0 and no savedAt: the save time falls back to
// the placeholder.
const std::string header = "app=2.0.0 saved=0000-01-01T00:00:00.000";
// The summary of an event with every member absent. Cases splice it: substr(5) drops "seq=0" so
// another seq can go in front, and find cuts it before a field whose tail is replaced. deltaMs
// prints as a hexadecimal float, so 20.5 shows as 0x1.48p+4 and -3 as -0x1.8p+1.
const std::string bareEvent = "seq=0 time=none kind=unknown ch=none note=none vel=none delta=0x0p+0 raw=[] src= dst=";
} // namespace

TEST_P(MidiLogReadTest, FollowsTheReadingRules)
{
    EXPECT_EQ(logSummary(MidiLog::fromJsonString(GetParam().text)), GetParam().expected);
}

// In raw, numbers are cut toward zero and keep their low eight bits (356 → 100, -1 → 255, 257.9 →
// 1, -1.5 → 255), 1e30 and 18446744073709551616 give 0, and other values are dropped. Scalars
// clamp instead: seq 1e30 becomes the largest 64-bit value and note -1e300 the smallest 32-bit
// one. Without appVersion the header shows an empty app, and a savedAt at +01:00 is shown in UTC.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiLogReadTest,
    testing::Values(
        ReadCase{"emptyEvents", withEvents(""), {header}},
        ReadCase{"onlySeq", withEvents(R"({"seq": 5})"), {header, "seq=5" + bareEvent.substr(5)}},
        ReadCase{"emptyObject", withEvents("{}"), {header, bareEvent}},
        ReadCase{"nullsAreMissing",
                 withEvents(R"({"seq": null, "time": null, "kind": null, "channel": null, "note": null,
                               "velocity": null, "deltaMs": null, "raw": null, "source": null, "destination": null})"),
                 {header, bareEvent}},
        ReadCase{"rawConversion", withEvents(R"({"raw": [144, 60.7, "x", 356, -1, null, [1], {"a": 2}, true]})"),
                 {header, bareEvent.substr(0, bareEvent.find("raw=")) + "raw=[144 60 100 255 ] src= dst="}},
        ReadCase{"hugeNumbers",
                 withEvents(R"({"seq": 1e30, "channel": 15.9, "note": -1e300,
                               "velocity": 2.9, "raw": [1e30, 18446744073709551615, 18446744073709551616,
                               -9223372036854775808, 257.9, -0.5, -1.5]})"),
                 {header, "seq=9223372036854775807 time=none kind=unknown ch=15 note=-2147483648 vel=2 "
                          "delta=0x0p+0 raw=[0 255 0 0 1 0 255 ] src= dst="}},
        ReadCase{"negativeFractionsTruncateTowardZero", withEvents(R"({"seq": -2.9, "deltaMs": -3})"),
                 {header, "seq=-2" + bareEvent.substr(5, bareEvent.find("delta=") - 5) +
                              "delta=-0x1.8p+1 raw=[] src= dst="}},
        ReadCase{"nonObjectElementsSkipped", withEvents(R"(1, "two", null, [3], {"seq": 4}, true)"),
                 {header, "seq=4" + bareEvent.substr(5)}},
        ReadCase{"unknownMembersIgnored",
                 R"({"extra": {"deep": [[{"events": 5}]]}, "format": "tonoscope-log", "events": [{"seq": 1,
                     "future": {"kind": 7}, "source": "In"}], "app": 42})",
                 {"app= saved=0000-01-01T00:00:00.000",
                  "seq=1" + bareEvent.substr(5, bareEvent.find("src=") - 5) + "src=In dst="}},
        ReadCase{"membersInAnyOrder",
                 R"({"events": [{"destination": "B", "raw": [248], "kind": "clock", "deltaMs": 20.5,
                     "time": "2025-01-31T14:03:07.250123", "seq": 9, "source": "A"}], "savedAt":
                     "2025-02-01T10:00:00+01:00", "appVersion": "1.9", "format": "tonoscope-log"})",
                 {"app=1.9 saved=2025-02-01T09:00:00.000Z",
                  "seq=9 time=2025-01-31T14:03:07.250123 kind=clock ch=none note=none vel=none delta=0x1.48p+4 "
                  "raw=[248 ] src=A dst=B"}},
        ReadCase{"unparseableTimesAreNone",
                 withEvents(R"({"time": "yesterday"}, {"time": ""})") + "",
                 {header, bareEvent, bareEvent}},
        ReadCase{"unparseableSavedAtIsThePlaceholder",
                 R"({"format": "tonoscope-log", "savedAt": "soon", "events": []})", {"app= saved=0000-01-01T00:00:00.000"}},
        ReadCase{"noVersionIsAccepted", R"({"format": "tonoscope-log", "events": []})",
                 {"app= saved=0000-01-01T00:00:00.000"}},
        ReadCase{"fractionalVersion", R"({"format": "tonoscope-log", "version": 1.9, "events": []})",
                 {"app= saved=0000-01-01T00:00:00.000"}},
        ReadCase{"nullVersion", R"({"format": "tonoscope-log", "version": null, "events": []})",
                 {"app= saved=0000-01-01T00:00:00.000"}},
        ReadCase{"repeatedKeysLastWins",
                 R"({"format": "x", "format": "tonoscope-log", "events": [{"seq": 1}], "events": [{"seq": 2, "seq": 3}]})",
                 {"app= saved=0000-01-01T00:00:00.000", "seq=3" + bareEvent.substr(5)}},
        ReadCase{"repeatedMemberTakesItsLastValue",
                 withEvents(R"({"seq": "1", "seq": 2, "kind": 5, "kind": "clock", "raw": "f8", "raw": [248],
                               "source": null, "source": "A", "destination": "B", "destination": null})"),
                 {header, "seq=2 time=none kind=clock ch=none note=none vel=none delta=0x0p+0 raw=[248 ] src=A dst="}},
        ReadCase{"byteOrderMarkTolerated", "\xEF\xBB\xBF" + withEvents(""), {header}}),
    [](const testing::TestParamInfo<ReadCase> &c) { return std::string(c.param.name); });

TEST(MidiLogReadErrorTest, ExactMessagesInRuleOrder)
{
    // The checks run in a fixed order and the first failure wins: JSON syntax, including malformed
    // UTF-8 and a lone surrogate, then a number out of range, then the format string (exact,
    // case-sensitive, in a top-level object), then the version, then events, then appVersion and
    // savedAt, and only then each event in turn. So version 2.5 without events reports the
    // version, and a null format hides a string version.
    const struct {
        std::string text;
        const char *error;
    } cases[] = {
        {"", "not a Tonoscope log (invalid JSON)"},
        {withEvents("").substr(0, 40), "not a Tonoscope log (invalid JSON)"},
        {withEvents("") + " x", "not a Tonoscope log (invalid JSON)"},
        {"[1, 2", "not a Tonoscope log (invalid JSON)"},
        {R"({"format": "tonoscope-log", "version": 9, "events": [{"kind": 1}] )",
         "not a Tonoscope log (invalid JSON)"},
        {"{\"format\": \"tonoscope-log\", \"events\": [], \"x\": \"\xC3\x28\"}", "not a Tonoscope log (invalid JSON)"},
        {"{\"format\": \"tonoscope-log\", \"events\": [], \"x\": \"\xED\xA0\x80\"}",
         "not a Tonoscope log (invalid JSON)"},
        {R"({"format": "tonoscope-log", "events": [], "x": 1e999})", "not a Tonoscope log (number out of range)"},
        {"[]", "not a Tonoscope log"},
        {"42", "not a Tonoscope log"},
        {R"("tonoscope-log")", "not a Tonoscope log"},
        {R"({"format": "other", "events": []})", "not a Tonoscope log"},
        {R"({"format": "Tonoscope-Log", "events": []})", "not a Tonoscope log"},
        {R"({"format": ["tonoscope-log"], "events": []})", "not a Tonoscope log"},
        {R"({"events": []})", "not a Tonoscope log"},
        {R"({"format": null, "version": "1", "events": []})", "not a Tonoscope log"},
        {R"({"format": "tonoscope-log", "version": 2, "events": []})", "log version 2 is newer than supported (1)"},
        {R"({"format": "tonoscope-log", "version": 2.5})", "log version 2 is newer than supported (1)"},
        {R"({"format": "tonoscope-log", "version": 1e30, "events": []})",
         "log version 9223372036854775807 is newer than supported (1)"},
        {R"({"format": "tonoscope-log", "version": "1", "events": []})",
         "unreadable log: \"version\" must be a number, not a string"},
        {R"({"format": "tonoscope-log", "version": true})", "unreadable log: \"version\" must be a number, not a boolean"},
        {R"({"format": "tonoscope-log"})", "log has no events"},
        {R"({"format": "tonoscope-log", "events": null})", "log has no events"},
        {R"({"format": "tonoscope-log", "events": {"0": {}}})", "log has no events"},
        {R"({"format": "tonoscope-log", "events": [{"kind": 5}], "events": "none"})", "log has no events"},
        {R"({"format": "tonoscope-log", "events": [{"kind": 5}], "appVersion": 2})",
         "unreadable log: \"appVersion\" must be a string, not a number"},
        {R"({"format": "tonoscope-log", "events": [], "savedAt": 1700000000})",
         "unreadable log: \"savedAt\" must be a string, not a number"},
        {withEvents(R"({"seq": "1"})"), "unreadable log: events[0].seq must be a number, not a string"},
        {withEvents(R"({}, 7, {"kind": 5})"), "unreadable log: events[2].kind must be a string, not a number"},
        {withEvents(R"({"kind": {}}, {"kind": 5})"), "unreadable log: events[0].kind must be a string, not an object"},
        {withEvents(R"({"time": 1})"), "unreadable log: events[0].time must be a string, not a number"},
        {withEvents(R"({"channel": "1"})"), "unreadable log: events[0].channel must be a number, not a string"},
        {withEvents(R"({"channel": 99})"), "unreadable log: events[0].channel must be 0 to 15, not 99"},
        {withEvents(R"({"channel": 15}, {"channel": 16})"), "unreadable log: events[1].channel must be 0 to 15, not 16"},
        {withEvents(R"({"channel": -1})"), "unreadable log: events[0].channel must be 0 to 15, not -1"},
        {withEvents(R"({"channel": 18446744073709551615})"),
         "unreadable log: events[0].channel must be 0 to 15, not 9223372036854775807"},
        {withEvents(R"({"note": [60]})"), "unreadable log: events[0].note must be a number, not an array"},
        {withEvents(R"({"velocity": false})"), "unreadable log: events[0].velocity must be a number, not a boolean"},
        {withEvents(R"({"deltaMs": "0.5"})"), "unreadable log: events[0].deltaMs must be a number, not a string"},
        {withEvents(R"({"raw": "90 3c 64"})"), "unreadable log: events[0].raw must be an array of numbers, not a string"},
        {withEvents(R"({"raw": {"0": 144}})"), "unreadable log: events[0].raw must be an array of numbers, not an object"},
        {withEvents(R"({"source": 1})"), "unreadable log: events[0].source must be a string, not a number"},
        {withEvents(R"({"destination": []})"), "unreadable log: events[0].destination must be a string, not an array"},
        {withEvents(R"({"seq": 1, "seq": "2"})"), "unreadable log: events[0].seq must be a number, not a string"},
        {withEvents(R"({"source": 1, "kind": 2, "kind": "clock"})"),
         "unreadable log: events[0].source must be a string, not a number"},
        {withEvents(R"({"source": 1, "seq": "x", "source": "A"})"),
         "unreadable log: events[0].seq must be a number, not a string"},
    };
    // A version is cut toward zero and clamped like seq (2.5 → 2, 1e30 → the largest 64-bit
    // value); event indexes count skipped non-objects, so the 7 makes the bad kind events[2]; and
    // only a member's last value is checked, so a wrongly typed earlier copy is forgiven while a
    // wrongly typed later one is not.
    for (const auto &c : cases)
        EXPECT_EQ(readError(c.text), c.error) << c.text;
}

TEST(MidiLogRobustnessTest, DeepNestingInAnIgnoredMember)
{
    // A million nested arrays, once in an ignored top-level member and once in an ignored event
    // member; a parser that recursed once per level would need a million stack frames.
    const std::size_t depth = 1'000'000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    const MidiLog log = MidiLog::fromJsonString(R"({"format": "tonoscope-log", "x": )" + nested +
                                                R"(, "events": [{"seq": 1, "future": )" + nested + "}]}");
    ASSERT_EQ(log.events.size(), 1);
    EXPECT_EQ(log.events[0].event.seq, 1);

    // Unclosed nesting of either bracket kind is still plain invalid JSON.
    EXPECT_EQ(readError(R"({"format": "tonoscope-log", "events": [], "x": )" + std::string(depth, '[')),
              "not a Tonoscope log (invalid JSON)");
    EXPECT_EQ(readError(std::string(depth, '{')), "not a Tonoscope log (invalid JSON)");
}

TEST(MidiLogRobustnessTest, AMillionBytesInOneMessage)
{
    std::string raw;
    raw.reserve(5'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        raw += (i == 0 ? "" : ",") + std::to_string(i % 300);
    const MidiLog log = MidiLog::fromJsonString(withEvents(R"({"kind": "sysex", "raw": [)" + raw + "]}"));
    ASSERT_EQ(log.events.size(), 1);
    const auto &bytes = log.events[0].event.raw;
    ASSERT_EQ(bytes.size(), 1'000'000u);
    // Values are i % 300, so those from 256 to 299 wrap: 299 is stored as 43, while the last,
    // 999999 % 300 = 99, is kept as is.
    EXPECT_EQ(bytes[299], 299 & 0xFF);
    EXPECT_EQ(bytes[999'999], 999'999 % 300);
}

TEST(MidiLogRobustnessTest, AHundredMegabytesOfEvents)
{
    // About 100 MB of well-formed events: read completely, in order.
    const std::string event = R"({"seq": 1, "kind": "note_on", "channel": 0, "note": 60, "velocity": 100,
        "deltaMs": 0.5, "raw": [144, 60, 100], "source": "Keys", "destination": "", "padding": ")" +
                              std::string(900, 'x') + "\"}";
    // As many copies as fit in 100 MB; the unknown padding member is skipped in each.
    const std::size_t count = 100'000'000 / event.size();
    std::string events;
    events.reserve(count * (event.size() + 1));
    for (std::size_t i = 0; i < count; ++i)
        events += (i == 0 ? "" : ",") + event;
    const MidiLog log = MidiLog::fromJsonString(withEvents(events));
    ASSERT_EQ(std::size_t(log.events.size()), count);
    // With the count check, this shows the reading ran to the end; 0.5 ms prints as 0x1p-1 and the
    // padding leaves no trace.
    EXPECT_EQ(eventSummary(log.events.back()),
              "seq=1 time=none kind=note_on ch=0 note=60 vel=100 delta=0x1p-1 raw=[144 60 100 ] src=Keys dst=");
}
