#include "core/diagnostics/detached_task.h"

#include "core/diagnostics/app_log.h"
#include "core/diagnostics/traced_error.h"

namespace {
QCoro::Task<> guarded(QCoro::Task<> task, UncaughtErrorHandler onError)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        if (onError)
            onError(QString::fromUtf8(error.what()));
    } catch (...) {
        if (onError)
            onError(QStringLiteral("unknown error"));
    }
}
} // namespace

void runDetached(QCoro::Task<> task, UncaughtErrorHandler onError)
{
    // The guard's own task is dropped at once; QCoro keeps the frame alive
    // until the coroutine finishes.
    guarded(std::move(task), std::move(onError));
}

void logUncaughtError(AppLog &log, const QString &error)
{
    log.error(uncaughtErrorTag, error + QLatin1Char('\n') + handledErrorTrace());
}

UncaughtErrorHandler uncaughtErrorLogger(AppLog &log)
{
    return [&log](const QString &error) { logUncaughtError(log, error); };
}
