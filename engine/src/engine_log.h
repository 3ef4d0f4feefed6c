#pragma once
// The engine's diagnostics: each line goes to standard error, where the command-line
// companion and a terminal show it, and to the host's log hook, so the application's
// log keeps it for a support report.
#include "tonoscope_engine.h"

#include <cstdint>
#include <string>

namespace tonoscope::engine {

enum class LogLevel : std::int32_t {
    info = TONOSCOPE_ENGINE_LOG_INFO,
    warning = TONOSCOPE_ENGINE_LOG_WARNING, // an expected failure: a port gone, a send refused
    error = TONOSCOPE_ENGINE_LOG_ERROR,     // a failure the engine did not expect
};

using LogHook = void (*)(std::int32_t level, const char *line);

// Any thread.
void setLogHook(LogHook hook) noexcept;

// Control and recorder threads only, never a MIDI callback: it writes and calls the
// host, either of which may block.
void say(LogLevel level, const std::string &line);

} // namespace tonoscope::engine
