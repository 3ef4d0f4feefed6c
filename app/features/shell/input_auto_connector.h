#pragma once
// Connects every new MIDI input once per run: one pass at once, then every two
// seconds. The engine's own ports (the virtual source, loopbacks) are never connected, and
// an id that was tried is not tried again, also when connecting it failed.
// The Devices panel's "connect inputs automatically" switch pauses and resumes
// it, and learns from `connected` which inputs it opened.
//
// Threading: UI thread. Passes are not awaited and may overlap; the id is
// remembered before its connect request, so no id is connected twice.
#include "core/diagnostics/detached_task.h"
#include "core/midi/midi_records.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>

class MIDIClient;

class InputAutoConnector : public QObject
{
    Q_OBJECT
public:
    static constexpr int intervalMs = 2000;

    InputAutoConnector(MIDIClient &client, UncaughtErrorHandler onError, QObject *parent = nullptr);
    void start();
    QCoro::Task<> runPass();
    const QSet<QString> &attempted() const { return _attempted; }
    // A paused connector skips its passes; resuming starts one at once.
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);

signals:
    // After a pass that connected inputs, also when it stopped at a failure.
    void connected(const QList<PortId> &ids);

private:
    MIDIClient &_client;
    UncaughtErrorHandler _onError;
    QTimer _timer;
    QSet<QString> _attempted;
    bool _enabled = true;
};
