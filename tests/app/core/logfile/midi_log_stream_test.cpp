// The reader's JSON layer against nlohmann's parser as the reference, and the
// piecewise reader against the whole-text one: the same verdict, the same
// events, wherever the pieces happen to be cut.
#include "midi_log_test_support.h"

#include "core/files/json_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// A log's summary or the error it gets: one comparable text.
std::string outcome(const std::function<MidiLog()> &read)
{
    try {
        std::string lines;
        for (const std::string &line : logSummary(read()))
            lines += line + '\n';
        return lines;
    } catch (const MidiLogFormatError &error) {
        return std::string("error: ") + error.what();
    }
}

std::string readWhole(const std::string &text)
{
    return outcome([&] { return MidiLog::fromJsonString(text); });
}

// Read in pieces of `piece` bytes (the reader asks for far more each time).
std::string readInPieces(const std::string &text, std::size_t piece)
{
    return outcome([&] {
        std::size_t offset = 0;
        return MidiLog::fromJsonStream([&](char *into, std::size_t capacity) {
            const std::size_t n = std::min({piece, capacity, text.size() - offset});
            std::copy_n(text.data() + offset, n, into);
            offset += n;
            return n;
        });
    });
}

enum class Verdict { json, invalid, outOfRange };

Verdict referenceVerdict(const std::string &text)
{
    try {
        return nlohmann::json::parse(text).is_discarded() ? Verdict::invalid : Verdict::json;
    } catch (const nlohmann::json::out_of_range &) {
        return Verdict::outOfRange;
    } catch (const nlohmann::json::exception &) {
        return Verdict::invalid;
    }
}

Verdict ourVerdict(const std::string &outcome)
{
    if (outcome == "error: not a Tonoscope log (invalid JSON)")
        return Verdict::invalid;
    if (outcome == "error: not a Tonoscope log (number out of range)")
        return Verdict::outOfRange;
    return Verdict::json;
}

const char *name(Verdict verdict)
{
    switch (verdict) {
    case Verdict::json: return "json";
    case Verdict::invalid: return "invalid";
    default: return "out of range";
    }
}

std::string log(const std::string &events, const std::string &extra = "")
{
    return R"({"format": "tonoscope-log", "version": 1, "appVersion": "2.0.0",)" + extra + R"( "events": [)" +
           events + "]}";
}

