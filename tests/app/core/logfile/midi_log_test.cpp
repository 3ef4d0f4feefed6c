/*
 * Tests the log writer: the exact JSON layout, the CSV export with its quoting and meaning column,
 * the shortest round-trip form of doubles, and that random logs read back unchanged. threeEvents
 * builds one fixed newest-first log that the layout and CSV tests share, and logged is the event
 * builder they all use. Logs are compared through logSummary, so a mismatch shows every field, and
 * nlohmann's parser serves as the reference for doubles. Every random test uses a fixed seed, so a
 * failure repeats on every run.
 */
#include "midi_log_test_support.h"

#include "core/files/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Only seq, kind and raw are set. A null time leaves the event without one; otherwise the event
// takes whatever LogDateTime::parse returns, which is assigned without dereferencing, unlike
// savedAt below.
LoggedEvent logged(std::int64_t seq, const char *kind, std::vector<std::uint8_t> raw, const char *time = nullptr)
{
    LoggedEvent event;
    event.event.seq = seq;
    event.event.kind = QString::fromUtf8(kind);
    event.event.raw = std::move(raw);
    if (time != nullptr)
        event.time = LogDateTime::parse(time);
    return event;
}

// Events are kept newest first (seq 3, 2, 1). Together they cover a microsecond time, no time and
// a millisecond time; a comma and quotes, a tab and non-ASCII in source; and channel, note and
// velocity set on the note alone. The note's deltaMs is left at its default.
MidiLog threeEvents()
{
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    log.savedAt = *LogDateTime::parse("2025-01-31T14:03:09.5");
    LoggedEvent sysex = logged(3, "sysex", {0xF0, 0x41, 0xF7}, "2025-01-31T14:03:07.250123");
    sysex.event.deltaMs = 1.5;
    sysex.event.source = QStringLiteral("Keys, \"Main\"");
    LoggedEvent clock = logged(2, "clock", {0xF8});
    clock.event.deltaMs = 20.833333333333332;
    clock.event.source = QString::fromUtf8("Réglage\tA");
    clock.event.destination = QStringLiteral("Synth");
    LoggedEvent note = logged(1, "note_on", {0x90, 0x3C, 0x64}, "2025-01-31T14:03:07.000");
    note.event.channel = 0;
    note.event.note = 60;
    note.event.velocity = 100;
    note.event.source = QStringLiteral("Keys");
    log.events = {sysex, clock, note};
    return log;
}

} // namespace

TEST(MidiLogWriteTest, FileLayout)
{
    // One space of indent per level. Members that are absent are left out: time, and channel, note
    // and velocity. An empty destination is still written as "". Non-ASCII stays UTF-8, the tab
    // becomes \t, the unset deltaMs is written as 0.0, and the text ends with a newline.
    EXPECT_EQ(threeEvents().toJsonString(), R"({
 "format": "tonoscope-log",
 "version": 1,
 "app": "Tonoscope",
 "appVersion": "2.0.0",
 "savedAt": "2025-01-31T14:03:09.500",
 "events": [
  {
   "seq": 3,
   "time": "2025-01-31T14:03:07.250123",
   "kind": "sysex",
   "deltaMs": 1.5,
   "raw": [
    240,
    65,
    247
   ],
   "source": "Keys, \"Main\"",
   "destination": ""
  },
  {
   "seq": 2,
   "kind": "clock",
   "deltaMs": 20.833333333333332,
   "raw": [
    248
   ],
   "source": "Réglage\tA",
   "destination": "Synth"
  },
  {
   "seq": 1,
   "time": "2025-01-31T14:03:07.000",
   "kind": "note_on",
   "channel": 0,
   "note": 60,
   "velocity": 100,
   "deltaMs": 0.0,
   "raw": [
    144,
    60,
    100
   ],
   "source": "Keys",
   "destination": ""
  }
 ]
}
)");
}

// A savedAt that was never set is written as the year-0000 date, and an empty event list is
// written as [] on one line.
TEST(MidiLogWriteTest, EmptyLogHasAnEmptyArray)
{
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    const std::string text = log.toJsonString();
    EXPECT_NE(text.find("\n \"savedAt\": \"0000-01-01T00:00:00.000\",\n \"events\": []\n}\n"), std::string::npos)
        << text;
}

