#include "midi_log_test_support.h"

#include "core/files/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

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

TEST(MidiLogWriteTest, EmptyLogHasAnEmptyArray)
{
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0");
    const std::string text = log.toJsonString();
    EXPECT_NE(text.find("\n \"savedAt\": \"0000-01-01T00:00:00.000\",\n \"events\": []\n}\n"), std::string::npos)
        << text;
}

TEST(MidiLogWriteTest, CsvOldestFirstWithQuoting)
{
    MidiLog log = threeEvents();
    log.events[1].event.kind = QStringLiteral("odd\"kind");
    log.events[1].event.destination = QStringLiteral("line\r\nbreak");
    EXPECT_EQ(log.toCsv(), "seq,time,kind,channel,note,velocity,source,destination,hex\r\n"
                           "1,2025-01-31T14:03:07.000,note_on,1,60,100,Keys,,90 3c 64\r\n"
                           "2,,\"odd\"\"kind\",,,,Réglage\tA,\"line\r\nbreak\",f8\r\n"
                           "3,2025-01-31T14:03:07.250123,sysex,,,,\"Keys, \"\"Main\"\"\",,f0 41 f7\r\n");
    EXPECT_EQ(MidiLog().toCsv(), "seq,time,kind,channel,note,velocity,source,destination,hex\r\n");

    MidiLog noBytes;
    noBytes.events = {logged(9, "unknown", {})};
    noBytes.events[0].event.channel = 15;
    EXPECT_EQ(noBytes.toCsv(), "seq,time,kind,channel,note,velocity,source,destination,hex\r\n"
                               "9,,unknown,16,,,,,\r\n");
}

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
        const std::string text = log.toJsonString();
        EXPECT_EQ(logSummary(MidiLog::fromJsonString(text)), logSummary(log)) << text;
    }
}
