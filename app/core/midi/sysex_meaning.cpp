/*
 * Names System Exclusive messages. The universal non-realtime (7E) and realtime (7F) messages are
 * looked up by their two sub-ID bytes in small static tables, and a few are decoded further:
 * identity reply, sample dump numbers, master volume and balance, and the MTC full frame and MMC
 * Locate times. For any other ID, only a maker that the short description does not already name
 * gets its registered name. Body strips the framing and gives bounds-checked 7-bit reads, so
 * decoders index freely and call has() only before fields they need.
 */
#include "core/midi/sysex_meaning.h"

#include "core/midi/manufacturers.h"
#include "core/midi/midi_display.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr std::uint8_t nonRealtime = 0x7E;
constexpr std::uint8_t realtime = 0x7F;

struct SubId {
    int id;
    QStringView name;
};

// A linear search. An id not in the table, including the -1 that Body returns past the end, gives
// an empty string, which callers treat as unnamed.
template <std::size_t N>
QString nameOf(const SubId (&table)[N], int id)
{
    for (const SubId &entry : table)
        if (entry.id == id)
            return entry.name.toString();
    return {};
}

// The data bytes of a message: without F0 and a final F7, each read as 7 bits.
class Body
{
public:
    // Drops the F0 at index 0 and a closing F7 when there is one, so F0 7E 7F 06 01 F7 leaves 7E
    // 7F 06 01, with the ID byte at index 0 and the device at index 1.
    explicit Body(std::span<const std::uint8_t> raw)
        : _bytes(raw.subspan(1, raw.size() - 1 - (raw.size() > 1 && raw.back() == 0xF7 ? 1 : 0)))
    {
    }
    std::size_t size() const { return _bytes.size(); }
    bool has(std::size_t count) const { return _bytes.size() >= count; }
    // A read past the end gives -1 instead of a byte, so a test such as body[3] == 0x44 on a short
    // message just fails to match.
    int operator[](std::size_t index) const { return index < _bytes.size() ? _bytes[index] & 0x7F : -1; }
    std::span<const std::uint8_t> from(std::size_t index) const
    {
        return index < _bytes.size() ? _bytes.subspan(index) : std::span<const std::uint8_t>();
    }

private:
    std::span<const std::uint8_t> _bytes;
};

// Joins two halves into one number written as four hex digits: high 0x01 and low 0x02 give
// "0x0102".
QString hex16(int high, int low)
{
    return QStringLiteral("0x%1").arg(high * 256 + low, 4, 16, QLatin1Char('0'));
}

// F0 7E dev 06 02, the maker's ID, family and model (two bytes each, LSB first), four version bytes.
QString identityReply(const Body &body, const MeaningWords &words)
{
    // The maker's ID starts at body index 4, after 7E, device, 06 and 02. Its length, from
    // manufacturerIdLength, decides where family and model begin.
    const std::span<const std::uint8_t> id = body.from(4);
    const std::size_t fields = 4 + manufacturerIdLength(id);
    // Without the whole ID, family and model, the reply gets only its name. The four version bytes
    // are then read only as far as the message goes.
    if (id.empty() || !body.has(fields + 4))
        return QStringLiteral("Identity Reply");
    // The bytes are LSB first, so the second byte is the high half: family bytes 1A 02 read as
    // "0x021A".
    const QString family = hex16(body[fields + 1], body[fields]);
    const QString model = hex16(body[fields + 3], body[fields + 2]);
    QStringList version;
    for (std::size_t i = fields + 4; i < std::min(body.size(), fields + 8); ++i)
        version.append(QString::number(body[i]));
    return QStringLiteral("Identity Reply") + textSeparator.toString() + manufacturerLabel(id) + textSeparator.toString() +
           words.identity(family, model, version.isEmpty() ? missingValue.toString() : version.join(u'.'));
}