// Rows come out oldest first, the reverse of the log. The channel is shown 1-based (0 gives 1). A
// field holding a quote, comma or CR LF is quoted with its quotes doubled, while a tab alone is
// not quoted. Raw bytes are lowercase hex separated by spaces, and every row ends in CR LF.
TEST(MidiLogWriteTest, CsvOldestFirstWithQuoting)
{
    MidiLog log = threeEvents();
    log.events[1].event.kind = QStringLiteral("odd\"kind");
    log.events[1].event.destination = QStringLiteral("line\r\nbreak");
    EXPECT_EQ(log.toCsv(), "seq,time,kind,channel,note,velocity,source,destination,hex,meaning\r\n"
                           "1,2025-01-31T14:03:07.000,note_on,1,60,100,Keys,,90 3c 64,\r\n"
                           "2,,\"odd\"\"kind\",,,,Réglage\tA,\"line\r\nbreak\",f8,\r\n"
                           "3,2025-01-31T14:03:07.250123,sysex,,,,\"Keys, \"\"Main\"\"\",,f0 41 f7,\r\n");
    EXPECT_EQ(MidiLog().toCsv(), "seq,time,kind,channel,note,velocity,source,destination,hex,meaning\r\n");

    // An event with no bytes leaves both hex and meaning empty; channel 15 shows as 16.
    MidiLog noBytes;
    noBytes.events = {logged(9, "unknown", {})};
    noBytes.events[0].event.channel = 15;
    EXPECT_EQ(noBytes.toCsv(), "seq,time,kind,channel,note,velocity,source,destination,hex,meaning\r\n"
                               "9,,unknown,16,,,,,,\r\n");
}

// The meaning column reads the events oldest first, as they arrived, whatever
// order the log keeps them in; per source, and from the events' own times.
TEST(MidiLogWriteTest, CsvMeaningColumnReadsTheStreamOldestFirst)
{
    // Times are given in explicit microseconds, so the order and gaps between events are fixed.
    const auto at = [](std::int64_t seq, const char *kind, std::vector<std::uint8_t> raw, const char *source,
                       std::int64_t micros) {
        LoggedEvent event = logged(seq, kind, std::move(raw));
        event.event.source = QString::fromLatin1(source);
        event.time = LogDateTime(LogDateTime::Fields(micros), false);
        return event;
    };
    MidiLog log;
    // Newest first, as the monitor's buffer and .midilog files keep them.
    log.events = {
        at(8, "control_change", {0xB0, 0x21, 0x00}, "Knobs", 1'000'000'200),
        at(7, "control_change", {0xB0, 0x01, 0x48}, "Knobs", 1'000'000'000),
        at(6, "song_position", {0xF2, 0x24, 0x00}, "Seq", 900'000'000),
        at(5, "sysex", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, "Seq", 800'000'000),
        at(4, "control_change", {0xB0, 0x06, 0x40}, "Keys", 700'000'300),
        at(3, "control_change", {0xB0, 0x26, 0x00}, "Synth", 700'000'200),
        at(2, "control_change", {0xB0, 0x62, 0x02}, "Synth", 700'000'100),
        at(1, "control_change", {0xB0, 0x63, 0x01}, "Synth", 700'000'000),
    };
    const std::string csv = log.toCsv();
    const std::string header = "seq,time,kind,channel,note,velocity,source,destination,hex,meaning\r\n";
    ASSERT_EQ(csv.substr(0, header.size()), header);
    std::vector<std::string> meanings;
    // Assumes every row, the last one included, ends in CR LF; find would otherwise return npos.
    for (std::size_t start = header.size(); start < csv.size();) {
        const std::size_t end = csv.find("\r\n", start);
        const std::string line = csv.substr(start, end - start);
        // No field before the meaning holds a comma here: it starts after the ninth.
        std::size_t comma = 0;
        for (int field = 0; field < 9; ++field)
            comma = line.find(',', comma) + 1;
        meanings.push_back(line.substr(comma));
        start = end + 2;
    }
    // Rows run seq 1 to 8. The Synth controller pair 99/98 selects 0x0102, which seq 3 completes.
    // seq 4 comes from Keys, which selected nothing, since state is kept per source. For song
    // position, 0x24 = 36 sixteenths gives bar 3, beat 2, quoted because of its comma. seq 8 pairs
    // with seq 7 from the same source: 0x48 × 128 = 9,216.
    EXPECT_EQ(meanings, (std::vector<std::string>{
                            "",
                            "",
                            "NRPN 0x0102 (1:2) = 0 (14-bit)",
                            "RPN/NRPN not selected",
                            "Identity Request",
                            "\"bar 3, beat 2\"",
                            "",
                            "\"CC 1/33 Modulation = 9,216 (14-bit)\"",
                        }));
}

// Whole values keep ".0" up to 1e20 and switch to exponent form at 1e21. Exponents carry no
// leading zeros, a positive one is written with "+", and NaN is written as null.
TEST(MidiLogWriteTest, DoublesInShortestRoundTripForm)
{
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0.0"},        {-0.0, "-0.0"},          {1.0, "1.0"},          {20.5, "20.5"},
        {1e6, "1000000.0"},  {123456789.0, "123456789.0"}, {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},     {1.5e300, "1.5e+300"},   {0.000001, "0.000001"}, {1.5e-7, "1.5e-7"},
        {0.1, "0.1"},        {-2.25, "-2.25"},        {5e-324, "5e-324"},     {1.7976931348623157e308, "1.7976931348623157e+308"},
        {1.706777165336792e-07, "1.706777165336792e-7"}, // nlohmann's own writer gives one digit more
        {std::nan(""), "null"},
    };
    for (const auto &c : cases) {
        std::string text;
        appendJsonDouble(text, c.value);
        EXPECT_EQ(text, c.text);
    }

    // Random bit patterns cover subnormals and every exponent. Each finite value must contain "."
    // or "e", so it reads back as a floating number, and must parse back through nlohmann to an
    // equal double.
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        std::string text;
        appendJsonDouble(text, value);
        ASSERT_NE(text.find_first_of(".e"), std::string::npos) << text;
        ASSERT_EQ(nlohmann::json::parse(text).get<double>(), value) << text;
    }
}

