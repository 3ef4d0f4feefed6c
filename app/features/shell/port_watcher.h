#pragma once
// Notices ports that come and go while the window is in use (a program started, a device
// plugged in, a JACK server back), and routes the engine switched off by itself, and tells
// every panel that lists them through the shell's port-change notifier, as when the
// application becomes active. It asks the engine for both port lists, the routes and its
// MIDI system once a second, and for the routes alone four times a second (a route the
// engine switched off for a feedback loop should not look alive for a second; the route
// list is one small engine call), and notifies only on a change.
//
// Threading: UI thread; a pass that takes longer than the interval is not overlapped.
#include "core/midi/midi_records.h"
#include "features/shell/caught_failure.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QTimer>

#include <optional>

class AppLog;
class MIDIClient;
class PortChangeNotifier;

class PortWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int intervalMs = 1000;
    static constexpr int routesIntervalMs = 250;

    enum class Scope { everything, routes };

    PortWatcher(MIDIClient &client, PortChangeNotifier &notifier, AppLog &log, QObject *parent = nullptr);
    void start();
    // A routes pass before the first whole pass has nothing to compare with and does nothing.
    QCoro::Task<> runPass(Scope scope = Scope::everything);

private:
    struct Seen {
        QList<PortInfo> inputs;
        QList<PortInfo> outputs;
        MidiSystemState system;
        QStringList routes; // id, enabled, why off
        bool operator==(const Seen &) const;
    };

    MIDIClient &_client;
    PortChangeNotifier &_notifier;
    AppLog &_log;
    RepeatedFailure _failures;
    QTimer _timer;
    std::optional<Seen> _seen;
    bool _running = false;
    int _ticks = 0;
};
