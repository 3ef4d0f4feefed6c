// The engine's inner pieces where a fault would be hard to provoke through the C ABI:
// the callback-to-recorder ring under wrap-around, overflow and concurrency, and the
// message rules for recording and sending.
#include "midi_message.h"
#include "spsc_ring.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tonoscope::engine;
using Bytes = std::vector<std::uint8_t>;

TEST(SpscRing, WrapsAroundAndRefusesWhatDoesNotFitCountingIt)
{
    SpscRing ring(64);
    std::int64_t stamp = 0;
    Bytes out;
    for (int round = 0; round < 10; ++round) {
        const Bytes message(20, static_cast<std::uint8_t>(round));
        ASSERT_TRUE(ring.push(round, message.data(), message.size()));
        ASSERT_TRUE(ring.pop(stamp, out));
        EXPECT_EQ(stamp, round);
        EXPECT_EQ(out, message);
    }
    const Bytes big(60, 1);
    EXPECT_FALSE(ring.push(0, big.data(), big.size()));
    const Bytes small(10, 2); // each takes 26 of the 64 bytes with its header
    EXPECT_TRUE(ring.push(0, small.data(), small.size()));
    EXPECT_TRUE(ring.push(0, small.data(), small.size()));
    EXPECT_FALSE(ring.push(0, small.data(), small.size()));
    EXPECT_EQ(ring.takeDropped(), 2u);
    EXPECT_EQ(ring.takeDropped(), 0u);
}

TEST(SpscRing, ConcurrentProducerAndConsumerKeepOrderAndBytes)
{
    SpscRing ring(4096);
    constexpr int count = 200000;
    std::thread producer([&] {
        for (int i = 0; i < count;) {
            const Bytes m{0xB0, static_cast<std::uint8_t>(i & 0x7F), static_cast<std::uint8_t>((i >> 7) & 0x7F)};
            if (ring.push(i, m.data(), m.size()))
                ++i;
        }
    });
    std::int64_t stamp = 0;
    Bytes out;
    for (int i = 0; i < count;) {
        if (!ring.pop(stamp, out))
            continue;
        ASSERT_EQ(stamp, i);
        ASSERT_EQ(out, (Bytes{0xB0, static_cast<std::uint8_t>(i & 0x7F), static_cast<std::uint8_t>((i >> 7) & 0x7F)}));
        ++i;
    }
    producer.join();
}

TEST(MidiMessage, MalformedInputIsRecordedAsUnknownOrSysex)
{
    const std::vector<std::pair<Bytes, MessageKind>> cases{
        {{}, MessageKind::Unknown},
        {{0x40, 0x10}, MessageKind::Unknown},         // data without status
        {{0x90, 60}, MessageKind::Unknown},           // truncated note
        {{0xC0, 1, 2}, MessageKind::Unknown},         // too long
        {{0xF4}, MessageKind::Unknown},               // undefined system common
        {{0xF0, 1, 2}, MessageKind::Sysex},           // unterminated SysEx is still SysEx
        {{0x9F, 127, 0}, MessageKind::NoteOn},
    };
    for (const auto &[bytes, kind] : cases)
        EXPECT_EQ(classify(bytes).kind, kind) << bytes.size();
    EXPECT_FALSE(classify(Bytes{0xF0, 1, 0xF7}).channel.has_value());
}

TEST(MidiMessage, SendabilityNamesTheProblem)
{
    EXPECT_EQ(sendabilityProblem(Bytes{0x90, 60, 100}), "");
    EXPECT_EQ(sendabilityProblem(Bytes{0xF0, 0xF7}), "");
    EXPECT_NE(sendabilityProblem(Bytes{0x90, 0x80, 100}).find("data byte 1"), std::string::npos);
    EXPECT_NE(sendabilityProblem(Bytes{0xF0, 0x90, 0xF7}).find("data byte 1"), std::string::npos);
    EXPECT_NE(sendabilityProblem(Bytes{0xF7}).find("not a message"), std::string::npos);
}
