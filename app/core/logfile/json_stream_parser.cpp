#include "core/logfile/json_stream_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// Bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> plainTable = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[std::size_t(c)] = c != '"' && c != '\\';
    return table;
}();

bool plain(char c)
{
    return plainTable[static_cast<unsigned char>(c)];
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isNumberByte(int c)
{
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The length of the longest number at the start of [s, e) that JSON's grammar
// accepts and that ends at its last byte; 0 when the bytes cannot start one or
// stop where a digit must follow. `more` tells whether the scan reached e while
// the number could still go on.
std::size_t numberLength(const char *s, const char *e, bool &more)
{
    const char *p = s;
    more = false;
    const auto digits = [&] {
        const char *start = p;
        while (p < e && isDigit(*p))
            ++p;
        return p - start;
    };
    const auto ranOut = [&] {
        more = p == e;
        return std::size_t(0);
    };
    if (p < e && *p == '-')
        ++p;
    if (p == e)
        return ranOut();
    if (*p == '0')
        ++p;
    else if (digits() == 0)
        return 0;
    if (p < e && *p == '.') {
        ++p;
        if (digits() == 0)
            return ranOut();
    }
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < e && (*p == '+' || *p == '-'))
            ++p;
        if (digits() == 0)
            return ranOut();
    }
    more = p == e;
    return std::size_t(p - s);
}

void appendUtf8(std::string &out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// A number beyond the range of from_chars: strtod tells overflow from
// underflow, in the C locale whatever the program's locale is.
double parseOutOfRange(const std::string &text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

} // namespace

JsonInput::JsonInput(ReadBytes read, std::size_t expectedSize, std::size_t chunkSize)
    : _p(nullptr), _end(nullptr), _start(nullptr), _expectedSize(expectedSize), _read(std::move(read)),
      _chunkSize(chunkSize), _atEnd(false)
{
}

int JsonInput::slowPeek()
{
    _before += std::size_t(_end - _start);
    while (!_atEnd) {
        // A short text of known length needs no piece of full size (one byte more sees its end).
        _buffer.resize(_expectedSize > 0 ? std::min(_chunkSize, _expectedSize + 1) : _chunkSize);
        const std::size_t n = _read(_buffer.data(), _buffer.size());
        if (n == 0) {
            _atEnd = true;
            _buffer = {};
            break;
        }
        _p = _start = _buffer.data();
        _end = _p + n;
        return static_cast<unsigned char>(*_p);
    }
    _p = _end = _start = nullptr;
    return -1;
}

int JsonScanner::next()
{
    const int c = _in.peek();
    if (c >= 0)
        ++_in._p;
    return c;
}

bool JsonScanner::skipSpace()
{
    for (;;) {
        while (_in._p < _in._end) {
            const char c = *_in._p;
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                return true;
            ++_in._p;
        }
        if (_in.peek() < 0)
            return false;
    }
}

bool JsonScanner::literal(std::string_view rest)
{
    for (const char c : rest)
        if (next() != static_cast<unsigned char>(c))
            return false;
    return true;
}

bool JsonScanner::scanString(std::size_t keep, std::string_view &text)
{
    // Most strings are plain ASCII within the bytes at hand: a view of them.
    const char *start = _in._p;
    const char *p = start;
    while (p < _in._end && plain(*p))
        ++p;
    if (p < _in._end && *p == '"') {
        _in._p = p + 1;
        text = std::string_view(start, std::min<std::size_t>(std::size_t(p - start), keep == 0 ? 0 : keep + 1));
        return true;
    }

    // Otherwise the decoded text collects in _text, up to one byte past `keep`.
    const std::size_t limit = keep == 0 ? 0 : keep + 1;
    _text.clear();
    const auto append = [&](const char *from, const char *to) {
        if (_text.size() < limit)
            _text.append(from, std::min<std::size_t>(std::size_t(to - from), limit - _text.size()));
    };
    append(start, p);
    _in._p = p;
    for (;;) {
        const char *run = _in._p;
        while (_in._p < _in._end && plain(*_in._p))
            ++_in._p;
        append(run, _in._p);
        const int c = _in.peek();
        if (c < 0) // the text ended inside the string
            return false;
        if (plain(char(c))) // the next piece of input began
            continue;
        ++_in._p;
        if (c < 0x20)
            return false;
        if (c == '"')
            break;
        const bool keeping = _text.size() < limit;
        if (c == '\\' ? !escape(_text, keeping) : !multiByte(static_cast<unsigned char>(c), _text, keeping))
            return false;
    }
    if (_text.size() > limit)
        _text.resize(limit);
    text = _text;
    return true;
}

bool JsonScanner::escape(std::string &out, bool keeping)
{
    const auto hex4 = [&](std::uint32_t &value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = next();
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            value = value * 16 + std::uint32_t(digit);
        }
        return true;
    };
    char simple;
    switch (next()) {
    case '"': simple = '"'; break;
    case '\\': simple = '\\'; break;
    case '/': simple = '/'; break;
    case 'b': simple = '\b'; break;
    case 'f': simple = '\f'; break;
    case 'n': simple = '\n'; break;
    case 'r': simple = '\r'; break;
    case 't': simple = '\t'; break;
    case 'u': {
        std::uint32_t codePoint;
        if (!hex4(codePoint))
            return false;
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
            return false; // a low surrogate with no high one before it
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            std::uint32_t low;
            if (next() != '\\' || next() != 'u' || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        if (keeping)
            appendUtf8(out, codePoint);
        return true;
    }
    default: return false;
    }
    if (keeping)
        out += simple;
    return true;
}

// A character of two to four bytes, well-formed as UTF-8 requires: no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool JsonScanner::multiByte(unsigned char lead, std::string &out, bool keeping)
{
    int count;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return false;
    }
    char bytes[4] = {char(lead)};
    for (int i = 1; i <= count; ++i) {
        const int c = next();
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return false;
        bytes[i] = char(c);
    }
    if (keeping)
        out.append(bytes, std::size_t(count + 1));
    return true;
}

