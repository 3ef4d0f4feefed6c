#pragma once
// JACK now and then activates a new client of a process that already has one and then
// never wakes it: the server reports it late in every cycle from then on and its ports
// carry nothing. It happens when another program's client closes while ours opens; the
// client library shares one table of wake-up semaphores between the clients of a
// process, and the older client, still handling the departure, clears the slot the
// newcomer was just given. RtMidi keeps its JACK clients to itself, so the backend tells
// a sleeping client by the threads it brought: a running client's process thread wakes
// once in every cycle.
#include <set>
#include <sys/types.h>

namespace tonoscope::engine {

class JackSession;

class JackWakeupWatch {
public:
    // Remembers the threads the process has now; construct just before opening a client.
    JackWakeupWatch();
    // Whether one of the threads started since construction (only realtime ones when
    // the server runs in realtime mode) woke in at least two cycles, waiting at most
    // about 40 cycles for it. Calling thread: the engine's control thread.
    bool newClientWakes(const JackSession &clock) const;

private:
    std::set<pid_t> _before;
};

} // namespace tonoscope::engine
