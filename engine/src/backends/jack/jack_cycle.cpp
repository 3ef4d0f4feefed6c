#include "backends/jack/jack_cycle.h"

#include "routed_message.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

namespace tonoscope::engine::jack {

namespace {

// How deep one message may travel through the client's own ports within a cycle (a
// loopback into a listener into a route...). The engine refuses routes that close a loop
// through its own ports, so this only guards against a plan it would never make.
constexpr int maxHops = 8;

} // namespace

// One cycle over one plan. Lives on the process thread's stack.
struct JackCycle::Step {
    JackCycle &cycle;
    CyclePlan &plan;
    std::uint32_t frames;
    std::int64_t cycleNs;
    IngestSignal *wake = nullptr;

    // A message that arrived on input `in` at `frame`: recorded, then sent along the links.
    void arrive(std::uint32_t in, std::uint32_t frame, const std::uint8_t *data, std::size_t size, int hops)
    {
        InputSlot &slot = *plan.inputs[in];
        const std::int64_t stamp = cycleNs + std::llround(double(frame) * cycle._nsPerFrame);
        slot.ring->push(stamp, data, size);
        // Woken once, when the cycle is done: the recorder then finds all of it at once.
        if (wake && wake != slot.signal)
            wake->notify();
        wake = slot.signal;
        std::array<std::uint8_t, 3> moved{};
        for (const PlannedLink &link : plan.linksFrom[in]) {
            const auto routed = routedMessage(link.transpose, link.filterBytes, link.options, {data, size}, moved);
            if (!routed.empty())
                emit(link.to, frame, routed.data(), routed.size(), hops);
        }
    }

