#include "standard_midi_file.h"

#include <cmath>

namespace {

// A delta time holds at most 28 bits.
constexpr std::uint32_t maxDelta = 0x0FFFFFFF;

void appendBigEndian(std::string &out, std::uint32_t value, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

void appendVariableLength(std::string &out, std::uint32_t value)
{
    char groups[5];
    int count = 0;
    do {
        groups[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value > 0);
    while (count > 1)
        out += char(groups[--count] | 0x80);
    out += groups[0];
}

// Before an event `ticks` after the previous one. A gap longer than one delta
// time can hold is bridged with empty text events, which players ignore.
void appendDelta(std::string &track, long long ticks)
{
    while (ticks > maxDelta) {
        appendVariableLength(track, maxDelta);
        track += "\xFF\x01";
        track += '\0';
        ticks -= maxDelta;
    }
    appendVariableLength(track, std::uint32_t(ticks));
}

} // namespace

StandardMidiFile standardMidiFile(const std::vector<TimedEvent> &timeline, int ticksPerQuarter, double tempoBpm)
{
    StandardMidiFile result;
    const auto microsPerQuarter = static_cast<std::uint32_t>(std::llround(60e6 / tempoBpm));

    std::string track;
    track += '\0'; // the tempo, at the start
    track += "\xFF\x51\x03";
    appendBigEndian(track, microsPerQuarter, 3);

    long long previousTick = 0;
    for (const TimedEvent &timed : timeline) {
        const std::vector<std::uint8_t> &raw = timed.logged->event.raw;
        if (!isWholeMessage(raw)) {
            ++result.leftOutBroken;
            continue;
        }
        if (raw[0] >= 0xF0 && raw[0] != 0xF0) {
            ++result.leftOutSystem;
            continue;
        }
        // Ticks from the start rather than from the previous event, so rounding never adds up.
        const long long tick = std::llround(timed.offsetMs * 1000.0 * ticksPerQuarter / microsPerQuarter);
        appendDelta(track, tick - previousTick);
        previousTick = tick;
        if (raw[0] == 0xF0) {
            // F0, the length of the rest, then the rest up to and including F7.
            track += '\xF0';
            appendVariableLength(track, std::uint32_t(raw.size() - 1));
            track.append(reinterpret_cast<const char *>(raw.data()) + 1, raw.size() - 1);
        } else {
            // Each message with its own status byte: no running status.
            track.append(reinterpret_cast<const char *>(raw.data()), raw.size());
        }
        ++result.written;
    }
    track += '\0';
    track += "\xFF\x2F";
    track += '\0';

    std::string &out = result.bytes;
    out = "MThd";
    appendBigEndian(out, 6, 4);
    appendBigEndian(out, 0, 2); // format 0
    appendBigEndian(out, 1, 2); // one track
    appendBigEndian(out, std::uint32_t(ticksPerQuarter), 2);
    out += "MTrk";
    appendBigEndian(out, std::uint32_t(track.size()), 4);
    out += track;
    return result;
}
