#pragma once
// The Monitor panel's long-lived state: the event buffer the table shows, the
// polling cycle that fills it from the engine, the port-name caches, the data
// of the live views (clock tempo, controller values, active notes, statistics),
// the modes (live, frozen, viewing a file) and the commands on them.
//
// Threading: UI thread only. Engine calls are awaited one after another inside
// a cycle; every change of a cycle is applied in one step after the last answer,
// announced through the signals below so the table updates incrementally.
#include "core/diagnostics/detached_task.h"
#include "core/logfile/log_date_time.h"
#include "core/logfile/midi_log.h"
#include "core/midi/midi_records.h"
#include "core/prefs/preferences.h"
#include "features/monitor/monitor_columns.h"
#include "features/monitor/monitor_filters.h"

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
#include <deque>
#include <map>
#include <optional>
#include <span>

class FileDialogService;
class MIDIClient;

class _MonitorPanelState : public QObject
{
    Q_OBJECT
public:
    static constexpr int bufferCap = 5000;
    static constexpr int clockIntervalCap = 48;
    static constexpr int pollPeriodMs = 200;

    // How much one cycle asks of the engine: `lastEvents` is asked for `batch`
    // events at a time while the answers come back full, up to `perCycle`
    // events in all. {50, 50} is the classic one-request cycle.
    struct PollLimits {
        int batch = 1000;
        int perCycle = 5000;
    };

    _MonitorPanelState(MIDIClient &client, FileDialogService *fileDialogs, const MonitorPrefs &prefs,
                       UncaughtErrorHandler onError, QObject *parent);
    ~_MonitorPanelState() override;

    // Loads the port names, starts the timer and runs the first cycle at once.
    void start();
    void setPollLimits(PollLimits limits) { _limits = limits; }
    PollLimits pollLimits() const { return _limits; }

    QCoro::Task<> _poll();
    QCoro::Task<> _loadPortNames();
    QCoro::Task<> _maybeReloadPortNames(QSet<QString> ids);
    QString _resolveName(const QString &id) const;
    void _clearAll();
    QCoro::Task<> _panic();
    // Saves the whole buffer as a log file, or as a CSV table.
    QCoro::Task<> _save(bool csv);
    QCoro::Task<> _open();
    // Saves one System Exclusive message's bytes as a .syx file.
    QCoro::Task<> _saveSysex(RecordedEvent event);

    // Modes.
    bool frozen() const { return _frozen; }
    void setFrozen(bool frozen);
    const std::optional<QString> &viewedFileName() const { return _viewedFileName; }
    // Shows a log file's events (file order) and times; the live data is put
    // aside the first time.
    void _viewFile(const QString &name, MidiLog log);
    void _closeFile();

    // Selection.
    const RecordedEvent *_selectedEvent() const;
    std::optional<std::int64_t> selectedSeq() const { return _selectedSeq; }
    void setSelectedSeq(std::optional<std::int64_t> seq);

    // Filters. They change only what the table shows; the buffer, the
    // statistics and saved files always cover every buffered event. The
    // filtered list is recomputed only after the buffer or a filter changed.
    const MonitorFilters &filters() const { return _filters; }
    // `event` is one of the buffer's: its search texts are kept with it.
    bool passesFilters(const RecordedEvent &event) const;
    const QList<const RecordedEvent *> &_filteredEvents() const;
    bool _matchesSearch(const RecordedEvent &event) const;
    QStringList _uniqueValues(_FilterColumn column) const;
    int _activeFilterCount() const { return _filters.activeCount(); }
    bool _hasActiveFilters() const { return _activeFilterCount() >= 1; }
    void _clearAllFilters();
    void setChannelEnabled(int channel, bool enabled);
    // The "All" box: empties the enabled channels, then enables all sixteen when `checked`.
    void setAllChannels(bool checked);
    void setTypeEnabled(_EventType type, bool enabled);
    // Stores the text trimmed and in lower case.
    void setSearchQuery(const QString &text);
    // An empty value removes the column's filter.
    void setColumnFilter(_FilterColumn column, const QString &value);
    bool filtersExpanded() const { return _filtersExpanded; }
    void setFiltersExpanded(bool expanded);
    bool liveViewShown() const { return _liveViewShown; }
    void setLiveViewShown(bool shown);

    // Texts of one event, with the current preferences.
    QString _time(std::int64_t seq) const;
    QString _eventLine(const RecordedEvent &event) const;
    QString describe(const RecordedEvent &event) const;

