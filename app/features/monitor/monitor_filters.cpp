/*
 * Maps recorded events to the eight type chips and defines the filter settings' defaults, their
 * active-filter count and the search query's stored form.
 */
#include "features/monitor/monitor_filters.h"

EventType eventTypeOf(const RecordedEvent &event)
{
    const QString &kind = event.kind;
    if (kind == QLatin1String("note_on") || kind == QLatin1String("note_off"))
        return EventType::note;
    if (kind == QLatin1String("control_change"))
        return EventType::cc;
    if (kind == QLatin1String("program_change"))
        return EventType::pc;
    if (kind == QLatin1String("pitch_bend"))
        return EventType::pb;
    if (kind == QLatin1String("poly_aftertouch") || kind == QLatin1String("channel_pressure"))
        return EventType::aftertouch;
    if (kind == QLatin1String("sysex"))
        return EventType::sysex;
    // Reached only after every named kind has missed; these two first bytes are the ones grouped
    // under the clock chip.
    if (!event.raw.empty() && (event.raw.front() == 0xF8 || event.raw.front() == 0xFE))
        return EventType::clock;
    return EventType::system;
}

MonitorFilters MonitorFilters::all()
{
    MonitorFilters filters;
    for (int channel = 1; channel <= 16; ++channel)
        filters.enabledChannels.insert(channel);
    for (EventType type : allEventTypes)
        filters.enabledTypes.insert(type);
    return filters;
}

// Each column filter counts once, and the channel, type and search filters each add one when they
// hide something. Example: channels 1–15 plus a query gives 2.
int MonitorFilters::activeCount() const
{
    int count = int(columnFilters.size());
    if (enabledChannels.size() < 16)
        ++count;
    if (enabledTypes.size() < qsizetype(allEventTypes.size()))
        ++count;
    if (!searchQuery.isEmpty())
        ++count;
    return count;
}

QString normalizedSearchQuery(const QString &text)
{
    return text.trimmed().toLower();
}
