// The filter half of `_MonitorPanelState`: which buffered events the table
// shows, and the commands that change the filters.
#include "features/monitor/monitor_panel_state.h"

#include "core/midi/midi_display.h"

#include <algorithm>

// The cheap tests run first, and the search runs only with a query set. Channel index 0 is checked
// as 1 in the 1–16 set. The source filter compares the resolved name, the destination filter the
// stored text.
bool _MonitorPanelState::passesFilters(const RecordedEvent &event) const
{
    // Messages without a channel (System Exclusive, clock) pass the channel filter.
    if (event.channel && !_filters.enabledChannels.contains(*event.channel + 1))
        return false;
    if (!_filters.enabledTypes.contains(_eventTypeOf(event)))
        return false;
    if (!_filters.searchQuery.isEmpty() && !_matchesSearch(event))
        return false;
    const auto source = _filters.columnFilters.constFind(_FilterColumn::source);
    if (source != _filters.columnFilters.cend() && _resolveName(event.source) != *source)
        return false;
    const auto destination = _filters.columnFilters.constFind(_FilterColumn::destination);
    return destination == _filters.columnFilters.cend() || event.destination == *destination;
}

const QList<const RecordedEvent *> &_MonitorPanelState::_filteredEvents() const
{
    // Rebuilt from the whole buffer only after _filtered was reset; the pointers keep buffer
    // order.
    if (!_filtered) {
        QList<const RecordedEvent *> shown;
        shown.reserve(qsizetype(_buffer.size()));
        for (const RecordedEvent &event : _buffer) {
            if (passesFilters(event))
                shown.append(&event);
        }
        _filtered = std::move(shown);
    }
    return *_filtered;
}

const _MonitorPanelState::SearchTexts &_MonitorPanelState::_searchTexts(const RecordedEvent &event) const
{
    // Built once per event address; _textsChanged clears the cache when names or descriptions
    // change.
    auto found = _searchCache.find(&event);
    if (found == _searchCache.end()) {
        // describe(event) supplies the details text. The joined text is lower-cased to match the
        // query, which is stored in lower case.
        const QString text = eventLabel(event.kind, event.raw) + u' ' + describe(event) + u' ' +
                             _resolveName(event.source) + u' ' + event.destination;
        found = _searchCache.insert(&event, SearchTexts{hexText(event.raw), text.toLower()});
    }
    return *found;
}

bool _MonitorPanelState::_matchesSearch(const RecordedEvent &event) const
{
    const QString &query = _filters.searchQuery;
    // "90 3c" finds a Note On for middle C on channel 1; "3c" any message with that byte.
    const SearchTexts &texts = _searchTexts(event);
    return texts.hex.contains(query) || texts.text.contains(query);
}

QStringList _MonitorPanelState::_uniqueValues(_FilterColumn column) const
{
    // Collected fresh on every call into a set, so repeated values fold together; empty values are
    // skipped.
    QSet<QString> values;
    for (const RecordedEvent &event : _buffer) {
        if (column == _FilterColumn::source) {
            if (!event.source.isEmpty())
                values.insert(_resolveName(event.source));
        } else if (!event.destination.isEmpty()) {
            values.insert(event.destination);
        }
    }
    QStringList sorted(values.cbegin(), values.cend());
    // Plain character-code order, whatever the locale.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void _MonitorPanelState::_applyFilters(MonitorFilters filters)
{
    if (filters == _filters)
        return;
    // Typing on in the search field: a query that contains the last one can
    // only hide more, so only the events shown now need looking at again.
    MonitorFilters before = _filters;
    before.searchQuery = filters.searchQuery;
    // The list is reused only when it is built, every other setting is unchanged, and the new
    // query contains the old one: "ab" to "abc" narrows, while "abc" to "ab" rebuilds.
    const bool narrows = _filtered && before == filters && filters.searchQuery.contains(_filters.searchQuery);
    _filters = std::move(filters);
    if (narrows) {
        QList<const RecordedEvent *> shown;
        shown.reserve(_filtered->size());
        for (const RecordedEvent *event : std::as_const(*_filtered)) {
            // These events already passed the unchanged filters, so only the search is tested
            // again.
            if (_matchesSearch(*event))
                shown.append(event);
        }
        _filtered = std::move(shown);
    } else {
        // Dropped here; _filteredEvents rebuilds it when next asked.
        _filtered.reset();
    }
    emit filtersChanged();
}

void _MonitorPanelState::_clearAllFilters()
{
    _applyFilters(MonitorFilters::all());
}

void _MonitorPanelState::setChannelEnabled(int channel, bool enabled)
{
    MonitorFilters filters = _filters;
    if (enabled)
        filters.enabledChannels.insert(channel);
    else
        filters.enabledChannels.remove(channel);
    _applyFilters(std::move(filters));
}

void _MonitorPanelState::setAllChannels(bool checked)
{
    MonitorFilters filters = _filters;
    filters.enabledChannels.clear();
    // Unchecked leaves the set empty, which hides every channel message while messages without a
    // channel still pass.
    if (checked)
        filters.enabledChannels = MonitorFilters::all().enabledChannels;
    _applyFilters(std::move(filters));
}

void _MonitorPanelState::setTypeEnabled(_EventType type, bool enabled)
{
    MonitorFilters filters = _filters;
    if (enabled)
        filters.enabledTypes.insert(type);
    else
        filters.enabledTypes.remove(type);
    _applyFilters(std::move(filters));
}

void _MonitorPanelState::setSearchQuery(const QString &text)
{
    MonitorFilters filters = _filters;
    filters.searchQuery = normalizedSearchQuery(text);
    _applyFilters(std::move(filters));
}

void _MonitorPanelState::setColumnFilter(_FilterColumn column, const QString &value)
{
    MonitorFilters filters = _filters;
    if (value.isEmpty())
        filters.columnFilters.remove(column);
    else
        filters.columnFilters.insert(column, value);
    _applyFilters(std::move(filters));
}

void _MonitorPanelState::setFiltersExpanded(bool expanded)
{
    // An unchanged value returns early, so sectionsChanged fires only on a real change.
    if (_filtersExpanded == expanded)
        return;
    _filtersExpanded = expanded;
    emit sectionsChanged();
}

void _MonitorPanelState::setLiveViewShown(bool shown)
{
    if (_liveViewShown == shown)
        return;
    _liveViewShown = shown;
    emit sectionsChanged();
}

void _MonitorPanelState::_textsChanged()
{
    _searchCache.clear();
    // Names and descriptions decide the search and the source filter.
    if (_hasActiveFilters()) {
        _filtered.reset();
        emit filtersChanged();
    }
}
