#pragma once
// Lock-free single-producer single-consumer queue of MIDI messages, the hand-over
// from a MIDI callback (producer, possibly JACK's realtime thread) to the recorder
// thread (consumer). push never locks or allocates; a message that does not fit is
// refused and counted, so the callback never waits.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tonoscope::engine {

class SpscRing {
public:
    // capacityBytes is rounded up to a power of two.
    explicit SpscRing(std::size_t capacityBytes)
    {
        std::size_t cap = 1;
        while (cap < capacityBytes)
            cap <<= 1;
        _capacity = cap;
        // Not zeroed: a ring takes memory only for the pages messages have passed through,
        // so every remembered port may have one.
        _data = std::make_unique_for_overwrite<std::uint8_t[]>(cap);
    }

    // Producer thread only.
    bool push(std::int64_t stampNs, const std::uint8_t *bytes, std::size_t length)
    {
        const std::size_t need = sizeof(Header) + length;
        const std::size_t write = _write.load(std::memory_order_relaxed);
        const std::size_t read = _read.load(std::memory_order_acquire);
        if (need > _capacity - (write - read) || length > UINT32_MAX) {
            _dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        const Header header{stampNs, static_cast<std::uint32_t>(length)};
        copyIn(write, reinterpret_cast<const std::uint8_t *>(&header), sizeof header);
        copyIn(write + sizeof header, bytes, length);
        // seq_cst pairs with the recorder's sleep flag (see Recorder::run).
        _write.store(write + need, std::memory_order_seq_cst);
        return true;
    }

    // Consumer thread only. Reuses out's capacity.
    bool pop(std::int64_t &stampNs, std::vector<std::uint8_t> &out)
    {
        const std::size_t read = _read.load(std::memory_order_relaxed);
        const std::size_t write = _write.load(std::memory_order_acquire);
        if (read == write)
            return false;
        Header header;
        copyOut(read, reinterpret_cast<std::uint8_t *>(&header), sizeof header);
        out.resize(header.length);
        copyOut(read + sizeof header, out.data(), header.length);
        stampNs = header.stampNs;
        _read.store(read + sizeof header + header.length, std::memory_order_release);
        return true;
    }

    // Consumer thread only: the length of the oldest message, 0 when there is none. With
    // popInto it lets a consumer take a message only once it has room for it.
    std::size_t frontLength() const
    {
        const std::size_t read = _read.load(std::memory_order_relaxed);
        if (read == _write.load(std::memory_order_acquire))
            return 0;
        Header header;
        copyOut(read, reinterpret_cast<std::uint8_t *>(&header), sizeof header);
        return header.length;
    }
    // Consumer thread only, after frontLength() gave a length: the oldest message's stamp.
    std::int64_t frontStamp() const
    {
        Header header;
        copyOut(_read.load(std::memory_order_relaxed), reinterpret_cast<std::uint8_t *>(&header), sizeof header);
        return header.stampNs;
    }
    // Consumer thread only, after frontLength() gave a length: copies that many bytes to
    // dst and drops the message. Never allocates.
    void popInto(std::uint8_t *dst)
    {
        const std::size_t read = _read.load(std::memory_order_relaxed);
        Header header;
        copyOut(read, reinterpret_cast<std::uint8_t *>(&header), sizeof header);
        copyOut(read + sizeof header, dst, header.length);
        _read.store(read + sizeof header + header.length, std::memory_order_release);
    }

    bool empty() const { return _read.load(std::memory_order_seq_cst) == _write.load(std::memory_order_seq_cst); }
    std::uint64_t takeDropped() { return _dropped.exchange(0, std::memory_order_relaxed); }
    std::size_t capacity() const { return _capacity; }

private:
    struct Header {
        std::int64_t stampNs;
        std::uint32_t length;
    };

    void copyIn(std::size_t at, const std::uint8_t *src, std::size_t n)
    {
        const std::size_t offset = at & (_capacity - 1);
        const std::size_t first = std::min(n, _capacity - offset);
        std::memcpy(_data.get() + offset, src, first);
        std::memcpy(_data.get(), src + first, n - first);
    }

    void copyOut(std::size_t at, std::uint8_t *dst, std::size_t n) const
    {
        const std::size_t offset = at & (_capacity - 1);
        const std::size_t first = std::min(n, _capacity - offset);
        std::memcpy(dst, _data.get() + offset, first);
        std::memcpy(dst + first, _data.get(), n - first);
    }

    std::size_t _capacity = 0;
    std::unique_ptr<std::uint8_t[]> _data;
    alignas(64) std::atomic<std::size_t> _write{0};
    alignas(64) std::atomic<std::size_t> _read{0};
    std::atomic<std::uint64_t> _dropped{0};
};

} // namespace tonoscope::engine
