// Arrival times rebuilt from the engine's gaps, and the log's events put back
// on a time line for replay and MIDI files.
#include "arrival_clock.h"
#include "log_timeline.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

struct Arrival {
    const char *source;
    const char *kind;
    double deltaMs;
    double expectedMs; // after the base time
};

struct Fetch {
    double atMs; // after the base time
    std::vector<Arrival> events;
};

const LogDateTime base(LogDateTime::Fields(1'700'000'000'000'000), false);

const ArrivalClock::Clock::time_point steadyBase{};

ArrivalClock::Clock::time_point steadyAt(double ms)
{
    return steadyBase + std::chrono::microseconds(std::llround(ms * 1000));
}

LogDateTime at(double ms)
{
    return LogDateTime(base.sinceEpoch() + LogDateTime::Fields(std::llround(ms * 1000)), false);
}

} // namespace

TEST(ArrivalClockTest, ChainsTheEnginesGapsPerSource)
{
    const struct {
        const char *name;
        std::vector<Fetch> fetches;
    } cases[] = {
        {"the newest of a first fetch lands on the fetch",
         {{100, {{"a", "note_on", 0, 70}, {"a", "note_off", 10, 80}, {"a", "note_on", 20, 100}}},
          {200, {{"a", "note_off", 50, 150}}}}},
        {"sources are chained apart",
         {{100, {{"a", "note_on", 0, 90}, {"b", "note_on", 0, 96}, {"a", "note_off", 10, 100}, {"b", "note_off", 4, 100}}},
          {300, {{"b", "note_on", 30, 130}, {"a", "note_on", 7, 107}}}}},
        {"clocks count from the previous clock",
         {{100, {{"a", "clock", 0, 75}, {"a", "note_on", 5, 80}, {"a", "clock", 25, 100}}},
          {200, {{"a", "note_off", 3, 103}, {"a", "clock", 20, 120}}}}},
        {"a first clock after other messages follows them",
         {{100, {{"a", "note_on", 0, 100}}}, {200, {{"a", "clock", 400, 100}, {"a", "clock", 20, 120}}}}},
        {"a fetch with a shorter wait moves the whole chain earlier",
         {{100, {{"a", "note_on", 0, 60}}}, {110, {{"a", "note_off", 50, 110}}}, {300, {{"a", "note_on", 5, 115}}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ArrivalClock clock(base, steadyBase);
        std::vector<std::pair<ArrivalClock::Placement, double>> placed; // with the expected time
        for (const Fetch &fetch : c.fetches) {
            QList<RecordedEvent> events;
            for (const Arrival &arrival : fetch.events) {
                RecordedEvent event;
                event.source = QString::fromLatin1(arrival.source);
                event.kind = QString::fromLatin1(arrival.kind);
                event.deltaMs = arrival.deltaMs;
                events.append(event);
            }
            const std::vector<ArrivalClock::Placement> placements = clock.place(events, steadyAt(fetch.atMs));
            ASSERT_EQ(placements.size(), fetch.events.size());
            for (std::size_t i = 0; i < placements.size(); ++i) {
                EXPECT_LE(clock.timeOf(placements[i]).sinceEpoch(), at(fetch.atMs).sinceEpoch())
                    << "never after the fetch that brought it: fetch at " << fetch.atMs << ", event " << i;
                placed.emplace_back(placements[i], fetch.events[i].expectedMs);
            }
        }
        for (std::size_t i = 0; i < placed.size(); ++i)
            EXPECT_EQ(clock.timeOf(placed[i].first).toIsoString(), at(placed[i].second).toIsoString()) << "event " << i;
    }
}

TEST(LogTimelineTest, OldestFirstFromArrivalTimesElseDeltas)
{
    const struct {
        const char *name;
        std::vector<std::optional<const char *>> times; // oldest first
        std::vector<double> deltas;
        std::vector<double> expected;
    } cases[] = {
        {"arrival times", {"2025-01-31T14:03:07.000", "2025-01-31T14:03:07.250", "2025-01-31T14:03:08.000123"},
         {0, 99, 99}, {0, 250, 1000.123}},
        {"deltas without times", {std::nullopt, std::nullopt, std::nullopt}, {5, 10, 20}, {0, 10, 30}},
        {"a gap without a time on either side uses the delta",
         {"2025-01-31T14:03:07.000", std::nullopt, "2025-01-31T14:03:07.500"}, {0, 40, 60}, {0, 40, 100}},
        {"times that run backwards count as no gap",
         {"2025-01-31T14:03:07.500", "2025-01-31T14:03:07.000", "2025-01-31T14:03:07.100"}, {0, 1, 1}, {0, 0, 100}},
        {"a local and a UTC time are not compared", {"2025-01-31T14:03:07.000", "2025-01-31T14:03:09Z"}, {0, 12}, {0, 12}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MidiLog log;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            LoggedEvent logged;
            logged.event.seq = std::int64_t(i + 1);
            logged.event.deltaMs = c.deltas[i];
            if (c.times[i])
                logged.time = LogDateTime::parse(*c.times[i]);
            log.events.prepend(logged);
        }
        const std::vector<TimedEvent> timeline = logTimeline(log);
        ASSERT_EQ(timeline.size(), c.expected.size());
        for (std::size_t i = 0; i < timeline.size(); ++i) {
            EXPECT_EQ(timeline[i].logged->event.seq, std::int64_t(i + 1));
            EXPECT_NEAR(timeline[i].offsetMs, c.expected[i], 1e-9) << "event " << i;
        }
    }
}

TEST(LogTimelineTest, WholeMessages)
{
    const struct {
        std::vector<std::uint8_t> bytes;
        bool whole;
    } cases[] = {
        {{0x90, 0x3C, 0x64}, true},        {{0xC5, 0x07}, true},  {{0xF0, 0x7E, 0x7F, 0xF7}, true},
        {{0xF8}, true},                    {{0xF2, 0x01, 0x02}, true},
        {{}, false},                       {{0x3C, 0x64}, false}, {{0x90, 0x3C}, false},
        {{0x90, 0x3C, 0x64, 0x00}, false}, {{0x90, 0x3C, 0x80}, false},
        {{0xF0, 0x7E, 0x7F}, false},       {{0xF0, 0x90, 0xF7}, false}, {{0xF4}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isWholeMessage(c.bytes), c.whole) << testing::PrintToString(c.bytes);
}
