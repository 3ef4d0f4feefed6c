#include "features/monitor/monitor_filters.h"

_EventType _eventTypeOf(const RecordedEvent &event)
{
    const QString &kind = event.kind;
    if (kind == QLatin1String("note_on") || kind == QLatin1String("note_off"))
        return _EventType::note;
    if (kind == QLatin1String("control_change"))
        return _EventType::cc;
    if (kind == QLatin1String("program_change"))
        return _EventType::pc;
    if (kind == QLatin1String("pitch_bend"))
        return _EventType::pb;
    if (kind == QLatin1String("poly_aftertouch") || kind == QLatin1String("channel_pressure"))
        return _EventType::aftertouch;
    if (kind == QLatin1String("sysex"))
        return _EventType::sysex;
    if (!event.raw.empty() && (event.raw.front() == 0xF8 || event.raw.front() == 0xFE))
        return _EventType::clock;
    return _EventType::system;
}

MonitorFilters MonitorFilters::all()
{
    MonitorFilters filters;
    for (int channel = 1; channel <= 16; ++channel)
        filters.enabledChannels.insert(channel);
    for (_EventType type : allEventTypes)
        filters.enabledTypes.insert(type);
    return filters;
}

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
