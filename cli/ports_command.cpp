// tonoscope-cli ports: every MIDI port the engine sees, one per line.
#include "command.h"
#include "engine_session.h"

namespace {
void printPorts(std::ostream &out, const char *direction, const QList<PortInfo> &ports)
{
    for (const PortInfo &port : ports) {
        out << direction << '\t' << port.id.value.toStdString() << '\t' << port.name.toStdString();
        // What the engine's own ports are: the published source and loopbacks share a name.
        if (port.role == PortRole::virtualSource)
            out << "\tvirtual source";
        else if (port.role == PortRole::loopback)
            out << "\tloopback";
        else if (port.isVirtual)
            out << "\tvirtual";
        out << '\n';
    }
}
} // namespace

int runPorts(std::span<const std::string_view> args, std::ostream &out)
{
    if (!args.empty())
        throw UsageError("ports takes no arguments");
    EngineSession session;
    printPorts(out, "in", session.await(session.client().listInputs()));
    printPorts(out, "out", session.await(session.client().listOutputs()));
    return exitSuccess;
}
