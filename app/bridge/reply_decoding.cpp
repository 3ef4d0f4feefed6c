/*
 * Turns raw engine replies into either a success payload or a thrown EngineError, and copies the
 * wire library's records into the UI's value types. successPayload splits a reply into an action
 * and a payload and picks the outcome by action. The to* converters turn std::string into QString,
 * clamp unsigned 64-bit counts and carry enumerations across by value. Bytes that fail to decode
 * surface as an EngineError that names the operation.
 */
#include "reply_decoding.h"

#include "core/midi/engine_errors.h"

#include <tonoscope/wire/reader.h>
#include <tonoscope/wire/reply.h>

#include <limits>
#include <span>

namespace wire = tonoscope::wire;

namespace {
// Operations whose error reply carries a text (the others never fail by design).
bool hasTextError(wire::FunctionId function)
{
    // Only these operations put a text in their error payload; for any other function an error
    // reply falls through to the hex dump in successPayload.
    switch (function) {
    case wire::FunctionId::AddRoute:
    case wire::FunctionId::ConnectInput:
    case wire::FunctionId::ConnectOutput:
    case wire::FunctionId::CreateLoopback:
    case wire::FunctionId::DisconnectInput:
    case wire::FunctionId::DisconnectOutput:
    case wire::FunctionId::PublishSource:
    case wire::FunctionId::RemoveLoopback:
    case wire::FunctionId::RemoveRoute:
    case wire::FunctionId::Send:
    case wire::FunctionId::SetRouteEnabled:
    case wire::FunctionId::SetRouteTransform:
    case wire::FunctionId::UnpublishSource:
        return true;
    default:
        return false;
    }
}

QString operationName(wire::FunctionId function)
{
    // functionName takes the raw int32 id, so the enumerator is cast back to its number.
    const std::string_view name = wire::functionName(static_cast<std::int32_t>(function));
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString wholeText(std::span<const std::uint8_t> payload, const char *what)
{
    wire::Reader reader(payload);
    const std::string text = reader.readText(what);
    // expectEnd requires the text to fill the whole payload, so trailing bytes make the reply
    // count as malformed.
    reader.expectEnd(what);
    return QString::fromStdString(text);
}
} // namespace

QByteArray successPayload(wire::FunctionId function, const QByteArray &reply)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(reply.constData()),
                                 static_cast<std::size_t>(reply.size()));
    try {
        const wire::SplitReply split = wire::splitReply(bytes);
        switch (static_cast<wire::ReplyAction>(split.action)) {
        case wire::ReplyAction::Success:
            // The action is taken to be the single leading byte: mid(1) returns everything after
            // it, and the caller decodes that as the success payload.
            return reply.mid(1);
        case wire::ReplyAction::Error:
            if (hasTextError(function))
                throw EngineError(wholeText(split.payload, "error text"));
            // With no text to show, the message gives the operation's name and the whole reply,
            // action byte included, as space-separated hex bytes.
            throw EngineError(operationName(function) + QStringLiteral(" failed (engine reply: ") +
                              QString::fromLatin1(reply.toHex(' ')) + QLatin1Char(')'));
        case wire::ReplyAction::StreamClosed:
            throw EngineError(operationName(function) + QStringLiteral(" failed: the engine closed the stream"));
        case wire::ReplyAction::Panic:
            throw EnginePanicError(wholeText(split.payload, "panic message"));
        }
        // Reached only for an action number outside the four handled enumerators; split.action is
        // printed as the raw number.
        throw EngineError(QStringLiteral("Unsupported message (action=%1)").arg(split.action));
    } catch (const wire::DecodeError &error) {
        throw EngineError(QStringLiteral("malformed engine reply to ") + operationName(function) +
                          QStringLiteral(": ") + QString::fromStdString(error.what()));
    }
}

std::int64_t clampToInt64(std::uint64_t value)
{
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Example: 2^63 + 5 is above largest (2^63 − 1) and becomes 2^63 − 1; any value up to largest
    // is kept as it is.
    return static_cast<std::int64_t>(value > largest ? largest : value);
}

PortInfo toPortInfo(const wire::PortInfoDto &dto)
{
    // Any role other than the two known constants maps to PortRole::none rather than failing.
    PortRole role = PortRole::none;
    if (dto.role == wire::portRoleSource)
        role = PortRole::virtualSource;
    else if (dto.role == wire::portRoleLoopback)
        role = PortRole::loopback;
    return PortInfo{PortId{QString::fromStdString(dto.id)}, QString::fromStdString(dto.name), dto.isVirtual, role};
}

RecordedEvent toRecordedEvent(wire::EventDto &&dto)
{
    RecordedEvent event;
    event.seq = clampToInt64(dto.seq);
    event.kind = QString::fromStdString(dto.kind);
    // An optional the DTO leaves unset keeps the event's default for that field.
    if (dto.channel)
        event.channel = *dto.channel;
    if (dto.note)
        event.note = *dto.note;
    if (dto.velocity)
        event.velocity = *dto.velocity;
    event.deltaMs = dto.deltaMs;
    // raw is moved out of the rvalue DTO, so the caller's dto.raw is left in a moved-from state.
    event.raw = std::move(dto.raw);
    event.source = QString::fromStdString(dto.source);
    event.destination = QString::fromStdString(dto.destination);
    event.arrivalUs = dto.timeUs;
    return event;
}

RouteInfo toRouteInfo(const wire::RouteDto &dto)
{
    // velocityMode crosses by numeric value, so both enumerations must number their modes
    // identically, as toRouteOptionsDto also relies on.
    const RouteOptions options{.types = dto.options.types,
                               .channels = dto.options.channels,
                               .toChannel = dto.options.toChannel,
                               .velocityMode = static_cast<RouteVelocityMode>(dto.options.velocityMode),
                               .velocity = dto.options.velocity};
    return RouteInfo{QString::fromStdString(dto.id), PortId{QString::fromStdString(dto.from)},
                     PortId{QString::fromStdString(dto.to)}, dto.enabled, dto.transpose, options,
                     QString::fromStdString(dto.haltReason)};
}

// toChannel and velocity are narrowed to uint8_t, so a value above 255 keeps only its low eight
// bits.
wire::RouteOptionsDto toRouteOptionsDto(const RouteOptions &options)
{
    // Both enumerations list the velocity modes in the same order.
    return {.types = options.types,
            .channels = options.channels,
            .toChannel = static_cast<std::uint8_t>(options.toChannel),
            .velocityMode = static_cast<wire::RouteVelocity>(options.velocityMode),
            .velocity = static_cast<std::uint8_t>(options.velocity)};
}

EngineStats toEngineStats(const wire::StatsDto &dto)
{
    EngineStats stats;
    stats.received = clampToInt64(dto.received);
    stats.dropped = clampToInt64(dto.dropped);
    stats.notes = dto.notes;
    // Reserves once for the known number of kinds, then appends one converted entry per kind with
    // its count clamped.
    stats.kinds.reserve(static_cast<qsizetype>(dto.kinds.size()));
    for (const wire::KindCountDto &kind : dto.kinds)
        stats.kinds.append(KindCount{QString::fromStdString(kind.kind), clampToInt64(kind.count)});
    return stats;
}
