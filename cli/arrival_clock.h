#pragma once
// Arrival times for recorded events. The engine stamps each message as it
// arrives and reports the time since the source's previous message (since its
// previous clock, for clock messages), while a reader that fetches every few
// milliseconds only knows when a batch was fetched. Chaining the engine's gaps
// per source keeps the spacing as exact as the engine's stamps; each source's
// chain is placed so that its newest event of its first batch falls on that
// fetch, and no event is ever placed after the fetch that brought it.
#include "core/log_date_time.h"
#include "core/midi_records.h"

#include <QHash>
#include <QList>

#include <optional>
#include <vector>

class ArrivalClock
{
public:
    // The times of one fetch's events (oldest first), in the same order.
    std::vector<LogDateTime> place(const QList<RecordedEvent> &events, const LogDateTime &fetched);

private:
    struct Chain {
        LogDateTime::Fields anchor{};
        double lastMs = 0; // after the anchor
        std::optional<double> lastClockMs;

        double step(const RecordedEvent &event);
    };

    QHash<QString, Chain> _chains; // by source port id
};
