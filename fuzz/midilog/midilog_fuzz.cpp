// The .midilog reader on arbitrary bytes: it either rejects the text with a
// format error or gives a log that writes out and reads back to the same log.
#include "core/midi_log.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool sameEvent(const LoggedEvent &a, const LoggedEvent &b)
{
    const RecordedEvent &x = a.event;
    const RecordedEvent &y = b.event;
    return a.time == b.time && x.seq == y.seq && x.kind == y.kind && x.channel == y.channel && x.note == y.note &&
           x.velocity == y.velocity && x.deltaMs == y.deltaMs && x.raw == y.raw && x.source == y.source &&
           x.destination == y.destination;
}

bool sameLog(const MidiLog &a, const MidiLog &b)
{
    if (a.appVersion != b.appVersion || !(a.savedAt == b.savedAt) || a.events.size() != b.events.size())
        return false;
    for (qsizetype i = 0; i < a.events.size(); ++i)
        if (!sameEvent(a.events[i], b.events[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    MidiLog log;
    try {
        log = MidiLog::fromJsonString(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const MidiLogFormatError &) {
        return 0;
    }
    if (!sameLog(MidiLog::fromJsonString(log.toJsonString()), log))
        std::abort();
    log.toCsv();
    return 0;
}
