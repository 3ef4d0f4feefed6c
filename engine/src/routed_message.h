#pragma once
// What a route makes of a message on its way: the same bytes, a changed copy (a note
// moved by the route's transpose, a channel remapped, a velocity scaled), or nothing when
// the route does not pass that message. Shared by the recorder thread and the JACK
// process callback, so it neither locks nor allocates.
#include <tonoscope/wire/records.h>

#include <array>
#include <cstdint>
#include <span>

namespace tonoscope::engine {

// The route type bit a message belongs to, by its status byte (as the Monitor's chips
// sort it); 0 for bytes that do not start with a status byte.
std::uint8_t routeTypeOf(std::uint8_t status) noexcept;

// `filterBytes` as Route::filterBytes. A changed message is written to `changed` and the
// result points there; a note moved outside 0..127 has no key to sound on and is dropped.
// Channel options leave system messages (SysEx, clock, …) alone; type options decide those.
std::span<const std::uint8_t> routedMessage(std::int32_t transpose, std::span<const std::uint8_t> filterBytes,
                                            const wire::RouteOptionsDto &options,
                                            std::span<const std::uint8_t> bytes,
                                            std::array<std::uint8_t, 3> &changed) noexcept;

} // namespace tonoscope::engine
