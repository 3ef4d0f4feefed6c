#pragma once
// The records exchanged with the engine, with their wire layout. Field order is wire
// order. encode/decode are found by argument-dependent lookup from Writer::writeList
// and Reader::readList. The minimum encoded sizes bound list counts when decoding.
#include "tonoscope/wire/reader.h"
#include "tonoscope/wire/writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonoscope::wire {

// What a port of the engine's own is for; peers' ports have none.
inline constexpr std::string_view portRoleSource = "source";     // the published virtual source
inline constexpr std::string_view portRoleLoopback = "loopback"; // either side of a loopback pair

struct PortInfoDto {
    std::string id;
    std::string name;
    bool isVirtual = false;
    std::string role; // portRoleSource, portRoleLoopback, or empty for another program's port

    static constexpr std::size_t minEncodedSize = 4 + 4 + 1 + 4;
    bool operator==(const PortInfoDto &) const = default;
};

struct EventDto {
    std::uint64_t seq = 0;
    std::string source;
    std::string kind;
    std::optional<std::uint8_t> channel;
    std::optional<std::uint8_t> note;
    std::optional<std::uint8_t> velocity;
    double deltaMs = 0;
    std::vector<std::uint8_t> raw;
    std::string destination;
    // When the engine stamped the message on arrival: microseconds since 1970-01-01 UTC.
    std::int64_t timeUs = 0;

    static constexpr std::size_t minEncodedSize = 8 + 4 + 4 + 1 + 1 + 1 + 8 + 4 + 4 + 8;
    bool operator==(const EventDto &) const = default;
};

struct KindCountDto {
    std::string kind;
    std::uint64_t count = 0;

    static constexpr std::size_t minEncodedSize = 4 + 8;
    bool operator==(const KindCountDto &) const = default;
};

struct StatsDto {
    std::uint64_t received = 0;
    std::uint64_t dropped = 0;
    std::uint32_t notes = 0;
    std::vector<KindCountDto> kinds;

    static constexpr std::size_t minEncodedSize = 8 + 8 + 4 + 4;
    bool operator==(const StatsDto &) const = default;
};

struct NoteDto {
    std::uint8_t channel = 0;
    std::uint8_t note = 0;

    static constexpr std::size_t minEncodedSize = 2;
    bool operator==(const NoteDto &) const = default;
};

// The message types a route passes, one bit each, in the order of the Monitor's type chips.
enum RouteTypeBit : std::uint8_t {
    routeNotes = 1u << 0,
    routeControlChange = 1u << 1,
    routeProgramChange = 1u << 2,
    routePitchBend = 1u << 3,
    routeAftertouch = 1u << 4,
    routeSysex = 1u << 5,
    routeClock = 1u << 6, // clock and active sensing
    routeSystem = 1u << 7, // every other system message
};
inline constexpr std::uint8_t allRouteTypes = 0xFF;
inline constexpr std::uint16_t allRouteChannels = 0xFFFF;

enum class RouteVelocity : std::uint8_t { asPlayed = 0, fixed = 1, percent = 2 };

// What a route does to the messages it forwards besides transposing them. The default
// passes everything unchanged, so a route made without options is a plain route.
struct RouteOptionsDto {
    std::uint8_t types = allRouteTypes;
    std::uint16_t channels = allRouteChannels; // bit n passes channel n + 1
    std::uint8_t toChannel = 0;                // 1–16: every passed channel message moves there; 0 keeps
    RouteVelocity velocityMode = RouteVelocity::asPlayed;
    std::uint8_t velocity = 100; // fixed: 1–127; percent: 1–200

    static constexpr std::size_t minEncodedSize = 1 + 4 + 1 + 1 + 1;
    bool isPlain() const { return *this == RouteOptionsDto{}; }
    bool operator==(const RouteOptionsDto &) const = default;
};
// The route's messages came back to its own source through connections made outside the
// engine, so it would have repeated them for ever.
inline constexpr std::string_view routeHaltFeedback = "feedback";

struct RouteDto {
    std::string id;
    std::string from;
    std::string to;
    bool enabled = true;
    std::int32_t transpose = 0;
    std::vector<std::uint8_t> filterBytes;
    RouteOptionsDto options;
    // Why the engine switched the route off by itself (routeHaltFeedback), empty otherwise.
    std::string haltReason;

    static constexpr std::size_t minEncodedSize = 4 + 4 + 4 + 1 + 4 + 4 + RouteOptionsDto::minEncodedSize + 4;
    bool operator==(const RouteDto &) const = default;
};

struct LoopbackDto {
    std::string firstId;
    std::string secondId;

    static constexpr std::size_t minEncodedSize = 4 + 4;
    bool operator==(const LoopbackDto &) const = default;
};

inline void encode(Writer &w, const PortInfoDto &r)
{
    w.writeText(r.id);
    w.writeText(r.name);
    w.writeBool(r.isVirtual);
    w.writeText(r.role);
}

