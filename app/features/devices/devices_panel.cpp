/*
 * Runs the Devices panel's bookkeeping: which engine ports are listed, which ones the panel has
 * connected, and which inputs are loopbacks it made. load is the central pass. It lists the ports
 * again, judges MIDI access, redraws the screen, then runs the auto-connect switches. Port
 * changes, the virtual source, auto-connections, loopback edits and the refresh action all end in
 * it. Every coroutine holds a QPointer to the state and stops after any await that finds the state
 * gone. Calls started from signals or clicks go through _detach, so their errors reach the
 * uncaught handler.
 */
#include "features/devices/devices_panel.h"

#include "core/midi/engine_errors.h"
#include "core/midi/midi_client.h"
#include "features/shell/engine_refusal_text.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/language_follower.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "platform/worker_thread.h"

#include <QCoro/QCoroFuture>
#include <QVBoxLayout>

#include <memory>

namespace {
QCoro::Task<> connectPort(MIDIClient &client, PortSide side, PortId id)
{
    return side == PortSide::input ? client.connectInput(std::move(id)) : client.connectOutput(std::move(id));
}

QCoro::Task<> disconnectPort(MIDIClient &client, PortSide side, PortId id)
{
    return side == PortSide::input ? client.disconnectInput(std::move(id)) : client.disconnectOutput(std::move(id));
}
} // namespace

// The outer panel only hosts the state widget, full size with no margins; the logic lives in
// DevicesPanelState.
DevicesPanel::DevicesPanel(DevicesPanelServices services, QWidget *parent)
    : QWidget(parent), _state(new DevicesPanelState(std::move(services), this))
{
    setObjectName(QStringLiteral("panel-devices"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_state);
}

DevicesPanelState::DevicesPanelState(DevicesPanelServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services))
{
    _build();
    connect(&_services.portChanges, &PortChangeNotifier::changed, this, [this] { _detach(load()); });
    connect(&_services.virtualSource, &VirtualSourceController::changed, this, [this] {
        _rebuildSource();
        // The virtual source's change can alter the app's own ports, so the source row is redrawn
        // and the ports are listed again.
        _detach(load());
    });
    if (_services.autoConnector) {
        // The shell's periodic pass starts in step with the inputs switch, which starts on.
        _services.autoConnector->setEnabled(_autoConnectInputs);
        connect(_services.autoConnector, &InputAutoConnector::connected, this, &DevicesPanelState::_onAutoConnected);
    }
    followLanguage(this, _services.preferences, [this] { return _screen; }, [this] { _retranslate(); });
    // The first listing runs detached. Until it finishes, the screen built above shows empty port
    // lists.
    _detach(load());
}

// Qt drops the listeners with this object; nothing else to undo.
DevicesPanelState::~DevicesPanelState() = default;

void DevicesPanelState::_detach(QCoro::Task<> task)
{
    runDetached(std::move(task), _services.onUncaught);
}

void DevicesPanelState::_onAutoConnected(const QList<PortId> &ids)
{
    for (const PortId &id : ids)
        _connectedInputs.insert(id);
    // A new input has appeared: list it.
    _detach(load());
}

QCoro::Task<> DevicesPanelState::load()
{
    // The state may be deleted during any await below, so members are touched only after this
    // guard says it still lives.
    const QPointer<DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    // The check is copied so that the worker-thread lambda holds no reference into this object.
    const std::function<LinuxMidiAccess()> check = _services.accessCheck;
    const QList<PortInfo> inputs = co_await client.listInputs();
    const QList<PortInfo> outputs = co_await client.listOutputs();
    const bool loopback = co_await client.supportsLoopback();
    const MidiSystemState system = co_await client.midiSystem();
    // On JACK the engine knows whether its server is there; asking JACK from here would
    // open a second client in this process for nothing. Other checks may take a while,
    // so they run off the UI thread.
    const LinuxMidiAccess access =
        system.backend == QLatin1String("jack")
            ? (system.running ? LinuxMidiAccess::ok : LinuxMidiAccess::jackServerAway)
            : co_await runOnWorkerThread<LinuxMidiAccess>([check] { return check ? check() : LinuxMidiAccess::ok; });
    // Nothing is stored until all four engine answers and the access result are in, so a
    // half-updated listing is never drawn.
    if (!alive)
        co_return;
    _inputs = inputs;
    _outputs = outputs;
    _loopbackSupport = loopback;
    _access = access;
    // A refusal for want of a server is past once the server is back.
    if (_errorText && system.running && isNoServerRefusal(*_errorText))
        _errorText.reset();
    // The new list is drawn before auto-connecting and drawn again at the end, once the
    // connections have been recorded.
    _rebuild();
    if (_autoConnectInputs)
        co_await _connectAll(PortSide::input);
    if (!alive)
        co_return;
    if (_autoConnectOutputs)
        co_await _connectAll(PortSide::output);
    if (alive)
        _rebuild();
}

