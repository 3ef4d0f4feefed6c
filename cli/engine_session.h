#pragma once
// The engine as the CLI's commands use it: one bound EngineClient, a way to
// wait for an engine call on the Qt event loop, and a clean stop on Ctrl+C or
// SIGTERM.
#include "bridge/engine_binding.h"
#include "bridge/engine_client.h"

#include "core/diagnostics/blocking_wait.h"

#include <chrono>
#include <optional>
#include <string_view>

class EngineSession
{
public:
    // Binds the engine; throws when it cannot.
    EngineSession();

    EngineClient &client() { return _client; }

    // Runs one engine call to its end and gives its result; rethrows its error.
    template <typename T>
    T await(QCoro::Task<T> task)
    {
        return waitForTask(std::move(task));
    }

    // Keeps the event loop running for `duration` (none: until interrupted).
    // Returns early, with true, when Ctrl+C or SIGTERM arrived.
    bool waitFor(std::optional<std::chrono::milliseconds> duration);
    bool interrupted() const;

private:
    EngineBinding _binding;
    EngineClient _client{_binding};
};

// "--seconds S" and "--count N" style option values.
double parsePositiveNumber(std::string_view option, std::string_view text);
