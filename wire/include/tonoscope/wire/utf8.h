/*
 * Checks that a byte string is well-formed UTF-8 by walking it one sequence at a time. The lead
 * byte sets the sequence length, its payload bits and the smallest code point that length may
 * encode. Each continuation byte is then checked and folded into the code point.
 */
#pragma once
// Strict UTF-8 validation (no overlong forms, no surrogates, nothing above U+10FFFF),
// the same rule the app applies to texts it receives.
#include <cstdint>
#include <string_view>

namespace tonoscope::wire {

constexpr bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            // Continuation bytes 80–BF and lead bytes F8–FF cannot start a sequence.
            return false;
        }
        // Rejects a sequence cut off by the end of the text.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // A code below the minimum is overlong. For example, C0 80 decodes to 0, but a two-byte
        // form needs at least 0x80, so it fails.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace tonoscope::wire
