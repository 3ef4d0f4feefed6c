#include "features/monitor/monitor_feed.h"

#include "core/diagnostics/app_log.h"
#include "core/midi/midi_client.h"
#include "core/midi/midi_display.h"
#include "l10n/app_localizations.h"

#include <QPointer>

#include <algorithm>
#include <span>

namespace {
const QString monitorTag = QStringLiteral("monitor");

// For each source with enabled routes: the destinations' names in route order.
QHash<QString, QString> routeTargetsOf(const QList<RouteInfo> &routes, const QHash<QString, QString> &names)
{
    QHash<QString, QString> targets;
    for (const RouteInfo &route : routes) {
        if (!route.enabled)
            continue;
        const QString name = names.value(route.to.value, route.to.value);
        auto found = targets.find(route.from.value);
        if (found == targets.end())
            targets.insert(route.from.value, name);
        else
            *found += QStringLiteral(", ") + name;
    }
    return targets;
}

bool targetsDiffer(const QHash<QString, QString> &next, const QHash<QString, QString> &current)
{
    if (next.size() != current.size())
        return true;
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        const auto found = current.constFind(it.key());
        if (found == current.cend() || *found != it.value())
            return true;
    }
    return false;
}
} // namespace

MonitorFeed::MonitorFeed(MIDIClient &client, AppLog &log, QObject *parent)
    : QObject(parent), _client(client), _log(log), _onError(uncaughtErrorLogger(log))
{
    _timer.setInterval(pollPeriodMs);
    connect(&_timer, &QTimer::timeout, this, [this] { runDetached(poll(), _onError); });
}

// A cycle or name reload still under way finishes in the engine client; it
// finds this feed gone after its next answer and drops what it got.
MonitorFeed::~MonitorFeed()
{
    _timer.stop();
}

void MonitorFeed::start()
{
    runDetached(loadPortNames(), _onError);
    _timer.start();
    runDetached(poll(), _onError);
}

