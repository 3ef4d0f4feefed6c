#include "features/routing/routing_panel.h"

#include "core/midi/engine_errors.h"
#include "core/midi/midi_client.h"
#include "features/shell/caught_failure.h"
#include "features/shell/engine_refusal_text.h"
#include "features/shell/language_follower.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/port_labels.h"
#include "l10n/app_localizations.h"

#include <QStackedWidget>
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
    connect(&_services.portChanges, &PortChangeNotifier::changed, this, [this] { _detach(load()); });
    followLanguage(this, _services.preferences, [this] { return _pages; }, [this] { _retranslate(); });
    _detach(load());
}

void RoutingPanelState::_detach(QCoro::Task<> task)
{
    runDetached(std::move(task), _services.onUncaught);
}

QString RoutingPanelState::routeNames(const RouteInfo &route) const
{
    const AppLocalizations &texts = l10n(this);
    return portNamer(_inputs, texts)(route.from.value) + arrow + portNamer(_outputs, texts)(route.to.value);
}

QString RoutingPanelState::shownErrorText() const
{
    if (!_errorText)
        return QString();
    const AppLocalizations &texts = l10n(this);
    return engineRefusalText(*_errorText, portNamer(_inputs + _outputs, texts), texts);
}

void RoutingPanelState::_refused(const QString &action)
{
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
    _source = keepChoice(_source, inputs);
    _target = keepChoice(_target, outputs);
    _loading = false;
    _rebuild();
}

QCoro::Task<> RoutingPanelState::addRoute()
{
    if (!_source || !_target)
        co_return;
    const QPointer<RoutingPanelState> alive(this);
    MIDIClient &client = _services.client;
    const PortId from = _source->id;
    const PortId to = _target->id;
    _errorText.reset();
    _rebuild();
    try {
        co_await client.addRoute(from, to);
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
        co_await client.setRouteEnabled(route.id, on);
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
    co_await client.removeRoute(route.id);
    if (alive)
        co_await load();
}
