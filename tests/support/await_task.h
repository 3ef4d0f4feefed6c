#pragma once
// Tests wait for tasks with a time limit, so a hung coroutine fails its test
// instead of hanging the run.
#include "core/diagnostics/blocking_wait.h"

template <typename T>
T awaitTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    return waitForTask(std::move(task), timeout);
}
