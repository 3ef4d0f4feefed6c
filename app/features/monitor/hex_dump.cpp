#include "features/monitor/hex_dump.h"

#include <algorithm>

namespace {
constexpr char hexDigits[] = "0123456789abcdef";
constexpr std::size_t bytesPerLine = 16;
constexpr qsizetype hexWidth = 47;
} // namespace

QString hexDump(std::span<const std::uint8_t> bytes)
{
    QString text;
    if (bytes.empty())
        return text;
    const std::size_t lines = (bytes.size() + bytesPerLine - 1) / bytesPerLine;
    text.reserve(qsizetype(lines * (8 + 2 + hexWidth + 2 + bytesPerLine + 1)));
    for (std::size_t offset = 0; offset < bytes.size(); offset += bytesPerLine) {
        if (offset > 0)
            text += u'\n';
        text += QString::number(qulonglong(offset), 16).rightJustified(4, u'0');
        text += QLatin1String("  ");
        const auto line = bytes.subspan(offset, std::min(bytesPerLine, bytes.size() - offset));
        const qsizetype hexStart = text.size();
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0)
                text += u' ';
            text += QLatin1Char(hexDigits[line[i] >> 4]);
            text += QLatin1Char(hexDigits[line[i] & 0xF]);
        }
        text += QString(hexWidth - (text.size() - hexStart), u' ');
        text += QLatin1String("  ");
        for (const std::uint8_t byte : line)
            text += (byte >= 32 && byte <= 126) ? QChar(char16_t(byte)) : QChar(u'.');
    }
    return text;
}
