/*
 * Decodes one call, given as a function id and its argument bytes, runs it on the engine and
 * encodes exactly one reply. runOperation checks the id and the engine first. run then reads the
 * arguments in each function's fixed order and writes the results after the Success action byte
 * that beginReply puts first. Failures map to reply actions: decode and engine errors become Error
 * replies, and any other exception becomes a Panic reply that is also logged at error level.
 */
#include "operations.h"

#include "engine_error.h"
#include "engine_log.h"

#include <tonoscope/wire/reply.h>

namespace tonoscope::engine {

namespace {

using wire::FunctionId;
using wire::Reader;
using wire::ReplyAction;
using wire::Writer;

// A failure the engine did not expect: the caller gets its text, and so does the log,
// which is where a support report finds it.
std::vector<std::uint8_t> panicReply(const std::string &text)
{
    say(LogLevel::error, text);
    return wire::textReply(ReplyAction::Panic, text);
}

// Runs the operation; the returned writer already holds the success action byte.
Writer run(Engine &e, FunctionId id, Reader &in)
{
    // If anything throws, this writer is discarded and runOperation builds a different reply, so a
    // partly written success reply never goes out.
    Writer out = wire::beginReply(ReplyAction::Success);
    // Every case calls this before it touches the engine, so a call with leftover argument bytes
    // fails as malformed without changing any engine state.
    const auto noMoreArguments = [&in] { in.expectEnd("the arguments"); };
    switch (id) {
    case FunctionId::ActiveNotes:
        noMoreArguments();
        out.writeList<wire::NoteDto>(e.activeNotes());
        break;
    case FunctionId::AddRoute: {
        const std::string from = in.readText("source id");
        const std::string to = in.readText("target id");
        const std::int32_t transpose = in.readI32("transpose");
        // The filter is moved into addRoute, which stores it as the route's filter bytes.
        auto filter = in.readBytes("byte list");
        // Callers that know route options append them; older ones stop after the byte list.
        wire::RouteOptionsDto options;
        // When no options follow, the route keeps default-constructed options.
        if (!in.atEnd())
            decode(in, options);
        noMoreArguments();
        out.writeText(e.addRoute(from, to, transpose, std::move(filter), options));
        break;
    }
    case FunctionId::ClearEvents:
        noMoreArguments();
        out.writeU64(e.clearEvents());
        break;
    case FunctionId::ConnectInput:
    case FunctionId::ConnectOutput:
    case FunctionId::DisconnectInput:
    case FunctionId::DisconnectOutput:
    case FunctionId::RemoveLoopback:
    case FunctionId::UnpublishSource: {
        const std::string port = in.readText("port id");
        noMoreArguments();
        // These calls reply with the success action byte and no payload.
        if (id == FunctionId::ConnectInput)
            e.connectInput(port);
        else if (id == FunctionId::ConnectOutput)
            e.connectOutput(port);
        else if (id == FunctionId::DisconnectInput)
            e.disconnectInput(port);
        else if (id == FunctionId::DisconnectOutput)
            e.disconnectOutput(port);
        else if (id == FunctionId::RemoveLoopback)
            e.removeLoopback(port);
        else
            e.unpublishSource(port);
        break;
    }
    case FunctionId::CreateLoopback: {
        const std::string name = in.readText("name");
        noMoreArguments();
        encode(out, e.createLoopback(name));
        break;
    }
    case FunctionId::LastEvents: {
        const std::uint64_t since = in.readU64("since");
        const std::uint32_t max = in.readU32("max");
        noMoreArguments();
        out.writeList<wire::EventDto>(e.lastEvents(since, max));
        break;
    }
    case FunctionId::ListInputPorts:
        noMoreArguments();
        out.writeList<wire::PortInfoDto>(e.listInputs());
        break;
    case FunctionId::ListOutputPorts:
        noMoreArguments();
        out.writeList<wire::PortInfoDto>(e.listOutputs());
        break;
    case FunctionId::ListRoutes:
        noMoreArguments();
        out.writeList<wire::RouteDto>(e.listRoutes());
        break;
    case FunctionId::Panic:
        // The flag is reserved; every panic sends Note Off for every sounding note.
        (void)in.readBool("flag");
        noMoreArguments();
        out.writeU32(e.panic());
        break;
    case FunctionId::PublishSource: {
        const std::string name = in.readText("name");
        noMoreArguments();
        out.writeText(e.publishSource(name));
        break;
    }
    case FunctionId::RemoveRoute: {
        const std::string route = in.readText("route id");
        noMoreArguments();
        e.removeRoute(route);
        break;
    }
    case FunctionId::Send: {
        const std::string port = in.readText("port id");
        const auto bytes = in.readBytes("bytes");
        noMoreArguments();
        e.send(port, bytes);
        break;
    }
    case FunctionId::SetRouteEnabled: {
        const std::string route = in.readText("route id");
        const bool enabled = in.readBool("enabled");
        noMoreArguments();
        e.setRouteEnabled(route, enabled);
        break;
    }
    case FunctionId::SetRouteTransform: {
        const std::string route = in.readText("route id");
        const std::int32_t transpose = in.readI32("transpose");
        wire::RouteOptionsDto options;
        decode(in, options);
        noMoreArguments();
        e.setRouteTransform(route, transpose, options);
        break;
    }
    case FunctionId::Stats:
        noMoreArguments();
        encode(out, e.stats());
        break;
    case FunctionId::SupportsLoopback:
        noMoreArguments();
        // The reply always reports loopback support, whatever the engine.
        out.writeBool(true);
        break;
    case FunctionId::MidiSystem:
        noMoreArguments();
        // The reply carries two values in this order: the backend name, then whether the system
        // runs.
        out.writeText(e.backendName());
        out.writeBool(e.systemRunning());
        break;
    }
    // An id that has a name but no case here gets a bare success reply.
    return out;
}

} // namespace

std::vector<std::uint8_t> runOperation(Engine *engine, std::int32_t functionId, std::span<const std::uint8_t> args)
{
    // An empty name marks an unknown id. This is checked before the engine, so an unknown id gets
    // Error even when there is no engine.
    const std::string_view name = wire::functionName(functionId);
    if (name.empty())
        return wire::textReply(ReplyAction::Error, "unknown function id " + std::to_string(functionId));
    // With no engine, every known function gets a Panic reply.
    if (!engine)
        return wire::textReply(ReplyAction::Panic, "the MIDI engine failed to start");
    // The specific handlers come first so that they are matched before the general std::exception
    // handler.
    try {
        Reader in(args);
        // The cast is only reached for ids that functionName recognised.
        return run(*engine, static_cast<FunctionId>(functionId), in).take();
    } catch (const wire::DecodeError &e) {
        // Decode failures are prefixed with the function name so the caller knows which call was
        // malformed.
        return wire::textReply(ReplyAction::Error, std::string(name) + ": malformed arguments: " + e.what());
    } catch (const EngineError &e) {
        // Engine errors are expected failures: their text goes back as it is and is not logged.
        return wire::textReply(ReplyAction::Error, e.what());
    } catch (const std::exception &e) {
        return panicReply(std::string(name) + " failed inside the engine: " + e.what());
    } catch (...) {
        return panicReply(std::string(name) + " failed inside the engine");
    }
}

} // namespace tonoscope::engine
