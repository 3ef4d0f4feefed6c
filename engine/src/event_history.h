#pragma once
// The recorded messages, oldest first, with the counters the engine reports. The
// recorder thread appends; the control thread reads and clears.
#include "message_bytes.h"
#include "midi_message.h"
#include "wall_clock_anchor.h"

#include <tonoscope/wire/records.h>

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <span>

namespace tonoscope::engine {

class EventHistory {
public:
    // At least this many events are kept; SysEx-heavy traffic is also bounded by bytes.
    static constexpr std::size_t minEvents = 65536;
    static constexpr std::size_t maxRawBytes = 64u << 20;

    struct Incoming {
        std::shared_ptr<const std::string> source;
        MessageFields fields;
        double deltaMs = 0;
        std::int64_t stampNs = 0; // steadyNowNs() of the arrival
        MessageBytes raw;
    };

    // `anchor` places the arrival stamps on the wall clock.
    explicit EventHistory(WallClockAnchor anchor);

    // Recorder thread. Assigns sequence numbers in arrival order.
    void append(std::span<Incoming> batch);
    void addDropped(std::uint64_t count);

    // Control thread.
    std::vector<wire::EventDto> after(std::uint64_t since, std::uint32_t max) const;
    std::uint64_t clear();
    wire::StatsDto stats(std::uint32_t activeNotes) const;

private:
    struct Stored {
        std::uint64_t seq;
        std::shared_ptr<const std::string> source;
        MessageFields fields;
        double deltaMs;
        std::int64_t stampNs;
        MessageBytes raw;
    };

    const WallClockAnchor _anchor;
    mutable std::mutex _mutex;
    std::deque<Stored> _events;
    std::size_t _rawBytes = 0;
    std::uint64_t _lastSeq = 0;
    std::uint64_t _received = 0;
    std::uint64_t _dropped = 0;
    std::array<std::uint64_t, messageKindCount> _kindCounts{};
};

} // namespace tonoscope::engine
