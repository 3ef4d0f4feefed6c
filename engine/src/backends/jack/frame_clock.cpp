/*
 * Places each JACK cycle's start frame on the steady clock. Frames are counted from an origin and
 * converted at the sample rate; the smallest lag seen is added as the offset. The offset is
 * refreshed once per window, and the clock starts over on a backward step or a jump.
 */
#include "backends/jack/frame_clock.h"

#include <algorithm>
#include <cmath>

namespace tonoscope::engine {

FrameClock::FrameClock(std::uint32_t sampleRate) noexcept
    : _nsPerFrame(1e9 / double(std::max<std::uint32_t>(1, sampleRate)))
{
}

void FrameClock::startOver(std::uint32_t frame, std::int64_t nowNs) noexcept
{
    _started = true;
    _lastFrame = frame;
    _frames = 0;
    _originNs = nowNs;
    _offsetNs = 0;
    _windowStartNs = nowNs;
    _windowBestNs = 0;
}

std::int64_t FrameClock::steadyNsOf(std::uint32_t cycleStartFrame, std::int64_t nowNs) noexcept
{
    // Unsigned wrap: going from 1000 to 990 gives a step near 2^32, which is taken as a restart,
    // while a wrap of the 32-bit counter itself still gives a small step.
    const std::uint32_t step = cycleStartFrame - _lastFrame;
    if (!_started || step > 0x7fff'ffffu) {
        startOver(cycleStartFrame, nowNs);
    } else {
        _frames += step;
        _lastFrame = cycleStartFrame;
    }

    const std::int64_t frameNs = _originNs + std::llround(double(_frames) * _nsPerFrame);
    const std::int64_t lagNs = nowNs - frameNs;
    if (lagNs - _offsetNs > jumpNs) {
        startOver(cycleStartFrame, nowNs);
        return nowNs;
    }
    _offsetNs = std::min(_offsetNs, lagNs);
    _windowBestNs = std::min(_windowBestNs, lagNs);
    // The window's best lag replaces the offset even if it is larger, letting the offset rise.
    if (nowNs - _windowStartNs >= windowNs) {
        _offsetNs = _windowBestNs;
        _windowBestNs = lagNs;
        _windowStartNs = nowNs;
    }
    return frameNs + _offsetNs;
}

} // namespace tonoscope::engine
