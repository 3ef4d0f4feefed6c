/*
 * Decides whether one message passes a route and which bytes it then forwards. routedMessage
 * applies the filter bytes, then the type and channel masks from the options, then channel
 * remapping, transposition and velocity scaling. Any change is written into the caller's
 * three-byte buffer, so no memory is allocated. An empty span means the route drops the message.
 */
#include "routed_message.h"

#include <algorithm>

namespace tonoscope::engine {

namespace {

bool filtered(std::span<const std::uint8_t> filterBytes, std::uint8_t status)
{
    for (std::uint8_t f : filterBytes) {
        // A channel filter matches by its high nibble: 0x95 drops every Note On, 0x90 to 0x9F. A
        // system filter such as 0xF8 drops only that status.
        if (f >= 0x80 && f < 0xF0 && (status & 0xF0) == (f & 0xF0) && status < 0xF0)
            return true;
        if (f >= 0xF0 && status == f)
            return true;
    }
    return false;
}

std::uint8_t scaledVelocity(const wire::RouteOptionsDto &options, std::uint8_t velocity)
{
    switch (options.velocityMode) {
    case wire::RouteVelocity::asPlayed:
        return velocity;
    case wire::RouteVelocity::fixed:
        // A fixed velocity is clamped to 1..127, so 0 becomes 1 and can never turn a Note On into
        // a Note Off.
        return std::clamp<std::uint8_t>(options.velocity, 1, 127);
    case wire::RouteVelocity::percent:
        // The result is rounded to the nearest value and then clamped: velocity 100 at 50 gives
        // (5000+50)/100 = 50, and velocity 1 at 10 gives 60/100 = 0, which becomes 1.
        return static_cast<std::uint8_t>(std::clamp((velocity * options.velocity + 50) / 100, 1, 127));
    }
    // Reached only for a mode value outside the listed ones; the velocity then passes unchanged.
    return velocity;
}

} // namespace

std::uint8_t routeTypeOf(std::uint8_t status) noexcept
{
    // 0 is the "no type" that routedMessage checks for bytes without a status byte.
    if (status < 0x80)
        return 0;
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        return wire::routeNotes;
    case 0xA0:
    // Polyphonic and channel pressure share one type.
    case 0xD0:
        return wire::routeAftertouch;
    case 0xB0:
        return wire::routeControlChange;
    case 0xC0:
        return wire::routeProgramChange;
    case 0xE0:
        return wire::routePitchBend;
    default:
        break;
    }
    if (status == 0xF0)
        return wire::routeSysex;
    // Clock and Active Sensing share routeClock; every other system status is routeSystem.
    if (status == 0xF8 || status == 0xFE)
        return wire::routeClock;
    return wire::routeSystem;
}

std::span<const std::uint8_t> routedMessage(std::int32_t transpose, std::span<const std::uint8_t> filterBytes,
                                            const wire::RouteOptionsDto &options,
                                            std::span<const std::uint8_t> bytes,
                                            std::array<std::uint8_t, 3> &changed) noexcept
{
    if (bytes.empty() || filtered(filterBytes, bytes[0]))
        return {};
    const std::uint8_t status = bytes[0];
    // Bytes without a status byte belong to no type: only a route that passes every type
    // passes them, as a route without options always has.
    if (const std::uint8_t type = routeTypeOf(status); type == 0 ? options.types != wire::allRouteTypes
                                                                  : (type & options.types) == 0)
        return {};
    // System messages and bytes without a status byte pass unchanged: the channel mask and
    // transforms apply only to channel messages.
    if (status < 0x80 || status >= 0xF0)
        return bytes;
    const int channel = status & 0x0F;
    // Bit n of options.channels passes channel n; for example, status 0x93 needs bit 3.
    if ((options.channels & (1u << channel)) == 0)
        return {};

    const std::uint8_t kind = status & 0xF0;
    // Polyphonic aftertouch is transposed too, because its byte 1 is a note number.
    const bool noteMessage = bytes.size() == 3 && (kind == 0x80 || kind == 0x90 || kind == 0xA0);
    // toChannel counts from 1, and 0 keeps the channel. For example, toChannel 1 on status 0x90
    // makes no change.
    const bool remapped = options.toChannel != 0 && options.toChannel - 1 != channel;
    // Note Off, and a Note On of velocity 0 that means Note Off, keep their velocity.
    const bool scaled = options.velocityMode != wire::RouteVelocity::asPlayed && kind == 0x90
                        && bytes.size() == 3 && bytes[2] != 0;
    const bool moved = transpose != 0 && noteMessage;
    if (!remapped && !scaled && !moved)
        return bytes;
    // Only channel messages of at most three bytes reach here; a longer one is malformed
    // and passes as it came.
    if (bytes.size() > changed.size())
        return bytes;

    std::copy(bytes.begin(), bytes.end(), changed.begin());
    if (remapped)
        changed[0] = static_cast<std::uint8_t>(kind | (options.toChannel - 1));
    if (moved) {
        const int note = bytes[1] + transpose;
        // A note moved out of range is dropped rather than clamped; for example, note 120
        // transposed by +12 gives 132.
        if (note < 0 || note > 127)
            return {};
        changed[1] = static_cast<std::uint8_t>(note);
    }
    if (scaled)
        changed[2] = scaledVelocity(options, bytes[2]);
    // The span points into changed and is valid only until the caller reuses that buffer.
    return std::span<const std::uint8_t>(changed.data(), bytes.size());
}

} // namespace tonoscope::engine
