#pragma once
// Decodes one call's arguments, runs it on the engine and encodes the reply.
#include "engine.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tonoscope::engine {

// Control thread. Always gives exactly one reply (action byte and payload), whatever the input.
std::vector<std::uint8_t> runOperation(Engine *engine, std::int32_t functionId, std::span<const std::uint8_t> args);

} // namespace tonoscope::engine