const QList<PortInfo> &DevicesPanelState::_ports(PortSide side) const
{
    return side == PortSide::input ? _inputs : _outputs;
}

QSet<PortId> &DevicesPanelState::_connected(PortSide side)
{
    return side == PortSide::input ? _connectedInputs : _connectedOutputs;
}

QCoro::Task<> DevicesPanelState::_connectAll(PortSide side)
{
    const QPointer<DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    const QList<PortInfo> ports = _ports(side);
    // The loop runs over a copy of the list, because a reload during an await may replace _inputs
    // or _outputs. The app's own inputs, and ports already in the set, are skipped.
    for (const PortInfo &port : ports) {
        if ((side == PortSide::input && port.isOwn()) || _connected(side).contains(port.id))
            continue;
        // A throw here ends the loop. Ports connected before it stay recorded, and the error goes
        // to whoever awaited.
        co_await connectPort(client, side, port.id);
        if (!alive)
            co_return;
        // A port is recorded only after the engine call returns, so a failed connect leaves it out
        // of the set.
        _connected(side).insert(port.id);
    }
}

QCoro::Task<> DevicesPanelState::_disconnectAll(PortSide side)
{
    const QPointer<DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    // The loop runs over a snapshot, because the set shrinks as ids are removed.
    const QList<PortId> snapshot = _connected(side).values();
    for (const PortId &id : snapshot) {
        co_await disconnectPort(client, side, id);
        if (!alive)
            co_return;
        _connected(side).remove(id);
    }
}

QCoro::Task<> DevicesPanelState::togglePort(PortSide side, PortId id)
{
    const QPointer<DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    // The choice comes from the panel's own set, not from the engine. The set changes only when
    // the engine call returns without throwing.
    if (_connected(side).contains(id)) {
        co_await disconnectPort(client, side, id);
        if (!alive)
            co_return;
        _connected(side).remove(id);
    } else {
        co_await connectPort(client, side, id);
        if (!alive)
            co_return;
        _connected(side).insert(id);
    }
    _rebuild();
}

QCoro::Task<> DevicesPanelState::_setAutoConnect(PortSide side, bool on)
{
    const QPointer<DevicesPanelState> alive(this);
    (side == PortSide::input ? _autoConnectInputs : _autoConnectOutputs) = on;
    // The shell's periodic pass must not bring inputs back behind the switch.
    if (side == PortSide::input && _services.autoConnector)
        _services.autoConnector->setEnabled(on);
    // The first redraw shows the switch's new state while the connections are still being made.
    _rebuild();
    if (on)
        co_await _connectAll(side);
    else
        co_await _disconnectAll(side);
    if (alive)
        _rebuild();
}

QCoro::Task<> DevicesPanelState::createLoopback()
{
    // A create or delete started while another one runs is dropped, not queued.
    if (_busy)
        co_return;
    const QPointer<DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    _busy = true;
    _errorText.reset();
    _rebuild();
    try {
        // The pair's id is remembered as a loopback input, which gives its row a delete button
        // when load redraws.
        const LoopbackPair pair = co_await client.createLoopback(ownSourceName);
        if (alive) {
            _loopbackInputs.insert(pair.id);
            // load runs inside the try, so its failures also end up in the error text rather than
            // escaping.
            co_await load();
        }
    } catch (const std::exception &error) {
        if (alive)
            _errorText = ::errorText(error);
    }
    if (!alive)
        co_return;
    _busy = false;
    _rebuild();
}

QCoro::Task<> DevicesPanelState::deleteLoopback(PortId id)
{
    if (_busy)
        co_return;
    const QPointer<DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    _busy = true;
    _errorText.reset();
    _rebuild();
    try {
        // The input side is closed before its pair goes away.
        if (_connectedInputs.contains(id)) {
            co_await client.disconnectInput(id);
            if (alive)
                _connectedInputs.remove(id);
        }
        if (alive) {
            // This step is skipped when the state died during the disconnect above.
            co_await client.removeLoopback(id);
            if (alive) {
                _loopbackInputs.remove(id);
                co_await load();
            }
        }
    } catch (const std::exception &error) {
        if (alive)
            _errorText = ::errorText(error);
    }
    if (!alive)
        co_return;
    _busy = false;
    _rebuild();
}
