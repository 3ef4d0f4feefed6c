/*
 * Tells whether a freshly opened JACK client's threads run, by reading Linux's per-thread
 * voluntary context-switch counts under /proc/self/task. JackWakeupWatch snapshots the process's
 * threads before a client opens, then compares the new ones across JACK cycles. JackPulse keeps
 * watching the one realtime thread found that way.
 */
#include "jack_wakeup_watch.h"

#include "jack_session.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sched.h>
#include <string>

namespace tonoscope::engine {

namespace {

std::set<pid_t> threadsOfThisProcess()
{
    std::set<pid_t> ids;
    std::error_code error;
    // An unreadable directory sets the error code and leaves the set empty instead of throwing.
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task", error))
        ids.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    return ids;
}

// How often the thread gave up the processor to wait; -1 once it is gone.
long waitsOf(pid_t thread)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string key;
    long value = 0;
    // Reads the status file as a key, then a value, skipping the rest of each line.
    while (status >> key) {
        if (key == "voluntary_ctxt_switches:" && status >> value)
            return value;
        status.ignore(4096, '\n');
    }
    return -1;
}

} // namespace

JackPulse::JackPulse(pid_t thread) : _thread(thread), _waits(waitsOf(thread)), _lookedAt(std::chrono::steady_clock::now())
{
}

bool JackPulse::alive()
{
    // A pulse without a thread stays alive; one found dead stays dead.
    if (!_thread || !_alive)
        return _alive;
    const auto now = std::chrono::steady_clock::now();
    if (now - _lookedAt < std::chrono::milliseconds(250))
        return true;
    const long waits = waitsOf(*_thread);
    // A thread that vanished reads -1, which never exceeds the stored count.
    _alive = waits > _waits;
    _waits = waits;
    _lookedAt = now;
    return _alive;
}

JackWakeupWatch::JackWakeupWatch() : _before(threadsOfThisProcess()) {}

bool JackWakeupWatch::newClientWakes(const JackSession &clock)
{
    std::map<pid_t, long> firstSeen;
    for (pid_t thread : threadsOfThisProcess()) {
        if (_before.contains(thread))
            continue;
        // In realtime mode only threads under a realtime scheduling policy are considered.
        if (clock.realtime() && ::sched_getscheduler(thread) != SCHED_FIFO && ::sched_getscheduler(thread) != SCHED_RR)
            continue;
        firstSeen[thread] = waitsOf(thread);
    }
    if (firstSeen.empty())
        return true; // no thread of its own to watch (a system other than Linux's /proc): nothing to tell by
    for (int cycle = 0; cycle < 40; ++cycle) {
        clock.waitCycles(clock.cycleStart(), 1);
        for (const auto &[thread, first] : firstSeen)
            if (waitsOf(thread) >= first + 2) {
                if (clock.realtime())
                    _woke = thread;
                return true;
            }
    }
    return false;
}

} // namespace tonoscope::engine