JsonScanner::Number JsonScanner::scanNumber(std::int64_t &integer, std::uint64_t &unsignedInteger, double &real)
{
    bool more;
    const char *start = _in._p;
    std::size_t length = numberLength(start, _in._end, more);
    std::string_view text(start, length);
    bool trailing = false; // bytes of a number run on past the accepted one
    if (more) {
        // The number goes on in the next piece of input: collect it whole.
        _number.assign(start, _in._end);
        _in._p = _in._end;
        while (isNumberByte(_in.peek()))
            _number += *_in._p++;
        length = numberLength(_number.data(), _number.data() + _number.size(), more);
        text = std::string_view(_number.data(), length);
        trailing = length < _number.size();
    } else {
        _in._p = start + length;
    }
    if (length == 0)
        return Number::invalid;

    Number kind = Number::real;
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == '.' || c == 'e' || c == 'E'; })) {
        const bool negative = text[0] == '-';
        std::uint64_t magnitude = 0;
        bool overflow = false;
        for (const char c : text.substr(negative ? 1 : 0))
            overflow = overflow || __builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                       __builtin_add_overflow(magnitude, std::uint64_t(c - '0'), &magnitude);
        if (!overflow && !negative) {
            unsignedInteger = magnitude;
            kind = Number::unsignedInteger;
        } else if (!overflow && magnitude <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1) {
            integer = magnitude == 0 ? 0 : -std::int64_t(magnitude - 1) - 1;
            kind = Number::integer;
        }
    }
    if (kind == Number::real) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), real);
        if (error == std::errc::result_out_of_range) {
            real = parseOutOfRange(std::string(text));
            if (!std::isfinite(real))
                return Number::outOfRange;
        } else if (error != std::errc() || end != text.data() + text.size()) {
            return Number::invalid;
        }
    }
    return trailing ? Number::invalid : kind;
}
