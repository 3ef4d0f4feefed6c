/*
 * Keeps the selection as pointers into the buffer and drops them as rows leave. From construction
 * it listens to the buffer: before the tail is trimmed it removes the leaving events and clears
 * current or anchor if they go, and on a whole replacement it empties everything without emitting.
 * events() walks the whole buffer, so its result follows the buffer's order.
 */
#include "features/monitor/monitor_selection.h"

#include "features/monitor/monitor_buffer.h"

MonitorSelection::MonitorSelection(const MonitorBuffer &buffer, QObject *parent) : QObject(parent), _buffer(buffer)
{
    connect(&buffer, &MonitorBuffer::tailAboutToBeTrimmed, this, &MonitorSelection::_tailAboutToBeTrimmed);
    connect(&buffer, &MonitorBuffer::replaced, this, &MonitorSelection::_bufferReplaced);
}

QList<const MonitorEntry *> MonitorSelection::events() const
{
    QList<const MonitorEntry *> selected;
    if (_events.isEmpty())
        return selected;
    selected.reserve(_events.size());
    for (const MonitorEntry &entry : _buffer) {
        if (_events.contains(&entry))
            selected.append(&entry);
    }
    return selected;
}

void MonitorSelection::select(const MonitorEntry *event)
{
    // When nothing would change, e.g. reselecting the only selected event or clearing an empty
    // selection, no signal is sent.
    if (_current == event && _anchor == event && _events.size() == (event ? 1 : 0))
        return;
    _events.clear();
    if (event)
        _events.insert(event);
    _current = _anchor = event;
    emit changed();
}

void MonitorSelection::selectRange(const QList<const MonitorEntry *> &events, const MonitorEntry *current)
{
    // The old current becomes the anchor only if none was set, and the new current only if both
    // were null.
    if (_anchor == nullptr)
        _anchor = _current;
    _events = QSet<const MonitorEntry *>(events.cbegin(), events.cend());
    _current = current;
    if (_anchor == nullptr)
        _anchor = current;
    emit changed();
}

void MonitorSelection::toggle(const MonitorEntry *event)
{
    if (event == nullptr)
        return;
    if (_events.remove(event)) {
        if (_current == event)
            _current = nullptr;
    } else {
        _events.insert(event);
        _current = event;
    }
    // A toggle resets the anchor to the new current, which is null after the current event was
    // removed.
    _anchor = _current;
    emit changed();
}

void MonitorSelection::_tailAboutToBeTrimmed(int count)
{
    if (_events.isEmpty() && _current == nullptr && _anchor == nullptr)
        return;
    bool changedAny = false;
    // The leaving events are the last `count` in the buffer, still present because this runs
    // before the trim.
    for (std::size_t i = _buffer.size() - std::size_t(count); i < _buffer.size(); ++i) {
        const MonitorEntry *leaving = &_buffer[i];
        changedAny = _events.remove(leaving) || changedAny;
        if (_current == leaving) {
            _current = nullptr;
            changedAny = true;
        }
        // Losing only the anchor emits nothing, since anchor() then falls back to current.
        if (_anchor == leaving)
            _anchor = nullptr;
    }
    if (changedAny)
        emit changed();
}

void MonitorSelection::_bufferReplaced()
{
    _events.clear();
    _current = _anchor = nullptr;
}