TEST(MidiLogRoundTripTest, RandomLogsReadBackExactly)
{
    std::mt19937 random(2025);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    // Mixes channel-sized, MIDI-sized, negative and full int range values, since note and velocity
    // are not bound to MIDI ranges in a log.
    const auto anyInt = [&]() -> int {
        switch (random() % 4) {
        case 0: return int(random() % 16);
        case 1: return int(random() % 128);
        case 2: return -int(random() % 1000);
        default: return int(random());
        }
    };
    const QString texts[] = {QString(), QStringLiteral("Keys"), QStringLiteral("a,b"), QStringLiteral("q\"uote"),
                             QString::fromUtf8("Über – ♩ 🎹"), QStringLiteral("line\nbreak\r\t\x01"),
                             QStringLiteral("note_on"), QStringLiteral("\\back/slash")};
    for (int round = 0; round < 200; ++round) {
        MidiLog log;
        log.appVersion = texts[random() % std::size(texts)];
        // The multiplier and offset spread savedAt across a wide range, negative Fields included.
        log.savedAt = LogDateTime(LogDateTime::Fields(std::int64_t(random()) * 1000003 - 1000000000000), false);
        const int count = int(random() % 30);
        for (int i = 0; i < count; ++i) {
            LoggedEvent event;
            event.event.seq = chance(10) ? std::numeric_limits<std::int64_t>::max() : std::int64_t(random());
            event.event.kind = texts[random() % std::size(texts)];
            // A log holds engine channels only; others are refused (see the reader's tests).
            if (chance(60))
                event.event.channel = int(random() % 16);
            if (chance(50))
                event.event.note = anyInt();
            if (chance(50))
                event.event.velocity = anyInt();
            // deltaMs is either exactly zero or a 32-bit integer scaled by 2^-60 to 2^19, so many
            // magnitudes and fraction lengths must survive the text.
            event.event.deltaMs = chance(20) ? 0.0 : std::ldexp(double(random()), int(random() % 80) - 60);
            event.event.raw.resize(random() % 12);
            for (std::uint8_t &byte : event.event.raw)
                byte = std::uint8_t(random());
            event.event.source = texts[random() % std::size(texts)];
            event.event.destination = texts[random() % std::size(texts)];
            if (chance(70)) {
                // Whole milliseconds and odd microseconds, local and UTC.
                const std::int64_t micros = std::int64_t(random()) * (chance(50) ? 1000 : 1) + 1700000000000000;
                event.time = LogDateTime(LogDateTime::Fields(micros), chance(20));
            }
            log.events.append(event);
        }
        // Comparing summaries catches every field, deltaMs to the bit.
        const std::string text = log.toJsonString();
        EXPECT_EQ(logSummary(MidiLog::fromJsonString(text)), logSummary(log)) << text;
    }
}
