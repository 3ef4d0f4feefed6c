#pragma once
// Encodes values of the engine call encoding: little-endian, no padding, texts and
// lists led by an int32 count. Used by the engine for replies and by the app for arguments.
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tonoscope::wire {

class Writer {
public:
    Writer() = default;
    explicit Writer(std::vector<std::uint8_t> initial) : _bytes(std::move(initial)) {}

    void writeBool(bool value) { _bytes.push_back(value ? 1 : 0); }
    void writeU8(std::uint8_t value) { _bytes.push_back(value); }
    void writeI32(std::int32_t value) { writeLittle(static_cast<std::uint32_t>(value)); }
    void writeU32(std::uint32_t value) { writeLittle(value); }
    void writeU64(std::uint64_t value) { writeLittle(value); }
    void writeF64(double value) { writeLittle(std::bit_cast<std::uint64_t>(value)); }

    void writeOptionalU8(std::optional<std::uint8_t> value)
    {
        writeBool(value.has_value());
        if (value)
            writeU8(*value);
    }

    void writeCount(std::size_t count)
    {
        if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::length_error("wire: list or text longer than an int32 count allows");
        writeI32(static_cast<std::int32_t>(count));
    }

    void writeBytes(std::span<const std::uint8_t> bytes)
    {
        writeCount(bytes.size());
        _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
    }

    // Callers hold integers of any width; the encoding keeps each modulo 256.
    template <typename Int>
    void writeByteList(std::span<const Int> values)
    {
        writeCount(values.size());
        for (Int v : values)
            _bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }

    // The text must already be UTF-8; the reader on the other side checks it.
    void writeText(std::string_view text)
    {
        writeCount(text.size());
        _bytes.insert(_bytes.end(), text.begin(), text.end());
    }

    template <typename Record>
    void writeList(std::span<const Record> records)
    {
        writeCount(records.size());
        for (const Record &record : records)
            encode(*this, record);
    }

    const std::vector<std::uint8_t> &bytes() const { return _bytes; }
    std::vector<std::uint8_t> take() { return std::move(_bytes); }

private:
    template <typename Unsigned>
    void writeLittle(Unsigned value)
    {
        for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
            _bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::vector<std::uint8_t> _bytes;
};

} // namespace tonoscope::wire
