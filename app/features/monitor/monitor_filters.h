#pragma once
// What the Monitor's filters sort events by: the eight event types of the
// type chips, the two columns that take a value filter, and the filter
// settings themselves. The settings start fresh with every panel.
#include "core/midi/midi_records.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <array>

enum class _EventType { note, cc, pc, pb, aftertouch, sysex, clock, system };

inline constexpr std::array<_EventType, 8> allEventTypes{
    _EventType::note,       _EventType::cc,    _EventType::pc,    _EventType::pb,
    _EventType::aftertouch, _EventType::sysex, _EventType::clock, _EventType::system};

enum class _FilterColumn { source, destination };

// By kind first, then by the first byte of `raw`: clock and active sensing
// are `clock`, every other message (and one without bytes) is `system`.
_EventType _eventTypeOf(const RecordedEvent &event);

struct MonitorFilters {
    QSet<int> enabledChannels; // 1–16
    QSet<_EventType> enabledTypes;
    QString searchQuery; // trimmed, lower case
    QMap<_FilterColumn, QString> columnFilters;

    static MonitorFilters all();
    int activeCount() const;
    bool operator==(const MonitorFilters &) const = default;
};

// The stored form of what the search field holds: trimmed and in lower case.
QString normalizedSearchQuery(const QString &text);
