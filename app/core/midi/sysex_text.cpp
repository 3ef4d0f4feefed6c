/*
 * Turns typed hex text into one SysEx message. Commas become spaces, the text is split on any
 * Unicode white space, each piece is read as a byte, and the whole list must then be framed. The
 * first bad piece stops the parse and is kept as typed, and a frame error keeps no bytes.
 */
#include "core/midi/sysex_text.h"

#include <QRegularExpression>

#include <optional>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// One piece as a byte, or nothing when it is empty, not a hex integer, or
// outside 0–255. Digits are read with an early stop, so a long run of digits
// cannot overflow.
std::optional<int> pieceValue(QStringView piece)
{
    // The 0x prefix is removed before the sign, so "0x+7F" reads as 127, while "+0x7F" fails on
    // the x.
    if (piece.size() >= 2 && piece[0] == u'0' && (piece[1] == u'x' || piece[1] == u'X'))
        piece = piece.mid(2);
    bool negative = false;
    if (!piece.isEmpty() && (piece[0] == u'+' || piece[0] == u'-')) {
        negative = piece[0] == u'-';
        piece = piece.mid(1);
    }
    if (piece.isEmpty())
        return std::nullopt;
    int value = 0;
    bool tooLarge = false;
    for (QChar c : piece) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // Once past 255 the value stops growing, but every remaining character is still checked as
        // a digit. "100" is refused as too large and "1000g" as not hex, and neither can overflow.
        if (!tooLarge) {
            value = value * 16 + digit;
            tooLarge = value > 255;
        }
    }
    // A minus sign is accepted only on zero: "-0" is 0 and "-1" is refused.
    if (tooLarge || (negative && value != 0))
        return std::nullopt;
    return value;
}

} // namespace

bool isFramedSysex(const QList<int> &bytes)
{
    if (bytes.size() < 2 || bytes.first() != 0xF0 || bytes.last() != 0xF7)
        return false;
    // Only the bytes between the two ends are checked, and each must be 0–7F. F0 F7 alone has
    // nothing between and is accepted.
    for (qsizetype i = 1; i + 1 < bytes.size(); ++i) {
        if (bytes[i] < 0 || bytes[i] >= 0x80)
            return false;
    }
    return true;
}

SysexText parseSysexText(QStringView text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString spaced = text.toString();
    spaced.replace(QLatin1Char(','), QLatin1Char(' '));

    SysexText result;
    // SkipEmptyParts drops the empty pieces left by leading, trailing or repeated separators, so
    // "F0,,F7" has two pieces. Text that is blank gives no bytes and fails the frame test.
    for (const QString &piece : spaced.split(whitespace, Qt::SkipEmptyParts)) {
        const std::optional<int> value = pieceValue(piece);
        if (!value) {
            result.error = SysexText::Error::invalidPiece;
            result.piece = piece;
            result.bytes.clear();
            return result;
        }
        result.bytes.append(*value);
    }
    if (!isFramedSysex(result.bytes)) {
        result.error = SysexText::Error::frame;
        result.bytes.clear();
    }
    return result;
}
