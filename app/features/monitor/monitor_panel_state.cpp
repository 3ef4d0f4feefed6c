/*
 * Owns the feed, buffer, filter model and selection, and relays their signals as its own. Members
 * are built in declaration order, so the preferences exist before the filter model reads them. The
 * selection connects to the buffer in its own constructor, before this constructor body runs, so
 * Qt calls its handlers first and it has already caught up when this state re-emits. A plain
 * status message clears any failure's full text, while a failure sets both. The # column is
 * measured in characters as events arrive, and `layoutWidths` turns that into pixels once the
 * panel supplies a width function.
 */
#include "features/monitor/monitor_panel_state.h"

#include "core/midi/event_line.h"
#include "core/midi/midi_display.h"

#include <algorithm>

MonitorPanelState::MonitorPanelState(MIDIClient &client, FileDialogService *fileDialogs, const MonitorPrefs &prefs,
                                     AppLog &log, QObject *parent)
    : QObject(parent), _prefs(prefs), _feed(client, log, this), _buffer(_feed, fileDialogs, log, this),
      _filterModel(_buffer, _feed, _prefs, this), _selection(_buffer, this),
      _visibleColumns{ColumnKey::time, ColumnKey::seq, ColumnKey::source, ColumnKey::dest}
{
    // The filter model connected itself to the buffer first, so the shown
    // list is current before any widget hears of a change.
    connect(&_feed, &MonitorFeed::eventsReceived, &_buffer, &MonitorBuffer::prependLive);
    // A change of port names reaches the filter model as a change of its texts.
    connect(&_feed, &MonitorFeed::namesChanged, &_filterModel, &MonitorFilterModel::textsChanged);
    connect(&_feed, &MonitorFeed::changed, this, &MonitorPanelState::changed);
    connect(&_feed, &MonitorFeed::cycleApplied, this, &MonitorPanelState::cycleApplied);
    // One handler serves both the feed's and the buffer's plain reports; each goes through
    // setStatusMessage, so it also drops any failure's full text.
    const auto report = [this](const QString &message) { setStatusMessage(message); };
    connect(&_feed, &MonitorFeed::statusReported, this, report);
    connect(&_buffer, &MonitorBuffer::eventsPrepended, this, [this](int count) {
        // Only the newly prepended rows are measured, so the # column can widen here but never
        // narrows.
        _fitSeqColumn(std::size_t(count), false);
        emit eventsPrepended(count);
    });
    connect(&_buffer, &MonitorBuffer::tailAboutToBeTrimmed, this, &MonitorPanelState::tailAboutToBeTrimmed);
    // A file shown starts without the message of what was shown before.
    connect(&_buffer, &MonitorBuffer::fileViewed, this, [this] {
        _statusMessage.reset();
        _statusWhole.reset();
    });
    // The selected event may have gone with the rows, and the mode with them.
    connect(&_buffer, &MonitorBuffer::replaced, this, [this] {
        // After a whole replacement every buffered event is measured from one character up, so a
        // smaller file can narrow the # column again.
        _fitSeqColumn(_buffer.size(), true);
        emit bufferReset();
        emit selectionChanged();
        emit changed();
    });
    connect(&_buffer, &MonitorBuffer::modeChanged, this, &MonitorPanelState::changed);
    connect(&_buffer, &MonitorBuffer::statusReported, this, report);
    connect(&_buffer, &MonitorBuffer::failureReported, this, &MonitorPanelState::setStatusFailure);
    connect(&_filterModel, &MonitorFilterModel::filtersChanged, this, &MonitorPanelState::filtersChanged);
    connect(&_selection, &MonitorSelection::changed, this, &MonitorPanelState::selectionChanged);
}

void MonitorPanelState::clearAll()
{
    _feed.clearFigures();
    _statusMessage.reset();
    _statusWhole.reset();
    // Emptying the buffer empties the selection and announces the whole clear.
    _buffer.clear();
    _feed.clearEngineEvents();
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

QString MonitorPanelState::eventLine(const MonitorEntry &event) const
{
    return ::eventLine(event, event.clockText(), _feed.resolveName(event.source), _prefs.middleC3,
                       _prefs.programFromOne);
}

QString MonitorPanelState::selectedLines() const
{
    QStringList lines;
    for (const MonitorEntry *event : _selection.events())
        lines.append(eventLine(*event));
    return lines.join(u'\n');
}

QString MonitorPanelState::selectedHex() const
{
    QStringList lines;
    for (const MonitorEntry *event : _selection.events())
        lines.append(hexText(event->raw));
    return lines.join(u'\n');
}

void MonitorPanelState::setPrefs(const MonitorPrefs &prefs)
{
    // Equal preferences return early, so setting the same ones again neither rewords texts nor
    // emits.
    if (_prefs == prefs)
        return;
    _prefs = prefs;
    // The filter model rewords its texts with the new preferences before widgets hear
    // prefsChanged.
    _filterModel.textsChanged();
    emit prefsChanged();
}

void MonitorPanelState::setStatusMessage(const std::optional<QString> &message)
{
    _statusMessage = message;
    // A plain message is never a failure: dropping the full text makes statusIsFailure false.
    _statusWhole.reset();
    emit changed();
}

void MonitorPanelState::setStatusFailure(const QString &message, const QString &whole)
{
    _statusMessage = message;
    _statusWhole = whole;
    emit changed();
}

void MonitorPanelState::resizeColumn(ColumnKey key, double delta)
{
    _columnWidths.drag(key, delta);
    emit columnsChanged();
}

ColumnWidths MonitorPanelState::layoutWidths() const
{
    ColumnWidths widths = _columnWidths;
    // Without a width function the user's widths pass through unchanged; with one the # column
    // only grows, e.g. five characters give the larger of the dragged width and seqWidth(5).
    if (_seqWidth)
        widths.set(ColumnKey::seq, std::max(widths.layoutWidth(ColumnKey::seq), _seqWidth(_seqChars)));
    return widths;
}

void MonitorPanelState::_fitSeqColumn(std::size_t count, bool anew)
{
    // Starting over begins from one character; otherwise the count can only grow from the current
    // one.
    int chars = anew ? 1 : _seqChars;
    // The newest events sit at the front, so indices below `count` are the ones just prepended;
    // the size bound guards a count larger than the buffer.
    for (std::size_t i = 0; i < count && i < _buffer.size(); ++i) {
        const std::int64_t seq = _buffer[i].seq;
        // Counted without text: this runs for every event that enters.
        int length = seq < 0 ? 2 : 1;
        for (std::int64_t rest = seq / 10; rest != 0; rest /= 10)
            ++length;
        chars = std::max(chars, length);
    }
    // An unchanged character count emits nothing, so most incoming batches cause no relayout.
    if (chars == _seqChars)
        return;
    _seqChars = chars;
    emit columnsChanged();
}

bool MonitorPanelState::layoutFor(double width)
{
    // Which optional columns fit depends on the preferences and on the widths after the # column's
    // fitting; callers relay out only when this returns true.
    const ColumnSet visible = visibleColumnsFor(width, _prefs, layoutWidths());
    if (visible == _visibleColumns)
        return false;
    _visibleColumns = visible;
    return true;
}
