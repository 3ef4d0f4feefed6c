/*
 * Checks how an engine reply's leading action byte becomes either a payload or a thrown error with
 * a text. Also checks how wire records convert to app values, with unsigned counters clamped to
 * int64. Port and active-note values compare and hash by the fields they are built from.
 */
#include "bridge/reply_decoding.h"
#include "core/midi/engine_errors.h"

#include <gtest/gtest.h>

#include <tonoscope/wire/records.h>

#include <limits>

namespace wire = tonoscope::wire;
using wire::FunctionId;

namespace {
// Each int is truncated to a char, so values 128–255 land as the matching raw byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

// An action byte followed by the wire encoding of the text, the shape an engine failure reply
// takes.
QByteArray textReply(int action, const std::string &text)
{
    wire::Writer writer;
    writer.writeU8(static_cast<std::uint8_t>(action));
    writer.writeText(text);
    const auto encoded = writer.take();
    return QByteArray(reinterpret_cast<const char *>(encoded.data()), qsizetype(encoded.size()));
}

// A panic error is tried first and marked with "panic: ". Other engine errors give their bare
// text, and a call that does not throw gives "(success)".
std::string failureOf(FunctionId function, const QByteArray &reply)
{
    try {
        successPayload(function, reply);
    } catch (const EnginePanicError &error) {
        return "panic: " + error.text().toStdString();
    } catch (const EngineError &error) {
        return error.text().toStdString();
    }
    return "(success)";
}
} // namespace

TEST(ReplyDecodingTest, ActionsBecomeResultsOrErrors)
{
    // Action 0 is success, and the payload is everything after the action byte: five bytes in,
    // four bytes out.
    EXPECT_EQ(successPayload(FunctionId::ListInputPorts, bytes({0, 0, 0, 0, 0})), bytes({0, 0, 0, 0}));
    EXPECT_EQ(failureOf(FunctionId::ConnectInput, textReply(1, "no input port 'x'")), "no input port 'x'");
    // Operations without a text error carry the raw reply instead.
    EXPECT_EQ(failureOf(FunctionId::Stats, bytes({1, 7})), "stats failed (engine reply: 01 07)");
    // Action 2 reports the stream closed, action 3 is a panic carrying a text, and any other
    // action value is reported as unsupported.
    EXPECT_EQ(failureOf(FunctionId::Stats, bytes({2})), "stats failed: the engine closed the stream");
    EXPECT_EQ(failureOf(FunctionId::Send, textReply(3, "backend crashed")), "panic: backend crashed");
    EXPECT_EQ(failureOf(FunctionId::Send, bytes({9, 1, 2})), "Unsupported message (action=9)");
    EXPECT_EQ(failureOf(FunctionId::Send, bytes({200})), "Unsupported message (action=200)");
}

TEST(ReplyDecodingTest, MalformedRepliesFailTheCall)
{
    // Failure replies whose text cannot be read: empty, five bytes declared but one present,
    // invalid UTF-8 (0xC3 0x28), a huge declared length, and an empty text followed by a stray
    // byte.
    for (const QByteArray &reply : {QByteArray(), bytes({1, 5, 0, 0, 0, 'a'}), bytes({1, 2, 0, 0, 0, 0xC3, 0x28}),
                                    bytes({1, 0xFF, 0xFF, 0xFF, 0xFF}), bytes({1, 0, 0, 0, 0, 'x'})}) {
        const std::string failure = failureOf(FunctionId::ConnectInput, reply);
        // rfind at position 0 checks that the failure starts with this prefix.
        EXPECT_EQ(failure.rfind("malformed engine reply to connectInput", 0), 0u)
            << failure << " for " << reply.toHex(' ').toStdString();
    }
}

TEST(ReplyDecodingTest, RecordsConvertWithTheClampAndAbsentOptionals)
{
    wire::EventDto dto;
    // The largest unsigned sequence number must clamp to the int64 maximum rather than wrap
    // negative.
    dto.seq = std::numeric_limits<std::uint64_t>::max();
    dto.source = "in-1";
    dto.kind = "clock";
    dto.deltaMs = 20.833;
    dto.raw = {0xF8};
    const RecordedEvent event = toRecordedEvent(wire::EventDto(dto));
    EXPECT_EQ(event.seq, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(event.channel, std::nullopt);
    EXPECT_EQ(event.note, std::nullopt);
    EXPECT_EQ(event.velocity, std::nullopt);
    EXPECT_EQ(event.deltaMs, 20.833);
    EXPECT_EQ(event.source, "in-1");

    EXPECT_EQ(clampToInt64(0), 0);
    // 2^63−1 still fits and passes unchanged, while 2^63 is one past the int64 range and clamps.
    EXPECT_EQ(clampToInt64((1ull << 63) - 1), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(clampToInt64(1ull << 63), std::numeric_limits<std::int64_t>::max());

    // The second field is the dropped count; 2^63 clamps as for sequence numbers.
    wire::StatsDto stats{5, 1ull << 63, 2, {{"note_on", 3}}};
    const EngineStats converted = toEngineStats(stats);
    EXPECT_EQ(converted.dropped, std::numeric_limits<std::int64_t>::max());
    ASSERT_EQ(converted.kinds.size(), 1);
    EXPECT_EQ(converted.kinds[0].kind, "note_on");

    const RouteInfo route = toRouteInfo(wire::RouteDto{"r1", "a", "b", false, -12, {1, 2}});
    EXPECT_EQ(route.from, PortId{"a"});
    EXPECT_EQ(route.transpose, -12);
    EXPECT_FALSE(route.enabled);
}

TEST(PortValuesTest, EqualityAndHashFollowIdAndName)
{
    const PortInfo a{PortId{"p1"}, "Synth", false};
    const PortInfo b{PortId{"p1"}, "Synth", true};
    // Equal ports must hash equal, so the hash also ignores the virtual flag.
    EXPECT_EQ(a, b) << "the virtual flag is not part of a port's identity";
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (PortInfo{PortId{"p1"}, "Other", false}));
    EXPECT_EQ((ActiveNote{1, 60}), (ActiveNote{1, 60}));
    // Swapping channel and note must change the hash, so the fields are not combined in an
    // order-blind way.
    EXPECT_NE(qHash(ActiveNote{1, 60}), qHash(ActiveNote{60, 1}));
}
