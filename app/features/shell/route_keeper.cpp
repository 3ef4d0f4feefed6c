/*
 * Persists the user's routes in preferences and recreates them in the engine. Each edit method
 * copies the saved list, changes it and writes it back through store, which skips unchanged lists.
 * runPass lists ports and live routes, then makes each pending route whose two ports resolve. It
 * writes back the ids and names those ports have now. The timer keeps running only while a route
 * waits for a port or a pass failed. Routes the engine refused go into _refused and are skipped
 * for the rest of the run.
 */
#include "features/shell/route_keeper.h"

#include "core/diagnostics/app_log.h"
#include "core/midi/engine_errors.h"
#include "core/midi/midi_client.h"
#include "core/prefs/preferences_controller.h"

#include <QPointer>

#include <algorithm>

namespace {

const QString keeperTag = QStringLiteral("routes");

// Key for _refused; the newline separates the two ids, so "a" with "bc" and "ab" with "c" give
// different keys while ids hold no newline.
QString key(const SavedRoute &route)
{
    return route.fromId + QLatin1Char('\n') + route.toId;
}

// By id while that id is listed, else the one port that carries the last known name.
std::optional<PortInfo> resolve(const QList<PortInfo> &ports, const QString &id, const QString &name)
{
    for (const PortInfo &port : ports)
        if (port.id.value == id)
            return port;
    if (name.isEmpty())
        return std::nullopt;
    std::optional<PortInfo> found;
    for (const PortInfo &port : ports) {
        if (port.name != name)
            continue;
        // A second port with the same name makes the match ambiguous, so no port is picked.
        if (found)
            return std::nullopt;
        found = port;
    }
    return found;
}

} // namespace

RouteKeeper::RouteKeeper(MIDIClient &client, PreferencesController &preferences, AppLog &log,
                         UncaughtErrorHandler onError, QObject *parent)
    : QObject(parent), _client(client), _preferences(preferences), _log(log), _onError(std::move(onError))
{
    _timer.setInterval(intervalMs);
    connect(&_timer, &QTimer::timeout, this, [this] { runDetached(runPass(), _onError); });
}

void RouteKeeper::start()
{
    runDetached(runPass(), _onError);
}

QList<SavedRoute> RouteKeeper::saved() const
{
    return _preferences.prefs().routes;
}

void RouteKeeper::store(QList<SavedRoute> routes)
{
    // An unchanged list is not written, so a pass that made nothing causes no preferences update.
    if (routes == saved())
        return;
    runDetached(_preferences.update([routes](const AppPreferences &p) { return p.copyWith({.routes = routes}); }),
                _onError);
}

QList<SavedRoute> RouteKeeper::pending(const QList<RouteInfo> &live) const
{
    QList<SavedRoute> waiting;
    for (const SavedRoute &route : saved()) {
        const bool isLive = std::any_of(live.begin(), live.end(), [&](const RouteInfo &r) {
            return route.sameEnds(r.from.value, r.to.value);
        });
        if (!isLive)
            waiting.append(route);
    }
    return waiting;
}

void RouteKeeper::remember(SavedRoute route)
{
    QList<SavedRoute> routes = saved();
    // Dropping every route with the same ends first keeps one saved route per pair of ends; the
    // new one goes last.
    routes.removeIf([&](const SavedRoute &r) { return r.sameEnds(route.fromId, route.toId); });
    routes.append(std::move(route));
    store(routes);
}

void RouteKeeper::forget(const QString &fromId, const QString &toId)
{
    QList<SavedRoute> routes = saved();
    routes.removeIf([&](const SavedRoute &r) { return r.sameEnds(fromId, toId); });
    store(routes);
}

void RouteKeeper::changeOne(const QString &fromId, const QString &toId,
                            const std::function<void(SavedRoute &)> &change)
{
    QList<SavedRoute> routes = saved();
    // Every saved route with those ends is changed; with none, the list is written back unchanged
    // and store does nothing.
    for (SavedRoute &route : routes)
        if (route.sameEnds(fromId, toId))
            change(route);
    store(routes);
}

void RouteKeeper::setEnabled(const QString &fromId, const QString &toId, bool enabled)
{
    changeOne(fromId, toId, [enabled](SavedRoute &r) { r.enabled = enabled; });
}

void RouteKeeper::setTransform(const QString &fromId, const QString &toId, int transpose,
                               const RouteOptions &options)
{
    changeOne(fromId, toId, [&](SavedRoute &r) {
        r.transpose = transpose;
        r.options = options;
    });
}

QCoro::Task<> RouteKeeper::runPass()
{
    // A pass already awaiting will set the timer itself from its own result when it ends, so
    // stopping here is undone if routes still wait.
    if (_running || saved().isEmpty()) {
        _timer.stop();
        co_return;
    }
    _running = true;
    const QPointer<RouteKeeper> alive(this);
    bool made = false;
    bool waiting = false;
    try {
        // The client outlives the keeper; the keeper may go between two answers.
        MIDIClient &client = _client;
        const QList<PortInfo> inputs = co_await client.listInputs();
        const QList<PortInfo> outputs = co_await client.listOutputs();
        const QList<RouteInfo> live = co_await client.listRoutes();
        if (!alive)
            co_return;
        // Routes made in this pass get their ids and names updated in this copy, which is then
        // written once by store.
        QList<SavedRoute> routes = saved();
        for (const SavedRoute &original : pending(live)) {
            const auto from = resolve(inputs, original.fromId, original.fromName);
            const auto to = resolve(outputs, original.toId, original.toName);
            // A port not listed yet keeps the timer going for another try next second.
            if (!from || !to) {
                waiting = true;
                continue;
            }
            // A refused route is not retried this run and does not keep the timer running.
            if (_refused.contains(key(original)))
                continue;
            try {
                const QString id = co_await client.addRoute(from->id, to->id, original.transpose, original.options);
                // The route is made with the saved transpose and options; one saved as off is made
                // and then switched off.
                if (!original.enabled)
                    co_await client.setRouteEnabled(id, false);
                if (!alive)
                    co_return;
                _log.add(keeperTag, QStringLiteral("restored route %1 → %2").arg(from->name, to->name));
                made = true;
            } catch (const std::exception &error) {
                if (!alive)
                    co_return;
                // Remembering the refusal gives one log line per route instead of one per pass.
                _refused.insert(key(original));
                _log.add(keeperTag, QStringLiteral("saved route %1 → %2 not made again: %3")
                                        .arg(from->name, to->name, ::errorText(error)));
                continue;
            }
            // The port may have come back under a new id or name: keep what it is now.
            for (SavedRoute &route : routes) {
                if (route.sameEnds(original.fromId, original.toId)) {
                    route.fromId = from->id.value;
                    route.fromName = from->name;
                    route.toId = to->id.value;
                    route.toName = to->name;
                }
            }
        }
        store(routes);
    } catch (const std::exception &error) {
        if (alive)
            _log.add(keeperTag, QStringLiteral("route restore pass failed: ") + ::errorText(error));
        waiting = true;
    }
    if (!alive)
        co_return;
    _running = false;
    // For example, if one of two saved routes still waits for its output port, the timer keeps
    // running, and it stops after the pass that makes that route.
    if (waiting && !_timer.isActive())
        _timer.start();
    else if (!waiting)
        _timer.stop();
    if (made)
        emit changed();
}
