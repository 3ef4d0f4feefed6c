// tonoscope-cli send: one message given as hex bytes, or the SysEx messages of a
// .syx file with a pause after each, to an output port.
#include "command.h"
#include "engine_session.h"
#include "hex_bytes.h"

#include "core/midi/paced_sysex_sender.h"
#include "core/midi/sysex_file.h"

#include <QFile>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// "-" is standard input.
QByteArray readWhole(std::string_view path)
{
    QFile file;
    // For "-", the QFile wraps stdin. Otherwise the comma expression sets the name and then opens
    // it.
    const bool opened = path == "-" ? file.open(stdin, QIODevice::ReadOnly)
                                    : (file.setFileName(text(path)), file.open(QIODevice::ReadOnly));
    if (!opened)
        throw std::runtime_error(std::string(path) + ": " + file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    // readAll can stop part way through, so the device's error is checked after reading as well as
    // after opening.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(std::string(path) + ": " + file.errorString().toStdString());
    return bytes;
}

int sendFile(const PortId &port, std::string_view path, std::chrono::milliseconds gap)
{
    // The file is parsed before any engine session starts, so a malformed file fails without
    // touching a port.
    const SysexFile parsed = parseSysexFile(readWhole(path));
    if (!parsed.ok())
        throw std::runtime_error(std::string(path == "-" ? "standard input" : path) + ": "
                                 + parsed.problem().toStdString());

    EngineSession session;
    session.await(session.client().connectOutput(port));
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    PacedSysexSend hooks;
    // Checked between messages, so Ctrl+C stops the sending early and sent comes back below total.
    hooks.cancelled = [&session] { return session.interrupted(); };
    // Progress goes out only when stderr is a terminal, and "\r" rewrites the same line each time.
    hooks.progress = [terminal](int sent, int total) {
        if (terminal)
            std::cerr << '\r' << sent << " / " << total << " messages" << std::flush;
    };
    const int total = int(parsed.messages.size());
    const int sent = session.await(sendSysexPaced(session.client(), port, parsed.messages, gap, std::move(hooks)));
    if (terminal)
        std::cerr << '\n';
    // The backend hands the bytes to the MIDI system on its next cycle; leaving
    // at once could close the port before that.
    session.waitFor(std::chrono::milliseconds(100));
    // A run that stops early, for example on Ctrl+C, exits with failure after reporting how far it
    // got.
    if (sent < total) {
        std::cerr << "stopped after " << sent << " of " << total << " messages\n";
        return exitFailure;
    }
    return exitSuccess;
}

} // namespace

int runSend(std::span<const std::string_view> args, std::ostream &)
{
    // At least a port and one more argument are needed: a hex piece, or an option with its value.
    if (args.size() < 2)
        throw UsageError("send needs a port id and the message's bytes or --file");
    // The port must come first, so an option in its place is a usage error.
    if (args[0].starts_with("-"))
        throw UsageError("unknown option " + std::string(args[0]));
    const PortId port{text(args[0])};

    std::optional<std::string_view> file;
    std::optional<int> gapMs;
    std::vector<std::string_view> hexPieces;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--file" || args[i] == "--gap-ms") {
            if (i + 1 >= args.size())
                throw UsageError(std::string(args[i]) + " needs a value");
            if (args[i] == "--file") {
                file = args[++i];
                continue;
            }
            bool ok = false;
            const int value = text(args[++i]).toInt(&ok);
            // Zero is accepted and means no pause between messages.
            if (!ok || value < 0 || value > maxSysexGapMs)
                throw UsageError("--gap-ms takes milliseconds from 0 to " + std::to_string(maxSysexGapMs));
            gapMs = value;
        } else if (args[i].starts_with("--")) {
            throw UsageError("unknown option " + std::string(args[i]));
        } else {
            hexPieces.push_back(args[i]);
        }
    }
    // With --file, hex pieces are not allowed, and the gap defaults to defaultSysexGapMs.
    if (file) {
        if (!hexPieces.empty())
            throw UsageError("send takes either hex bytes or --file, not both");
        return sendFile(port, *file, std::chrono::milliseconds(gapMs.value_or(defaultSysexGapMs)));
    }
    if (gapMs)
        throw UsageError("--gap-ms goes with --file");

    // The pieces are joined with spaces, so "90 3C 7F" as one quoted argument and as three
    // separate arguments both become the same text.
    std::string hex;
    for (const std::string_view piece : hexPieces)
        hex.append(piece).append(" ");
    // Bad bytes are the parser's error (exit 1), like an unknown port is the engine's.
    const std::vector<std::uint8_t> bytes = parseHexBytes(hex);

    EngineSession session;
    session.await(session.client().connectOutput(port));
    // The bytes are widened to int because client.send takes a QList<int>.
    QList<int> values;
    for (std::uint8_t byte : bytes)
        values.append(byte);
    session.await(session.client().send(values, port));
    // The same 100 ms pause as after a file, so the backend hands the message over before the port
    // closes.
    session.waitFor(std::chrono::milliseconds(100));
    return exitSuccess;
}
