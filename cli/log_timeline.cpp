/*
 * Turns a log stored newest first into offsets from its oldest event. It walks the events
 * backwards and adds up the gap between each pair of neighbours. It also checks whether a byte
 * sequence is a complete MIDI message.
 */
#include "log_timeline.h"

#include <tonoscope/wire/midi_message_length.h>

#include <algorithm>
#include <cmath>

namespace {

double gapMs(const LoggedEvent &earlier, const LoggedEvent &later)
{
    double gap = later.event.deltaMs;
    // Times are subtracted only when both events have one and both are on the same clock, either
    // both UTC or neither.
    if (earlier.time && later.time && earlier.time->isUtc() == later.time->isUtc())
        gap = std::chrono::duration<double, std::milli>(later.time->sinceEpoch() - earlier.time->sinceEpoch()).count();
    // A NaN or infinite gap counts as 0, and so does a negative one, so the offsets never
    // decrease. For example, oldest-first gaps of 10 and -5 give offsets 0, 10, 10.
    return std::isfinite(gap) ? std::max(gap, 0.0) : 0.0;
}

} // namespace

std::vector<TimedEvent> logTimeline(const MidiLog &log)
{
    std::vector<TimedEvent> timeline;
    timeline.reserve(static_cast<std::size_t>(log.events.size()));
    const LoggedEvent *previous = nullptr;
    double offset = 0;
    for (auto it = log.events.crbegin(); it != log.events.crend(); ++it) {
        if (previous != nullptr)
            offset += gapMs(*previous, *it);
        timeline.push_back({&*it, offset});
        previous = &*it;
    }
    return timeline;
}

bool isWholeMessage(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes[0] < 0x80)
        return false;
    const auto dataBytes = [&](std::size_t from, std::size_t to) {
        return std::all_of(bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(to),
                           [](std::uint8_t byte) { return byte < 0x80; });
    };
    if (bytes[0] == 0xF0)
        return bytes.size() >= 2 && bytes.back() == 0xF7 && dataBytes(1, bytes.size() - 1);
    const std::size_t length = tonoscope::wire::expectedMessageLength(bytes[0]);
    // A status with length 0 is refused. Otherwise the size must match exactly: 90 3C is too
    // short, and 90 3C 64 00 is too long.
    return length != 0 && bytes.size() == length && dataBytes(1, length);
}
