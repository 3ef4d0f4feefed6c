#pragma once
// Places the frame counter of an audio clock (JACK's) on the steady clock, so messages
// keep the spacing their sender gave them in frames.
//
// A message is stamped with the start of the cycle that carried it. That start is
// frames / sampleRate after some origin on the steady clock; the offset to that origin
// is learnt from when the cycles were seen to run: a cycle cannot have started after
// the moment code inside it read the clock, so the smallest lag seen is the closest
// estimate. A cycle run late on a loaded machine, and the ones run at once after it to
// catch up, therefore keep their places. JACK's own estimate of a cycle's start (its
// delay-locked loop) is no substitute: a late wake-up of the driver resets it, and it
// wanders by several milliseconds for a while after.
//
// The offset only falls at once. It rises at the end of a window in which no cycle was
// seen as early as before: the audio clock may run slower than the steady clock, and a
// driver that gave up on a late cycle starts counting anew from the time it resumed,
// leaving frames unaccounted for. A counter that steps back (a server started anew)
// starts the clock over.
//
// Not thread-safe: fed once per cycle from the JACK process thread.
#include <cstdint>

namespace tonoscope::engine {

class FrameClock {
public:
    explicit FrameClock(std::uint32_t sampleRate) noexcept;

    // `cycleStartFrame`: the frame counter at the start of the cycle that carried the
    // message; `nowNs`: the steady clock read inside that cycle. Never later than nowNs.
    std::int64_t steadyNsOf(std::uint32_t cycleStartFrame, std::int64_t nowNs) noexcept;

    // How long the smallest lag of a window stands before a larger one may replace it.
    static constexpr std::int64_t windowNs = 1'000'000'000;
    // A lag this far above the offset is no late cycle but a clock that jumped.
    static constexpr std::int64_t jumpNs = 1'000'000'000;

private:
    void startOver(std::uint32_t frame, std::int64_t nowNs) noexcept;

    double _nsPerFrame;
    bool _started = false;
    std::uint32_t _lastFrame = 0;
    std::int64_t _frames = 0;   // since the origin
    std::int64_t _originNs = 0; // steady time taken for frame 0 before any offset
    std::int64_t _offsetNs = 0; // added to the origin: the smallest lag that still stands
    std::int64_t _windowStartNs = 0;
    std::int64_t _windowBestNs = 0;
};

} // namespace tonoscope::engine
