#include "features/monitor/monitor_filter_model.h"

#include "core/midi/midi_display.h"
#include "features/monitor/monitor_buffer.h"
#include "features/monitor/monitor_feed.h"

#include <algorithm>

QString describeEvent(const RecordedEvent &event, const MonitorPrefs &prefs)
{
    return describeEvent(event.kind, event.raw, prefs.middleC3, event.note, prefs.programFromOne, event.velocity);
}

MonitorFilterModel::MonitorFilterModel(const MonitorBuffer &buffer, const MonitorFeed &feed,
                                       const MonitorPrefs &prefs, QObject *parent)
    : QObject(parent), _buffer(buffer), _feed(feed), _prefs(prefs)
{
    connect(&buffer, &MonitorBuffer::eventsPrepended, this, &MonitorFilterModel::_bufferChanged);
    connect(&buffer, &MonitorBuffer::tailAboutToBeTrimmed, this, &MonitorFilterModel::_tailAboutToBeTrimmed);
    connect(&buffer, &MonitorBuffer::replaced, this, &MonitorFilterModel::_bufferReplaced);
}

bool MonitorFilterModel::passesFilters(const RecordedEvent &event) const
{
    // Messages without a channel (System Exclusive, clock) pass the channel filter.
    if (event.channel && !_filters.enabledChannels.contains(*event.channel + 1))
        return false;
    if (!_filters.enabledTypes.contains(eventTypeOf(event)))
        return false;
    if (!_filters.searchQuery.isEmpty() && !_matchesSearch(event))
        return false;
    const auto source = _filters.columnFilters.constFind(FilterColumn::source);
    if (source != _filters.columnFilters.cend() && _feed.resolveName(event.source) != *source)
        return false;
    const auto destination = _filters.columnFilters.constFind(FilterColumn::destination);
    return destination == _filters.columnFilters.cend() || event.destination == *destination;
}

const QList<const MonitorEntry *> &MonitorFilterModel::filteredEvents() const
{
    if (!_filtered) {
        QList<const MonitorEntry *> shown;
        shown.reserve(qsizetype(_buffer.size()));
        for (const MonitorEntry &event : _buffer) {
            if (passesFilters(event))
                shown.append(&event);
        }
        _filtered = std::move(shown);
    }
    return *_filtered;
}

const MonitorFilterModel::SearchTexts &MonitorFilterModel::_searchTexts(const RecordedEvent &event) const
{
    auto found = _searchCache.find(&event);
    if (found == _searchCache.end()) {
        const QString text = eventLabel(event.kind, event.raw) + u' ' + describeEvent(event, _prefs) + u' ' +
                             _feed.resolveName(event.source) + u' ' + event.destination;
        found = _searchCache.insert(&event, SearchTexts{hexText(event.raw), text.toLower()});
    }
    return *found;
}

bool MonitorFilterModel::_matchesSearch(const RecordedEvent &event) const
{
    const QString &query = _filters.searchQuery;
    // "90 3c" finds a Note On for middle C on channel 1; "3c" any message with that byte.
    const SearchTexts &texts = _searchTexts(event);
    return texts.hex.contains(query) || texts.text.contains(query);
}

QStringList MonitorFilterModel::uniqueValues(FilterColumn column) const
{
    QSet<QString> values;
    for (const RecordedEvent &event : _buffer) {
        if (column == FilterColumn::source) {
            if (!event.source.isEmpty())
                values.insert(_feed.resolveName(event.source));
        } else if (!event.destination.isEmpty()) {
            values.insert(event.destination);
        }
    }
    QStringList sorted(values.cbegin(), values.cend());
    // Plain character-code order, whatever the locale.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void MonitorFilterModel::_apply(MonitorFilters filters)
{
    if (filters == _filters)
        return;
    // Typing on in the search field: a query that contains the last one can
    // only hide more, so only the events shown now need looking at again.
    MonitorFilters before = _filters;
    before.searchQuery = filters.searchQuery;
    const bool narrows = _filtered && before == filters && filters.searchQuery.contains(_filters.searchQuery);
    _filters = std::move(filters);
    if (narrows) {
        QList<const MonitorEntry *> shown;
        shown.reserve(_filtered->size());
        for (const MonitorEntry *event : std::as_const(*_filtered)) {
            if (_matchesSearch(*event))
                shown.append(event);
        }
        _filtered = std::move(shown);
    } else {
        _filtered.reset();
    }
    emit filtersChanged();
}

void MonitorFilterModel::clearAllFilters()
{
    _apply(MonitorFilters::all());
}

void MonitorFilterModel::setChannelEnabled(int channel, bool enabled)
{
    MonitorFilters filters = _filters;
    if (enabled)
        filters.enabledChannels.insert(channel);
    else
        filters.enabledChannels.remove(channel);
    _apply(std::move(filters));
}

void MonitorFilterModel::setAllChannels(bool checked)
{
    MonitorFilters filters = _filters;
    filters.enabledChannels.clear();
    if (checked)
        filters.enabledChannels = MonitorFilters::all().enabledChannels;
    _apply(std::move(filters));
}

void MonitorFilterModel::setTypeEnabled(EventType type, bool enabled)
{
    MonitorFilters filters = _filters;
    if (enabled)
        filters.enabledTypes.insert(type);
    else
        filters.enabledTypes.remove(type);
    _apply(std::move(filters));
}

void MonitorFilterModel::setSearchQuery(const QString &text)
{
    MonitorFilters filters = _filters;
    filters.searchQuery = normalizedSearchQuery(text);
    _apply(std::move(filters));
}

void MonitorFilterModel::setColumnFilter(FilterColumn column, const QString &value)
{
    MonitorFilters filters = _filters;
    if (value.isEmpty())
        filters.columnFilters.remove(column);
    else
        filters.columnFilters.insert(column, value);
    _apply(std::move(filters));
}

void MonitorFilterModel::textsChanged()
{
    _searchCache.clear();
    // Names and descriptions decide the search and the source filter.
    if (hasActiveFilters()) {
        _filtered.reset();
        emit filtersChanged();
    }
}

void MonitorFilterModel::_bufferChanged()
{
    _filtered.reset();
}

void MonitorFilterModel::_tailAboutToBeTrimmed(int count)
{
    _filtered.reset();
    for (std::size_t i = _buffer.size() - std::size_t(count); i < _buffer.size(); ++i)
        _searchCache.remove(&_buffer[i]);
}

void MonitorFilterModel::_bufferReplaced()
{
    _filtered.reset();
    _searchCache.clear();
}
