#pragma once
// Fire-and-forget coroutines. Work that nobody awaits (a timer's pass, a
// listener's save) runs through runDetached, so an error it does not handle
// itself still reaches the UI engine's log as an uncaught error.
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class AppLog;

// Receives the text of an error that escaped a detached task.
using UncaughtErrorHandler = std::function<void(const QString &error)>;

// The tag of the uncaught-error lines in the log.
inline const QString uncaughtErrorTag = QStringLiteral("uncaught");

void runDetached(QCoro::Task<> task, UncaughtErrorHandler onError);

// The one way an uncaught error is logged: an error line under
// uncaughtErrorTag with the error, a line break and the stack trace. Called
// while the error is being handled (as runDetached calls its handler), the
// trace is where the error was thrown if it is a TracedError.
void logUncaughtError(AppLog &log, const QString &error);
// A handler that logs through logUncaughtError; `log` must outlive the task.
UncaughtErrorHandler uncaughtErrorLogger(AppLog &log);
