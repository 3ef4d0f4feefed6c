#pragma once
// The engine as the CLI's commands use it: one bound EngineClient, a way to
// wait for an engine call on the Qt event loop, and a clean stop on Ctrl+C or
// SIGTERM.
#include "bridge/engine_binding.h"
#include "bridge/engine_client.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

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
        QEventLoop loop;
        bool done = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
        auto runner = [&]() -> QCoro::Task<> {
            try {
                if constexpr (std::is_void_v<T>)
                    co_await std::move(task);
                else
                    result = co_await std::move(task);
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
            loop.quit();
        };
        auto running = runner();
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*result);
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
