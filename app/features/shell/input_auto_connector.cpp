#include "input_auto_connector.h"

#include "core/midi_client.h"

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

QCoro::Task<> InputAutoConnector::runPass()
{
    const QPointer<InputAutoConnector> alive(this);
    try {
        const QList<PortInfo> inputs = co_await _client.listInputs();
        for (const PortInfo &port : inputs) {
            if (!alive)
                co_return;
            if (port.name == QLatin1String("Tonoscope") || _attempted.contains(port.id.value))
                continue;
            _attempted.insert(port.id.value);
            co_await _client.connectInput(port.id);
        }
    } catch (const std::exception &) {
        // A failing pass ends quietly; the next pass tries the ids not yet attempted.
    }
}
