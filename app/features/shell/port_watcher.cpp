/*
 * Polls the MIDI client on a timer and raises the shell's port-change counter when what it sees
 * differs from the last successful pass. A whole pass reads inputs, outputs, the MIDI system and
 * the routes. A routes pass copies the last snapshot and rereads only the routes. The first
 * successful whole pass only records a baseline. Failed passes go through _failures, so a repeated
 * failure is not logged on every tick.
 */
#include "features/shell/port_watcher.h"

#include "core/diagnostics/detached_task.h"
#include "core/midi/midi_client.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/port_labels.h"

#include <QPointer>

bool PortWatcher::Seen::operator==(const Seen &other) const
{
    return sameListing(inputs, other.inputs) && sameListing(outputs, other.outputs) && system == other.system &&
           routes == other.routes;
}

PortWatcher::PortWatcher(MIDIClient &client, PortChangeNotifier &notifier, AppLog &log, QObject *parent)
    : QObject(parent), _client(client), _notifier(notifier), _log(log)
{
    _timer.setInterval(routesIntervalMs);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // With 1000 and 250 ms, every fourth tick (4, 8, 12, ...) runs a whole pass and the three
        // ticks between only reread routes.
        const bool whole = ++_ticks % (intervalMs / routesIntervalMs) == 0;
        runDetached(runPass(whole ? Scope::everything : Scope::routes), uncaughtErrorLogger(_log));
    });
}

void PortWatcher::start()
{
    runDetached(runPass(), uncaughtErrorLogger(_log));
    _timer.start();
}

QCoro::Task<> PortWatcher::runPass(Scope scope)
{
    if (_running || (scope == Scope::routes && !_seen))
        co_return;
    _running = true;
    const QPointer<PortWatcher> alive(this);
    AppLog &log = _log; // outlives the watcher
    MIDIClient &client = _client; // so does the client; the watcher may go between two answers
    std::optional<Seen> now;
    std::exception_ptr failure;
    try {
        Seen seen;
        if (scope == Scope::everything) {
            seen.inputs = co_await client.listInputs();
            seen.outputs = co_await client.listOutputs();
            seen.system = co_await client.midiSystem();
        } else {
            seen = *_seen;
            seen.routes.clear();
        }
        for (const RouteInfo &route : co_await client.listRoutes())
            seen.routes << route.id + (route.enabled ? QStringLiteral(" on ") : QStringLiteral(" off ")) + route.haltReason;
        now = std::move(seen);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the watcher was destroyed while awaiting, no member may be touched, _running included.
    if (!alive)
        co_return;
    _running = false;
    if (!now) {
        // Asked again and again: the first failure is worth a line, its repeats are not.
        if (_failures.isNews(failureText(failure)))
            logCaughtFailure(log, QStringLiteral("shell"), QStringLiteral("watch MIDI ports"), failure);
        co_return;
    }
    _failures.succeeded();
    // On the first snapshot _seen is empty, so changed is false and nothing is notified.
    const bool changed = _seen && !(*_seen == *now);
    _seen = std::move(now);
    if (changed)
        _notifier.increment();
}
