/*
 * Names message kinds, sorts the bytes of one MIDI message into a kind with its channel, note and
 * velocity, and explains why a byte sequence cannot be sent as one message. classify and
 * sendabilityProblem both take the message length from wire::expectedMessageLength, so they agree
 * on which status bytes define a message and how many bytes it takes.
 */
#include "midi_message.h"

#include <tonoscope/wire/midi_message_length.h>

#include <array>

namespace tonoscope::engine {

namespace {

// The names must follow the enumerators' order, because kindName indexes this array by the enum's
// numeric value.
constexpr std::array<std::string_view, messageKindCount> kindNames{
    "note_on",  "note_off", "poly_aftertouch", "control_change", "program_change", "channel_pressure",
    "pitch_bend", "sysex", "mtc_quarter_frame", "song_position", "song_select", "tune_request",
    "clock",    "start",    "continue",        "stop",           "active_sensing", "reset",
    "unknown",
};

} // namespace

std::string_view kindName(MessageKind kind)
{
    // kind must be a declared enumerator; Unknown is the last valid index.
    return kindNames[static_cast<std::size_t>(kind)];
}

MessageFields classify(std::span<const std::uint8_t> bytes)
{
    MessageFields f;
    // An empty span or one that starts with a data byte gives Unknown with no fields set.
    if (bytes.empty() || bytes[0] < 0x80)
        return f;
    const std::uint8_t status = bytes[0];
    const std::size_t length = tonoscope::wire::expectedMessageLength(status);
    // Sysex is recognised before the length check, so a System Exclusive message of any length
    // counts, terminated or not, and it carries no channel or note.
    if (status == 0xF0) {
        f.kind = MessageKind::Sysex;
        return f;
    }
    // A length of 0 means the status defines no message; a size other than the expected one also
    // leaves the kind Unknown.
    if (length == 0 || bytes.size() != length)
        return f;
    if (status < 0xF0) {
        // The low nibble is the channel; for example, 0x93 gives channel 3 and NoteOn.
        f.channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80: f.kind = MessageKind::NoteOff; break;
        case 0x90: f.kind = MessageKind::NoteOn; break;
        case 0xA0: f.kind = MessageKind::PolyAftertouch; break;
        case 0xB0: f.kind = MessageKind::ControlChange; break;
        case 0xC0: f.kind = MessageKind::ProgramChange; break;
        case 0xD0: f.kind = MessageKind::ChannelPressure; break;
        // Only 0xE0 reaches the default, because status is between 0x80 and 0xEF here.
        default: f.kind = MessageKind::PitchBend; break;
        }
        // Bytes 1 and 2 are read only after the size has matched the expected length. A Note On
        // with velocity 0 stays NoteOn.
        if (f.kind == MessageKind::NoteOn || f.kind == MessageKind::NoteOff) {
            f.note = bytes[1];
            f.velocity = bytes[2];
        }
        return f;
    }
    switch (status) {
    case 0xF1: f.kind = MessageKind::MtcQuarterFrame; break;
    case 0xF2: f.kind = MessageKind::SongPosition; break;
    case 0xF3: f.kind = MessageKind::SongSelect; break;
    case 0xF6: f.kind = MessageKind::TuneRequest; break;
    case 0xF8: f.kind = MessageKind::Clock; break;
    case 0xFA: f.kind = MessageKind::Start; break;
    case 0xFB: f.kind = MessageKind::Continue; break;
    case 0xFC: f.kind = MessageKind::Stop; break;
    case 0xFE: f.kind = MessageKind::ActiveSensing; break;
    // Any other system status that passed the length check is labelled Reset.
    default: f.kind = MessageKind::Reset; break;
    }
    return f;
}

std::string sendabilityProblem(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return "empty message";
    const std::uint8_t status = bytes[0];
    if (status < 0x80)
        return "message must start with a status byte (0x80-0xFF), not a data byte";
    // The message needs at least F0 followed by F7, must end in F7, and every byte between them
    // must be a data byte.
    if (status == 0xF0) {
        if (bytes.size() < 2 || bytes.back() != 0xF7)
            return "System Exclusive message must end with F7";
        for (std::size_t i = 1; i + 1 < bytes.size(); ++i)
            if (bytes[i] >= 0x80)
                return "System Exclusive data byte " + std::to_string(i) + " is not below 0x80";
        return {};
    }
    const std::size_t length = tonoscope::wire::expectedMessageLength(status);
    if (length == 0)
        return "status byte " + std::to_string(status) + " is not a message MIDI defines";
    if (bytes.size() != length)
        return "message with this status byte takes " + std::to_string(length) + " bytes, got "
               + std::to_string(bytes.size());
    // For example, 90 3C 80 fails at byte 2.
    for (std::size_t i = 1; i < bytes.size(); ++i)
        if (bytes[i] >= 0x80)
            return "data byte " + std::to_string(i) + " is not below 0x80";
    return {};
}

} // namespace tonoscope::engine
