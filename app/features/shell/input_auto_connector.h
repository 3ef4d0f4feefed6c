#pragma once
// Connects every new MIDI input once per run: one pass at once, then every two
// seconds. The app's own virtual source ("Tonoscope") is never connected, and
// an id that was tried is not tried again, also when connecting it failed.
//
// Threading: UI thread. Passes are not awaited and may overlap; the id is
// remembered before its connect request, so no id is connected twice.
#include "core/detached_task.h"
#include "core/midi_records.h"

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

private:
    MIDIClient &_client;
    UncaughtErrorHandler _onError;
    QTimer _timer;
    QSet<QString> _attempted;
};
