// Feeds arbitrary streams to the stream decoder and words every reading: it
// must never crash, throw or read out of bounds, whatever the bytes. An input
// that decodes as a list of engine events is read event by event (the wire
// corpus holds such lists); any other input is cut into messages at its status
// bytes, spread over a few sources and times taken from the bytes themselves.
#include "core/midi/message_meaning.h"
#include "core/midi/stream_decoder.h"

#include <tonoscope/wire/records.h>

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void readAndWord(MidiStreamDecoder &decoder, QStringView source, std::span<const std::uint8_t> raw,
                 std::int64_t timeUs)
{
    const StreamReading reading = decoder.read(source, raw, timeUs);
    const QString meaning = messageMeaning(raw, reading, MeaningWords::english());
    // A meaning is one short line.
    if (meaning.contains(u'\n') || (reading.kind != StreamReading::Kind::none && meaning.isEmpty()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    MidiStreamDecoder decoder;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    try {
        tonoscope::wire::Reader reader(bytes);
        const auto events = tonoscope::wire::decodeWholeList<tonoscope::wire::EventDto>(reader, "events");
        for (const auto &event : events)
            readAndWord(decoder, QString::fromStdString(event.source), event.raw, event.timeUs);
        return 0;
    } catch (const tonoscope::wire::DecodeError &) {
    }

    static const QString sources[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    std::size_t start = 0;
    std::int64_t timeUs = 0;
    for (std::size_t i = 1; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] < 0x80)
            continue;
        const std::span<const std::uint8_t> message = bytes.subspan(start, i - start);
        timeUs += 1000 * (message.back() & 0x3F);
        readAndWord(decoder, sources[message.size() % 3], message, timeUs);
        start = i;
    }
    return 0;
}
