#pragma once
// Runs a QCoro task to its end on a nested event loop and gives its result,
// rethrowing the task's error. For code with no event loop of its own to
// return to: the command-line companion and tests. With a timeout, a task
// still running then fails the wait with TaskTimeout instead of hanging.
#include "core/diagnostics/traced_error.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

class TaskTimeout : public std::runtime_error, public TracedError
{
public:
    TaskTimeout() : std::runtime_error("task did not finish in time") {}
};

template <typename T>
T waitForTask(QCoro::Task<T> task, std::optional<std::chrono::milliseconds> timeout = std::nullopt)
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
    if (!done) {
        if (timeout)
            QTimer::singleShot(*timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done)
        throw TaskTimeout();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
