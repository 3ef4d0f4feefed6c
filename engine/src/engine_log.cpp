/*
 * Writes each diagnostic line to standard error, then passes it with its level to the host's hook
 * if one is set.
 */
#include "engine_log.h"

#include <atomic>
#include <cstdio>

namespace tonoscope::engine {

namespace {
std::atomic<LogHook> logHook{nullptr};
} // namespace

void setLogHook(LogHook hook) noexcept
{
    logHook.store(hook);
}

void say(LogLevel level, const std::string &line)
{
    std::fprintf(stderr, "tonoscope engine: %s\n", line.c_str());
    // The hook is loaded once into a local, so one that another thread swaps meanwhile is either
    // called or skipped as a whole.
    if (const LogHook hook = logHook.load())
        hook(static_cast<std::int32_t>(level), line.c_str());
}

} // namespace tonoscope::engine
