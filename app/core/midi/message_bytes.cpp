#include "core/midi/message_bytes.h"

#include <algorithm>
#include <cmath>

namespace {

int status(int base, int channel)
{
    return base + std::clamp(channel, 0, 15);
}

int dataByte(int value)
{
    return std::clamp(value, 0, 127);
}

// Rounded to the nearest integer and clamped; not-a-number counts as `low`.
int roundedClamped(double value, int low, int high)
{
    if (std::isnan(value))
        return low;
    return static_cast<int>(std::clamp(std::round(value), double(low), double(high)));
}

} // namespace

QList<int> noteOnBytes(int channel, int note, double velocity)
{
    return {status(0x90, channel), dataByte(note), roundedClamped(velocity, 1, 127)};
}

QList<int> noteOffBytes(int channel, int note)
{
    return {status(0x80, channel), dataByte(note), 0};
}

QList<int> programChangeBytes(int channel, int program)
{
    return {status(0xC0, channel), dataByte(program)};
}

QList<int> controlChangeBytes(int channel, int controller, double value)
{
    return {status(0xB0, channel), dataByte(controller), roundedClamped(value, 0, 127)};
}

QList<int> pitchBendBytes(int channel, double pitch)
{
    const int v = std::clamp(roundedClamped(pitch, -8192, 8191) + 8192, 0, 16383);
    return {status(0xE0, channel), v & 0x7F, (v >> 7) & 0x7F};
}
