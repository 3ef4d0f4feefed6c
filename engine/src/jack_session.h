#pragma once
// A port-less JACK client the backend keeps for what RtMidi does not offer: the process
// cycle (RtMidi's JACK output drains its ring once per cycle, so pacing by cycles keeps
// that ring and the port's per-period buffer from overflowing) and checked connections.
#include <cstdint>
#include <string>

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
    // Blocks until `cycles` more cycles have started after `since` (a cycleStart value).
    void waitCycles(std::uint32_t since, std::uint32_t cycles) const;

    // RtMidi ignores a failed jack_connect (a peer that registered its port but is not yet
    // active refuses connections), so the backend makes sure here, retrying for a while.
    // Throws EngineError when the connection cannot be made.
    void ensureConnected(const std::string &source, const std::string &destination) const;

private:
    void *_client = nullptr; // jack_client_t; kept opaque so the header needs no JACK
    std::uint32_t _periodFrames = 0;
    std::uint32_t _sampleRate = 0;
};

} // namespace tonoscope::engine
