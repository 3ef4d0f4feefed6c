#pragma once
// The JACK process callback: every cycle it takes what arrived on the engine's inputs,
// stamped to the frame, forwards it along the plan's links in the same cycle at the same
// frame, and writes what the senders queued. Realtime: no locks, no allocation, no
// logging; it reads the plan swapped in by the control thread.
#include "backends/jack/cycle_plan.h"
#include "backends/jack/frame_clock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tonoscope::engine::jack {

class JackCycle {
public:
    JackCycle() = default;
    JackCycle(const JackCycle &) = delete;
    JackCycle &operator=(const JackCycle &) = delete;

    // Before the client is activated.
    void start(void *client, std::uint32_t sampleRate);

    // Process thread.
    void process(std::uint32_t frames) noexcept;

    // Control thread: the plan from now on. The plan it replaces is freed once no cycle
    // can still be reading it; until then it waits in a list.
    void publish(std::unique_ptr<CyclePlan> plan);
    // Control thread: returns once every cycle that may have seen a plan published before
    // this call has ended, or false when none ends within `limit` (a server that stopped
    // running this client).
    bool awaitQuiet(std::chrono::milliseconds limit);

    // Any thread: cycles this client ran, and the largest event a MIDI port buffer takes
    // (0 until a cycle measured one).
    std::uint64_t cyclesStarted() const { return _started.load(std::memory_order_seq_cst); }
    std::uint64_t cyclesDone() const { return _done.load(std::memory_order_acquire); }
    std::size_t maxEventSize() const { return _maxEvent.load(std::memory_order_relaxed); }
    // Any thread: messages the cycle had no room to copy or to carry over, since the last call.
    std::uint64_t takeLost() { return _lost.exchange(0, std::memory_order_relaxed); }

    ~JackCycle();

private:
    struct Step; // one cycle's work over one plan
    void freeRetired();

    // A send is placed one period plus this after its call was made: time for the call
    // to reach the queue before the cycle that carries it runs.
    static constexpr std::int64_t sendSlackNs = 3'000'000;
    // A port whose sends paused this long is on time again after a late one.
    static constexpr std::int64_t lateResetNs = 1'000'000'000;

    void *_client = nullptr;
    std::unique_ptr<FrameClock> _clock;
    double _nsPerFrame = 0;
    std::atomic<CyclePlan *> _plan{nullptr};
    std::atomic<std::uint64_t> _started{0};
    std::atomic<std::uint64_t> _done{0};
    std::atomic<std::size_t> _maxEvent{0};
    std::atomic<std::uint64_t> _lost{0};

    // Control thread only.
    std::unique_ptr<CyclePlan> _current;
    struct Retired {
        std::unique_ptr<CyclePlan> plan;
        std::uint64_t startedBefore; // cycles that had started when it was replaced
    };
    std::vector<Retired> _retired;
};

} // namespace tonoscope::engine::jack
