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

// Outside the anonymous namespace and never inlined, so a trace can name them.
[[gnu::noinline]] void throwEngineErrorFromItsThrowSite()
{
    throw EngineError(QStringLiteral("the port went away"));
}

[[gnu::noinline]] void throwRuntimeErrorFromItsThrowSite()
{
    throw std::runtime_error("the disk went away");
}

namespace {
QCoro::Task<> failLaterThrough(void (*thrower)())
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    thrower();
}
} // namespace

// By the time the guard logs an error, the stack has unwound to it. The program's own
// errors (EngineError here) bring the stack of their throw site; any other error gets
// the stack of the code that logs it.
TEST(DetachedTaskTest, OwnErrorsAreLoggedWithTheirThrowSite)
{
    QTemporaryDir dir;
    AppLog log(dir.path());
    log.init();
    const struct {
        void (*thrower)();
        const char *text;
        const char *shown;
        const char *notShown;
    } cases[] = {
        {throwEngineErrorFromItsThrowSite, "the port went away", "throwEngineErrorFromItsThrowSite", "logUncaughtError"},
        {throwRuntimeErrorFromItsThrowSite, "the disk went away", "logUncaughtError", "throwRuntimeErrorFromItsThrowSite"},
    };
    for (const auto &c : cases) {
        runDetached(failLaterThrough(c.thrower), uncaughtErrorLogger(log));
        ASSERT_TRUE(logShows(log, QString::fromUtf8(c.text))) << c.text;
        // The cases run one after the other: the last entry is this case's.
        const QString text = fileText(log.path());
        const QString trace = text.mid(text.lastIndexOf(QString::fromUtf8(c.text)));
        EXPECT_TRUE(trace.contains(QString::fromUtf8(c.shown))) << c.text << "\n" << trace.toStdString();
        EXPECT_FALSE(trace.contains(QString::fromUtf8(c.notShown))) << c.text << "\n" << trace.toStdString();
    }
}
