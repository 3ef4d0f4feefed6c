#pragma once
// Function ids of the engine operations and the action byte that leads every reply.
// Ids 9 and 20 are deliberately unused; both sides must agree on every number here.
#include <cstdint>
#include <string_view>

namespace tonoscope::wire {

enum class FunctionId : std::int32_t {
    ActiveNotes = 1,
    AddRoute = 2,
    ClearEvents = 3,
    ConnectInput = 4,
    ConnectOutput = 5,
    CreateLoopback = 6,
    DisconnectInput = 7,
    DisconnectOutput = 8,
    LastEvents = 10,
    ListInputPorts = 11,
    ListOutputPorts = 12,
    ListRoutes = 13,
    Panic = 14,
    PublishSource = 15,
    RemoveLoopback = 16,
    RemoveRoute = 17,
    Send = 18,
    SetRouteEnabled = 19,
    Stats = 21,
    SupportsLoopback = 22,
    UnpublishSource = 23,
    SetRouteTransform = 24,
    // Which MIDI system the engine runs on and whether it is there now (a JACK server may
    // be away): text name ("jack", "alsa", "builtin"), bool running.
    MidiSystem = 25,
};

enum class ReplyAction : std::uint8_t {
    Success = 0,
    Error = 1,
    StreamClosed = 2,
    Panic = 3,
};

// The operation's own name, for error texts and logs; empty for an unknown id.
constexpr std::string_view functionName(std::int32_t id)
{
    switch (static_cast<FunctionId>(id)) {
    case FunctionId::ActiveNotes: return "activeNotes";
    case FunctionId::AddRoute: return "addRoute";
    case FunctionId::ClearEvents: return "clearEvents";
    case FunctionId::ConnectInput: return "connectInput";
    case FunctionId::ConnectOutput: return "connectOutput";
    case FunctionId::CreateLoopback: return "createLoopback";
    case FunctionId::DisconnectInput: return "disconnectInput";
    case FunctionId::DisconnectOutput: return "disconnectOutput";
    case FunctionId::LastEvents: return "lastEvents";
    case FunctionId::ListInputPorts: return "listInputPorts";
    case FunctionId::ListOutputPorts: return "listOutputPorts";
    case FunctionId::ListRoutes: return "listRoutes";
    case FunctionId::Panic: return "panic";
    case FunctionId::PublishSource: return "publishSource";
    case FunctionId::RemoveLoopback: return "removeLoopback";
    case FunctionId::RemoveRoute: return "removeRoute";
    case FunctionId::Send: return "send";
    case FunctionId::SetRouteEnabled: return "setRouteEnabled";
    case FunctionId::Stats: return "stats";
    case FunctionId::SupportsLoopback: return "supportsLoopback";
    case FunctionId::MidiSystem: return "midiSystem";
    case FunctionId::UnpublishSource: return "unpublishSource";
    case FunctionId::SetRouteTransform: return "setRouteTransform";
    }
    return {};
}

} // namespace tonoscope::wire
