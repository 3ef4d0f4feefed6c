// tonoscope-cli describe: one message's type label and description, worked
// out from its bytes the way the engine records and the monitor shows it.
#include "command.h"
#include "hex_bytes.h"

#include "core/midi/midi_display.h"
#include "core/midi/midi_kind.h"

#include <string>

// Every argument that is not an option is appended to one space-separated string, so quoted and
// unquoted bytes parse alike, and options may come anywhere.
int runDescribe(std::span<const std::string_view> args, std::ostream &out)
{
    bool middleC3 = false;
    bool programFromOne = true;
    std::string hex;
    for (const std::string_view arg : args) {
        if (arg == "--middle-c3")
            middleC3 = true;
        else if (arg == "--program-from-zero")
            programFromOne = false;
        else if (arg.starts_with("-"))
            throw UsageError("unknown option " + std::string(arg));
        else
            hex.append(arg).append(" ");
    }
    if (hex.empty())
        throw UsageError("no message given");

    // A parse failure becomes a UsageError, so bad bytes exit with code 2, not 1.
    std::vector<std::uint8_t> bytes;
    try {
        bytes = parseHexBytes(hex);
    } catch (const HexBytesError &error) {
        throw UsageError(error.what());
    }
    // The kind, note and velocity worked out here feed both the label and the description.
    const MessageKind message = kindOfMessage(bytes);
    const QString kind = QString::fromLatin1(message.kind.data(), qsizetype(message.kind.size()));
    out << eventLabel(kind, bytes).toStdString() << '\t'
        << describeEvent(kind, bytes, middleC3, message.note, programFromOne, message.velocity).toStdString() << '\n';
    return exitSuccess;
}
