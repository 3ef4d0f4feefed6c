#pragma once
// core/midi — MIDI texts and bytes, the engine's records and the MIDIClient interface.
//
// The UI's own values for what the MIDI engine reports. The engine client turns
// the engine's records into these; screens, message texts and log files use
// nothing else.
#include "core/midi/route_options.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct PortId {
    QString value;

    bool operator==(const PortId &other) const { return value == other.value; }
};

inline std::size_t qHash(const PortId &id, std::size_t seed = 0)
{
    return qHashMulti(seed, QStringLiteral("PortId"), id.value);
}

// What a port of the engine's own is for; other programs' ports have none.
enum class PortRole { none, virtualSource, loopback };

struct PortInfo {
    PortId id;
    QString name;
    bool isVirtual = false;
    PortRole role = PortRole::none;

    // One of the engine's own ports: never connected automatically, whatever its name.
    bool isOwn() const { return role != PortRole::none; }

    // Whether the engine created the port is not part of a port's identity.
    bool operator==(const PortInfo &other) const { return id == other.id && name == other.name; }
};

inline std::size_t qHash(const PortInfo &port, std::size_t seed = 0)
{
    return qHashMulti(seed, port.id, port.name);
}

// One captured message. Compared by identity only (no operator==).
struct RecordedEvent {
    std::int64_t seq = 0;
    QString kind;
    std::optional<int> channel; // 0–15; shown plus one
    std::optional<int> note;
    std::optional<int> velocity;
    double deltaMs = 0;
    std::vector<std::uint8_t> raw;
    QString source;      // input port id (a display name in events read from log files)
    QString destination; // a port id or name, or empty
    // When the engine stamped it on arrival: microseconds since 1970-01-01 UTC; 0 where
    // no engine stamped it (events read from files carry their time beside them).
    std::int64_t arrivalUs = 0;
};

struct ActiveNote {
    int channel = 0; // 0–15
    int note = 0;    // 0–127

    bool operator==(const ActiveNote &) const = default;
};

inline std::size_t qHash(const ActiveNote &note, std::size_t seed = 0)
{
    return qHashMulti(seed, QStringLiteral("ActiveNote"), note.channel, note.note);
}

struct KindCount {
    QString kind;
    std::int64_t count = 0;
};

struct EngineStats {
    std::int64_t received = 0;
    std::int64_t dropped = 0;
    std::int64_t notes = 0;
    QList<KindCount> kinds;
};

struct RouteInfo {
    QString id;
    PortId from;
    PortId to;
    bool enabled = true;
    int transpose = 0;
    RouteOptions options;
    // Why the engine switched the route off by itself: routeHaltFeedback, or empty.
    QString haltReason;

    static inline const QString routeHaltFeedback = QStringLiteral("feedback");
};

// The MIDI system the engine runs on ("jack", "alsa", "builtin") and whether it is
// there now: a JACK server may stop and start again while the program runs.
struct MidiSystemState {
    QString backend;
    bool running = true;

    bool operator==(const MidiSystemState &) const = default;
};

// A loopback pair, known by its input port; removeLoopback takes that id.
struct LoopbackPair {
    PortId id;
};
