#pragma once
// What a route makes of a message on its way: the same bytes, a note moved by the
// route's transpose, or nothing when the route filters that kind out. Shared by the
// recorder thread and the JACK process callback, so it neither locks nor allocates.
#include <array>
#include <cstdint>
#include <span>

namespace tonoscope::engine {

// `filterBytes` as Route::filterBytes. A transposed note is written to `moved` and the
// result points there; a note moved outside 0..127 has no key to sound on and is dropped.
std::span<const std::uint8_t> routedMessage(std::int32_t transpose, std::span<const std::uint8_t> filterBytes,
                                            std::span<const std::uint8_t> bytes,
                                            std::array<std::uint8_t, 3> &moved) noexcept;

} // namespace tonoscope::engine