QString nonRealtimeMeaning(const Body &body, const MeaningWords &words)
{
    static constexpr SubId general[] = {
        {0x04, u"MTC Cueing"},
        {0x05, u"Sample Dump Extensions"},
        {0x08, u"MIDI Tuning Standard"},
        {0x0A, u"Downloadable Sounds"},
        {0x0B, u"File Reference"},
        {0x0C, u"MIDI Visual Control"},
        {0x0D, u"MIDI Capability Inquiry"},
        {0x7B, u"End of File"},
        {0x7C, u"Wait"},
        {0x7D, u"Cancel"},
        {0x7E, u"NAK"},
        {0x7F, u"ACK"},
    };
    static constexpr SubId generalMidi[] = {{0x01, u"GM System On"}, {0x02, u"GM System Off"}, {0x03, u"GM2 System On"}};
    static constexpr SubId fileDump[] = {
        {0x01, u"File Dump Header"}, {0x02, u"File Dump Data Packet"}, {0x03, u"File Dump Request"}};

    // These are sub-ID#1 and sub-ID#2. Callers guarantee only sub1, so sub2 may be -1 and then
    // matches no table entry.
    const int sub1 = body[2];
    const int sub2 = body[3];
    switch (sub1) {
    case 0x01: {
        // Sample number (LSB first) and bits per sample lead the header.
        if (!body.has(6))
            return QStringLiteral("Sample Dump Header");
        // The sample number is 14 bits, LSB first: bytes 05 01 give 5 + 128 × 1 = 133.
        return QStringLiteral("Sample Dump Header #%1").arg(body[3] + 128 * body[4]) + textSeparator.toString() +
               QStringLiteral("%1-bit").arg(body[5]);
    }
    case 0x02:
        // The packet number sits where sub-ID#2 would, so sub2 is printed as it is.
        return body.has(4) ? QStringLiteral("Sample Data Packet #%1").arg(sub2) : QStringLiteral("Sample Data Packet");
    case 0x03:
        return body.has(5) ? QStringLiteral("Sample Dump Request #%1").arg(body[3] + 128 * body[4])
                           : QStringLiteral("Sample Dump Request");
    case 0x06:
        if (sub2 == 0x01)
            return QStringLiteral("Identity Request");
        if (sub2 == 0x02)
            return identityReply(body, words);
        return QStringLiteral("General Information");
    case 0x07: {
        const QString name = nameOf(fileDump, sub2);
        return name.isEmpty() ? QStringLiteral("File Dump") : name;
    }
    case 0x09: {
        const QString name = nameOf(generalMidi, sub2);
        return name.isEmpty() ? QStringLiteral("General MIDI") : name;
    }
    // Sub-IDs that are not decoded further are named from the general table, or get an empty
    // result.
    default: return nameOf(general, sub1);
    }
}

QString machineControl(const Body &body)
{
    static constexpr SubId commands[] = {
        {0x01, u"Stop"},
        {0x02, u"Play"},
        {0x03, u"Deferred Play"},
        {0x04, u"Fast Forward"},
        {0x05, u"Rewind"},
        {0x06, u"Record Strobe"},
        {0x07, u"Record Exit"},
        {0x08, u"Record Pause"},
        {0x09, u"Pause"},
        {0x0A, u"Eject"},
        {0x0B, u"Chase"},
        {0x0C, u"Command Error Reset"},
        {0x0D, u"MMC Reset"},
        {0x40, u"Write"},
        {0x41, u"Masked Write"},
        {0x42, u"Read"},
        {0x43, u"Update"},
        {0x44, u"Locate"},
        {0x45, u"Variable Play"},
        {0x46, u"Search"},
        {0x47, u"Shuttle"},
        {0x48, u"Step"},
        {0x49, u"Assign System Master"},
        {0x4A, u"Generator Command"},
        {0x4B, u"MTC Command"},
        {0x4C, u"Move"},
        {0x4D, u"Add"},
        {0x4E, u"Subtract"},
        {0x4F, u"Drop Frame Adjust"},
        {0x50, u"Procedure"},
        {0x51, u"Event"},
        {0x52, u"Group"},
        {0x53, u"Command Segment"},
        {0x54, u"Deferred Variable Play"},
        {0x55, u"Record Strobe Variable"},
        {0x7C, u"Wait"},
        {0x7F, u"Resume"},
    };
    // The command byte follows 7F, the device and 06. An unknown or missing command gives the bare
    // label MMC.
    const QString name = nameOf(commands, body[3]);
    if (name.isEmpty())
        return QStringLiteral("MMC");
    QString text = QStringLiteral("MMC ") + name;
    // Locate to a time: 44 06 01 hr mn sc fr ff, the time as MTC writes it.
    if (body[3] == 0x44 && body[4] == 0x06 && body[5] == 0x01 && body.has(10))
        text += u' ' + timecodeText(Timecode::fromBytes(std::uint8_t(body[6]), std::uint8_t(body[7]),
                                                        std::uint8_t(body[8]), std::uint8_t(body[9])));
    return text;
}

