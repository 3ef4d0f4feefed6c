/*
 * Decides which buffered Monitor events the table lists, and builds the details text those rows
 * show. The free functions word an event: describeEvent passes on the display options,
 * eventMeaning adds localized words only when the bytes may carry a meaning, and eventDetails
 * joins the two. MonitorFilterModel keeps three caches over the buffer it watches, each rebuilt on
 * demand: the filtered pointer list, each event's search texts keyed by address, and per-value
 * counts for the source and destination columns. Each filter setter copies the current settings,
 * changes one field and hands the copy to _apply. The buffer's signals and textsChanged drop or
 * patch the caches as events arrive, leave or read differently.
 */
#include "features/monitor/monitor_filter_model.h"

#include "core/midi/midi_display.h"
#include "features/monitor/monitor_buffer.h"
#include "features/monitor/monitor_feed.h"
#include "l10n/app_localizations.h"

#include <QLocale>

#include <algorithm>

QString describeEvent(const RecordedEvent &event, const MonitorPrefs &prefs)
{
    // Adds the event's stored note and velocity to the middleC3 and programFromOne options, so the
    // wording follows the Monitor's display settings.
    return describeEvent(event.kind, event.raw, prefs.middleC3, event.note, prefs.programFromOne, event.velocity);
}

namespace {
MeaningWords monitorMeaningWords(const QObject *context)
{
    // The lambdas capture this pointer, not copies of the strings, so the returned MeaningWords
    // relies on the localizations object outliving it.
    const AppLocalizations *texts = &l10n(context);
    return MeaningWords{
        [texts](qint64 bar, qint64 beat) { return texts->monitorMeaningBarBeat(bar, beat); },
        [texts](const QString &family, const QString &model, const QString &version) {
            return texts->monitorMeaningIdentity(family, model, version);
        },
        texts->monitorMeaningNotSelected(),
        QLocale(texts->localeName()).groupSeparator().front(),
    };
}

} // namespace

QString eventMeaning(const MonitorEntry &event, const QObject *context)
{
    // Most rows mean nothing more; they skip gathering the words.
    if (!mayHaveMeaning(event.raw, event.reading))
        return {};
    return messageMeaning(event.raw, event.reading, monitorMeaningWords(context));
}

QString eventDetails(const MonitorEntry &event, const MonitorPrefs &prefs, const QObject *context)
{
    const QString description = describeEvent(event, prefs);
    const QString meaning = eventMeaning(event, context);
    // Example: a description D with meaning M gives D, the separator and M; an empty description
    // gives M alone, and an empty meaning gives D alone.
    if (meaning.isEmpty())
        return description;
    return description.isEmpty() ? meaning : description + textSeparator.toString() + meaning;
}

MonitorFilterModel::MonitorFilterModel(const MonitorBuffer &buffer, const MonitorFeed &feed,
                                       const MonitorPrefs &prefs, QObject *parent)
    : QObject(parent), _buffer(buffer), _feed(feed), _prefs(prefs)
{
    // Qt calls the slots of a direct connection in the order they were connected. Connecting here
    // lets the caches update before views that connect to the buffer later.
    connect(&buffer, &MonitorBuffer::eventsPrepended, this, &MonitorFilterModel::_eventsPrepended);
    connect(&buffer, &MonitorBuffer::tailAboutToBeTrimmed, this, &MonitorFilterModel::_tailAboutToBeTrimmed);
    connect(&buffer, &MonitorBuffer::replaced, this, &MonitorFilterModel::_bufferReplaced);
}

// The cheap tests run first; the search, which may build and cache the event's texts, runs only
// when a query is set. Stored channels count from zero while the set counts from one, so channel
// index 9 is checked as 10.
bool MonitorFilterModel::passesFilters(const MonitorEntry &event) const
{
    // Messages without a channel (System Exclusive, clock) pass the channel filter.
    if (event.channel && !_filters.enabledChannels.contains(*event.channel + 1))
        return false;
    if (!_filters.enabledTypes.contains(eventTypeOf(event)))
        return false;
    if (!_filters.searchQuery.isEmpty() && !_matchesSearch(event))
        return false;
    const auto source = _filters.columnFilters.constFind(FilterColumn::source);
    // The source column compares the resolved port name, the same text the drop-down values use;
    // the destination compares the stored string as it is.
    if (source != _filters.columnFilters.cend() && _feed.resolveName(event.source) != *source)
        return false;
    const auto destination = _filters.columnFilters.constFind(FilterColumn::destination);
    return destination == _filters.columnFilters.cend() || event.destination == *destination;
}

