#include "core/midi/event_line.h"

#include "core/midi/midi_display.h"

QString eventLine(const RecordedEvent &event, const QString &arrivalClock, const QString &sourceName,
                  bool middleC3, bool programFromOne)
{
    const QChar tab = u'\t';
    return arrivalClock + tab + sourceName + tab + event.destination + tab +
           (event.channel ? QString::number(std::int64_t(*event.channel) + 1) : QString()) + tab +
           eventLabel(event.kind, event.raw) + tab +
           describeEvent(event.kind, event.raw, middleC3, event.note, programFromOne, event.velocity) + tab +
           hexText(event.raw);
}
