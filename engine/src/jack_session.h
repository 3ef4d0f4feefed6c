#pragma once
// JACK's process cycle as seen by a port-less client: RtMidi's JACK output drains its
// ring once per cycle, so pacing by cycles is what keeps that ring and the port's
// per-period buffer from overflowing.
#include <cstdint>

namespace tonoscope::engine {

class JackCycleClock {
public:
    JackCycleClock(); // throws EngineError when no JACK server answers
    ~JackCycleClock();
    JackCycleClock(const JackCycleClock &) = delete;
    JackCycleClock &operator=(const JackCycleClock &) = delete;

    // Frame time at the start of the current cycle; advances by periodFrames() each cycle.
    std::uint32_t cycleStart() const;
    std::uint32_t periodFrames() const { return _periodFrames; }
    // Blocks until `cycles` more cycles have started after `since` (a cycleStart value).
    void waitCycles(std::uint32_t since, std::uint32_t cycles) const;

private:
    void *_client = nullptr; // jack_client_t; kept opaque so the header needs no JACK
    std::uint32_t _periodFrames = 0;
    std::uint32_t _sampleRate = 0;
};

} // namespace tonoscope::engine
