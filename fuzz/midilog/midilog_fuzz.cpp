// The .midilog reader on arbitrary bytes: it either rejects the text with a
// format error or gives a log that writes out and reads back to the same log.
// Read in small pieces, as from a file of known size, the bytes give the same outcome.
#include "core/logfile/midi_log.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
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

// The outcome of reading the bytes seven at a time: the log, or the error text.
std::optional<MidiLog> readInPieces(const std::uint8_t *data, std::size_t size, std::string &error)
{
    std::size_t offset = 0;
    try {
        return MidiLog::fromJsonStream([&](char *into, std::size_t capacity) {
            const std::size_t n = std::min({std::size_t(7), capacity, size - offset});
            std::memcpy(into, data + offset, n);
            offset += n;
            return n;
        }, size);
    } catch (const MidiLogFormatError &e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string piecesError;
    const std::optional<MidiLog> pieces = readInPieces(data, size, piecesError);
    MidiLog log;
    try {
        log = MidiLog::fromJsonString(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const MidiLogFormatError &error) {
        if (pieces || piecesError != error.what())
            std::abort();
        return 0;
    }
    if (!pieces || !sameLog(*pieces, log))
        std::abort();
    if (!sameLog(MidiLog::fromJsonString(log.toJsonString()), log))
        std::abort();
    log.toCsv();
    return 0;
}
