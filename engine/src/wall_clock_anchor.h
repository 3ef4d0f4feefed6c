#pragma once
// Places the steady clock the engine stamps with on the wall clock, read once together
// at start: every later stamp keeps its distance on the steady clock, so a wall clock
// set forward or back while the engine runs moves no message.
#include <chrono>
#include <cstdint>

namespace tonoscope::engine {

class WallClockAnchor {
public:
    // `wallUs`: microseconds since 1970-01-01 UTC read at the steady time `steadyNs`.
    WallClockAnchor(std::int64_t wallUs, std::int64_t steadyNs) : _wallUs(wallUs), _steadyNs(steadyNs) {}

    // Both clocks read now.
    static WallClockAnchor now(std::int64_t steadyNs)
    {
        using namespace std::chrono;
        return {duration_cast<microseconds>(system_clock::now().time_since_epoch()).count(), steadyNs};
    }

    // Microseconds since 1970-01-01 UTC of a steady-clock stamp, rounded down.
    std::int64_t wallUs(std::int64_t stampNs) const
    {
        const std::int64_t sinceNs = stampNs - _steadyNs;
        // Floor division, so a stamp before the anchor does not round towards it.
        const std::int64_t sinceUs = sinceNs >= 0 ? sinceNs / 1000 : -((-sinceNs + 999) / 1000);
        return _wallUs + sinceUs;
    }

private:
    std::int64_t _wallUs;
    std::int64_t _steadyNs;
};

} // namespace tonoscope::engine
