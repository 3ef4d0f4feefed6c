#include "features/routing/routing_panel.h"

#include "core/midi/engine_errors.h"
#include "core/midi/midi_client.h"
#include "core/prefs/preferences_controller.h"
#include "features/shell/port_change_notifier.h"

#include <QVBoxLayout>

namespace {
// The chosen port stays chosen while a port with the same id and name is
// listed; otherwise the first listed port is chosen.
std::optional<PortInfo> keepChoice(const std::optional<PortInfo> &chosen, const QList<PortInfo> &ports)
{
    if (chosen && ports.contains(*chosen))
        return chosen;
    if (ports.isEmpty())
        return std::nullopt;
    return ports.first();
}
} // namespace

RoutingPanel::RoutingPanel(RoutingPanelServices services, QWidget *parent)
    : QWidget(parent), _state(new _RoutingPanelState(std::move(services), this))
{
    setObjectName(QStringLiteral("panel-routing"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_state);
}

_RoutingPanelState::_RoutingPanelState(RoutingPanelServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services))
{
    _build();
    connect(&_services.portChanges, &PortChangeNotifier::changed, this, [this] { _detach(_load()); });
    if (_services.preferences) {
        // Queued, so the window's language scope has changed before the texts are read.
        connect(_services.preferences, &PreferencesController::prefsChanged, this, &_RoutingPanelState::_retranslate,
                Qt::QueuedConnection);
    }
    _detach(_load());
}

void _RoutingPanelState::_detach(QCoro::Task<> task)
{
    runDetached(std::move(task), _services.onUncaught);
}

QString _RoutingPanelState::routeNames(const RouteInfo &route) const
{
    const auto name = [](const QList<PortInfo> &ports, const PortId &id) {
        for (const PortInfo &port : ports) {
            if (port.id == id)
                return port.name;
        }
        return id.value;
    };
    return name(_inputs, route.from) + arrow + name(_outputs, route.to);
}

QCoro::Task<> _RoutingPanelState::_load()
{
    const QPointer<_RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    const QList<PortInfo> inputs = co_await client.listInputs();
    const QList<PortInfo> outputs = co_await client.listOutputs();
    const QList<RouteInfo> routes = co_await client.listRoutes();
    if (!alive)
        co_return;
    _inputs = inputs;
    _outputs = outputs;
    _routes = routes;
    _source = keepChoice(_source, inputs);
    _target = keepChoice(_target, outputs);
    _loading = false;
    _rebuild();
}

QCoro::Task<> _RoutingPanelState::_addRoute()
{
    if (!_source || !_target)
        co_return;
    const QPointer<_RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    const PortId from = _source->id;
    const PortId to = _target->id;
    _errorText.reset();
    _rebuild();
    try {
        co_await client.addRoute(from, to);
        if (alive)
            co_await _load();
    } catch (const std::exception &error) {
        if (alive) {
            _errorText = ::errorText(error);
            _rebuild();
        }
    }
}

QCoro::Task<> _RoutingPanelState::_toggleRoute(RouteInfo route, bool on)
{
    const QPointer<_RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    _errorText.reset();
    _rebuild();
    try {
        co_await client.setRouteEnabled(route.id, on);
        if (alive)
            co_await _load();
    } catch (const std::exception &error) {
        if (alive) {
            _errorText = ::errorText(error);
            _rebuild();
        }
    }
}

QCoro::Task<> _RoutingPanelState::_removeRoute(RouteInfo route)
{
    const QPointer<_RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    co_await client.removeRoute(route.id);
    if (alive)
        co_await _load();
}
