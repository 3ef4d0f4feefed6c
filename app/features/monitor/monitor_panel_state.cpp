#include "features/monitor/monitor_panel_state.h"

#include "core/midi/event_line.h"

MonitorPanelState::MonitorPanelState(MIDIClient &client, FileDialogService *fileDialogs, const MonitorPrefs &prefs,
                                     AppLog &log, QObject *parent)
    : QObject(parent), _prefs(prefs), _feed(client, log, this), _buffer(_feed, fileDialogs, this),
      _filterModel(_buffer, _feed, _prefs, this),
      _visibleColumns{ColumnKey::time, ColumnKey::seq, ColumnKey::source, ColumnKey::dest}
{
    // The filter model connected itself to the buffer first, so the shown
    // list is current before any widget hears of a change.
    connect(&_feed, &MonitorFeed::eventsReceived, &_buffer, &MonitorBuffer::prependLive);
    connect(&_feed, &MonitorFeed::namesChanged, &_filterModel, &MonitorFilterModel::textsChanged);
    connect(&_feed, &MonitorFeed::changed, this, &MonitorPanelState::changed);
    connect(&_feed, &MonitorFeed::cycleApplied, this, &MonitorPanelState::cycleApplied);
    const auto report = [this](const QString &message) { setStatusMessage(message); };
    connect(&_feed, &MonitorFeed::statusReported, this, report);
    connect(&_buffer, &MonitorBuffer::eventsPrepended, this, &MonitorPanelState::eventsPrepended);
    connect(&_buffer, &MonitorBuffer::tailAboutToBeTrimmed, this, &MonitorPanelState::tailAboutToBeTrimmed);
    // A file shown starts without the message of what was shown before.
    connect(&_buffer, &MonitorBuffer::fileViewed, this, [this] { _statusMessage.reset(); });
    // The selected event may have gone with the rows, and the mode with them.
    connect(&_buffer, &MonitorBuffer::replaced, this, [this] {
        emit bufferReset();
        emit selectionChanged();
        emit changed();
    });
    connect(&_buffer, &MonitorBuffer::modeChanged, this, &MonitorPanelState::changed);
    connect(&_buffer, &MonitorBuffer::statusReported, this, report);
    connect(&_filterModel, &MonitorFilterModel::filtersChanged, this, &MonitorPanelState::filtersChanged);
}

void MonitorPanelState::clearAll()
{
    _feed.clearFigures();
    _selectedSeq.reset();
    _statusMessage.reset();
    // Emptying the buffer announces the whole clear.
    _buffer.clear();
    _feed.clearEngineEvents();
}

const RecordedEvent *MonitorPanelState::selectedEvent() const
{
    if (!_selectedSeq)
        return nullptr;
    for (const RecordedEvent &event : _buffer) {
        if (event.seq == *_selectedSeq)
            return &event;
    }
    return nullptr;
}

void MonitorPanelState::setSelectedSeq(std::optional<std::int64_t> seq)
{
    if (_selectedSeq == seq)
        return;
    _selectedSeq = seq;
    emit selectionChanged();
}

void MonitorPanelState::setFiltersExpanded(bool expanded)
{
    if (_filtersExpanded == expanded)
        return;
    _filtersExpanded = expanded;
    emit sectionsChanged();
}

void MonitorPanelState::setLiveViewShown(bool shown)
{
    if (_liveViewShown == shown)
        return;
    _liveViewShown = shown;
    emit sectionsChanged();
}

QString MonitorPanelState::eventLine(const RecordedEvent &event) const
{
    return ::eventLine(event, _buffer.time(event.seq), _feed.resolveName(event.source), _prefs.middleC3,
                     _prefs.programFromOne);
}

void MonitorPanelState::setPrefs(const MonitorPrefs &prefs)
{
    if (_prefs == prefs)
        return;
    _prefs = prefs;
    _filterModel.textsChanged();
    emit prefsChanged();
}

void MonitorPanelState::setStatusMessage(const std::optional<QString> &message)
{
    _statusMessage = message;
    emit changed();
}

void MonitorPanelState::resizeColumn(ColumnKey key, double delta)
{
    _columnWidths.drag(key, delta);
    emit columnsChanged();
}

bool MonitorPanelState::layoutFor(double width)
{
    const ColumnSet visible = visibleColumnsFor(width, _prefs, _columnWidths);
    if (visible == _visibleColumns)
        return false;
    _visibleColumns = visible;
    return true;
}