QCoro::Task<> MonitorFeed::poll()
{
    if (_polling)
        co_return;
    _polling = true;
    _cycleClock.start();
    const QPointer<MonitorFeed> alive(this);
    std::exception_ptr failure;
    try {
        const QList<RouteInfo> routes = co_await _client.listRoutes();
        if (!alive)
            co_return;
        QHash<QString, QString> targets = routeTargetsOf(routes, _portNames);
        const bool routesChanged = targetsDiffer(targets, _routeTargets);

        // Drain: ask again while the answers come back full, so a busy port
        // cannot leave the cursor ever further behind.
        QList<RecordedEvent> received;
        std::int64_t since = _sequenceCursor;
        const PollLimits limits = _limits;
        for (;;) {
            const int ask = std::min(limits.batch, limits.perCycle - int(received.size()));
            QList<RecordedEvent> batch = co_await _client.lastEvents(since, ask);
            if (!alive)
                co_return;
            const bool full = batch.size() >= ask;
            if (!batch.isEmpty())
                since = batch.last().seq;
            received.append(std::move(batch));
            if (!full || received.size() >= limits.perCycle)
                break;
        }

        QSet<QString> ids;
        for (const RecordedEvent &event : received) {
            ids.insert(event.source);
            ids.insert(event.destination);
        }
        runDetached(maybeReloadPortNames(std::move(ids)), _onError);

        EngineStats stats = co_await _client.stats();
        if (!alive)
            co_return;
        QList<ActiveNote> notes = co_await _client.activeNotes();
        if (!alive)
            co_return;
        _apply(routesChanged, std::move(targets), received, std::move(stats), std::move(notes));
    } catch (...) {
        // The panel keeps its last data; the next tick tries again.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure)
        _pollFailed(failure);
    _polling = false;
}

void MonitorFeed::_pollFailed(const std::exception_ptr &failure)
{
    if (_pollFailure.isNews(failureText(failure)))
        logCaughtFailure(_log, monitorTag, QStringLiteral("poll"), failure);
}

void MonitorFeed::_apply(bool routesChanged, QHash<QString, QString> routeTargets, const QList<RecordedEvent> &received,
                         EngineStats stats, QList<ActiveNote> notes)
{
    QElapsedTimer applyClock;
    applyClock.start();
    _pollFailure.succeeded();
    if (routesChanged)
        _routeTargets = std::move(routeTargets);
    if (!received.isEmpty()) {
        _sequenceCursor = received.last().seq;
        for (const RecordedEvent &event : received) {
            if (!event.raw.empty() && event.raw[0] == 0xF8) {
                _lastClockTime = QDateTime::currentDateTime();
                if (event.deltaMs > 0) {
                    _clockIntervals.append(event.deltaMs);
                    if (_clockIntervals.size() > clockIntervalCap)
                        _clockIntervals.removeFirst();
                }
            }
            if (!event.raw.empty() && (event.raw[0] == 0xF1 || event.raw[0] == 0xF0)) {
                const auto before = _timecodeReader.lastTimecode();
                _timecodeReader.read(event.source, event.raw, event.arrivalUs);
                const auto after = _timecodeReader.lastTimecode();
                if (after && (!before || after->time != before->time || after->timeUs != before->timeUs))
                    _lastTimecodeTime = QDateTime::currentDateTime();
            }
            if (event.kind == QLatin1String("control_change") && event.raw.size() >= 3)
                _controllerValues[event.raw[1]] = event.raw[2];
        }
        emit eventsReceived(received);
    }
    _activeNotes = std::move(notes);
    _statistics = std::move(stats);
    emit changed();
    _lastCycleTiming = CycleTiming{_cycleClock.nsecsElapsed(), applyClock.nsecsElapsed()};
    emit cycleApplied(int(received.size()));
}

QCoro::Task<> MonitorFeed::loadPortNames()
{
    const QPointer<MonitorFeed> alive(this);
    try {
        const QList<PortInfo> inputs = co_await _client.listInputs();
        if (!alive)
            co_return;
        const QList<PortInfo> outputs = co_await _client.listOutputs();
        if (!alive)
            co_return;
        for (const PortInfo &port : inputs)
            _portNames.insert(port.id.value, port.name);
        for (const PortInfo &port : outputs)
            _portNames.insert(port.id.value, port.name);
        emit namesChanged();
        emit changed();
    } catch (...) {
        // Identifiers without a name are shown as they are.
        if (alive)
            logCaughtFailure(_log, monitorTag, QStringLiteral("port names"));
    }
}

QCoro::Task<> MonitorFeed::maybeReloadPortNames(QSet<QString> ids)
{
    QSet<QString> missing;
    for (const QString &id : ids) {
        if (!id.isEmpty() && !_portNames.contains(id) && !_lookedUpIds.contains(id))
            missing.insert(id);
    }
    if (missing.isEmpty())
        co_return;
    _lookedUpIds.unite(missing);
    if (_loadingNames)
        co_return;
    _loadingNames = true;
    const QPointer<MonitorFeed> alive(this);
    co_await loadPortNames();
    if (!alive)
        co_return;
    for (auto it = _lookedUpIds.begin(); it != _lookedUpIds.end();) {
        if (_portNames.contains(*it))
            it = _lookedUpIds.erase(it);
        else
            ++it;
    }
    _loadingNames = false;
}

QString MonitorFeed::resolveName(const QString &id) const
{
    const auto found = _portNames.constFind(id);
    return found == _portNames.cend() ? id : *found;
}

QString MonitorFeed::destinationName(const RecordedEvent &event) const
{
    return event.destination.isEmpty() ? _routeTargets.value(event.source) : resolveName(event.destination);
}

QCoro::Task<> MonitorFeed::panic()
{
    const QPointer<MonitorFeed> alive(this);
    const int sent = co_await _client.panic();
    if (alive)
        emit statusReported(l10n(this).monitorPanicSent(sent));
}

void MonitorFeed::clearFigures()
{
    _clockIntervals.clear();
    _lastClockTime.reset();
    _timecodeReader.reset();
    _lastTimecodeTime.reset();
    _statistics.reset();
    _activeNotes.clear();
    _controllerValues.clear();
}

void MonitorFeed::clearEngineEvents()
{
    // The monitor's own data is already gone; an engine that cannot clear
    // changes nothing of what is shown.
    runDetached(
        [](MIDIClient &client, AppLog &log) -> QCoro::Task<> {
            try {
                co_await client.clearEvents();
            } catch (...) {
                logCaughtFailure(log, monitorTag, QStringLiteral("clearEvents"));
            }
        }(_client, _log),
        _onError);
}

std::optional<ClockSteadiness> MonitorFeed::clock() const
{
    if (!_lastClockTime || _lastClockTime->msecsTo(QDateTime::currentDateTime()) > 2000)
        return std::nullopt;
    return clockSteadiness(std::span<const double>(_clockIntervals.constData(), std::size_t(_clockIntervals.size())));
}

std::optional<Timecode> MonitorFeed::timecode() const
{
    if (!_lastTimecodeTime || !_timecodeReader.lastTimecode() ||
        _lastTimecodeTime->msecsTo(QDateTime::currentDateTime()) > 2000)
        return std::nullopt;
    return _timecodeReader.lastTimecode()->time;
}
