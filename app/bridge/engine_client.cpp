/*
 * Turns each MIDIClient request into one engine call and the reply back into the UI's own values.
 * Arguments are written with a wire Writer, sent through the binding's request(), and reduced by
 * successPayload to the success payload. That payload is then decoded with a wire Reader inside
 * decodePayload, so a malformed reply from any function surfaces as an EngineError naming that
 * function. The only state is the binding reference, and each call awaits its own reply, so
 * several calls can be in flight and finish in any order.
 */
#include "engine_client.h"

#include "core/midi/engine_errors.h"
#include "engine_binding.h"
#include "reply_decoding.h"

#include <tonoscope/wire/reader.h>
#include <tonoscope/wire/records.h>
#include <tonoscope/wire/writer.h>

#include <span>

namespace wire = tonoscope::wire;
using wire::FunctionId;

namespace {
// An empty argument vector reaches the binding with length zero, so _dispatch allocates an empty
// buffer and copies nothing.
std::vector<std::uint8_t> noArguments()
{
    return {};
}

// A single text field holding the QString as UTF-8, which is the shape of every id-only or
// name-only call.
std::vector<std::uint8_t> textArgument(const QString &text)
{
    wire::Writer writer;
    writer.writeText(text.toStdString());
    return writer.take();
}

// Decodes a success payload; a payload that does not decode fails the call.
template <typename Decode>
auto decodePayload(FunctionId function, const QByteArray &payload, Decode decode)
{
    // The reader views the payload's bytes without copying them; the payload reference outlives
    // the whole decode because the reader is used only inside this call.
    wire::Reader reader(std::span(reinterpret_cast<const std::uint8_t *>(payload.constData()),
                                  static_cast<std::size_t>(payload.size())));
    try {
        return decode(reader);
    } catch (const wire::DecodeError &error) {
        // The function's wire name makes the message read "malformed engine reply to <name>:
        // <reader's message>".
        const std::string_view name = wire::functionName(static_cast<std::int32_t>(function));
        throw EngineError(QStringLiteral("malformed engine reply to ") + QString::fromLatin1(name.data(), qsizetype(name.size())) +
                          QStringLiteral(": ") + QString::fromStdString(error.what()));
    }
}

// Shared by listInputs and listOutputs; each port record is converted with toPortInfo in the order
// it arrived.
QList<PortInfo> decodePorts(FunctionId function, const QByteArray &payload)
{
    return decodePayload(function, payload, [](wire::Reader &reader) {
        QList<PortInfo> ports;
        for (const wire::PortInfoDto &dto : wire::decodeWholeList<wire::PortInfoDto>(reader, "port list"))
            ports.append(toPortInfo(dto));
        return ports;
    });
}

// Used for calls whose success carries no data: any leftover byte makes expectEnd throw, and
// decodePayload turns that into EngineError.
void expectEmpty(FunctionId function, const QByteArray &payload)
{
    decodePayload(function, payload, [](wire::Reader &reader) {
        reader.expectEnd("reply");
        return 0;
    });
}
} // namespace

EngineClient::EngineClient(EngineBinding &binding) : _binding(binding) {}

// The binding hands back the whole reply; successPayload strips the action byte and returns the
// payload, or fails the call when the engine reported an error.
QCoro::Task<QByteArray> EngineClient::_call(FunctionId function, std::vector<std::uint8_t> arguments)
{
    const QByteArray reply = co_await _binding.request(function, std::move(arguments));
    co_return successPayload(function, reply);
}

// Shared by connect, disconnect, removeLoopback and unpublishSource: the port id's text is the
// only argument, and an empty reply is expected.
QCoro::Task<> EngineClient::_callWithPortId(FunctionId function, PortId id)
{
    const QByteArray payload = co_await _call(function, textArgument(id.value));
    expectEmpty(function, payload);
}

QCoro::Task<QList<PortInfo>> EngineClient::listInputs()
{
    const QByteArray payload = co_await _call(FunctionId::ListInputPorts, noArguments());
    co_return decodePorts(FunctionId::ListInputPorts, payload);
}

QCoro::Task<QList<PortInfo>> EngineClient::listOutputs()
{
    const QByteArray payload = co_await _call(FunctionId::ListOutputPorts, noArguments());
    co_return decodePorts(FunctionId::ListOutputPorts, payload);
}

