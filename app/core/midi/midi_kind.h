#pragma once
// What a MIDI message is, worked out from its bytes exactly as the engine
// records it: kind name, channel and, for note messages, note and velocity.
// Kept free of Qt so that it can move next to the engine's own table in wire/.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

struct MessageKind {
    // "note_on", "control_change", "clock", …; "unknown" for bytes that do not
    // start with a status byte, for undefined status bytes and for a message
    // whose length does not fit its status byte (SysEx may have any length).
    std::string_view kind;
    std::optional<int> channel; // 0–15, for channel messages
    std::optional<int> note;    // note messages only, the bytes as they are
    std::optional<int> velocity;

    bool operator==(const MessageKind &) const = default;
};

// A Note On with velocity 0 stays "note_on": the monitor shows what was sent,
// and its description ("vel 0") makes the convention visible.
MessageKind kindOfMessage(std::span<const std::uint8_t> bytes);
