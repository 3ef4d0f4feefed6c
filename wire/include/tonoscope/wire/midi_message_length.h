#pragma once
// How long a MIDI message is by its status byte. The engine records, and the
// app describes, a message whose length does not fit its status as "unknown";
// both read the lengths from here so they cannot disagree.
#include <cstddef>
#include <cstdint>

namespace tonoscope::wire {

// Total length of a message with this status byte; 0 for SysEx (any length)
// and for status bytes MIDI leaves undefined.
constexpr std::size_t expectedMessageLength(std::uint8_t status)
{
    switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return 3;
    case 0xC0: case 0xD0: return 2;
    default: break;
    }
    switch (status) {
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    case 0xF6: case 0xF8: case 0xFA: case 0xFB: case 0xFC: case 0xFE: case 0xFF: return 1;
    default: return 0;
    }
}

} // namespace tonoscope::wire
