#pragma once
// The recorder thread: drains every open input's ring, forwards along loopbacks and
// routes at once, then stamps, classifies and stores what recorded inputs received.
#include "active_notes.h"
#include "event_history.h"
#include "feedback_guard.h"
#include "port_state.h"
#include "route_table.h"

#include <atomic>
#include <semaphore>
#include <thread>

namespace tonoscope::engine {

class Recorder final : public IngestSignal {
public:
    Recorder(EventHistory &history, ActiveNotes &notes, RouteTable &routes);
    ~Recorder() override;

    // Control thread: the inputs to drain from now on.
    void setInputs(std::vector<std::shared_ptr<InputState>> inputs);

    // Control thread: whether the MIDI system runs a cycle of its own that forwards
    // loopbacks and routes and hands over each cycle's messages at once; the recorder then
    // only records, and does not watch for the rest of a burst.
    void setSystemCycles(bool cycles) { _systemCycles.store(cycles); }

    // Any thread, MIDI callbacks included: never blocks.
    void notify() noexcept override;

    // Sends one message on the output under its send lock; false when the output refused it.
    // The first refusal after a message went through is logged as a warning. Recorder and
    // control threads.
    static bool sendLocked(OutputState &output, std::span<const std::uint8_t> bytes) noexcept;

    // Control thread: whether routes were switched off for feeding back since the last
    // call (the forwarding a system cycle does is then brought up to date).
    bool takeHalts() { return _halted.exchange(false); }

private:
    void run(std::stop_token stop);
    // Whether anything was taken from the input.
    bool drain(InputState &input);

    EventHistory &_history;
    ActiveNotes &_notes;
    RouteTable &_routes;

    std::mutex _inputsMutex;
    std::vector<std::shared_ptr<InputState>> _inputs;
    std::atomic<bool> _inputsChanged{false};

    std::atomic<bool> _systemCycles{false};
    std::atomic<bool> _sleeping{false};
    std::counting_semaphore<> _wake{0};
    std::vector<EventHistory::Incoming> _batch;
    std::vector<std::uint8_t> _message;
    FeedbackGuard _guard;
    std::atomic<bool> _halted{false};
    std::jthread _thread;
};

} // namespace tonoscope::engine
