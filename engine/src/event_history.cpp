/*
 * Keeps a bounded log of recorded messages, guarded by one mutex, together with running totals.
 * append numbers each message, counts it by kind and trims the oldest. after hands out the
 * messages newer than a reader's last sequence number, with stamps moved to the wall clock by the
 * anchor. clear empties the log but leaves the numbering and the totals running.
 */
#include "event_history.h"

#include <algorithm>

namespace tonoscope::engine {

EventHistory::EventHistory(WallClockAnchor anchor) : _anchor(anchor) {}

void EventHistory::append(std::span<Incoming> batch)
{
    std::lock_guard lock(_mutex);
    for (Incoming &in : batch) {
        ++_received;
        ++_kindCounts[static_cast<std::size_t>(in.fields.kind)];
        _rawBytes += in.raw.size();
        // Sequence numbers start at 1, so after(0) returns everything held.
        _events.push_back({++_lastSeq, std::move(in.source), in.fields, in.deltaMs, in.stampNs, std::move(in.raw)});
        // Trims oldest first down to at most minEvents events, then further while the raw bytes
        // exceed maxRawBytes, but never removes the event just added.
        while (_events.size() > minEvents || (_rawBytes > maxRawBytes && _events.size() > 1)) {
            _rawBytes -= _events.front().raw.size();
            _events.pop_front();
        }
    }
}

void EventHistory::addDropped(std::uint64_t count)
{
    std::lock_guard lock(_mutex);
    _dropped += count;
}

std::vector<wire::EventDto> EventHistory::after(std::uint64_t since, std::uint32_t max) const
{
    std::lock_guard lock(_mutex);
    // Sequence numbers are stored ascending, so the first newer event is found by bisection.
    auto it = std::upper_bound(_events.begin(), _events.end(), since,
                               [](std::uint64_t s, const Stored &e) { return s < e.seq; });
    std::vector<wire::EventDto> out;
    out.reserve(std::min<std::size_t>(max, static_cast<std::size_t>(_events.end() - it)));
    for (; it != _events.end() && out.size() < max; ++it)
        out.push_back({it->seq, *it->source, std::string(kindName(it->fields.kind)), it->fields.channel,
                       it->fields.note, it->fields.velocity, it->deltaMs,
                       std::vector<std::uint8_t>(it->raw.bytes().begin(), it->raw.bytes().end()), {},
                       _anchor.wallUs(it->stampNs)});
    return out;
}

std::uint64_t EventHistory::clear()
{
    std::lock_guard lock(_mutex);
    // Only the log and its byte total reset; _lastSeq keeps counting, so a `since` a reader
    // already holds stays meaningful.
    const std::uint64_t cleared = _events.size();
    _events.clear();
    _rawBytes = 0;
    return cleared;
}

wire::StatsDto EventHistory::stats(std::uint32_t activeNotes) const
{
    std::lock_guard lock(_mutex);
    wire::StatsDto stats{_received, _dropped, activeNotes, {}};
    // Kinds never seen are left out of the report.
    for (std::size_t k = 0; k < messageKindCount; ++k)
        if (_kindCounts[k] > 0)
            stats.kinds.push_back({std::string(kindName(static_cast<MessageKind>(k))), _kindCounts[k]});
    return stats;
}

} // namespace tonoscope::engine
