#pragma once
// A port-less JACK client the backend keeps for what RtMidi does not offer: the process
// cycle (RtMidi's JACK output drains its ring once per cycle, so pacing by cycles keeps
// that ring and the port's per-period buffer from overflowing), checked connections, and
// word of ports that come and go and of a server that stops.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tonoscope::engine {

class JackSession {
public:
    JackSession(); // throws EngineError when no JACK server answers
    ~JackSession();
    JackSession(const JackSession &) = delete;
    JackSession &operator=(const JackSession &) = delete;

    // Frame time at the start of the current cycle; advances by periodFrames() each cycle.
    std::uint32_t cycleStart() const;
    std::uint32_t periodFrames() const { return _periodFrames; }
    std::uint32_t sampleRate() const { return _sampleRate; }
    // Whether the server runs its clients' process threads with realtime priority.
    bool realtime() const { return _realtime; }
    // Blocks until `cycles` more cycles have started after `since` (a cycleStart value).
    // Throws EngineError when the server stops processing.
    void waitCycles(std::uint32_t since, std::uint32_t cycles) const;

    // RtMidi ignores a failed jack_connect (a peer that registered its port but is not yet
    // active refuses connections), so the backend makes sure here, retrying for a while.
    // Throws EngineError when the connection cannot be made.
    void ensureConnected(const std::string &source, const std::string &destination) const;
    // JACK applies a new connection from the next cycle on, while a client that already
    // runs may move what it was given to its port in the current one: bytes sent at once
    // over a connection just made can go nowhere. Returns once the connection carries.
    void awaitConnectionInEffect() const { waitCycles(cycleStart(), 2); }
    enum class Direction { Sends, Takes };
    // Full names of the MIDI ports that send (or take) MIDI, in JACK's order; the same
    // list RtMidi's JACK inputs (or outputs) enumerate.
    std::vector<std::string> midiPorts(Direction direction) const;
    // Whether both ports exist and source feeds destination.
    bool connected(const std::string &source, const std::string &destination) const;

    // Any thread. Bumped by JACK's notification thread for every port registration and
    // every connection made or broken.
    std::uint64_t changeCount() const { return _changes.load(std::memory_order_acquire); }
    // Any thread. Set once the server shut this client down (it stopped or was killed).
    bool serverGone() const { return _gone.load(std::memory_order_acquire); }

private:
    void *_client = nullptr; // jack_client_t; kept opaque so the header needs no JACK
    std::uint32_t _periodFrames = 0;
    std::uint32_t _sampleRate = 0;
    bool _realtime = false;
    // Written only from JACK's notification thread: atomics, no locks, no allocation.
    std::atomic<std::uint64_t> _changes{0};
    std::atomic<bool> _gone{false};
};

// Whether a JACK server runs that a client could join, without starting one and without
// JACK's complaints on standard error when none does.
bool jackServerAnswersImpl();

} // namespace tonoscope::engine
