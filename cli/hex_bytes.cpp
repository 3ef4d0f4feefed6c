/*
 * Splits text at spaces, tabs, newlines and commas, and turns each token into one or more bytes.
 * It throws on the first token that is not hex.
 */
#include "hex_bytes.h"

#include <algorithm>
#include <string>

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendToken(std::vector<std::uint8_t> &bytes, std::string_view token)
{
    const auto fail = [&](const char *why) {
        throw HexBytesError("\"" + std::string(token) + "\" is not a hex byte (" + why + ")");
    };
    std::string_view digits = token;
    // Only a leading 0x or 0X is stripped. After that, a prefixed token may hold one or two
    // digits, and only an unprefixed token may be a longer run.
    const bool prefixed = digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if (prefixed)
        digits.remove_prefix(2);
    for (const char c : digits)
        if (hexDigit(c) < 0)
            fail("not a hex digit");
    if (digits.empty())
        fail("no digits");
    // A single digit is a byte by itself: "7" gives 0x07, and "3c" gives 0x3C.
    if (digits.size() <= 2) {
        bytes.push_back(std::uint8_t(digits.size() == 1 ? hexDigit(digits[0])
                                                        : hexDigit(digits[0]) * 16 + hexDigit(digits[1])));
        return;
    }
    if (prefixed)
        fail("more than two digits");
    if (digits.size() % 2 != 0)
        fail("odd number of digits");
    // A run is read in pairs: "903c64" gives 0x90, 0x3C, 0x64. The odd-length check above keeps i
    // + 1 inside the run.
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(std::uint8_t(hexDigit(digits[i]) * 16 + hexDigit(digits[i + 1])));
}

} // namespace

std::vector<std::uint8_t> parseHexBytes(std::string_view text)
{
    constexpr std::string_view separators = " \t\r\n,";
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    while ((start = text.find_first_not_of(separators, start)) != std::string_view::npos) {
        // For the last token find_first_of returns npos, and min clamps it to the end of the text.
        const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
        appendToken(bytes, text.substr(start, end - start));
        start = end;
    }
    if (bytes.empty())
        throw HexBytesError("no bytes given");
    return bytes;
}
