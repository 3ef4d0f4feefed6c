#pragma once
// The engine's view of one open port, shared between the control thread (which
// opens and closes it) and the recorder thread (which drains and forwards).
#include "midi_backend.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace tonoscope::engine {

// The handle of a port that is back under its id: the old one linked again where the
// system allows, else a new one from open().
template <typename Handle, typename Open>
std::unique_ptr<Handle> revive(std::unique_ptr<Handle> old, Open &&open)
{
    if (old && old->relink())
        return old;
    old.reset();
    return open();
}

struct OutputState {
    explicit OutputState(std::string portId) : id(std::move(portId)) {}

    const std::string id;
    // Serialises every send to this output: control-thread sends and route forwarding.
    std::mutex sendMutex;
    std::unique_ptr<BackendOutput> handle; // guarded by sendMutex once shared; null while gone
    // A refused send was logged and none has gone through since: a stream forwarded to an
    // output that refuses each message leaves one line, not one per message.
    std::atomic<bool> refusalSaid{false};
    // Control thread only: the handle of a port that went away, kept to be linked again.
    std::unique_ptr<BackendOutput> parked;

    // Control thread only: why the output is open.
    bool userConnected = false;
    bool sentTo = false; // opened by a send without a connect first
    int routeRefs = 0;
    bool engineOwned = false; // a published source or a loopback's sending side

    // Control thread only: while the port is gone, handle is null; a reopen that was
    // refused is tried again after retryAfter, and said once.
    std::chrono::steady_clock::time_point retryAfter{};
    bool reopenRefused = false;
};

struct InputState {
    // 1 MiB holds about 60,000 short messages between two recorder wake-ups.
    static constexpr std::size_t ringBytes = 1 << 20;

    explicit InputState(std::string portId)
        : id(std::move(portId)), sharedId(std::make_shared<const std::string>(id)), ring(ringBytes)
    {
    }

    const std::string id;
    // Shared by every event recorded from this input instead of a copy each.
    const std::shared_ptr<const std::string> sharedId;
    SpscRing ring;
    std::unique_ptr<BackendInput> handle; // control thread only; null while the port is gone
    // Control thread only: the handle of a port that went away, kept to be linked again.
    std::unique_ptr<BackendInput> parked;

    // Whether arriving messages become events (user connected it), or are only forwarded.
    std::atomic<bool> recorded{false};
    // A loopback's receiving side sends everything on to its sending side. Set once before opening.
    std::shared_ptr<OutputState> loopbackTarget;

    // Recorder thread only.
    std::int64_t lastStampNs = -1;
    std::int64_t lastClockNs = -1;

    // Control thread only.
    int routeRefs = 0;
    // While the port is gone, handle is null; a reopen that was refused is tried again
    // after retryAfter, and said once.
    std::chrono::steady_clock::time_point retryAfter{};
    bool reopenRefused = false;
};

} // namespace tonoscope::engine
