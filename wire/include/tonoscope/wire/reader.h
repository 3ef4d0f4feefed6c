#pragma once
// Decodes values of the engine call encoding from a byte span it does not own.
// Every read checks the remaining length first and throws DecodeError naming what
// was being read, so a short or hostile buffer never reads past its end.
#include "tonoscope/wire/codec_error.h"
#include "tonoscope/wire/utf8.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tonoscope::wire {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    bool readBool(const char *what = "bool") { return take(1, what)[0] != 0; }
    std::uint8_t readU8(const char *what = "uint8") { return take(1, what)[0]; }
    std::int32_t readI32(const char *what = "int32") { return static_cast<std::int32_t>(readLittle<std::uint32_t>(what)); }
    std::uint32_t readU32(const char *what = "uint32") { return readLittle<std::uint32_t>(what); }
    std::uint64_t readU64(const char *what = "uint64") { return readLittle<std::uint64_t>(what); }
    double readF64(const char *what = "float64") { return std::bit_cast<double>(readLittle<std::uint64_t>(what)); }

    std::optional<std::uint8_t> readOptionalU8(const char *what = "optional uint8")
    {
        if (!readBool(what))
            return std::nullopt;
        return readU8(what);
    }

    // A count is never negative and never promises more elements than bytes remain
    // (each element takes at least minElementSize bytes), so a forged count cannot
    // make the reader reserve gigabytes.
    std::size_t readCount(const char *what, std::size_t minElementSize)
    {
        const std::int32_t count = readI32(what);
        if (count < 0)
            throw DecodeError(std::string("negative count ") + std::to_string(count) + " for " + what);
        const auto n = static_cast<std::size_t>(count);
        if (minElementSize > 0 && n > remaining() / minElementSize)
            throw DecodeError(std::string("count ") + std::to_string(n) + " for " + what + " exceeds the "
                              + std::to_string(remaining()) + " bytes left");
        return n;
    }

    std::vector<std::uint8_t> readBytes(const char *what = "byte list")
    {
        const std::size_t n = readCount(what, 1);
        const auto span = take(n, what);
        return {span.begin(), span.end()};
    }

    std::string readText(const char *what = "text")
    {
        const std::size_t n = readCount(what, 1);
        const auto span = take(n, what);
        std::string text(reinterpret_cast<const char *>(span.data()), span.size());
        if (!isValidUtf8(text))
            throw DecodeError(std::string("malformed UTF-8 in ") + what);
        return text;
    }

    // Records decode through the free function decode(Reader&, Record&) next to them.
    template <typename Record>
    std::vector<Record> readList(const char *what, std::size_t minRecordSize)
    {
        const std::size_t n = readCount(what, minRecordSize);
        std::vector<Record> records(n);
        for (Record &record : records)
            decode(*this, record);
        return records;
    }

    std::size_t remaining() const { return _bytes.size() - _offset; }
    bool atEnd() const { return remaining() == 0; }

    // Arguments and replies carry exactly their values; extra bytes mean the two
    // sides disagree about the layout, which must not pass unnoticed.
    void expectEnd(const char *what = "message") const
    {
        if (!atEnd())
            throw DecodeError(std::to_string(remaining()) + " unexpected trailing bytes after " + what);
    }

private:
    std::span<const std::uint8_t> take(std::size_t n, const char *what)
    {
        if (n > remaining())
            throw DecodeError(std::string("buffer too short for ") + what + ": needs " + std::to_string(n)
                              + " bytes, " + std::to_string(remaining()) + " left");
        const auto span = _bytes.subspan(_offset, n);
        _offset += n;
        return span;
    }

    template <typename Unsigned>
    Unsigned readLittle(const char *what)
    {
        const auto span = take(sizeof(Unsigned), what);
        Unsigned value = 0;
        for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
            value |= static_cast<Unsigned>(span[i]) << (8 * i);
        return value;
    }

    std::span<const std::uint8_t> _bytes;
    std::size_t _offset = 0;
};

} // namespace tonoscope::wire
