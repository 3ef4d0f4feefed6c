#pragma once
// The calling thread's stack as text, one frame a line, for error lines in the log.
#include <QString>

QString stackTrace();

// Return addresses taken with backtrace() as text, one frame a line ("#0 …"),
// the innermost first.
QString stackFramesText(void *const *frames, int count);
