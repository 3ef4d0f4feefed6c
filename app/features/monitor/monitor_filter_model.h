#pragma once
// Which of the buffer's events the Monitor's table shows: the channel and
// type filters, the search with each event's search texts built once, the
// source and destination column filters, and the filtered list. Filters
// change only what the table shows; the buffer, the statistics and saved
// files always cover every buffered event. The filtered list is recomputed
// only after the buffer or a filter changed, and before any view hears of
// the change: this model follows the buffer's signals itself.
//
// Threading: UI thread only.
#include "core/midi/message_meaning.h"
#include "core/midi/midi_records.h"
#include "core/prefs/preferences.h"
#include "features/monitor/monitor_filters.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class MonitorBuffer;
struct MonitorEntry;
class MonitorFeed;

// What an event says in the details column with the Monitor's display
// options; the search looks in the same text.
QString describeEvent(const RecordedEvent &event, const MonitorPrefs &prefs);

// What a buffered event meant beyond its description, worded in the language
// of `context`'s window; empty when nothing.
QString eventMeaning(const MonitorEntry &event, const QObject *context);
// The details column: the description, then " · " and the meaning when there is one.
QString eventDetails(const MonitorEntry &event, const MonitorPrefs &prefs, const QObject *context);

class MonitorFilterModel : public QObject
{
    Q_OBJECT
public:
    // `feed` names the ports and `prefs` (kept by the caller, which tells
    // textsChanged when they change) words the descriptions searched.
    MonitorFilterModel(const MonitorBuffer &buffer, const MonitorFeed &feed, const MonitorPrefs &prefs,
                       QObject *parent);

    const MonitorFilters &filters() const { return _filters; }
    // `event` is one of the buffer's: its search texts are kept with it.
    bool passesFilters(const MonitorEntry &event) const;
    const QList<const MonitorEntry *> &filteredEvents() const;
    // The values of a column in the buffer, for its filter's drop-down.
    QStringList uniqueValues(FilterColumn column) const;
    // Whether a buffered event has this value in the column.
    bool hasValue(FilterColumn column, const QString &value) const;
    int activeFilterCount() const { return _filters.activeCount(); }
    bool hasActiveFilters() const { return activeFilterCount() >= 1; }

    void clearAllFilters();
    void setChannelEnabled(int channel, bool enabled);
    // The "All" box: empties the enabled channels, then enables all sixteen when `checked`.
    void setAllChannels(bool checked);
    void setTypeEnabled(EventType type, bool enabled);
    // Stores the text trimmed and in lower case.
    void setSearchQuery(const QString &text);
    // An empty value removes the column's filter.
    void setColumnFilter(FilterColumn column, const QString &value);

    // Port names or display options changed what events read as.
    void textsChanged();

signals:
    // A filter changed: the shown events are recomputed as a whole.
    void filtersChanged();

private:
    void _apply(MonitorFilters filters);
    bool _matchesSearch(const MonitorEntry &event) const;
    void _eventsPrepended(int count);
    void _tailAboutToBeTrimmed(int count);
    void _bufferReplaced();

    // What the search looks in: the hex bytes, and the lower-case texts.
    struct SearchTexts {
        QString hex;
        QString text;
    };
    const SearchTexts &_searchTexts(const MonitorEntry &event) const;

    const MonitorBuffer &_buffer;
    const MonitorFeed &_feed;
    const MonitorPrefs &_prefs;
    MonitorFilters _filters = MonitorFilters::all();
    mutable std::optional<QList<const MonitorEntry *>> _filtered;
    // Each buffered event's search texts, built once; dropped with the event.
    // Keyed by the event itself: the buffer never moves its events, and a log
    // file may hold the same sequence number twice.
    mutable QHash<const RecordedEvent *, SearchTexts> _searchCache;

    // How many buffered events hold each value of the source and destination
    // columns, kept as events enter and leave: a column filter's header asks
    // at every polling cycle. Counted anew after the buffer is replaced or the
    // port names change.
    using ValueCounts = QHash<QString, int>;
    void _count(const RecordedEvent &event, int delta) const;
    const ValueCounts &_values(FilterColumn column) const;
    mutable ValueCounts _sourceCounts, _destinationCounts;
    mutable bool _countsStale = true;
};
