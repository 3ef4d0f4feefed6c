/*
 * Installs SIGINT and SIGTERM handlers that only set one process-wide atomic flag, then binds the
 * engine. After that, waitFor can keep the Qt event loop running until a deadline or that flag.
 * Nothing here ever clears the flag, so after Ctrl+C every later waitFor returns true at once,
 * without entering the loop.
 */
#include "engine_session.h"

#include "command.h"

#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

namespace {
std::atomic<bool> stopRequested{false};

extern "C" void requestStop(int)
{
    stopRequested.store(true);
}
} // namespace

EngineSession::EngineSession()
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    _binding.bind();
}

bool EngineSession::interrupted() const
{
    return stopRequested.load();
}

bool EngineSession::waitFor(std::optional<std::chrono::milliseconds> duration)
{
    QEventLoop loop;
    // Signal handlers may only set a flag; the loop looks at it often enough
    // that Ctrl+C feels immediate.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop] {
        if (stopRequested.load())
            loop.quit();
    });
    watch.start();
    QTimer end;
    end.setSingleShot(true);
    if (duration) {
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        end.start(*duration);
    }
    if (!stopRequested.load())
        loop.exec();
    return stopRequested.load();
}

double parsePositiveNumber(std::string_view option, std::string_view text)
{
    const std::string value(text);
    char *end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // strtod must use up the whole text, so "5s" and "" are refused. The test !(number > 0) also
    // refuses NaN.
    if (value.empty() || end != value.c_str() + value.size() || !(number > 0))
        throw UsageError(std::string(option) + " needs a number above 0, not \"" + value + "\"");
    return number;
}
