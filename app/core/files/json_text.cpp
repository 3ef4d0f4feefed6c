/*
 * Serialises nlohmann ordered_json with a fixed layout. encode walks the value recursively,
 * keeping member order and putting each member or element on its own line, indented indent×depth
 * spaces; empty containers stay "{}" or "[]". Strings go through appendEscaped, integers through
 * to_chars, and doubles through appendJsonDouble, whose digit layout formatDecimal reuses for
 * display text.
 */
#include "core/files/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>

using nlohmann::ordered_json;

namespace {

void appendEscaped(std::string &out, std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0; // the start of bytes not yet appended, which need no escape
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only quotes, backslashes and bytes below 0x20 are escaped; bytes from 0x80 up pass
        // unchanged, so UTF-8 text stays as it is.
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
            continue;
        // Each run of plain bytes before an escape is appended in one piece.
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hexDigits[(c >> 4) & 0x0F];
            out += hexDigits[c & 0x0F];
        }
    }
    out.append(text, run);
    out += '"';
}

template <typename Integer>
void appendInteger(std::string &out, Integer value)
{
    // 24 characters hold the 20 digits of the largest 64-bit value plus a sign.
    char digits[24];
    out.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

void encode(std::string &out, const ordered_json &value, int indent, int depth)
{
    const auto newLine = [&](int level) {
        out += '\n';
        // With indent 2, a member at depth 1 gets 2 spaces.
        out.append(static_cast<std::size_t>(indent * level), ' ');
    };
    switch (value.type()) {
    case ordered_json::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (!first)
                out += ',';
            first = false;
            newLine(depth + 1);
            appendEscaped(out, member.key());
            out += ": ";
            encode(out, member.value(), indent, depth + 1);
        }
        // The closing bracket goes back to the parent's level.
        newLine(depth);
        out += '}';
        return;
    }
    case ordered_json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto &element : value) {
            if (!first)
                out += ',';
            first = false;
            newLine(depth + 1);
            encode(out, element, indent, depth + 1);
        }
        newLine(depth);
        out += ']';
        return;
    }
    case ordered_json::value_t::string: appendEscaped(out, value.get_ref<const std::string &>()); return;
    case ordered_json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case ordered_json::value_t::number_integer: appendInteger(out, value.get<std::int64_t>()); return;
    case ordered_json::value_t::number_unsigned: appendInteger(out, value.get<std::uint64_t>()); return;
    case ordered_json::value_t::number_float: appendJsonDouble(out, value.get<double>()); return;
    // Null and any type not listed above are written as null.
    default: out += "null"; return;
    }
}

} // namespace

void appendJsonString(std::string &out, std::string_view text)
{
    appendEscaped(out, text);
}

std::string encodeJsonText(const ordered_json &value, int indent)
{
    std::string out;
    encode(out, value, indent, 0);
    return out;
}

// Indentation starts at `depth`, for a value embedded in text that is already nested that deep.
void appendJsonText(std::string &out, const ordered_json &value, int indent, int depth)
{
    encode(out, value, indent, depth);
}

void appendJsonDouble(std::string &out, double value)
{
    // NaN and infinities have no JSON form.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Shortest round-trip digits, then laid out like JavaScript's Number#toString:
    // plain decimals from 1e-6 up to 1e21, an exponent outside.
    char scientific[32];
    const char *end = std::to_chars(std::begin(scientific), std::end(scientific), value,
                                    std::chars_format::scientific).ptr;
    const char *cursor = scientific;
    if (*cursor == '-') {
        out += '-';
        ++cursor;
    }
    char digitBuffer[24];
    std::size_t digitCount = 0;
    // The significant digits are collected without the point: 1234.5 is "1.2345e+03", giving
    // digits "12345".
    for (; cursor != end && *cursor != 'e'; ++cursor)
        if (*cursor != '.')
            digitBuffer[digitCount++] = *cursor;
    const std::string_view digits(digitBuffer, digitCount);
    int exponent = 0;
    // The cursor sits on 'e': the sign follows it, then the exponent digits (03 gives 3).
    const bool negativeExponent = cursor + 1 != end && cursor[1] == '-';
    for (const char *digit = cursor + 2; digit < end; ++digit)
        exponent = exponent * 10 + (*digit - '0');
    if (negativeExponent)
        exponent = -exponent;
    const int count = static_cast<int>(digits.size());

    // 1e21 gives "1e+21"; 1e-7 gives "1e-7".
    if (exponent >= 21 || exponent < -6) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits.substr(1));
        }
        out += exponent < 0 ? "e-" : "e+";
        appendInteger(out, std::abs(exponent));
    } else if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (count > exponent + 1) {
        out.append(digits.substr(0, static_cast<std::size_t>(exponent + 1)));
        out += '.';
        out.append(digits.substr(static_cast<std::size_t>(exponent + 1)));
    } else {
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
        out += ".0";
    }
}

QString formatDecimal(double value)
{
    // Non-finite values skip the JSON writer, which would print null, and use Qt's own text.
    if (!std::isfinite(value))
        return QString::number(value);
    std::string text;
    appendJsonDouble(text, value);
    return QString::fromLatin1(text);
}
