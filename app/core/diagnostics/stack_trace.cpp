/*
 * Captures up to 48 return addresses with backtrace() and renders them as numbered lines;
 * stackFramesText also renders addresses captured earlier.
 */
#include "core/diagnostics/stack_trace.h"

#include <QStringList>

#include <execinfo.h>

#include <cstdlib>

QString stackTrace()
{
    void *frames[48];
    const int count = backtrace(frames, 48);
    // Frame 0 is this function.
    return stackFramesText(frames + 1, count - 1);
}

QString stackFramesText(void *const *frames, int count)
{
    // No frames, or a failed symbol lookup, gives the placeholder text instead of an empty trace.
    char **symbols = count > 0 ? backtrace_symbols(frames, count) : nullptr;
    if (symbols == nullptr)
        return QStringLiteral("(no stack trace)");
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("#%1 %2").arg(i).arg(QString::fromLocal8Bit(symbols[i])));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}
