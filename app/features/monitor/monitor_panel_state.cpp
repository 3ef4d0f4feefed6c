#include "features/monitor/monitor_panel_state.h"

#include "core/midi/event_line.h"
#include "core/midi/midi_client.h"
#include "core/midi/midi_display.h"

#include <QDateTime>

_MonitorPanelState::_MonitorPanelState(MIDIClient &client, FileDialogService *fileDialogs, const MonitorPrefs &prefs,
                                       UncaughtErrorHandler onError, QObject *parent)
    : QObject(parent), _client(client), _fileDialogs(fileDialogs), _prefs(prefs), _onError(std::move(onError)),
      _visibleColumns{ColumnKey::time, ColumnKey::seq, ColumnKey::source, ColumnKey::dest}
{
    _timer.setInterval(pollPeriodMs);
    connect(&_timer, &QTimer::timeout, this, [this] { runDetached(_poll(), _onError); });
    const auto bufferChanged = [this] { _filtered.reset(); };
    connect(this, &_MonitorPanelState::eventsPrepended, this, bufferChanged);
    connect(this, &_MonitorPanelState::tailAboutToBeTrimmed, this, bufferChanged);
    connect(this, &_MonitorPanelState::bufferReset, this, [this] {
        _filtered.reset();
        _searchCache.clear();
    });
}

// A cycle or name reload still under way finishes in the engine client; it
// finds this state gone after its next answer and drops what it got.
_MonitorPanelState::~_MonitorPanelState()
{
    _timer.stop();
}

void _MonitorPanelState::start()
{
    runDetached(_loadPortNames(), _onError);
    _timer.start();
    runDetached(_poll(), _onError);
}

QString _MonitorPanelState::_resolveName(const QString &id) const
{
    const auto found = _portNames.constFind(id);
    return found == _portNames.cend() ? id : *found;
}

void _MonitorPanelState::_clearAll()
{
    _buffer.clear();
    _arrivalTimes.clear();
    _selectedSeq.reset();
    _clockIntervals.clear();
    _lastClockTime.reset();
    _statistics.reset();
    _activeNotes.clear();
    _controllerValues.clear();
    _statusMessage.reset();
    emit bufferReset();
    emit selectionChanged();
    emit changed();
    // The monitor's own data is already gone; an engine that cannot clear
    // changes nothing of what is shown.
    runDetached(
        [](MIDIClient &client) -> QCoro::Task<> {
            try {
                co_await client.clearEvents();
            } catch (...) {
            }
        }(_client),
        _onError);
}

void _MonitorPanelState::setFrozen(bool frozen)
{
    if (_frozen == frozen)
        return;
    _frozen = frozen;
    emit changed();
}

void _MonitorPanelState::_viewFile(const QString &name, MidiLog log)
{
    if (!_viewedFileName) {
        _savedLiveBuffer = std::move(_buffer);
        _savedLiveArrivalTimes = std::move(_arrivalTimes);
    }
    _viewedFileName = name;
    _frozen = true;
    _statusMessage.reset();
    _buffer.clear();
    _arrivalTimes.clear();
    for (LoggedEvent &logged : log.events) {
        if (logged.time)
            _arrivalTimes.insert(logged.event.seq, *logged.time);
        _buffer.push_back(std::move(logged.event));
    }
    emit bufferReset();
    emit selectionChanged();
    emit changed();
}

void _MonitorPanelState::_closeFile()
{
    _viewedFileName.reset();
    _frozen = false;
    _buffer = _savedLiveBuffer ? std::move(*_savedLiveBuffer) : std::deque<RecordedEvent>();
    _arrivalTimes = _savedLiveArrivalTimes ? std::move(*_savedLiveArrivalTimes) : QHash<std::int64_t, LogDateTime>();
    _savedLiveBuffer.reset();
    _savedLiveArrivalTimes.reset();
    emit bufferReset();
    emit selectionChanged();
    emit changed();
}

const RecordedEvent *_MonitorPanelState::_selectedEvent() const
{
    if (!_selectedSeq)
        return nullptr;
    for (const RecordedEvent &event : _buffer) {
        if (event.seq == *_selectedSeq)
            return &event;
    }
    return nullptr;
}

void _MonitorPanelState::setSelectedSeq(std::optional<std::int64_t> seq)
{
    if (_selectedSeq == seq)
        return;
    _selectedSeq = seq;
    emit selectionChanged();
}

QString _MonitorPanelState::_time(std::int64_t seq) const
{
    const auto found = _arrivalTimes.constFind(seq);
    return found == _arrivalTimes.cend() ? QString() : found->clockText();
}

QString _MonitorPanelState::_eventLine(const RecordedEvent &event) const
{
    const auto found = _arrivalTimes.constFind(event.seq);
    const QString arrival = found == _arrivalTimes.cend() ? QString() : found->clockText();
    return eventLine(event, arrival, _resolveName(event.source), _prefs.middleC3, _prefs.programFromOne);
}

QString _MonitorPanelState::describe(const RecordedEvent &event) const
{
    return describeEvent(event.kind, event.raw, _prefs.middleC3, event.note, _prefs.programFromOne, event.velocity);
}

void _MonitorPanelState::setPrefs(const MonitorPrefs &prefs)
{
    if (_prefs == prefs)
        return;
    _prefs = prefs;
    _textsChanged();
    emit prefsChanged();
}

std::optional<double> _MonitorPanelState::_bpm() const
{
    if (!_lastClockTime || _lastClockTime->msecsTo(QDateTime::currentDateTime()) > 2000)
        return std::nullopt;
    return clockBpm(std::span<const double>(_clockIntervals.constData(), std::size_t(_clockIntervals.size())));
}

void _MonitorPanelState::setStatusMessage(const std::optional<QString> &message)
{
    _statusMessage = message;
    emit changed();
}

void _MonitorPanelState::resizeColumn(ColumnKey key, double delta)
{
    _columnWidths.drag(key, delta);
    emit columnsChanged();
}

bool _MonitorPanelState::layoutFor(double width)
{
    const ColumnSet visible = visibleColumnsFor(width, _prefs, _columnWidths);
    if (visible == _visibleColumns)
        return false;
    _visibleColumns = visible;
    return true;
}
