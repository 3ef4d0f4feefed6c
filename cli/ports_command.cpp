// tonoscope-cli ports: every MIDI port the engine sees, one per line.
#include "command.h"
#include "engine_session.h"

namespace {
void printPorts(std::ostream &out, const char *direction, const QList<PortInfo> &ports)
{
    for (const PortInfo &port : ports) {
        out << direction << '\t' << port.id.value.toStdString() << '\t' << port.name.toStdString();
        if (port.isVirtual)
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
