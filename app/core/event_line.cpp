/*
 * Formats one recorded event as a single tab-separated row: arrival time, source, destination,
 * channel, label, description and hex bytes.
 */
#include "event_line.h"

#include "midi_display.h"

QString eventLine(const RecordedEvent &event, const std::optional<LogDateTime> &arrival, const QString &sourceName,
                  bool middleC3, bool programFromOne)
{
    const QChar tab = u'\t';
    // The channel is shown counted from one (stored 0 prints "1"). A missing arrival or channel
    // leaves its field empty, so the columns stay aligned.
    return (arrival ? arrival->clockText() : QString()) + tab + sourceName + tab + event.destination + tab +
           (event.channel ? QString::number(std::int64_t(*event.channel) + 1) : QString()) + tab +
           eventLabel(event.kind, event.raw) + tab +
           describeEvent(event.kind, event.raw, middleC3, event.note, programFromOne, event.velocity) + tab +
           hexText(event.raw);
}
