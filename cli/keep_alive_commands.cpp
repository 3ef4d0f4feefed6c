// tonoscope-cli loopback and publish: keep one thing of the engine's alive (a
// loopback pair, the virtual source "Tonoscope"), print its ids, and remove it
// again when the time is up or on Ctrl+C.
#include "command.h"
#include "engine_session.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
// "--seconds S"; the other arguments are handed back in order.
std::optional<std::chrono::milliseconds> takeSeconds(std::span<const std::string_view> args,
                                                     std::vector<std::string_view> &rest)
{
    std::optional<std::chrono::milliseconds> duration;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds") {
            if (i + 1 >= args.size())
                throw UsageError("--seconds needs a value");
            const double seconds = parsePositiveNumber("--seconds", args[++i]);
            duration = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
        } else if (args[i].starts_with("-")) {
            throw UsageError("unknown option " + std::string(args[i]));
        } else {
            rest.push_back(args[i]);
        }
    }
    return duration;
}
} // namespace

int runLoopback(std::span<const std::string_view> args, std::ostream &out)
{
    std::vector<std::string_view> rest;
    const auto duration = takeSeconds(args, rest);
    if (!rest.empty())
        throw UsageError("loopback takes no port ids");
    EngineSession session;
    EngineClient &client = session.client();
    const LoopbackPair pair = session.await(client.createLoopback(QStringLiteral("Tonoscope")));
    // The pair's output side: the loopback output named as the pair's input (the engine
    // numbers further loopbacks, "Tonoscope 2"...).
    QString name;
    for (const PortInfo &port : session.await(client.listInputs()))
        if (port.id == pair.id)
            name = port.name;
    QString output;
    for (const PortInfo &port : session.await(client.listOutputs()))
        if (port.role == PortRole::loopback && port.name == name && port.id != pair.id)
            output = port.id.value;
    out << "in\t" << pair.id.value.toStdString() << "\nout\t" << output.toStdString() << std::endl;
    session.waitFor(duration);
    session.await(client.removeLoopback(pair.id));
    return exitSuccess;
}

int runPublish(std::span<const std::string_view> args, std::ostream &out)
{
    std::vector<std::string_view> rest;
    const auto duration = takeSeconds(args, rest);
    if (!rest.empty())
        throw UsageError("publish takes no port ids");
    EngineSession session;
    const PortId id = session.await(session.client().publishSource(QStringLiteral("Tonoscope")));
    out << id.value.toStdString() << std::endl;
    session.waitFor(duration);
    session.await(session.client().unpublishSource(id));
    return exitSuccess;
}