QString realtimeMeaning(std::span<const std::uint8_t> raw, const Body &body, const MeaningWords &words)
{
    static constexpr SubId general[] = {
        {0x02, u"Show Control"},
        {0x05, u"Real Time MTC Cueing"},
        {0x07, u"MMC Response"},
        {0x08, u"MIDI Tuning Standard"},
        {0x09, u"Controller Destination Setting"},
        {0x0A, u"Key-based Instrument Control"},
        {0x0B, u"Scalable Polyphony MIP"},
        {0x0C, u"Mobile Phone Control"},
    };
    static constexpr SubId notation[] = {
        {0x01, u"Bar Number"}, {0x02, u"Time Signature"}, {0x42, u"Time Signature (Delayed)"}};
    static constexpr SubId deviceControl[] = {
        {0x01, u"Master Volume"},
        {0x02, u"Master Balance"},
        {0x03, u"Master Fine Tuning"},
        {0x04, u"Master Coarse Tuning"},
        {0x05, u"Global Parameter Control"},
    };

    const int sub1 = body[2];
    const int sub2 = body[3];
    switch (sub1) {
    case 0x01:
        // fullFrameTimecode checks the raw bytes itself, so a 01 message of a different shape
        // falls through to the user-bits or plain MTC label.
        if (const std::optional<Timecode> time = fullFrameTimecode(raw))
            return QStringLiteral("MTC Full Frame ") + timecodeText(*time);
        return sub2 == 0x02 ? QStringLiteral("MTC User Bits") : QStringLiteral("MTC");
    case 0x03: {
        const QString name = nameOf(notation, sub2);
        return name.isEmpty() ? QStringLiteral("Notation Information") : name;
    }
    case 0x04: {
        const QString name = nameOf(deviceControl, sub2);
        if (name.isEmpty())
            return QStringLiteral("Device Control");
        // Volume and balance carry a 14-bit value, LSB first.
        if ((sub2 == 0x01 || sub2 == 0x02) && body.has(6))
            return name + QStringLiteral(" = ") + groupedNumber(body[4] + 128 * body[5], words.groupSeparator) +
                   QStringLiteral(" (14-bit)");
        return name;
    }
    case 0x06: return machineControl(body);
    default: return nameOf(general, sub1);
    }
}

} // namespace

std::optional<Timecode> fullFrameTimecode(std::span<const std::uint8_t> raw)
{
    // The size test comes first, so indexes 3 to 8 are in range. The device byte raw[2] may hold
    // any value.
    if (raw.size() < 9 || raw[0] != 0xF0 || raw[1] != realtime || raw[3] != 0x01 || raw[4] != 0x01)
        return std::nullopt;
    return Timecode::fromBytes(raw[5], raw[6], raw[7], raw[8]);
}

QString sysexMeaning(std::span<const std::uint8_t> raw, const MeaningWords &words)
{
    // Fewer than two bytes, or a first byte other than F0, gives nothing to describe.
    if (raw.size() < 2 || raw[0] != 0xF0)
        return {};
    const Body body(raw);
    if (raw[1] == nonRealtime || raw[1] == realtime) {
        // Both universal decoders read sub-ID#1 at body[2], so the ID, the device and that byte
        // must all be present.
        if (!body.has(3))
            return {};
        return raw[1] == nonRealtime ? nonRealtimeMeaning(body, words) : realtimeMeaning(raw, body, words);
    }
    // The short table already names the well-known makers in the description.
    if (raw[1] == 0x7D || sysexManufacturer(raw))
        return {};
    return manufacturerName(raw.subspan(1)).value_or(QString());
}
