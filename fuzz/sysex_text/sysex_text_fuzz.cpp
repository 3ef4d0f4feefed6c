// The Sender's SysEx text parser on arbitrary text: it never crashes, every
// message it accepts is one framed SysEx message that reads back the same
// when written as hex, and every refusal names what it refuses.
#include "core/midi/sysex_text.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const SysexText parsed = parseSysexText(text);
    switch (parsed.error) {
    case SysexText::Error::none: {
        if (!isFramedSysex(parsed.bytes))
            std::abort();
        QStringList hex;
        for (int byte : parsed.bytes) {
            if (byte < 0 || byte > 255)
                std::abort();
            hex.append(QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')));
        }
        const SysexText again = parseSysexText(hex.join(QLatin1Char(' ')));
        if (!again.ok() || again.bytes != parsed.bytes)
            std::abort();
        break;
    }
    case SysexText::Error::invalidPiece:
        if (parsed.piece.isEmpty() || !parsed.bytes.isEmpty() || !text.contains(parsed.piece))
            std::abort();
        break;
    case SysexText::Error::frame:
        if (!parsed.bytes.isEmpty())
            std::abort();
        break;
    }
    return 0;
}
