// The call encoding byte for byte: the layouts both sides must agree on, and the
// ways a hostile or truncated buffer is refused.
#include "tonoscope/wire/records.h"
#include "tonoscope/wire/reply.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tonoscope::wire;
using Bytes = std::vector<std::uint8_t>;

// Numbers are written little-endian, and text as a four-byte count followed by its bytes. So empty
// text is four zero bytes, and 50 as U32 is 0x32 0 0 0.
TEST(WireCodec, FixedLayouts)
{
    {
        Writer w;
        w.writeText("");
        EXPECT_EQ(w.bytes(), (Bytes{0, 0, 0, 0}));
    }
    {
        Writer w;
        w.writeU64(5);
        w.writeU32(50);
        EXPECT_EQ(w.bytes(), (Bytes{5, 0, 0, 0, 0, 0, 0, 0, 0x32, 0, 0, 0}));
    }
    {
        Writer w;
        const std::vector<int> values{0x90, 0x3C, 0x164, -1};
        // The list gets a four-byte count, then only the low byte of each value: 0x164 becomes
        // 0x64 and -1 becomes 0xFF.
        w.writeByteList<int>(values);
        EXPECT_EQ(w.bytes(), (Bytes{4, 0, 0, 0, 0x90, 0x3C, 0x64, 0xFF}));
    }
    {
        Writer w;
        w.writeI32(-2);
        // -2 is two's complement FE FF FF FF. 1.5 as an IEEE 754 double is 0x3FF8000000000000,
        // stored low byte first.
        w.writeF64(1.5);
        EXPECT_EQ(w.bytes(), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    }
}

TEST(WireCodec, EventWithoutOptionalsHoldsThreeZeroBytes)
{
    EventDto event{.seq = 1, .source = "a", .kind = "clock", .deltaMs = 0, .raw = {0xF8}};
    Writer w;
    encode(w, event);
    const Bytes &b = w.bytes();
    // Eight bytes of seq, five for source "a" (count plus one byte), then four plus five for kind
    // "clock", so the optional fields start at offset 22.
    const std::size_t optionalsAt = 8 + 5 + 4 + 5;
    ASSERT_GT(b.size(), optionalsAt + 3);
    EXPECT_EQ(b[optionalsAt], 0);
    EXPECT_EQ(b[optionalsAt + 1], 0);
    EXPECT_EQ(b[optionalsAt + 2], 0);
    Reader r(b);
    // Reading the bytes back gives an equal event, so three zero bytes are enough to mark the
    // optionals absent.
    EXPECT_EQ(decodeWhole<EventDto>(r, "event"), event);
}

TEST(WireCodec, RecordsRoundTrip)
{
    // The rows push the edges: the largest seq, a non-ASCII source, a thousand raw bytes and a
    // negative timeUs.
    const std::vector<EventDto> events{
        {.seq = std::numeric_limits<std::uint64_t>::max(), .source = "jack:in", .kind = "note_on",
         .channel = 15, .note = 60, .velocity = 100, .deltaMs = 2.25, .raw = {0x9F, 60, 100}, .destination = "x",
         .timeUs = 1'765'970'000'123'456},
        {.seq = 2, .source = "ü", .kind = "sysex", .raw = Bytes(1000, 0x7F), .timeUs = -1},
    };
    Writer w;
    w.writeList<EventDto>(events);
    Reader r(w.bytes());
    EXPECT_EQ(decodeWholeList<EventDto>(r, "events"), events);

    const StatsDto stats{.received = 7, .dropped = 1, .notes = 3, .kinds = {{"clock", 5}, {"note_on", 2}}};
    const RouteDto route{.id = "r1", .from = "a", .to = "b", .enabled = false, .transpose = -12, .filterBytes = {1},
                         .options = {.types = routeNotes | routeSysex, .channels = 0x8001, .toChannel = 16,
                                     .velocityMode = RouteVelocity::percent, .velocity = 200}};
    const LoopbackDto loop{"in", "out"};
    Writer w2;
    encode(w2, stats);
    encode(w2, route);
    encode(w2, loop);
    encode(w2, NoteDto{9, 36});
    encode(w2, PortInfoDto{"id", "name", true});
    Reader r2(w2.bytes());
    StatsDto s;
    RouteDto ro;
    LoopbackDto lo;
    NoteDto n;
    PortInfoDto p;
    // Decoding runs in the order of encoding, and expectEnd then shows that the five records used
    // up every byte.
    decode(r2, s);
    decode(r2, ro);
    decode(r2, lo);
    decode(r2, n);
    decode(r2, p);
    r2.expectEnd();
    EXPECT_EQ(s, stats);
    EXPECT_EQ(ro, route);
    EXPECT_EQ(lo, loop);
    EXPECT_EQ(n, (NoteDto{9, 36}));
    EXPECT_EQ(p, (PortInfoDto{"id", "name", true}));
}

TEST(WireCodec, AnyNonZeroByteIsTrue)
{
    const Bytes b{0, 1, 0x80, 0xFF};
    Reader r(b);
    EXPECT_FALSE(r.readBool());
    EXPECT_TRUE(r.readBool());
    EXPECT_TRUE(r.readBool());
    EXPECT_TRUE(r.readBool());
}

struct MalformedCase {
    const char *name;
    Bytes bytes;
    const char *expectedText;
};

class WireMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(WireMalformed, IsRefusedWithAClearText)
{
    const auto &c = GetParam();
    Reader r(c.bytes);
    try {
        // Each buffer is read as one text and must then end. Either step may throw, and the test
        // only needs the error text to hold the expected phrase.
        r.readText("port id");
        r.expectEnd("arguments");
        FAIL() << "decoded " << c.name;
    } catch (const DecodeError &e) {
        EXPECT_NE(std::string(e.what()).find(c.expectedText), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireMalformed,
    testing::Values(MalformedCase{"empty", {}, "too short"}, MalformedCase{"short count", {1, 0}, "too short"},
                    MalformedCase{"short text", {3, 0, 0, 0, 'a'}, "exceeds"},
                    MalformedCase{"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, "negative count"},
                    MalformedCase{"huge count", {0xFF, 0xFF, 0xFF, 0x7F}, "exceeds"},
                    MalformedCase{"lone continuation", {1, 0, 0, 0, 0x80}, "UTF-8"},
                    MalformedCase{"overlong slash", {2, 0, 0, 0, 0xC0, 0xAF}, "UTF-8"},
                    MalformedCase{"surrogate", {3, 0, 0, 0, 0xED, 0xA0, 0x80}, "UTF-8"},
                    MalformedCase{"truncated sequence", {2, 0, 0, 0, 0xE2, 0x82}, "UTF-8"},
                    MalformedCase{"trailing bytes", {1, 0, 0, 0, 'a', 0}, "trailing"}),
    [](const auto &testInfo) {
        // Case names hold only letters and spaces, so replacing the spaces gives valid test names.
        std::string name = testInfo.param.name;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(WireCodec, ListCountBeyondBufferIsRefusedBeforeAllocating)
{
    Writer w;
    // Only the count is written: 1,000,000 events with no bytes behind them. Given the least
    // encoded size of one event, readList can see that the count cannot fit before it reserves
    // room for it.
    w.writeI32(1'000'000);
    Reader r(w.bytes());
    EXPECT_THROW(r.readList<EventDto>("events", EventDto::minEncodedSize), DecodeError);
}

TEST(WireCodec, ReplySplitsActionAndPayload)
{
    const Bytes reply = textReply(ReplyAction::Error, "unknown input port 'x'");
    const auto split = splitReply(reply);
    // The action comes back as 1 for Error, and the payload holds the text alone. An empty reply
    // has nothing to split and is refused.
    EXPECT_EQ(split.action, 1);
    Reader r(split.payload);
    EXPECT_EQ(r.readText(), "unknown input port 'x'");
    EXPECT_THROW(splitReply({}), DecodeError);
}
