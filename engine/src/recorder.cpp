/*
 * Runs one background thread. In each pass it drains every input's ring, forwards each message
 * along a loopback or the routes, watches for feedback, and appends what recorded inputs received
 * to the history in one batch. The control thread swaps the input list through setInputs, and
 * producers wake the sleeping thread through notify. The _sleeping flag and the semaphore together
 * keep wake-ups to about one per sleep. The thread starts in the constructor, and the destructor
 * signals it to stop.
 */
#include "recorder.h"

#include "engine_log.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>

namespace tonoscope::engine {

// _thread is declared last, so every other member is constructed before run begins on the new
// thread, and it is destroyed and joined first.
Recorder::Recorder(EventHistory &history, ActiveNotes &notes, RouteTable &routes)
    : _history(history), _notes(notes), _routes(routes), _thread([this](std::stop_token st) { run(st); })
{
}

Recorder::~Recorder()
{
    // The release wakes a thread that is blocked on the semaphore, so it sees the stop request at
    // once instead of after the timeout.
    _thread.request_stop();
    _wake.release();
}

void Recorder::setInputs(std::vector<std::shared_ptr<InputState>> inputs)
{
    {
        std::lock_guard lock(_inputsMutex);
        _inputs = std::move(inputs);
    }
    // The flag is set after the lock is released; run copies the list under the same lock, so it
    // never sees a half-assigned vector.
    _inputsChanged.store(true);
    _wake.release();
}

void Recorder::notify() noexcept
{
    // Only the first push after the recorder went to sleep pays for a wake-up.
    if (_sleeping.exchange(false, std::memory_order_seq_cst))
        _wake.release();
}

bool Recorder::sendLocked(OutputState &output, std::span<const std::uint8_t> bytes) noexcept
{
    std::string refusal;
    try {
        // The send runs under the output's lock. Any exception leaves the try block, and with it
        // the lock, before the warning is formatted and logged.
        std::lock_guard lock(output.sendMutex);
        // A null handle means the port is gone: the message is dropped without a warning.
        if (!output.handle)
            return false;
        output.handle->send(bytes);
        // The flag is read before the store, so a stream of successful sends does not write the
        // shared flag each time.
        if (output.refusalSaid.load(std::memory_order_relaxed))
            output.refusalSaid.store(false, std::memory_order_relaxed);
        return true;
    } catch (const std::exception &e) {
        refusal = e.what();
    } catch (...) {
        refusal = "unknown error";
    }
    // exchange makes only the first refusal since the last success log a warning, even when two
    // threads are refused at once.
    if (!output.refusalSaid.exchange(true))
        say(LogLevel::warning, "output '" + output.id + "' refused a message: " + refusal
                                   + " (further refusals are not logged until a message goes through)");
    return false;
}

void Recorder::run(std::stop_token stop)
{
    std::vector<std::shared_ptr<InputState>> inputs;
    const auto anyPending = [&inputs] {
        return std::any_of(inputs.begin(), inputs.end(), [](const auto &input) { return !input->ring.empty(); });
    };
    while (!stop.stop_requested()) {
        if (_inputsChanged.exchange(false)) {
            std::lock_guard lock(_inputsMutex);
            // Copying the shared pointers keeps every input alive through this pass, even if the
            // control thread drops it meanwhile.
            inputs = _inputs;
        }
        bool drained = false;
        for (const auto &input : inputs)
            drained = drain(*input) || drained;
        if (!_batch.empty()) {
            _history.append(_batch);
            _batch.clear();
        }

        // A MIDI callback hands over a period's messages one at a time within a few
        // microseconds. Watching briefly for the rest of such a burst costs far less than a
        // sleep and a wake-up for each of them.
        if (drained && !_systemCycles.load(std::memory_order_relaxed)) {
            // The wait is a busy spin of at most 50 microseconds; new messages restart the loop
            // without sleeping.
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
            bool more = false;
            while (!more && std::chrono::steady_clock::now() < until)
                more = anyPending();
            if (more)
                continue;
        }

        // _sleeping is published before the final check. A push that lands after the check sees
        // _sleeping set in notify and releases the semaphore, so it is not lost.
        _sleeping.store(true, std::memory_order_seq_cst);
        if (_inputsChanged.load() || anyPending()) {
            _sleeping.store(false);
            continue;
        }
        // The timeout only bounds how late a lost wake-up could be noticed.
        (void)_wake.try_acquire_for(std::chrono::milliseconds(100));
        _sleeping.store(false);
    }
}

bool Recorder::drain(InputState &input)
{
    bool any = false;
    // The dropped count is always taken, which resets it, but it is added to the history only for
    // recorded inputs.
    if (const std::uint64_t lost = input.ring.takeDropped())
        if (input.recorded.load(std::memory_order_relaxed))
            _history.addDropped(lost);

    std::int64_t stampNs = 0;
    const bool forward = !_systemCycles.load(std::memory_order_relaxed);
    // Bounded so one busy input cannot starve the others.
    for (int n = 0; n < 4096 && input.ring.pop(stampNs, _message); ++n) {
        any = true;
        // A loopback's receiving side is never routed, guarded or recorded: it only forwards.
        if (input.loopbackTarget) {
            if (forward)
                sendLocked(*input.loopbackTarget, _message);
            continue;
        }
        // The guard names the targets whose forwarded messages came back. For each one, the first
        // enabled route between that pair is switched off, and the control thread learns of it
        // through takeHalts.
        for (const std::string &target : _guard.arrived(input.id, _message, stampNs)) {
            const std::string route = _routes.haltBetween(input.id, target, std::string(wire::routeHaltFeedback));
            // Empty means no enabled route was left between the pair, for example one already
            // halted.
            if (route.empty())
                continue;
            _halted.store(true);
            say(LogLevel::warning, "route " + route + " from '" + input.id + "' to '" + target
                                       + "' switched off: the messages it forwards keep coming back to its source");
        }
        // Where the system's cycle forwarded already, the routes are only followed to learn
        // what they sent.
        _routes.forEachTarget(input.id, _message, [&](OutputState &out, std::span<const std::uint8_t> bytes) {
            if (forward)
                sendLocked(out, bytes);
            // The guard hears of each forward even when the system cycle did the sending, so
            // feedback is still detected.
            _guard.forwarded(input.id, out.id, bytes, stampNs);
        });
        if (!input.recorded.load(std::memory_order_relaxed))
            continue;

        EventHistory::Incoming in;
        in.fields = classify(_message);
        const bool clock = in.fields.kind == MessageKind::Clock;
        // A clock's delta is measured from the previous clock, and any other message's from the
        // previous message of any kind. Example: a clock at 0 ms, a note at 5 ms, then a clock at
        // 20 ms give deltas of 5 and 20.
        const std::int64_t previous = clock ? input.lastClockNs : input.lastStampNs;
        // The first message from an input gets a delta of 0.
        in.deltaMs = previous < 0 ? 0.0 : static_cast<double>(stampNs - previous) / 1e6;
        input.lastStampNs = stampNs;
        if (clock)
            input.lastClockNs = stampNs;
        if (in.fields.kind == MessageKind::NoteOn || in.fields.kind == MessageKind::NoteOff)
            _notes.observe(_message);
        in.stampNs = stampNs;
        in.source = input.sharedId;
        // The bytes are copied because _message is reused by the next pop.
        in.raw.assign(_message);
        _batch.push_back(std::move(in));
    }
    return any;
}

} // namespace tonoscope::engine
