#pragma once
// The bytes of one recorded message. Nearly every MIDI message is three bytes or fewer,
// so short ones live inside the object and only a long SysEx takes memory of its own:
// the recorder stores a busy port's stream without one allocation per message.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace tonoscope::engine {

class MessageBytes {
public:
    MessageBytes() = default;
    explicit MessageBytes(std::span<const std::uint8_t> bytes) { assign(bytes); }

    void assign(std::span<const std::uint8_t> bytes)
    {
        _size = bytes.size();
        if (_size > inlineCapacity) {
            _heap = std::make_unique_for_overwrite<std::uint8_t[]>(_size);
            std::copy(bytes.begin(), bytes.end(), _heap.get());
        } else {
            _heap.reset();
            std::copy(bytes.begin(), bytes.end(), _inline.begin());
        }
    }

    std::size_t size() const { return _size; }
    const std::uint8_t *data() const { return _heap ? _heap.get() : _inline.data(); }
    std::span<const std::uint8_t> bytes() const { return {data(), _size}; }

private:
    static constexpr std::size_t inlineCapacity = 16;
    std::size_t _size = 0;
    std::array<std::uint8_t, inlineCapacity> _inline{};
    std::unique_ptr<std::uint8_t[]> _heap;
};

} // namespace tonoscope::engine
