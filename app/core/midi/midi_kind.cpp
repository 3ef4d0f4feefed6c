/*
 * Classifies one MIDI message from its raw bytes as a kind name, with a channel for channel
 * messages and a note and velocity for note messages. kindOfMessage checks the status byte and the
 * length the engine's table expects for that status. It then passes system status bytes to
 * systemKind and names channel messages by their upper nibble.
 */
#include "core/midi/midi_kind.h"

#include <tonoscope/wire/midi_message_length.h>

namespace {

// System status bytes that name no message here (F4, F5, F9, FD) fall through to "unknown".
std::string_view systemKind(std::uint8_t status)
{
    switch (status) {
    case 0xF0: return "sysex";
    case 0xF1: return "mtc_quarter_frame";
    case 0xF2: return "song_position";
    case 0xF3: return "song_select";
    case 0xF6: return "tune_request";
    case 0xF8: return "clock";
    case 0xFA: return "start";
    case 0xFB: return "continue";
    case 0xFC: return "stop";
    case 0xFE: return "active_sensing";
    case 0xFF: return "reset";
    default: return "unknown";
    }
}

} // namespace

MessageKind kindOfMessage(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes[0] < 0x80)
        return {.kind = "unknown"};
    const std::uint8_t status = bytes[0];
    if (status == 0xF0)
        return {.kind = "sysex"};
    // SysEx has already returned because its length varies. Every other status must match the
    // table's length exactly, so a Note On of only two bytes is "unknown".
    if (bytes.size() != tonoscope::wire::expectedMessageLength(status))
        return {.kind = "unknown"};
    if (status >= 0xF0)
        return {.kind = systemKind(status)};

    MessageKind message{.channel = status & 0x0F};
    switch (status & 0xF0) {
    case 0x80: message.kind = "note_off"; break;
    case 0x90: message.kind = "note_on"; break;
    case 0xA0: message.kind = "poly_aftertouch"; break;
    case 0xB0: message.kind = "control_change"; break;
    case 0xC0: message.kind = "program_change"; break;
    case 0xD0: message.kind = "channel_pressure"; break;
    // Only the 0xE0 nibble reaches this case, since status bytes of 0xF0 and above returned
    // earlier.
    default: message.kind = "pitch_bend"; break;
    }
    if (message.kind == "note_on" || message.kind == "note_off") {
        message.note = bytes[1];
        message.velocity = bytes[2];
    }
    return message;
}
