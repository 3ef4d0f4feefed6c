#pragma once
// What the Monitor's filters sort events by: the eight event types of the
// type chips, the two columns that take a value filter, and the filter
// settings themselves. The settings start fresh with every panel.
#include "core/midi/midi_records.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <array>

// _EventType: what a type chip shows or hides.
enum class EventType { note, cc, pc, pb, aftertouch, sysex, clock, system };

inline constexpr std::array<EventType, 8> allEventTypes{
    EventType::note,       EventType::cc,    EventType::pc,    EventType::pb,
    EventType::aftertouch, EventType::sysex, EventType::clock, EventType::system};

// _FilterColumn: a column whose header filters it by value.
enum class FilterColumn { source, destination };

// By kind first, then by the first byte of `raw`: clock and active sensing
// are `clock`, every other message (and one without bytes) is `system`.
EventType eventTypeOf(const RecordedEvent &event);

struct MonitorFilters {
    QSet<int> enabledChannels; // 1–16
    QSet<EventType> enabledTypes;
    QString searchQuery; // trimmed, lower case
    QMap<FilterColumn, QString> columnFilters;

    static MonitorFilters all();
    int activeCount() const;
    bool operator==(const MonitorFilters &) const = default;
};

// The stored form of what the search field holds: trimmed and in lower case.
QString normalizedSearchQuery(const QString &text);