const QList<const MonitorEntry *> &MonitorFilterModel::filteredEvents() const
{
    // After a reset the list is rebuilt from the whole buffer, holding pointers into it in buffer
    // order; later calls return it unchanged until the next reset.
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

const MonitorFilterModel::SearchTexts &MonitorFilterModel::_searchTexts(const MonitorEntry &event) const
{
    // Keyed by address, so an entry is valid only while its event stays in the buffer. Trimming
    // removes the entries of the events that leave, and replacement clears them all.
    auto found = _searchCache.find(&event);
    if (found == _searchCache.end()) {
        // The label, details, resolved source name and destination are joined with spaces and
        // lower-cased once, to match the query stored in lower case. The hex bytes are kept apart,
        // as hexText gives them.
        const QString text = eventLabel(event.kind, event.raw) + u' ' +
                             eventDetails(event, _prefs, this) + u' ' +
                             _feed.resolveName(event.source) + u' ' + event.destination;
        found = _searchCache.insert(&event, SearchTexts{hexText(event.raw), text.toLower()});
    }
    return *found;
}

bool MonitorFilterModel::_matchesSearch(const MonitorEntry &event) const
{
    const QString &query = _filters.searchQuery;
    // "90 3c" finds a Note On for middle C on channel 1; "3c" any message with that byte.
    const SearchTexts &texts = _searchTexts(event);
    // These are plain substring tests, so a query can span joined fields, such as the end of the
    // label and the start of the details.
    return texts.hex.contains(query) || texts.text.contains(query);
}

void MonitorFilterModel::_count(const RecordedEvent &event, int delta) const
{
    // Adds delta to a value's count, creating it at zero first, and erases it at zero or below, so
    // the keys are exactly the values with a positive count. Example: two events from port A give
    // A → 2; trimming both gives 1, then 0, and A leaves the drop-down.
    const auto add = [delta](ValueCounts &counts, const QString &value) {
        auto found = counts.find(value);
        if (found == counts.end())
            found = counts.insert(value, 0);
        *found += delta;
        if (*found <= 0)
            counts.erase(found);
    };
    // Empty sources and destinations are not counted, so they never become filter values.
    if (!event.source.isEmpty())
        add(_sourceCounts, _feed.resolveName(event.source));
    if (!event.destination.isEmpty())
        add(_destinationCounts, event.destination);
}

const MonitorFilterModel::ValueCounts &MonitorFilterModel::_values(FilterColumn column) const
{
    // A stale state triggers a full recount over the buffer on first use. After that, prepends and
    // trims keep the counts current one event at a time.
    if (_countsStale) {
        _sourceCounts.clear();
        _destinationCounts.clear();
        for (const RecordedEvent &event : _buffer)
            _count(event, 1);
        _countsStale = false;
    }
    return column == FilterColumn::source ? _sourceCounts : _destinationCounts;
}

QStringList MonitorFilterModel::uniqueValues(FilterColumn column) const
{
    QStringList sorted = _values(column).keys();
    // Plain character-code order, whatever the locale.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool MonitorFilterModel::hasValue(FilterColumn column, const QString &value) const
{
    return _values(column).contains(value);
}

void MonitorFilterModel::_apply(MonitorFilters filters)
{
    // Unchanged settings emit nothing, so a repeated click or the same query costs no recompute.
    if (filters == _filters)
        return;
    // Typing on in the search field: a query that contains the last one can
    // only hide more, so only the events shown now need looking at again.
    MonitorFilters before = _filters;
    // With the new query written into a copy of the old settings, the equality test below holds
    // only when nothing but the query changed.
    before.searchQuery = filters.searchQuery;
    // Narrowing needs a built list and a new query that contains the old one. "3" to "3c" narrows;
    // "3c" to "c", or a channel change, leaves the rebuild to the next filteredEvents call.
    const bool narrows = _filtered && before == filters && filters.searchQuery.contains(_filters.searchQuery);
    _filters = std::move(filters);
    if (narrows) {
        QList<const MonitorEntry *> shown;
        shown.reserve(_filtered->size());
        for (const MonitorEntry *event : std::as_const(*_filtered)) {
            // Only the search is checked again: every other setting is unchanged, so these events
            // already passed those tests.
            if (_matchesSearch(*event))
                shown.append(event);
        }
        _filtered = std::move(shown);
    } else {
        _filtered.reset();
    }
    // Emitted in both branches, after _filtered already matches the new settings.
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
    // The set comes from MonitorFilters::all(). When unchecked it stays empty, which hides every
    // channel message while messages without a channel still pass.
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
    // Descriptions and port names feed both the search texts and the counts, so both are dropped
    // and rebuilt on next use. The list is dropped only under an active filter: with none, every
    // event passes whatever its texts.
    _searchCache.clear();
    _countsStale = true;
    // Names and descriptions decide the search and the source filter.
    if (hasActiveFilters()) {
        _filtered.reset();
        emit filtersChanged();
    }
}

void MonitorFilterModel::_eventsPrepended(int count)
{
    _filtered.reset();
    if (!_countsStale) {
        // New events sit at the front of the buffer, so the first count entries are the new ones;
        // the size bound keeps the loop inside the buffer. Stale counts skip this step because the
        // coming recount will include these events.
        for (std::size_t i = 0; i < std::size_t(count) && i < _buffer.size(); ++i)
            _count(_buffer[i], 1);
    }
}

void MonitorFilterModel::_tailAboutToBeTrimmed(int count)
{
    _filtered.reset();
    // This runs before the trim, so the last count events still exist. Their cache entries are
    // removed and their values counted down while those addresses are valid.
    for (std::size_t i = _buffer.size() - std::size_t(count); i < _buffer.size(); ++i) {
        _searchCache.remove(&_buffer[i]);
        if (!_countsStale)
            _count(_buffer[i], -1);
    }
}

void MonitorFilterModel::_bufferReplaced()
{
    // New buffer contents make every stored address meaningless, so all three caches go at once.
    _filtered.reset();
    _searchCache.clear();
    _countsStale = true;
}