// Not a coroutine itself: the task from _callWithPortId is returned directly, and that coroutine
// keeps its own copy of `id` in its frame, so the argument outliving this call is not needed.
QCoro::Task<> EngineClient::connectInput(PortId id)
{
    return _callWithPortId(FunctionId::ConnectInput, id);
}

QCoro::Task<> EngineClient::disconnectInput(PortId id)
{
    return _callWithPortId(FunctionId::DisconnectInput, id);
}

QCoro::Task<> EngineClient::connectOutput(PortId id)
{
    return _callWithPortId(FunctionId::ConnectOutput, id);
}

QCoro::Task<> EngineClient::disconnectOutput(PortId id)
{
    return _callWithPortId(FunctionId::DisconnectOutput, id);
}

// The port id goes first and the byte list second; the engine reads the fields in that order.
QCoro::Task<> EngineClient::send(QList<int> bytes, PortId id)
{
    wire::Writer writer;
    writer.writeText(id.value.toStdString());
    writer.writeByteList(std::span<const int>(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const QByteArray payload = co_await _call(FunctionId::Send, writer.take());
    expectEmpty(FunctionId::Send, payload);
}

QCoro::Task<QList<RecordedEvent>> EngineClient::lastEvents(std::int64_t since, int max)
{
    wire::Writer writer;
    // A negative cursor travels as its two's-complement bit pattern.
    writer.writeU64(static_cast<std::uint64_t>(since));
    // A negative max wraps through the unsigned cast, so -1 travels as 4294967295.
    writer.writeU32(static_cast<std::uint32_t>(max));
    const QByteArray payload = co_await _call(FunctionId::LastEvents, writer.take());
    co_return decodePayload(FunctionId::LastEvents, payload, [](wire::Reader &reader) {
        QList<RecordedEvent> events;
        auto dtos = wire::decodeWholeList<wire::EventDto>(reader, "event list");
        // Reserving the decoded count avoids regrowing the list; for example, 500 records give one
        // allocation.
        events.reserve(static_cast<qsizetype>(dtos.size()));
        for (wire::EventDto &dto : dtos)
            events.append(toRecordedEvent(std::move(dto)));
        return events;
    });
}

QCoro::Task<> EngineClient::clearEvents()
{
    const QByteArray payload = co_await _call(FunctionId::ClearEvents, noArguments());
    // The engine's count of dropped events is of no use to the UI.
    decodePayload(FunctionId::ClearEvents, payload, [](wire::Reader &reader) {
        reader.readU64("cleared count");
        reader.expectEnd("reply");
        return 0;
    });
}

QCoro::Task<EngineStats> EngineClient::stats()
{
    const QByteArray payload = co_await _call(FunctionId::Stats, noArguments());
    co_return decodePayload(FunctionId::Stats, payload, [](wire::Reader &reader) {
        return toEngineStats(wire::decodeWhole<wire::StatsDto>(reader, "stats"));
    });
}

QCoro::Task<QList<ActiveNote>> EngineClient::activeNotes()
{
    const QByteArray payload = co_await _call(FunctionId::ActiveNotes, noArguments());
    co_return decodePayload(FunctionId::ActiveNotes, payload, [](wire::Reader &reader) {
        QList<ActiveNote> notes;
        for (const wire::NoteDto &dto : wire::decodeWholeList<wire::NoteDto>(reader, "active notes"))
            notes.append(ActiveNote{dto.channel, dto.note});
        return notes;
    });
}

// The request carries a single boolean field, always false here.
QCoro::Task<int> EngineClient::panic()
{
    wire::Writer writer;
    writer.writeBool(false);
    const QByteArray payload = co_await _call(FunctionId::Panic, writer.take());
    co_return decodePayload(FunctionId::Panic, payload, [](wire::Reader &reader) {
        const std::uint32_t sent = reader.readU32("messages sent");
        reader.expectEnd("reply");
        // The engine's count is unsigned 32-bit; the clamp keeps it a valid int, so 3000000000
        // comes back as 2147483647.
        return static_cast<int>(std::min<std::uint32_t>(sent, std::numeric_limits<int>::max()));
    });
}

QCoro::Task<QList<RouteInfo>> EngineClient::listRoutes()
{
    const QByteArray payload = co_await _call(FunctionId::ListRoutes, noArguments());
    co_return decodePayload(FunctionId::ListRoutes, payload, [](wire::Reader &reader) {
        QList<RouteInfo> routes;
        for (const wire::RouteDto &dto : wire::decodeWholeList<wire::RouteDto>(reader, "route list"))
            routes.append(toRouteInfo(dto));
        return routes;
    });
}

// Fields go in the order from id, to id, transpose, an always-empty byte field, and then the
// options record only when the options are not plain.
QCoro::Task<QString> EngineClient::addRoute(PortId from, PortId to, int transpose, RouteOptions options)
{
    wire::Writer writer;
    writer.writeText(from.value.toStdString());
    writer.writeText(to.value.toStdString());
    writer.writeI32(transpose);
    writer.writeBytes({});
    // A plain route goes as every caller always sent it.
    if (!options.isPlain())
        encode(writer, toRouteOptionsDto(options));
    const QByteArray payload = co_await _call(FunctionId::AddRoute, writer.take());
    co_return decodePayload(FunctionId::AddRoute, payload, [](wire::Reader &reader) {
        const std::string id = reader.readText("route id");
        reader.expectEnd("reply");
        return QString::fromStdString(id);
    });
}

QCoro::Task<> EngineClient::removeRoute(QString routeId)
{
    const QByteArray payload = co_await _call(FunctionId::RemoveRoute, textArgument(routeId));
    expectEmpty(FunctionId::RemoveRoute, payload);
}

// Unlike addRoute, the options record is always written here, even when the options are plain.
QCoro::Task<> EngineClient::setRouteTransform(QString routeId, int transpose, RouteOptions options)
{
    wire::Writer writer;
    writer.writeText(routeId.toStdString());
    writer.writeI32(transpose);
    encode(writer, toRouteOptionsDto(options));
    const QByteArray payload = co_await _call(FunctionId::SetRouteTransform, writer.take());
    expectEmpty(FunctionId::SetRouteTransform, payload);
}

QCoro::Task<> EngineClient::setRouteEnabled(QString routeId, bool enabled)
{
    wire::Writer writer;
    // The route id text comes first and the enabled flag after it.
    writer.writeText(routeId.toStdString());
    writer.writeBool(enabled);
    const QByteArray payload = co_await _call(FunctionId::SetRouteEnabled, writer.take());
    expectEmpty(FunctionId::SetRouteEnabled, payload);
}

QCoro::Task<bool> EngineClient::supportsLoopback()
{
    const QByteArray payload = co_await _call(FunctionId::SupportsLoopback, noArguments());
    co_return decodePayload(FunctionId::SupportsLoopback, payload, [](wire::Reader &reader) {
        const bool supported = reader.readBool("supports loopback");
        reader.expectEnd("reply");
        return supported;
    });
}

// The MIDI system's name is read before its running flag, matching the order in the reply.
QCoro::Task<MidiSystemState> EngineClient::midiSystem()
{
    const QByteArray payload = co_await _call(FunctionId::MidiSystem, noArguments());
    co_return decodePayload(FunctionId::MidiSystem, payload, [](wire::Reader &reader) {
        MidiSystemState state;
        state.backend = QString::fromStdString(reader.readText("MIDI system"));
        state.running = reader.readBool("MIDI system running");
        reader.expectEnd("reply");
        return state;
    });
}

// Only the record's first id is kept in the returned LoopbackPair.
QCoro::Task<LoopbackPair> EngineClient::createLoopback(QString name)
{
    const QByteArray payload = co_await _call(FunctionId::CreateLoopback, textArgument(name));
    co_return decodePayload(FunctionId::CreateLoopback, payload, [](wire::Reader &reader) {
        const auto pair = wire::decodeWhole<wire::LoopbackDto>(reader, "loopback");
        return LoopbackPair{PortId{QString::fromStdString(pair.firstId)}};
    });
}

QCoro::Task<> EngineClient::removeLoopback(PortId id)
{
    return _callWithPortId(FunctionId::RemoveLoopback, id);
}

// The engine assigns the published source's port id and returns it as text, which becomes the
// PortId.
QCoro::Task<PortId> EngineClient::publishSource(QString name)
{
    const QByteArray payload = co_await _call(FunctionId::PublishSource, textArgument(name));
    co_return decodePayload(FunctionId::PublishSource, payload, [](wire::Reader &reader) {
        const std::string id = reader.readText("port id");
        reader.expectEnd("reply");
        return PortId{QString::fromStdString(id)};
    });
}

QCoro::Task<> EngineClient::unpublishSource(PortId id)
{
    return _callWithPortId(FunctionId::UnpublishSource, id);
}
