#pragma once
// The calling thread's stack as text, one frame a line, for error lines in the log.
#include <QString>

QString stackTrace();
