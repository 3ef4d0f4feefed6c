#pragma once
// JACK now and then leaves a client of a process that has more than one asleep: the
// server reports it late in every cycle and its ports carry nothing. It happens when
// another program's client closes while ours opens; the client library shares one table
// of wake-up semaphores between the clients of a process, and an older client, still
// handling the departure, clears the slot the newcomer was given (also some time after
// the newcomer started). RtMidi keeps its JACK clients to itself, so the backend tells a
// sleeping client by the threads it brought: a running client's process thread wakes
// once in every cycle.
#include <chrono>
#include <optional>
#include <set>
#include <sys/types.h>

namespace tonoscope::engine {

class JackSession;

// The process thread of one client, watched for whether it still wakes. Only known
// when the server runs in realtime mode (the one realtime thread the client brought);
// a pulse without a thread always counts as alive.
class JackPulse {
public:
    JackPulse() = default;
    explicit JackPulse(pid_t thread);
    // False once the thread has not woken for a while (a quarter second at least between
    // two looks). Control thread.
    bool alive();

private:
    std::optional<pid_t> _thread;
    long _waits = 0;
    std::chrono::steady_clock::time_point _lookedAt{};
    bool _alive = true;
};

class JackWakeupWatch {
public:
    // Remembers the threads the process has now; construct just before opening a client.
    JackWakeupWatch();
    // Whether one of the threads started since construction (only realtime ones when
    // the server runs in realtime mode) woke in at least two cycles, waiting at most
    // about 40 cycles for it. Control thread.
    bool newClientWakes(const JackSession &clock);
    // After newClientWakes: the pulse of the thread that woke.
    JackPulse pulse() const { return _woke ? JackPulse(*_woke) : JackPulse(); }

private:
    std::set<pid_t> _before;
    std::optional<pid_t> _woke;
};

} // namespace tonoscope::engine
