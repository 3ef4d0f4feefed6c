#include "input_auto_connector.h"

#include "core/midi/midi_client.h"

#include <QPointer>

InputAutoConnector::InputAutoConnector(MIDIClient &client, UncaughtErrorHandler onError, QObject *parent)
    : QObject(parent), _client(client), _onError(std::move(onError))
{
    _timer.setInterval(intervalMs);
    connect(&_timer, &QTimer::timeout, this, [this] { runDetached(runPass(), _onError); });
}

void InputAutoConnector::start()
{
    runDetached(runPass(), _onError);
    _timer.start();
}

void InputAutoConnector::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (enabled && _timer.isActive())
        runDetached(runPass(), _onError);
}

QCoro::Task<> InputAutoConnector::runPass()
{
    if (!_enabled)
        co_return;
    const QPointer<InputAutoConnector> alive(this);
    QList<PortId> connectedNow;
    try {
        const QList<PortInfo> inputs = co_await _client.listInputs();
        for (const PortInfo &port : inputs) {
            // Pausing stops a pass that is under way, too.
            if (!alive || !_enabled)
                break;
            // The engine's own ports are known by what they are: another program's port may
            // well be called "Tonoscope" too.
            if (port.isOwn() || _attempted.contains(port.id.value))
                continue;
            _attempted.insert(port.id.value);
            co_await _client.connectInput(port.id);
            connectedNow.append(port.id);
        }
    } catch (const std::exception &) {
        // A failing pass ends quietly; the next pass tries the ids not yet attempted.
    }
    if (alive && !connectedNow.isEmpty())
        emit connected(connectedNow);
}
