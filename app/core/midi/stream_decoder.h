#pragma once
// Reads a MIDI stream as a device meant it, message by message in arrival
// order: RPN and NRPN parameters (selected by CC 101/100 or 99/98, set by
// CC 6 and 38, stepped by CC 96 and 97), 14-bit controllers (CC 0–31 with
// CC 32–63 close behind on the same channel), and MIDI Time Code (eight
// quarter frames, or a full-frame message). State is kept per source and
// channel, so interleaved devices and channels do not disturb each other.
//
// No UI and no text here; message_meaning words the readings. Never throws,
// whatever the bytes. Threading: one decoder belongs to one thread.
#include "core/midi/stream_reading.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class MidiStreamDecoder
{
public:
    // How close behind its MSB (or the pair's last LSB) a controller's LSB must
    // come to be read with it: a device sends the two back to back.
    static constexpr std::int64_t pairWindowUs = 50'000;

    // Reads the next message of `source`. `timeUs` is its arrival time in
    // microseconds on any fixed clock, or 0 when unknown (then a pair is read
    // whatever the gap).
    StreamReading read(QStringView source, std::span<const std::uint8_t> raw, std::int64_t timeUs);

    // The time of the latest complete timecode (eight quarter frames or a full
    // frame) of any source, and when it came (the `timeUs` it was read with).
    struct LastTimecode {
        Timecode time;
        std::int64_t timeUs = 0;
    };
    const std::optional<LastTimecode> &lastTimecode() const { return _lastTimecode; }

    // Forgets every source's state.
    void reset();

private:
    struct ChannelState {
        enum class Selected : std::uint8_t { none, rpn, nrpn };
        Selected selected = Selected::none;
        std::int16_t rpnMsb = -1, rpnLsb = -1, nrpnMsb = -1, nrpnLsb = -1;
        std::int16_t dataMsb = -1, dataLsb = -1;
        std::array<std::int8_t, 32> controllerMsb;
        std::array<std::int64_t, 32> controllerTimeUs{};
        ChannelState() { controllerMsb.fill(-1); }
    };
    struct QuarterFrames {
        std::array<std::uint8_t, 8> nibbles{};
        std::uint8_t received = 0; // one bit per piece, in order since piece 0
        int lastPiece = -1;
    };
    struct SourceState {
        std::array<ChannelState, 16> channels;
        QuarterFrames quarterFrames;
    };

    StreamReading _controller(ChannelState &state, int controller, int value, std::int64_t timeUs);
    StreamReading _parameter(ChannelState &state, int controller, int value);
    StreamReading _quarterFrame(QuarterFrames &frames, int data, std::int64_t timeUs);
    SourceState &_source(QStringView source);

    QHash<QString, SourceState> _sources;
    std::optional<LastTimecode> _lastTimecode;
};
