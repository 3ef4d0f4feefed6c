#pragma once
// Arrival times for recorded events. The engine stamps each message as it
// arrives and reports the time since the source's previous message (since its
// previous clock, for clock messages), while a reader that fetches every few
// milliseconds only knows when a batch was fetched. Chaining the engine's gaps
// per source keeps the spacing as exact as the engine's stamps. Each chain is
// then placed as late as every fetch allows: no event after the fetch that
// brought it. The fetch with the shortest wait decides, so a chain's place is
// final only once the recording ends; a late first fetch on a busy machine
// would otherwise shift every later event by its lateness.
//
// Fetch times come from the same monotonic clock the engine stamps with, so
// the chains cannot drift from them, and a wall clock set back or forward
// while recording does not move events.
#include "core/logfile/log_date_time.h"
#include "core/midi/midi_records.h"

#include <QHash>
#include <QList>

#include <chrono>
#include <limits>
#include <optional>
#include <vector>

class ArrivalClock
{
public:
    using Clock = std::chrono::steady_clock;

    // Where an event sits on its source's chain.
    struct Placement {
        int chain = 0;
        double offsetMs = 0; // after the chain's first event
    };

    // `wallAt` is the wall time read at `steadyAt`; times are given in its zone.
    explicit ArrivalClock(const LogDateTime &wallAt = LogDateTime::now(), Clock::time_point steadyAt = Clock::now());

    // One fetch's events (oldest first), in the same order.
    std::vector<Placement> place(const QList<RecordedEvent> &events, Clock::time_point fetched);
    // The event's time as far as the fetches so far tell; final after the last one.
    LogDateTime timeOf(const Placement &placement) const;

private:
    struct Chain {
        double anchorMs = std::numeric_limits<double>::infinity(); // after steadyAt
        double lastMs = 0;                                         // after the anchor
        std::optional<double> lastClockMs;

        double step(const RecordedEvent &event);
    };

    LogDateTime _wallAt;
    Clock::time_point _steadyAt;
    QHash<QString, int> _chainOf; // by source port id
    std::vector<Chain> _chains;
};
