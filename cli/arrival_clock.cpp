#include "arrival_clock.h"

#include <algorithm>
#include <cmath>

// The engine's gap for a clock runs from the source's previous clock; a first
// clock, whose previous one came before the recording, is placed right after
// the message before it.
double ArrivalClock::Chain::step(const RecordedEvent &event)
{
    const bool clock = event.kind == QLatin1String("clock");
    const double gap = std::isfinite(event.deltaMs) ? std::max(event.deltaMs, 0.0) : 0.0;
    double at = clock && lastClockMs ? *lastClockMs + gap : lastMs + (clock ? 0.0 : gap);
    at = std::max(at, lastMs);
    lastMs = at;
    if (clock)
        lastClockMs = at;
    return at;
}

ArrivalClock::ArrivalClock(const LogDateTime &wallAt, Clock::time_point steadyAt)
    : _wallAt(wallAt), _steadyAt(steadyAt)
{
}

std::vector<ArrivalClock::Placement> ArrivalClock::place(const QList<RecordedEvent> &events, Clock::time_point fetched)
{
    std::vector<Placement> placements;
    placements.reserve(std::size_t(events.size()));
    std::vector<int> touched;
    for (const RecordedEvent &event : events) {
        auto known = _chainOf.constFind(event.source);
        if (known == _chainOf.constEnd()) {
            const int index = int(_chains.size());
            Chain chain;
            if (event.kind == QLatin1String("clock"))
                chain.lastClockMs = 0;
            _chains.push_back(chain);
            _chainOf.insert(event.source, index);
            placements.push_back({index, 0});
            touched.push_back(index);
            continue;
        }
        placements.push_back({*known, _chains[std::size_t(*known)].step(event)});
        touched.push_back(*known);
    }
    // A chain's newest event in this fetch arrived before the fetch; so did
    // every event before it.
    const double fetchedMs = std::chrono::duration<double, std::milli>(fetched - _steadyAt).count();
    for (const int index : touched) {
        Chain &chain = _chains[std::size_t(index)];
        chain.anchorMs = std::min(chain.anchorMs, fetchedMs - chain.lastMs);
    }
    return placements;
}

LogDateTime ArrivalClock::timeOf(const Placement &placement) const
{
    const Chain &chain = _chains.at(std::size_t(placement.chain));
    const auto micros = LogDateTime::Fields(std::llround((chain.anchorMs + placement.offsetMs) * 1000));
    return LogDateTime(_wallAt.sinceEpoch() + micros, _wallAt.isUtc());
}
