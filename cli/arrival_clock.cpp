#include "arrival_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
using Fields = LogDateTime::Fields;

Fields fromMs(double ms)
{
    return Fields(std::llround(ms * 1000));
}
} // namespace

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

std::vector<LogDateTime> ArrivalClock::place(const QList<RecordedEvent> &events, const LogDateTime &fetched)
{
    const Fields fetchedAt = fetched.sinceEpoch();
    std::vector<double> offsets(static_cast<std::size_t>(events.size()));
    QHash<QString, Chain> started; // sources first seen in this fetch, anchored at 0 for now
    for (qsizetype i = 0; i < events.size(); ++i) {
        const RecordedEvent &event = events[i];
        auto known = _chains.find(event.source);
        if (known != _chains.end()) {
            offsets[std::size_t(i)] = known->step(event);
            continue;
        }
        auto fresh = started.find(event.source);
        if (fresh == started.end()) {
            Chain chain;
            if (event.kind == QLatin1String("clock"))
                chain.lastClockMs = 0;
            started.insert(event.source, chain);
            offsets[std::size_t(i)] = 0;
        } else {
            offsets[std::size_t(i)] = fresh->step(event);
        }
    }
    for (auto it = started.begin(); it != started.end(); ++it) {
        it->anchor = fetchedAt - fromMs(it->lastMs);
        _chains.insert(it.key(), *it);
    }

    std::vector<LogDateTime> times;
    times.reserve(offsets.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Chain &chain = _chains[events[i].source];
        times.emplace_back(std::min(chain.anchor + fromMs(offsets[std::size_t(i)]), fetchedAt), fetched.isUtc());
    }
    // A wall clock that runs slower than the engine's would let a chain drift
    // past the fetches; such a chain follows the wall clock from here on.
    for (Chain &chain : _chains)
        chain.anchor = std::min(chain.anchor, fetchedAt - fromMs(chain.lastMs));
    return times;
}