// Texts where a parser written for speed could part from the reference.
const std::vector<std::string> &edgeTexts()
{
    static const std::vector<std::string> texts = {
        // escapes and surrogates in a value that is kept
        log(R"({"source": "a\"b\\c\/d\b\f\n\r\t\u0000\u001F\u00e9\u20AC\uD83C\uDFB9"})"),
        log(R"({"source": "\uD83C"})"), log(R"({"source": "\uDFB9"})"), log(R"({"source": "\uD83C\u0041"})"),
        log(R"({"source": "\uD83Cx"})"), log(R"({"source": "\uD83C\"})"), log(R"({"source": "\u12G4"})"),
        log(R"({"source": "\x"})"), log(R"({"source": "\U0041"})"), log(R"({"kind": "\u0063lock"})"),
        // escapes in names: "kind" written with one
        log(R"({"\u006bind": "clock", "se\u0071": 4})"),
        // UTF-8: valid of every length, overlong, surrogate, beyond U+10FFFF, cut short
        log("{\"source\": \"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9 \xF4\x8F\xBF\xBF\"}"),
        log("{\"source\": \"\xC0\xAF\"}"), log("{\"source\": \"\xE0\x80\xAF\"}"), log("{\"source\": \"\xED\xA0\x80\"}"),
        log("{\"source\": \"\xF4\x90\x80\x80\"}"), log("{\"source\": \"\xF5\x80\x80\x80\"}"),
        log("{\"source\": \"\xE2\x82\"}"), log("{\"source\": \"\x80\"}"), log("{\"x\": \"\xFF\"}"),
        log("{\"source\": \"tab\there\"}"), log(std::string("{\"source\": \"nul") + '\0' + "\"}"),
        // numbers at the limits of each type
        log(R"({"seq": 9223372036854775807, "channel": -9223372036854775808, "note": 18446744073709551615,
               "velocity": 18446744073709551616, "deltaMs": -0.0})"),
        log(R"({"seq": -9223372036854775809, "deltaMs": 1.7976931348623157e308, "raw": [4.9e-324, 2e-400, -0]})"),
        log(R"({"deltaMs": 1.7976931348623159e308})"), log(R"({"deltaMs": -1e309})"),
        log(R"({"deltaMs": 0.1e1, "seq": 1E2, "note": 1e+2, "velocity": 1e-2, "channel": 123456789012345678901234567890})"),
        log(R"({"deltaMs": 01})"), log(R"({"deltaMs": 1.})"), log(R"({"deltaMs": .5})"), log(R"({"deltaMs": 1e})"),
        log(R"({"deltaMs": -})"), log(R"({"deltaMs": +1})"), log(R"({"deltaMs": 1e999e})"), log(R"({"deltaMs": 1e5.})"),
        log(R"({"deltaMs": 0x10})"), log(R"({"deltaMs": NaN})"), log(R"({"deltaMs": Infinity})"),
        log(R"({"deltaMs": 1-2})"), log(R"({"raw": [1 2]})"), log(R"({"raw": [1,]})"),
        log(R"({"deltaMs": 2.2250738585072011e-308, "raw": [255.99999999999999, 1e19, -1e19, 300e0]})"),
        log(R"({"deltaMs": 0.)" + std::string(400, '0') + "1}"), log(R"({"seq": )" + std::string(400, '9') + "}"),
        // unknown members, deep and wide, with every kind of value
        log(R"({"seq": 1, "future": {"a": [[[{"b": [true, false, null, "x\u00e9", -1.5e-3, {}]}]]], "c": []}})",
            R"( "extra": [[[[[[[[[[{"events": "no", "format": 1}]]]]]]]]]], "nul": null,)"),
        // literals and structure
        log(R"({"seq": tru})"), log(R"({"seq": nul})"), log(R"({"seq": falsey})"), log(R"({"seq" 1})"),
        log(R"({"seq": 1,})"), log(R"({seq: 1})"), log(R"({'seq': 1})"), log(R"({"seq": 1}})"),
        log(R"({"seq": 1} {"seq": 2})"), log("{}") + " ", log("{}") + "\n\t\r ", log("{}") + "\f",
        log("{}") + "//", "\xEF\xBB\xBF" + log("{}"), "\xEF\xBB" + log("{}"), " \xEF\xBB\xBF" + log("{}"),
        "\xEF\xBB\xBF\xEF\xBB\xBF" + log("{}"), "", " ", "{", "}", "[", "\"tonoscope-log\"", "null",
        // wrong types kept apart from bad JSON
        log(R"({"kind": 1e999})"), log(R"({"kind": true, "raw": [1e999]})"), log(R"({"seq": "1"}, )"),
    };
    return texts;
}

// A log with more distinct texts than the writers remember, equal texts in
// separate QStrings, texts that need escapes and quotes, and enough events
// that the text is handed on in several pieces.
MidiLog manyTextsLog()
{
    std::mt19937 random(77);
    MidiLog log;
    log.appVersion = QStringLiteral("2.0.0 \"beta\"");
    log.savedAt = *LogDateTime::parse("2025-01-31T14:03:09.5");
    for (int i = 0; i < 30000; ++i) {
        LoggedEvent event;
        event.event.seq = 30000 - i;
        event.event.kind = QString::fromUtf8(i % 3 == 0 ? "note_on" : "sysex");
        const int port = int(random() % 20);
        event.event.source = QStringLiteral("Port %1, \"%2\"\n").arg(port).arg(QString::fromUtf8("ü♩"));
        if (random() % 2 == 0)
            event.event.destination = QStringLiteral("Out\t%1").arg(port % 3);
        if (random() % 3 == 0)
            event.event.channel = int(random() % 16);
        event.event.deltaMs = double(random() % 100000) / 7.0;
        event.event.raw.resize(random() % 9);
        for (std::uint8_t &byte : event.event.raw)
            byte = std::uint8_t(random());
        if (random() % 5 != 0)
            event.time = LogDateTime(LogDateTime::Fields(1700000000000000 + std::int64_t(random()) * 997), i % 7 == 0);
        log.events.append(event);
    }
    return log;
}

} // namespace

TEST(MidiLogStreamTest, EdgeTextsGetTheReferenceVerdictInAnyPieces)
{
    for (const std::string &text : edgeTexts()) {
        const std::string whole = readWhole(text);
        EXPECT_STREQ(name(ourVerdict(whole)), name(referenceVerdict(text))) << text << "\n" << whole;
        for (const std::size_t piece : {1, 2, 3, 5, 13, 64})
            ASSERT_EQ(readInPieces(text, piece), whole) << "pieces of " << piece << ": " << text;
    }
}

