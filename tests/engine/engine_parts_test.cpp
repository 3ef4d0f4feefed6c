// The engine's inner pieces where a fault would be hard to provoke through the C ABI:
// the callback-to-recorder ring under wrap-around, overflow and concurrency, the
// message rules for recording and sending, and the clock that stamps JACK cycles.
#include "backends/jack/frame_clock.h"
#include "midi_message.h"
#include "spsc_ring.h"
#include "midi_backend.h"
#include "wall_clock_anchor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Cycles of 256 frames at 48 kHz, seen by the input's thread some time after they began
// (20 µs at best, up to 200 µs, or much later on a loaded machine). Each message must be
// stamped with its cycle's start plus the best latency: the frame spacing, whatever the
// delivery looked like, and never later than it was seen.
TEST(FrameClock, StampsCyclesByTheirFramesWhateverTheirDeliveryAndFollowsTheClock)
{
    constexpr std::int64_t periodNs = 256 * 1'000'000'000LL / 48000;
    constexpr std::int64_t bestLatencyNs = 20'000;
    constexpr int cycles = 600; // 3.2 s: past a few windows
    const struct {
        const char *name;
        double audioRate = 1;  // audio clock's speed against the steady clock
        int lateFrom = -1;     // cycles lateFrom..lateTo are all seen once lateTo began
        int lateTo = -1;
        int skipAt = -1;       // from this cycle on, the frames lack skipNs
        std::int64_t skipNs = 0;
        int restartAt = -1;    // the counter starts again from 0 here
        std::int64_t maxErrorNs = 0;
    } cases[] = {
        {.name = "steady"},
        {.name = "a run of late cycles caught up at once", .lateFrom = 100, .lateTo = 104},
        {.name = "audio clock 100 ppm fast", .audioRate = 1.0001, .maxErrorNs = 5'000},
        {.name = "audio clock 100 ppm slow", .audioRate = 0.9999, .maxErrorNs = 250'000},
        {.name = "driver skipped 40 ms", .skipAt = 100, .skipNs = 40'000'000, .maxErrorNs = 1'000},
        {.name = "server started anew", .restartAt = 100, .maxErrorNs = 1'000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FrameClock clock(48000);
        const std::int64_t originNs = 7'000'000'000;
        const std::uint32_t firstFrame = 0xffff'ffffu - 256 * 50; // wraps after 50 cycles
        const auto startOf = [&](int k) {
            return originNs + std::llround(k * 256 * 1e9 / 48000 / c.audioRate) + (c.skipAt >= 0 && k >= c.skipAt ? c.skipNs : 0);
        };
        // Within two windows of a disturbance stamps are back to the best latency.
        const int disturbance = std::max(c.skipAt, c.restartAt);
        const int settledFrom = disturbance < 0 ? 0 : disturbance + 2 * int(FrameClock::windowNs / periodNs) + 1;
        for (int k = 0; k < cycles; ++k) {
            const std::uint32_t frame = c.restartAt >= 0 && k >= c.restartAt ? std::uint32_t(k - c.restartAt) * 256
                                                                               : firstFrame + std::uint32_t(k) * 256;
            const bool late = k >= c.lateFrom && k <= c.lateTo;
            const std::int64_t seenNs = (late ? startOf(c.lateTo) : startOf(k)) + bestLatencyNs + (k % 7) * 30'000;
            const std::int64_t stamp = clock.steadyNsOf(frame, seenNs);
            ASSERT_LE(stamp, seenNs) << "cycle " << k;
            if (k >= settledFrom) {
                ASSERT_NEAR(double(stamp), double(startOf(k) + bestLatencyNs), double(std::max<std::int64_t>(c.maxErrorNs, 1))) << "cycle " << k;
            }
        }
    }
}

TEST(WallClockAnchor, StampsKeepTheirSteadyDistancesOnTheWallClockReadOnce)
{
    // Read together once: wall 1,700,000,000 s, steady 5 s.
    const WallClockAnchor anchor(1'700'000'000'000'000, 5'000'000'000);
    const struct {
        std::int64_t stampNs;
        std::int64_t wallUs;
    } cases[] = {
        {5'000'000'000, 1'700'000'000'000'000},        // the anchor itself
        {5'000'021'333, 1'700'000'000'000'021},        // a frame later, rounded down
        {65'000'000'999, 1'700'000'060'000'000},       // a minute later
        {4'999'999'999, 1'699'999'999'999'999},        // just before: down, not towards it
        {3'000'000'000, 1'699'999'998'000'000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(anchor.wallUs(c.stampNs), c.wallUs) << c.stampNs;
    // Where the wall clock is set while running does not matter: only the anchor counts.
    const WallClockAnchor now = WallClockAnchor::now(steadyNowNs());
    const auto wallNow = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    EXPECT_NEAR(double(now.wallUs(steadyNowNs())), double(wallNow), 50'000.0);
}
