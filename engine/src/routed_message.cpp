#include "routed_message.h"

namespace tonoscope::engine {

namespace {

bool filtered(std::span<const std::uint8_t> filterBytes, std::uint8_t status)
{
    for (std::uint8_t f : filterBytes) {
        if (f >= 0x80 && f < 0xF0 && (status & 0xF0) == (f & 0xF0) && status < 0xF0)
            return true;
        if (f >= 0xF0 && status == f)
            return true;
    }
    return false;
}

} // namespace

std::span<const std::uint8_t> routedMessage(std::int32_t transpose, std::span<const std::uint8_t> filterBytes,
                                            std::span<const std::uint8_t> bytes,
                                            std::array<std::uint8_t, 3> &moved) noexcept
{
    if (bytes.empty() || filtered(filterBytes, bytes[0]))
        return {};
    const std::uint8_t kind = bytes[0] & 0xF0;
    const bool noteMessage = bytes.size() == 3 && (kind == 0x80 || kind == 0x90 || kind == 0xA0);
    if (transpose == 0 || !noteMessage)
        return bytes;
    const int note = bytes[1] + transpose;
    if (note < 0 || note > 127)
        return {};
    moved = {bytes[0], static_cast<std::uint8_t>(note), bytes[2]};
    return moved;
}

} // namespace tonoscope::engine
