#pragma once
// What one message means in the light of the messages before it on the same
// source and channel: a parameter that four controller messages set, a 14-bit
// controller made of two, a timecode that eight quarter frames assemble. The
// stream decoder works it out on arrival; message_meaning turns it into text.
// A plain value, small enough to keep beside every buffered event.
#include <cstdint>

// An SMPTE time as MIDI Time Code carries it.
struct Timecode {
    enum class Rate : std::uint8_t { fps24, fps25, fps2997Drop, fps30 };
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    std::uint8_t frames = 0;
    Rate rate = Rate::fps24;

    bool operator==(const Timecode &) const = default;

    // From the "hours" byte of MTC and MMC: 0rrhhhhh, the rate in bits 5–6.
    static Timecode fromBytes(std::uint8_t rateAndHours, std::uint8_t minutes, std::uint8_t seconds,
                              std::uint8_t frames)
    {
        return Timecode{std::uint8_t(rateAndHours & 0x1F), std::uint8_t(minutes & 0x3F), std::uint8_t(seconds & 0x3F),
                        std::uint8_t(frames & 0x1F), Rate((rateAndHours >> 5) & 0x03)};
    }
};

struct StreamReading {
    enum class Kind : std::uint8_t {
        none,
        parameter,            // a data entry, increment or decrement of a selected RPN or NRPN
        parameterNull,        // the RPN null selection was completed
        parameterNotSelected, // a data entry, increment or decrement with no parameter selected
        controller14,         // the LSB of a 14-bit controller pair
        timecode,             // the eighth quarter frame of a complete MTC time
    };
    enum class Width : std::uint8_t {
        none,   // no value known yet: only the step is
        coarse, // the data entry MSB alone
        fine,   // MSB and LSB: a 14-bit value
    };

    Kind kind = Kind::none;
    bool registered = false; // RPN rather than NRPN
    Width width = Width::none;
    std::int8_t step = 0;     // +1 or -1 for an increment or decrement
    std::uint16_t number = 0; // parameter number (MSB * 128 + LSB), or the MSB controller 0–31
    std::uint16_t value = 0;  // 0–127 when coarse, 0–16383 when fine
    Timecode time;

    bool operator==(const StreamReading &) const = default;
};
