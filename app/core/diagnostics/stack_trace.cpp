#include "core/diagnostics/stack_trace.h"

#include <QStringList>

#include <execinfo.h>

#include <cstdlib>

QString stackTrace()
{
    void *frames[48];
    const int count = backtrace(frames, 48);
    char **symbols = backtrace_symbols(frames, count);
    if (symbols == nullptr)
        return QStringLiteral("(no stack trace)");
    QStringList lines;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i)
        lines.append(QStringLiteral("#%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i])));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}
