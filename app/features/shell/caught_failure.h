#pragma once
// One line in the app log for a failure a screen catches and carries on
// after. An expected one (the engine refusing: a port gone, a send refused;
// the host declining a window request) is a warning without a trace; anything
// else is a fault of this program: an error with the stack it was caught on.
#include <QString>

#include <exception>
#include <optional>

class AppLog;

// The failure's own text: the engine's text, what() of other exceptions, "unknown error".
QString failureText(const std::exception_ptr &failure);

// Writes "<action> FAILED: <the failure's text>" under `tag`. The default
// failure is the one being handled, so inside a catch block it can be left out.
void logCaughtFailure(AppLog &log, const QString &tag, const QString &action,
                      const std::exception_ptr &failure = std::current_exception());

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
