// tonoscope-cli send: one message, given as hex bytes, to an output port.
#include "command.h"
#include "engine_session.h"
#include "hex_bytes.h"

#include <string>

int runSend(std::span<const std::string_view> args, std::ostream &)
{
    if (args.size() < 2)
        throw UsageError("send needs a port id and the message's bytes");
    if (args[0].starts_with("-"))
        throw UsageError("unknown option " + std::string(args[0]));
    std::string hex;
    for (const std::string_view arg : args.subspan(1))
        hex.append(arg).append(" ");
    // Bad bytes are the parser's error (exit 1), like an unknown port is the engine's.
    const std::vector<std::uint8_t> bytes = parseHexBytes(hex);

    EngineSession session;
    const PortId port{QString::fromUtf8(args[0].data(), qsizetype(args[0].size()))};
    session.await(session.client().connectOutput(port));
    QList<int> values;
    for (std::uint8_t byte : bytes)
        values.append(byte);
    session.await(session.client().send(values, port));
    // The backend hands the bytes to the MIDI system on its next cycle; leaving
    // at once could close the port before that.
    session.waitFor(std::chrono::milliseconds(100));
    return exitSuccess;
}
