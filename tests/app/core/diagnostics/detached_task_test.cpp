#include "core/diagnostics/app_log.h"
#include "core/diagnostics/detached_task.h"
#include "core/midi/engine_errors.h"

#include "file_contents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <chrono>
#include <stdexcept>

namespace {
QCoro::Task<> failLater(std::exception_ptr error)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    std::rethrow_exception(error);
}

bool logShows(const AppLog &log, const QString &text)
{
    const QDeadlineTimer deadline(3000);
    while (!fileText(log.path()).contains(text)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
} // namespace

// Every detached task that fails leaves one uncaught-error line: the error, a
// line break and the stack trace.
TEST(DetachedTaskTest, EscapedErrorsAreLoggedWithTheirTrace)
{
    QTemporaryDir dir;
    AppLog log(dir.path());
    log.init();
    const struct {
        std::exception_ptr error;
        const char *text;
    } cases[] = {
        {std::make_exception_ptr(std::runtime_error("disk full")), "disk full"},
        {std::make_exception_ptr(EngineError(QStringLiteral("no such port"))), "no such port"},
        {std::make_exception_ptr(42), "unknown error"},
    };
    for (const auto &c : cases) {
        runDetached(failLater(c.error), uncaughtErrorLogger(log));
        const QString expected = QStringLiteral("[uncaught] ERROR: ") + QString::fromUtf8(c.text) + QStringLiteral("\n#0 ");
        EXPECT_TRUE(logShows(log, expected))
            << c.text << "\n" << fileText(log.path()).toStdString();
    }
}
