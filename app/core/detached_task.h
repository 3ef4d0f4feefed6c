#pragma once
// Fire-and-forget coroutines. Work that nobody awaits (a timer's pass, a
// listener's save) runs through runDetached, so an error it does not handle
// itself still reaches the UI engine's log as an uncaught error.
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// Receives the text of an error that escaped a detached task.
using UncaughtErrorHandler = std::function<void(const QString &error)>;

void runDetached(QCoro::Task<> task, UncaughtErrorHandler onError);
