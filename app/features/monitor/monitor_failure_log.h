#pragma once
// The line the Monitor leaves in the app log for a failure it catches and
// carries on from. A refusal by the engine or the host (a gone port, a call
// the other side turned down, a method nobody answers) is expected: a warning
// without a trace. Anything else is a fault of this program: an error with
// the stack it was caught on.
#include <QString>

#include <exception>
#include <optional>

class AppLog;

// The tag of the Monitor's lines in the app log.
inline const QString monitorLogTag = QStringLiteral("monitor");

// The failure's own text: the engine's text, what() of other exceptions, "unknown error".
QString failureText(const std::exception_ptr &failure);
// "`what` FAILED: text" under monitorLogTag, as a warning or an error.
void logCaughtFailure(AppLog &log, const QString &what, const std::exception_ptr &failure);

// Which failures of work retried on a timer are news for the log: the first,
// one that reads differently from the last, and the first after a success.
// A failure that repeats every 200 ms says nothing new after its first line.
class RepeatedFailure
{
public:
    // True when this failure is news; it becomes the last one seen.
    bool isNews(const QString &text);
    void succeeded() { _last.reset(); }

private:
    std::optional<QString> _last;
};
