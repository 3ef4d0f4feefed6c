#pragma once
// What a MIDI message is: its kind name, channel and note fields for recording, and
// whether a byte sequence is one well-formed message that may be sent.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tonoscope::engine {

enum class MessageKind : std::uint8_t {
    NoteOn,
    NoteOff,
    PolyAftertouch,
    ControlChange,
    ProgramChange,
    ChannelPressure,
    PitchBend,
    Sysex,
    MtcQuarterFrame,
    SongPosition,
    SongSelect,
    TuneRequest,
    Clock,
    Start,
    Continue,
    Stop,
    ActiveSensing,
    Reset,
    Unknown,
};

inline constexpr std::size_t messageKindCount = static_cast<std::size_t>(MessageKind::Unknown) + 1;

std::string_view kindName(MessageKind kind);

struct MessageFields {
    MessageKind kind = MessageKind::Unknown;
    std::optional<std::uint8_t> channel;
    std::optional<std::uint8_t> note;
    std::optional<std::uint8_t> velocity;
};

MessageFields classify(std::span<const std::uint8_t> bytes);

// Empty when the bytes are one complete message; otherwise why not, for the caller.
std::string sendabilityProblem(std::span<const std::uint8_t> bytes);

} // namespace tonoscope::engine