inline void decode(Reader &rd, PortInfoDto &r)
{
    r.id = rd.readText("port id");
    r.name = rd.readText("port name");
    r.isVirtual = rd.readBool("port virtual flag");
    r.role = rd.readText("port role");
}

inline void encode(Writer &w, const EventDto &r)
{
    w.writeU64(r.seq);
    w.writeText(r.source);
    w.writeText(r.kind);
    w.writeOptionalU8(r.channel);
    w.writeOptionalU8(r.note);
    w.writeOptionalU8(r.velocity);
    w.writeF64(r.deltaMs);
    w.writeBytes(r.raw);
    w.writeText(r.destination);
    w.writeU64(static_cast<std::uint64_t>(r.timeUs));
}

inline void decode(Reader &rd, EventDto &r)
{
    r.seq = rd.readU64("event seq");
    r.source = rd.readText("event source");
    r.kind = rd.readText("event kind");
    r.channel = rd.readOptionalU8("event channel");
    r.note = rd.readOptionalU8("event note");
    r.velocity = rd.readOptionalU8("event velocity");
    r.deltaMs = rd.readF64("event deltaMs");
    r.raw = rd.readBytes("event raw bytes");
    r.destination = rd.readText("event destination");
    r.timeUs = static_cast<std::int64_t>(rd.readU64("event time"));
}

inline void encode(Writer &w, const KindCountDto &r)
{
    w.writeText(r.kind);
    w.writeU64(r.count);
}

inline void decode(Reader &rd, KindCountDto &r)
{
    r.kind = rd.readText("kind name");
    r.count = rd.readU64("kind count");
}

inline void encode(Writer &w, const StatsDto &r)
{
    w.writeU64(r.received);
    w.writeU64(r.dropped);
    w.writeU32(r.notes);
    w.writeList<KindCountDto>(r.kinds);
}

inline void decode(Reader &rd, StatsDto &r)
{
    r.received = rd.readU64("stats received");
    r.dropped = rd.readU64("stats dropped");
    r.notes = rd.readU32("stats notes");
    r.kinds = rd.readList<KindCountDto>("stats kinds", KindCountDto::minEncodedSize);
}

inline void encode(Writer &w, const NoteDto &r)
{
    w.writeU8(r.channel);
    w.writeU8(r.note);
}

inline void decode(Reader &rd, NoteDto &r)
{
    r.channel = rd.readU8("note channel");
    r.note = rd.readU8("note number");
}

inline void encode(Writer &w, const RouteOptionsDto &r)
{
    w.writeU8(r.types);
    w.writeU32(r.channels);
    w.writeU8(r.toChannel);
    w.writeU8(static_cast<std::uint8_t>(r.velocityMode));
    w.writeU8(r.velocity);
}

inline void decode(Reader &rd, RouteOptionsDto &r)
{
    r.types = rd.readU8("route types");
    const std::uint32_t channels = rd.readU32("route channels");
    if (channels > allRouteChannels)
        throw DecodeError("route channels " + std::to_string(channels) + " name channels above 16");
    r.channels = static_cast<std::uint16_t>(channels);
    r.toChannel = rd.readU8("route target channel");
    if (r.toChannel > 16)
        throw DecodeError("route target channel " + std::to_string(r.toChannel) + " is not 1-16");
    const std::uint8_t mode = rd.readU8("route velocity mode");
    if (mode > static_cast<std::uint8_t>(RouteVelocity::percent))
        throw DecodeError("unknown route velocity mode " + std::to_string(mode));
    r.velocityMode = static_cast<RouteVelocity>(mode);
    r.velocity = rd.readU8("route velocity");
}

inline void encode(Writer &w, const RouteDto &r)
{
    w.writeText(r.id);
    w.writeText(r.from);
    w.writeText(r.to);
    w.writeBool(r.enabled);
    w.writeI32(r.transpose);
    w.writeBytes(r.filterBytes);
    encode(w, r.options);
    w.writeText(r.haltReason);
}

inline void decode(Reader &rd, RouteDto &r)
{
    r.id = rd.readText("route id");
    r.from = rd.readText("route source");
    r.to = rd.readText("route target");
    r.enabled = rd.readBool("route enabled");
    r.transpose = rd.readI32("route transpose");
    r.filterBytes = rd.readBytes("route byte list");
    decode(rd, r.options);
    r.haltReason = rd.readText("route halt reason");
}

inline void encode(Writer &w, const LoopbackDto &r)
{
    w.writeText(r.firstId);
    w.writeText(r.secondId);
}

inline void decode(Reader &rd, LoopbackDto &r)
{
    r.firstId = rd.readText("loopback first id");
    r.secondId = rd.readText("loopback second id");
}

// Reads one record that must fill the rest of the buffer.
template <typename Record>
Record decodeWhole(Reader &rd, const char *what)
{
    Record record;
    decode(rd, record);
    rd.expectEnd(what);
    return record;
}

template <typename Record>
std::vector<Record> decodeWholeList(Reader &rd, const char *what)
{
    auto records = rd.readList<Record>(what, Record::minEncodedSize);
    rd.expectEnd(what);
    return records;
}

} // namespace tonoscope::wire
