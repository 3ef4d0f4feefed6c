/*
 * Keeps the Routing panel's data and runs its engine operations as coroutines. Adding, switching,
 * editing options and removing each call the MIDI client, mirror the change into the route keeper
 * when there is one, then reload through load. load replaces the port and route lists, recomputes
 * the pending saved routes, keeps the chosen ports while they are still listed and calls _rebuild.
 * Port changes and keeper changes also start a reload. Each coroutine holds a QPointer to the
 * state and checks it after awaiting, since the widget may be destroyed while a call is in flight.
 */
#include "features/routing/routing_panel.h"

#include "core/midi/engine_errors.h"
#include "core/midi/midi_client.h"
#include "features/shell/caught_failure.h"
#include "features/shell/engine_refusal_text.h"
#include "features/shell/language_follower.h"
#include "features/routing/route_editor_dialog.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/route_keeper.h"
#include "features/shell/port_labels.h"
#include "l10n/app_localizations.h"

#include <QStackedWidget>

#include <algorithm>
#include <QVBoxLayout>

namespace {
// The chosen port stays chosen while a port with the same id and name is
// listed; otherwise the first listed port is chosen.
std::optional<PortInfo> keepChoice(const std::optional<PortInfo> &chosen, const QList<PortInfo> &ports)
{
    if (chosen && ports.contains(*chosen))
        return chosen;
    // With no ports the choice is cleared, which leaves the Add button disabled in _rebuild.
    if (ports.isEmpty())
        return std::nullopt;
    return ports.first();
}
} // namespace

// The panel is only a zero-margin wrapper; everything lives in the state widget, reached through
// state().
RoutingPanel::RoutingPanel(RoutingPanelServices services, QWidget *parent)
    : QWidget(parent), _state(new RoutingPanelState(std::move(services), this))
{
    setObjectName(QStringLiteral("panel-routing"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_state);
}

RoutingPanelState::RoutingPanelState(RoutingPanelServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services))
{
    _build();
    // Each notification starts its own detached reload; reloads are not merged, so several may
    // overlap and the last one to finish sets the lists.
    connect(&_services.portChanges, &PortChangeNotifier::changed, this, [this] { _detach(load()); });
    if (_services.keeper)
        connect(_services.keeper, &RouteKeeper::changed, this, [this] { _detach(load()); });
    followLanguage(this, _services.preferences, [this] { return _pages; }, [this] { _retranslate(); });
    // The first load; until it finishes _loading stays true and the progress page is shown.
    _detach(load());
}

void RoutingPanelState::_detach(QCoro::Task<> task)
{
    // The task runs with no awaiting caller; a failure that escapes it goes to onUncaught.
    runDetached(std::move(task), _services.onUncaught);
}

QString RoutingPanelState::routeNames(const RouteInfo &route) const
{
    // A saved route waiting for its port knows the name that port last had.
    QString lastFrom;
    QString lastTo;
    // If several saved routes share these ends, the last one in _pending supplies the names.
    for (const SavedRoute &saved : _pending) {
        if (saved.sameEnds(route.from.value, route.to.value)) {
            lastFrom = saved.fromName;
            lastTo = saved.toName;
        }
    }
    const AppLocalizations &texts = l10n(this);
    const auto name = [&texts](const QList<PortInfo> &ports, const PortId &id, const QString &lastName) {
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const PortInfo &port) { return port.id == id; });
        // A listed port, or an unlisted one with no remembered name, goes through portNamer; only
        // an unlisted port with a saved name shows that name. Example: output gone, saved toName
        // "Synth" gives "<input label> → Synth".
        return listed || lastName.isEmpty() ? portNamer(ports, texts)(id.value) : lastName;
    };
    return name(_inputs, route.from, lastFrom) + arrow + name(_outputs, route.to, lastTo);
}

QString RoutingPanelState::shownErrorText() const
{
    if (!_errorText)
        return QString();
    const AppLocalizations &texts = l10n(this);
    // Inputs and outputs are joined so the refusal text can name a port on either side.
    return engineRefusalText(*_errorText, portNamer(_inputs + _outputs, texts), texts);
}