    const MonitorPrefs &prefs() const { return _prefs; }
    void setPrefs(const MonitorPrefs &prefs);

    std::optional<double> _bpm() const;
    const std::optional<QString> &statusMessage() const { return _statusMessage; }
    void setStatusMessage(const std::optional<QString> &message);

    // Columns.
    const ColumnWidths &columnWidths() const { return _columnWidths; }
    // Adds `delta` to a column's width, kept within the handle's limits.
    void resizeColumn(ColumnKey key, double delta);
    const ColumnSet &visibleColumns() const { return _visibleColumns; }
    // Recomputes the optional columns that fit `width`; true when the set changed.
    bool layoutFor(double width);

    const std::deque<RecordedEvent> &buffer() const { return _buffer; }
    const QHash<std::int64_t, LogDateTime> &arrivalTimes() const { return _arrivalTimes; }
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
    // How long the last applied cycle took in all (engine answers included)
    // and in its one UI update; for benchmarks and diagnostics.
    struct CycleTiming {
        qint64 cycleNs = 0;
        qint64 applyNs = 0;
    };
    CycleTiming lastCycleTiming() const { return _lastCycleTiming; }

signals:
    // `count` events were put at the front of the buffer.
    void eventsPrepended(int count);
    // The last `count` events are about to leave the buffer.
    void tailAboutToBeTrimmed(int count);
    // The buffer was replaced or emptied as a whole (Clear, a file, filters).
    void bufferReset();
    void selectionChanged();
    // Anything shown may have changed: statistics, status, mode, tempo.
    void changed();
    // A polling cycle applied its answers; `received` events came from the engine.
    void cycleApplied(int received);
    void columnsChanged();
    void prefsChanged();
    // A filter changed: the shown events are recomputed as a whole.
    void filtersChanged();
    // The filter section opened or closed, or the live view was shown or hidden.
    void sectionsChanged();

private:
    void _apply(bool routesChanged, QHash<QString, QString> routeTargets, const QList<RecordedEvent> &received,
                EngineStats stats, QList<ActiveNote> notes);
    void _insertLive(const QList<RecordedEvent> &received);
    void _applyFilters(MonitorFilters filters);
    // Port names or display options changed what events read as.
    void _textsChanged();
    // What the search looks in: the hex bytes, and the lower-case texts.
    struct SearchTexts {
        QString hex;
        QString text;
    };
    const SearchTexts &_searchTexts(const RecordedEvent &event) const;

    MIDIClient &_client;
    FileDialogService *_fileDialogs;
    MonitorPrefs _prefs;
    UncaughtErrorHandler _onError;
    PollLimits _limits;
    QTimer _timer;

    std::deque<RecordedEvent> _buffer; // newest first
    std::int64_t _sequenceCursor = 0;
    QHash<std::int64_t, LogDateTime> _arrivalTimes;
    std::optional<std::int64_t> _selectedSeq;
    QList<double> _clockIntervals;
    std::optional<QDateTime> _lastClockTime;
    std::optional<EngineStats> _statistics;
    std::optional<QString> _statusMessage;
    QList<ActiveNote> _activeNotes;
    std::map<int, int> _controllerValues;
    QHash<QString, QString> _portNames;
    QHash<QString, QString> _routeTargets;
    QSet<QString> _lookedUpIds;
    bool _polling = false;
    bool _loadingNames = false;
    bool _frozen = false;
    std::optional<QString> _viewedFileName;
    std::optional<std::deque<RecordedEvent>> _savedLiveBuffer;
    std::optional<QHash<std::int64_t, LogDateTime>> _savedLiveArrivalTimes;
    ColumnWidths _columnWidths;
    ColumnSet _visibleColumns;
    QElapsedTimer _cycleClock;
    CycleTiming _lastCycleTiming;
    MonitorFilters _filters = MonitorFilters::all();
    bool _filtersExpanded = false;
    bool _liveViewShown = true;
    mutable std::optional<QList<const RecordedEvent *>> _filtered;
    // Each buffered event's search texts, built once; dropped with the event.
    // Keyed by the event itself: the buffer never moves its events, and a log
    // file may hold the same sequence number twice.
    mutable QHash<const RecordedEvent *, SearchTexts> _searchCache;
};

// "Roland-1234.syx": the maker named by the message (spaces as "_") or "SysEx", "-" and the sequence number.
QString suggestedSysexName(const RecordedEvent &event);