    // A message leaving through output `out` at `frame`.
    void emit(std::uint32_t out, std::uint32_t frame, const std::uint8_t *data, std::size_t size, int hops)
    {
        if (++hops > maxHops)
            return;
        if (const std::int32_t target = plan.sendsInto[out]; target >= 0) {
            arrive(std::uint32_t(target), frame, data, size, hops);
            return;
        }
        if (plan.arenaUsed + size > plan.arena.size() || plan.pending.size() == plan.pending.capacity()) {
            cycle._lost.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        std::uint8_t *copy = plan.arena.data() + plan.arenaUsed;
        std::memcpy(copy, data, size);
        plan.pending.push_back({out, frame, std::uint32_t(plan.arenaUsed), std::uint32_t(size)});
        plan.arenaUsed += size;
        for (const std::uint32_t listener : plan.listenersOf[out])
            arrive(listener, frame, copy, size, hops);
    }

    // The frame of this cycle where a message sent at `sentNs` belongs: one period and
    // sendSlackNs after it, so every send keeps its distance to the others (a Note Off
    // 300 ms after its Note On arrives 300 ms after it, not at the next cycle's start).
    // A message that comes too late for its frame (a port opened on first use, a busy
    // machine) goes at once, and the ones that follow it on that port are held back by
    // as much, so they keep their distance to it; after a pause the port is on time
    // again. Unstamped (not sent through a call): at the start. Later than this cycle:
    // none, it waits.
    std::optional<std::uint32_t> sendFrame(OutputSlot &slot, std::int64_t sentNs) const
    {
        if (sentNs == 0)
            return 0;
        if (sentNs - slot.lastSentNs > lateResetNs)
            slot.lateNs = 0;
        const std::int64_t latencyNs = std::llround(double(frames) * cycle._nsPerFrame) + sendSlackNs;
        const std::int64_t dueNs = sentNs + latencyNs + slot.lateNs;
        const double due = double(dueNs - cycleNs) / cycle._nsPerFrame;
        if (due >= double(frames))
            return std::nullopt;
        slot.lastSentNs = sentNs;
        if (due < 0) {
            slot.lateNs += cycleNs - dueNs;
            return 0;
        }
        return std::uint32_t(due);
    }

    // What senders queued on output `out` that is due in this cycle, each at its frame,
    // as much as one cycle's buffer takes. A message too large for what is left waits
    // whole for the next cycle, and so do those behind it.
    template <typename Take>
    void takeQueued(OutputSlot &slot, std::size_t budget, Take &&take)
    {
        std::size_t used = 0;
        std::uint8_t message[4096];
        std::uint32_t last = 0; // frames never go back within a port's buffer
        while (const std::size_t length = slot.queue.frontLength()) {
            if (used > 0 && used + length > budget)
                break;
            const std::optional<std::uint32_t> due = sendFrame(slot, slot.queue.frontStamp());
            if (!due)
                break;
            const std::uint32_t frame = std::max(*due, last);
            last = frame;
            if (length > plan.arena.size() - plan.arenaUsed && length > sizeof message)
                break;
            // A large one is taken straight into the arena, where it keeps its room.
            std::uint8_t *to = message;
            if (length > sizeof message) {
                to = plan.arena.data() + plan.arenaUsed;
                plan.arenaUsed += length;
            }
            slot.queue.popInto(to);
            take(to, length, frame);
            used += length;
        }
    }

    void gather()
    {
        const std::size_t budget = std::max<std::size_t>(cycle._maxEvent.load(std::memory_order_relaxed), 1024);
        for (std::uint32_t o = 0; o < plan.outputs.size(); ++o) {
            OutputSlot &slot = *plan.outputs[o];
            if (plan.sendsInto[o] >= 0) {
                takeQueued(slot, budget, [&](const std::uint8_t *data, std::size_t size, std::uint32_t frame) {
                    arrive(std::uint32_t(plan.sendsInto[o]), frame, data, size, 0);
                });
            } else if (slot.carry.empty()) {
                takeQueued(slot, budget, [&](const std::uint8_t *data, std::size_t size, std::uint32_t frame) {
                    emit(o, frame, data, size, 0);
                });
            }
        }

        // What peers wrote, in the order of their frames across all inputs, so every
        // output receives its messages in time order.
        for (InputSlot *slot : plan.inputs) {
            slot->next = 0;
            slot->count = 0;
            if (slot->port) {
                slot->buffer = jack_port_get_buffer(static_cast<jack_port_t *>(slot->port), frames);
                slot->count = jack_midi_get_event_count(slot->buffer);
            }
        }
        for (;;) {
            std::int32_t earliest = -1;
            std::uint32_t earliestFrame = 0;
            jack_midi_event_t event{};
            for (std::uint32_t i = 0; i < plan.inputs.size(); ++i) {
                InputSlot &slot = *plan.inputs[i];
                if (slot.next >= slot.count)
                    continue;
                jack_midi_event_t candidate;
                if (jack_midi_event_get(&candidate, slot.buffer, slot.next) != 0) {
                    slot.next = slot.count;
                    continue;
                }
                if (earliest < 0 || candidate.time < earliestFrame) {
                    earliest = std::int32_t(i);
                    earliestFrame = candidate.time;
                    event = candidate;
                }
            }
            if (earliest < 0)
                break;
            ++plan.inputs[std::uint32_t(earliest)]->next;
            if (event.size > 0)
                arrive(std::uint32_t(earliest), event.time, event.buffer, event.size, 0);
        }
    }

    bool write(OutputSlot &slot, std::uint32_t frame, const std::uint8_t *data, std::size_t size)
    {
        if (slot.full)
            return false;
        jack_midi_data_t *at = jack_midi_event_reserve(slot.buffer, frame, size);
        if (!at) {
            slot.full = true;
            return false;
        }
        std::memcpy(at, data, size);
        return true;
    }

    void carryOver(OutputSlot &slot, const std::uint8_t *data, std::size_t size)
    {
        if (!slot.carry.push(0, data, size))
            cycle._lost.fetch_add(1, std::memory_order_relaxed);
    }

    void flush()
    {
        std::uint8_t carried[4096];
        for (OutputSlot *slot : plan.outputs) {
            if (!slot->port)
                continue;
            slot->buffer = jack_port_get_buffer(static_cast<jack_port_t *>(slot->port), frames);
            jack_midi_clear_buffer(slot->buffer);
            slot->full = false;
            if (cycle._maxEvent.load(std::memory_order_relaxed) == 0)
                cycle._maxEvent.store(jack_midi_max_event_size(slot->buffer), std::memory_order_relaxed);
            // Carried messages first, each reserved in the buffer before it leaves the ring.
            while (const std::size_t length = slot->carry.frontLength()) {
                jack_midi_data_t *at = jack_midi_event_reserve(slot->buffer, 0, length);
                if (!at) {
                    slot->full = true;
                    break;
                }
                if (length <= sizeof carried) {
                    slot->carry.popInto(carried);
                    std::memcpy(at, carried, length);
                } else {
                    slot->carry.popInto(at);
                }
            }
        }
        // Sends sit at their own frames and routed messages at theirs; a port's buffer
        // takes them only in time order. Routed messages come in time order already and
        // sends are few, so a stable insertion sort by frame does little work (and
        // never allocates, as the process thread must not).
        auto &pending = plan.pending;
        for (std::size_t i = 1; i < pending.size(); ++i) {
            const CyclePlan::Pending p = pending[i];
            std::size_t j = i;
            for (; j > 0 && pending[j - 1].frame > p.frame; --j)
                pending[j] = pending[j - 1];
            pending[j] = p;
        }
        for (const CyclePlan::Pending &p : plan.pending) {
            OutputSlot &slot = *plan.outputs[p.output];
            const std::uint8_t *data = plan.arena.data() + p.offset;
            if (!write(slot, p.frame, data, p.size))
                carryOver(slot, data, p.size);
        }
    }
};

void JackCycle::start(void *client, std::uint32_t sampleRate)
{
    _client = client;
    _clock = std::make_unique<FrameClock>(sampleRate);
    _nsPerFrame = 1e9 / double(std::max<std::uint32_t>(1, sampleRate));
}

void JackCycle::process(std::uint32_t frames) noexcept
{
    const std::uint64_t index = _started.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (CyclePlan *plan = _plan.load(std::memory_order_seq_cst)) {
        const std::int64_t now = steadyNowNs();
        auto *client = static_cast<jack_client_t *>(_client);
        Step step{*this, *plan, frames, _clock->steadyNsOf(jack_last_frame_time(client), now)};
        plan->arenaUsed = 0;
        plan->pending.clear();
        step.gather();
        step.flush();
        if (step.wake)
            step.wake->notify();
    }
    _done.store(index, std::memory_order_release);
}

void JackCycle::publish(std::unique_ptr<CyclePlan> plan)
{
    _plan.store(plan.get(), std::memory_order_seq_cst);
    if (_current)
        _retired.push_back({std::move(_current), _started.load(std::memory_order_seq_cst)});
    _current = std::move(plan);
    freeRetired();
}

bool JackCycle::awaitQuiet(std::chrono::milliseconds limit)
{
    const std::uint64_t started = _started.load(std::memory_order_seq_cst);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (_done.load(std::memory_order_acquire) < started) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    freeRetired();
    return true;
}

void JackCycle::freeRetired()
{
    const std::uint64_t done = _done.load(std::memory_order_acquire);
    std::erase_if(_retired, [done](const Retired &r) { return r.startedBefore <= done; });
}

JackCycle::~JackCycle() = default;

} // namespace tonoscope::engine::jack
