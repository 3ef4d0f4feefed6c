#pragma once
// One line in the app log for a failure a screen catches and carries on
// after. An expected one (the engine refusing: a port gone, a send refused;
// the host declining a window request) is a warning without a trace; anything
// else is an error with the stack it was caught on.
#include <QString>

class AppLog;

// Call only inside a catch block: reads the exception being handled. Writes
// "<action> FAILED: <the error's text>" under `tag`.
void logCaughtFailure(AppLog &log, const QString &tag, const QString &action);