// Valid JSON read from its own text and from the reference's re-encoding of
// it (other escapes, other number forms, members sorted) gives the same log:
// escapes and numbers decode as the reference decodes them.
TEST(MidiLogStreamTest, EdgeTextsDecodeAsTheReferenceDecodes)
{
    int valid = 0;
    for (const std::string &text : edgeTexts()) {
        if (referenceVerdict(text) != Verdict::json)
            continue;
        ++valid;
        const std::string again = nlohmann::json::parse(text).dump();
        EXPECT_EQ(readWhole(again), readWhole(text)) << text << "\nre-encoded: " << again;
        const std::string ascii = nlohmann::json::parse(text).dump(-1, ' ', true);
        EXPECT_EQ(readWhole(ascii), readWhole(text)) << text << "\nre-encoded: " << ascii;
    }
    EXPECT_GE(valid, 15); // the table keeps enough valid texts to compare
}

// Random damage to real logs: whatever the bytes, the verdict is the
// reference's, and the pieces do not matter.
TEST(MidiLogStreamTest, DamagedLogsGetTheReferenceVerdict)
{
    const std::string seeds[] = {
        log(R"({"seq": 7, "time": "2025-01-31T14:03:07.250", "kind": "note_on", "channel": 0, "note": 60,
               "velocity": 100, "deltaMs": 0.25, "raw": [144, 60, 100], "source": "K\u00e9ys \"1\"", "destination": ""},
               {"seq": 6, "kind": "sysex", "raw": [240, 65, 247], "source": "\uD83C\uDFB9", "x": [1.5e-7, null]})"),
        log(R"({"seq": -0, "deltaMs": 1e308, "raw": [18446744073709551615, -9223372036854775808]})",
            R"( "savedAt": "2025-01-31T14:03:09Z",)"),
    };
    const std::string interesting = std::string("\"\\u{}[],:.-+eE0189 \ntfnDCbx") + '\0' + "\x1F\x7F\x80\xBF\xC2\xE0\xED\xF0\xF4\xFF";
    std::mt19937 random(4242);
    int counts[3] = {};
    for (int round = 0; round < 20000; ++round) {
        std::string text = seeds[random() % std::size(seeds)];
        for (int damage = 1 + int(random() % 3); damage > 0; --damage) {
            const std::size_t at = random() % text.size();
            const char byte = interesting[random() % interesting.size()];
            switch (random() % 3) {
            case 0: text[at] = byte; break;
            case 1: text.insert(at, 1, byte); break;
            default: text.erase(at, 1);
            }
        }
        const std::string whole = readWhole(text);
        const Verdict expected = referenceVerdict(text);
        ++counts[int(expected)];
        ASSERT_STREQ(name(ourVerdict(whole)), name(expected)) << text << "\n" << whole;
        ASSERT_EQ(readInPieces(text, 1 + random() % 9), whole) << text;
        if (expected == Verdict::json) {
            ASSERT_EQ(readWhole(nlohmann::json::parse(text).dump()), whole) << text;
        }
    }
    // The damage reaches all three outcomes, so each path was compared.
    EXPECT_GT(counts[int(Verdict::json)], 1000);
    EXPECT_GT(counts[int(Verdict::invalid)], 1000);
    EXPECT_GT(counts[int(Verdict::outOfRange)], 10);
}

// The direct writer against the general encoder of the same map.
TEST(MidiLogStreamTest, PiecesJoinToTheEncodedMap)
{
    const MidiLog log = manyTextsLog();
    std::string joined;
    int pieces = 0;
    log.writeJson([&](std::string_view piece) {
        joined += piece;
        ++pieces;
    });
    EXPECT_GT(pieces, 3);
    EXPECT_EQ(joined, encodeJsonText(log.toJson(), 1) + "\n");
    EXPECT_EQ(joined, log.toJsonString());
    EXPECT_EQ(logSummary(MidiLog::fromJsonString(joined)), logSummary(log));
}

// Remembered texts never stand in for other texts: every line is the one a
// writer with nothing remembered gives (having read the same stream before it).
TEST(MidiLogStreamTest, CsvLinesAreTheSameWithoutRememberedTexts)
{
    const MidiLog log = manyTextsLog();
    std::string expected(MidiLog::csvHeader());
    MidiLogCsvLines forgetful;
    for (auto it = log.events.crbegin(); it != log.events.crend(); ++it) {
        forgetful.forgetTexts();
        forgetful.append(expected, *it);
    }
    std::string joined;
    log.writeCsv([&](std::string_view piece) { joined += piece; });
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(log.toCsv(), expected);
    EXPECT_NE(expected.find("\"Port 7, \"\"\xC3\xBC\xE2\x99\xA9\"\"\n\""), std::string::npos);
}
