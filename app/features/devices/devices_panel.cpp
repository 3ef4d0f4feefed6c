#include "features/devices/devices_panel.h"

#include "core/midi/engine_errors.h"
#include "core/midi/midi_client.h"
#include "core/prefs/preferences_controller.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace {
// The check may open a JACK client, which can take a while when a server is
// starting or stopping; the UI thread only awaits the answer.
QFuture<LinuxMidiAccess> startAccessCheck(const std::function<LinuxMidiAccess()> &check)
{
    auto promise = std::make_shared<QPromise<LinuxMidiAccess>>();
    QFuture<LinuxMidiAccess> future = promise->future();
    promise->start();
    QThread *thread = QThread::create([promise, check] {
        promise->addResult(check ? check() : LinuxMidiAccess::ok);
        promise->finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return future;
}
} // namespace

DevicesPanel::DevicesPanel(DevicesPanelServices services, QWidget *parent)
    : QWidget(parent), _state(new _DevicesPanelState(std::move(services), this))
{
    setObjectName(QStringLiteral("panel-devices"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_state);
}

_DevicesPanelState::_DevicesPanelState(DevicesPanelServices services, QWidget *parent)
    : QWidget(parent), _services(std::move(services))
{
    _build();
    connect(&_services.portChanges, &PortChangeNotifier::changed, this, [this] { _detach(_load()); });
    connect(&_services.virtualSource, &VirtualSourceController::changed, this, [this] {
        _rebuildSource();
        _detach(_load());
    });
    if (_services.autoConnector) {
        _services.autoConnector->setEnabled(_autoConnectInputs);
        connect(_services.autoConnector, &InputAutoConnector::connected, this, &_DevicesPanelState::_onAutoConnected);
    }
    if (_services.preferences) {
        // Queued, so the window's language scope has changed before the texts are read.
        connect(_services.preferences, &PreferencesController::prefsChanged, this, &_DevicesPanelState::_retranslate,
                Qt::QueuedConnection);
    }
    _detach(_load());
}

// Qt drops the listeners with this object; nothing else to undo.
_DevicesPanelState::~_DevicesPanelState() = default;

void _DevicesPanelState::_detach(QCoro::Task<> task)
{
    runDetached(std::move(task), _services.onUncaught);
}

void _DevicesPanelState::_onAutoConnected(const QList<PortId> &ids)
{
    for (const PortId &id : ids)
        _connectedInputs.insert(id);
    // A new input has appeared: list it.
    _detach(_load());
}

QCoro::Task<> _DevicesPanelState::_load()
{
    const QPointer<_DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    const std::function<LinuxMidiAccess()> check = _services.accessCheck;
    const QList<PortInfo> inputs = co_await client.listInputs();
    const QList<PortInfo> outputs = co_await client.listOutputs();
    const bool loopback = co_await client.supportsLoopback();
    const LinuxMidiAccess access = co_await startAccessCheck(check);
    if (!alive)
        co_return;
    _inputs = inputs;
    _outputs = outputs;
    _loopbackSupport = loopback;
    _access = access;
    _rebuild();
    if (_autoConnectInputs)
        co_await _connectAllInputs();
    if (!alive)
        co_return;
    if (_autoConnectOutputs)
        co_await _connectAllOutputs();
    if (alive)
        _rebuild();
}

QCoro::Task<> _DevicesPanelState::_connectAllInputs()
{
    const QPointer<_DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    const QList<PortInfo> inputs = _inputs;
    for (const PortInfo &port : inputs) {
        if (port.name == ownSourceName || _connectedInputs.contains(port.id))
            continue;
        co_await client.connectInput(port.id);
        if (!alive)
            co_return;
        _connectedInputs.insert(port.id);
    }
}

QCoro::Task<> _DevicesPanelState::_connectAllOutputs()
{
    const QPointer<_DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    const QList<PortInfo> outputs = _outputs;
    for (const PortInfo &port : outputs) {
        if (_connectedOutputs.contains(port.id))
            continue;
        co_await client.connectOutput(port.id);
        if (!alive)
            co_return;
        _connectedOutputs.insert(port.id);
    }
}

QCoro::Task<> _DevicesPanelState::_disconnectAllInputs()
{
    const QPointer<_DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    const QList<PortId> snapshot = _connectedInputs.values();
    for (const PortId &id : snapshot) {
        co_await client.disconnectInput(id);
        if (!alive)
            co_return;
        _connectedInputs.remove(id);
    }
}

QCoro::Task<> _DevicesPanelState::_disconnectAllOutputs()
{
    const QPointer<_DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    const QList<PortId> snapshot = _connectedOutputs.values();
    for (const PortId &id : snapshot) {
        co_await client.disconnectOutput(id);
        if (!alive)
            co_return;
        _connectedOutputs.remove(id);
    }
}

QCoro::Task<> _DevicesPanelState::_toggleInput(PortId id)
{
    const QPointer<_DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    if (_connectedInputs.contains(id)) {
        co_await client.disconnectInput(id);
        if (!alive)
            co_return;
        _connectedInputs.remove(id);
    } else {
        co_await client.connectInput(id);
        if (!alive)
            co_return;
        _connectedInputs.insert(id);
    }
    _rebuild();
}

QCoro::Task<> _DevicesPanelState::_toggleOutput(PortId id)
{
    const QPointer<_DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    if (_connectedOutputs.contains(id)) {
        co_await client.disconnectOutput(id);
        if (!alive)
            co_return;
        _connectedOutputs.remove(id);
    } else {
        co_await client.connectOutput(id);
        if (!alive)
            co_return;
        _connectedOutputs.insert(id);
    }
    _rebuild();
}

QCoro::Task<> _DevicesPanelState::_setAutoConnectInputs(bool on)
{
    const QPointer<_DevicesPanelState> alive(this);
    _autoConnectInputs = on;
    // The shell's periodic pass must not bring inputs back behind the switch.
    if (_services.autoConnector)
        _services.autoConnector->setEnabled(on);
    _rebuild();
    if (on)
        co_await _connectAllInputs();
    else
        co_await _disconnectAllInputs();
    if (alive)
        _rebuild();
}

QCoro::Task<> _DevicesPanelState::_setAutoConnectOutputs(bool on)
{
    const QPointer<_DevicesPanelState> alive(this);
    _autoConnectOutputs = on;
    _rebuild();
    if (on)
        co_await _connectAllOutputs();
    else
        co_await _disconnectAllOutputs();
    if (alive)
        _rebuild();
}

QCoro::Task<> _DevicesPanelState::_createLoopback()
{
    if (_busy)
        co_return;
    const QPointer<_DevicesPanelState> alive(this);
    MIDIClient &client = _services.client;
    _busy = true;
    _errorText.reset();
    _rebuild();
    try {
        const LoopbackPair pair = co_await client.createLoopback(ownSourceName);
        if (alive) {
            _loopbackInputs.insert(pair.id);
            co_await _load();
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

QCoro::Task<> _DevicesPanelState::_deleteLoopback(PortId id)
{
    if (_busy)
        co_return;
    const QPointer<_DevicesPanelState> alive(this);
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
            co_await client.removeLoopback(id);
            if (alive) {
                _loopbackInputs.remove(id);
                co_await _load();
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
