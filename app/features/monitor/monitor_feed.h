#pragma once
// The Monitor's feed from the engine: a polling cycle every 200 ms that takes
// the events recorded since the last one, the statistics and the sounding
// notes; the port names events are shown with and the targets of the routes
// they went on; the clock tempo and the controller values of the live views;
// and the engine commands of the toolbar (Panic, and the engine's part of Clear).
//
// Threading: UI thread only. Engine calls are awaited one after another inside
// a cycle; every change of a cycle is applied in one step after the last answer.
#include "core/diagnostics/detached_task.h"
#include "core/midi/midi_display.h"
#include "core/midi/midi_records.h"
#include "core/midi/stream_decoder.h"
#include "features/shell/caught_failure.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>

class AppLog;
class MIDIClient;

class MonitorFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr int clockIntervalCap = 48;
    static constexpr int pollPeriodMs = 200;

    // How much one cycle asks of the engine: `lastEvents` is asked for `batch`
    // events at a time while the answers come back full, up to `perCycle`
    // events in all. {50, 50} is the classic one-request cycle.
    struct PollLimits {
        int batch = 1000;
        int perCycle = 5000;
    };

    // How long the last applied cycle took in all (engine answers included)
    // and in its one UI update; for benchmarks and diagnostics.
    struct CycleTiming {
        qint64 cycleNs = 0;
        qint64 applyNs = 0;
    };

    MonitorFeed(MIDIClient &client, AppLog &log, QObject *parent);
    ~MonitorFeed() override;

    // Loads the port names, starts the timer and runs the first cycle at once.
    void start();
    void setPollLimits(PollLimits limits) { _limits = limits; }
    PollLimits pollLimits() const { return _limits; }

    QCoro::Task<> poll();
    QCoro::Task<> loadPortNames();
    // Loads the names again for identifiers neither named nor looked up before.
    QCoro::Task<> maybeReloadPortNames(QSet<QString> ids);
    QString resolveName(const QString &id) const;
    // What a live event's destination column says: its destination's name,
    // or the targets of the enabled routes from its source.
    QString destinationName(const RecordedEvent &event) const;

    QCoro::Task<> panic();
    // Forgets the tempo, controller values, notes and statistics without a
    // signal (the caller announces the clear); the cursor and names stay.
    void clearFigures();
    // Asks the engine to forget its recorded events.
    void clearEngineEvents();

    // The clock's tempo and steadiness while clock messages keep coming (none for two
    // seconds: no clock).
    std::optional<ClockSteadiness> clock() const;
    // The running MIDI Time Code while it keeps coming (none for two seconds: none).
    std::optional<Timecode> timecode() const;
    std::int64_t sequenceCursor() const { return _sequenceCursor; }
    const QList<double> &clockIntervals() const { return _clockIntervals; }
    const std::optional<QDateTime> &lastClockTime() const { return _lastClockTime; }
    const std::optional<EngineStats> &statistics() const { return _statistics; }
    const QList<ActiveNote> &activeNotes() const { return _activeNotes; }
    const std::map<int, int> &controllerValues() const { return _controllerValues; }
    const QHash<QString, QString> &portNames() const { return _portNames; }
    const QHash<QString, QString> &routeTargets() const { return _routeTargets; }
    const QSet<QString> &lookedUpIds() const { return _lookedUpIds; }
    bool isPolling() const { return _polling; }
    CycleTiming lastCycleTiming() const { return _lastCycleTiming; }

signals:
    // A cycle's new events, oldest first; sent while the cycle is applied.
    void eventsReceived(const QList<RecordedEvent> &events);
    // Port names changed what events read as.
    void namesChanged();
    // Statistics, notes, tempo, controller values or names may have changed.
    void changed();
    // A polling cycle applied its answers; `received` events came from the engine.
    void cycleApplied(int received);
    // A command's outcome for the status line.
    void statusReported(const QString &message);

private:
    void _apply(bool routesChanged, QHash<QString, QString> routeTargets, const QList<RecordedEvent> &received,
                EngineStats stats, QList<ActiveNote> notes);
    // The log hears of a failure that lasts once, not five times a second.
    void _pollFailed(const std::exception_ptr &failure);

    MIDIClient &_client;
    AppLog &_log;
    UncaughtErrorHandler _onError;
    PollLimits _limits;
    QTimer _timer;
    std::int64_t _sequenceCursor = 0;
    QList<double> _clockIntervals;
    std::optional<QDateTime> _lastClockTime;
    // Only timecode messages go through it: the status line's running time.
    MidiStreamDecoder _timecodeReader;
    std::optional<QDateTime> _lastTimecodeTime;
    std::optional<EngineStats> _statistics;
    QList<ActiveNote> _activeNotes;
    std::map<int, int> _controllerValues;
    QHash<QString, QString> _portNames;
    QHash<QString, QString> _routeTargets;
    QSet<QString> _lookedUpIds;
    bool _polling = false;
    bool _loadingNames = false;
    QElapsedTimer _cycleClock;
    CycleTiming _lastCycleTiming;
    RepeatedFailure _pollFailure;
};
