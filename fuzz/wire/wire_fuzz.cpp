// Feeds arbitrary bytes to every decoder of the call encoding, as arguments and as
// replies: each must either decode or throw DecodeError, never read out of bounds.
// Whatever decodes must re-encode stably.
#include <tonoscope/wire/records.h>
#include <tonoscope/wire/reply.h>

#include <cstdlib>
#include <span>

using namespace tonoscope::wire;

namespace {

template <typename Record>
void roundTripList(std::span<const std::uint8_t> bytes)
{
    try {
        Reader r(bytes);
        const auto records = decodeWholeList<Record>(r, "records");
        Writer w;
        w.writeList<Record>(records);
        // Non-zero bools decode as true and re-encode as 1, so the first encoding may differ
        // from the input; from then on encoding is stable (bytes compared, so NaN counts too).
        Reader again(w.bytes());
        Writer w2;
        w2.writeList<Record>(decodeWholeList<Record>(again, "records"));
        if (w2.bytes() != w.bytes())
            std::abort();
    } catch (const DecodeError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the layout, as a function id picks the argument layout.
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    switch (data[0] % 8) {
    case 0: roundTripList<EventDto>(bytes); break;
    case 1: roundTripList<PortInfoDto>(bytes); break;
    case 2: roundTripList<RouteDto>(bytes); break;
    case 3: roundTripList<NoteDto>(bytes); break;
    case 4: roundTripList<StatsDto>(bytes); break;
    case 5: roundTripList<LoopbackDto>(bytes); break;
    case 6:
        try {
            Reader r(splitReply(bytes).payload);
            (void)r.readText();
            (void)r.readOptionalU8();
            (void)r.readF64();
        } catch (const DecodeError &) {
        }
        break;
    default:
        try {
            Reader r(bytes);
            (void)r.readText("source id");
            (void)r.readText("target id");
            (void)r.readI32("transpose");
            (void)r.readBytes("byte list");
            if (!r.atEnd()) {
                RouteOptionsDto options;
                decode(r, options);
            }
            r.expectEnd();
        } catch (const DecodeError &) {
        }
        break;
    }
    return 0;
}