void RoutingPanelState::_refused(const QString &action)
{
    // Valid only inside a catch block: std::current_exception is the failure being handled.
    _errorText = failureText(std::current_exception());
    if (_services.log)
        logCaughtFailure(*_services.log, QStringLiteral("routing"), action);
    _rebuild();
}

QCoro::Task<> RoutingPanelState::load()
{
    const QPointer<RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    const QList<PortInfo> inputs = co_await client.listInputs();
    const QList<PortInfo> outputs = co_await client.listOutputs();
    const QList<RouteInfo> routes = co_await client.listRoutes();
    if (!alive)
        co_return;
    _inputs = inputs;
    _outputs = outputs;
    _routes = routes;
    // Without a keeper nothing is pending, so only engine routes are listed.
    _pending = _services.keeper ? _services.keeper->pending(routes) : QList<SavedRoute>();
    _source = keepChoice(_source, inputs);
    _target = keepChoice(_target, outputs);
    // _loading is cleared before _rebuild so the screen page replaces the progress page.
    _loading = false;
    _rebuild();
}

QCoro::Task<> RoutingPanelState::addRoute()
{
    // Nothing is added until both ports are chosen; the Add button is disabled in that case as
    // well.
    if (!_source || !_target)
        co_return;
    const QPointer<RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    // The ports are copied before awaiting, so a dropdown change during the call does not alter
    // what the keeper records.
    const PortInfo from = *_source;
    const PortInfo to = *_target;
    // The earlier refusal is cleared and the screen redrawn before the call, so the help text
    // returns while it runs.
    _errorText.reset();
    _rebuild();
    try {
        co_await client.addRoute(from.id, to.id);
        // The keeper records the route with both port names only after the engine has accepted it.
        if (alive && _services.keeper)
            _services.keeper->remember({from.id.value, from.name, to.id.value, to.name});
        if (alive)
            co_await load();
    } catch (...) {
        if (alive)
            _refused(QStringLiteral("add route"));
    }
}

QCoro::Task<> RoutingPanelState::_toggleRoute(RouteInfo route, bool on)
{
    const QPointer<RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    _errorText.reset();
    _rebuild();
    try {
        // A saved route waiting for its port is switched where it is kept.
        if (!route.id.isEmpty())
            co_await client.setRouteEnabled(route.id, on);
        // The keeper is updated only after the engine call returns, so a refusal leaves the kept
        // state as it was.
        if (alive && _services.keeper)
            _services.keeper->setEnabled(route.from.value, route.to.value, on);
        if (alive)
            co_await load();
    } catch (...) {
        if (alive) {
            _refused(QStringLiteral("switch route"));
            // The switch goes back to what the engine holds.
            _detach(load());
        }
    }
}

QCoro::Task<> RoutingPanelState::_removeRoute(RouteInfo route)
{
    const QPointer<RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    // A route with no id is a pending saved route; for it only the keeper forgets the pair of
    // ends.
    if (!route.id.isEmpty())
        co_await client.removeRoute(route.id);
    if (alive && _services.keeper)
        _services.keeper->forget(route.from.value, route.to.value);
    if (alive)
        co_await load();
}

void RoutingPanelState::editRoute(const RouteInfo &route)
{
    // The dialog is a child of the state and deletes itself when closed; open() shows it without
    // blocking this call.
    auto *dialog = new RouteEditorDialog(routeNames(route), route.transpose, route.options, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The route is captured by value, so the options apply to the route as it was when the dialog
    // opened, even if a reload happened meanwhile.
    connect(dialog, &QDialog::accepted, this, [this, dialog, route] {
        _detach(applyTransform(route, dialog->transpose(), dialog->options()));
    });
    dialog->open();
}

QCoro::Task<> RoutingPanelState::applyTransform(RouteInfo route, int transpose, RouteOptions options)
{
    const QPointer<RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    _errorText.reset();
    _rebuild();
    try {
        // For a pending saved route the new transpose and options go only to the keeper.
        if (!route.id.isEmpty())
            co_await client.setRouteTransform(route.id, transpose, options);
        if (alive && _services.keeper)
            _services.keeper->setTransform(route.from.value, route.to.value, transpose, options);
        if (alive)
            co_await load();
    } catch (...) {
        if (alive)
            _refused(QStringLiteral("edit route"));
    }
}
