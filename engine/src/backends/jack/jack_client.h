#pragma once
// The engine's one JACK client ("Tonoscope"): it owns every port the engine opens and
// learns of other clients' ports, connections and the server's end from JACK's
// callbacks. Control thread, unless a function says otherwise.
#include "backends/jack/jack_cycle.h"

#include <jack/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tonoscope::engine::jack {

struct ListedPort {
    std::string name; // "client:port"
    bool sends;       // an output port in JACK's terms: the engine reads from it
};

class JackClient {
public:
    // Opens the client and runs `cycle` in its process callback. Throws EngineError when
    // no server answers or the server does not run the client.
    explicit JackClient(JackCycle &cycle);
    ~JackClient();
    JackClient(const JackClient &) = delete;
    JackClient &operator=(const JackClient &) = delete;

    // The name JACK gave the client ("Tonoscope", or with a suffix when that was taken).
    const std::string &name() const { return _name; }
    std::uint32_t sampleRate() const { return _sampleRate; }
    std::uint32_t periodFrames() const { return _periodFrames; }
    // The bytes of one MIDI port buffer, as the server sizes it.
    std::size_t midiBufferSize() const { return _midiBufferSize; }

    // Throws EngineError when JACK refuses.
    void *registerPort(const std::string &shortName, bool input);
    void unregisterPort(void *port);
    std::string fullName(void *port) const;
    bool ownsPortNamed(const std::string &shortName) const;

    // The MIDI ports of other clients and of this one (JACK's callbacks say when to look again).
    std::vector<ListedPort> ports();
    // Connects and makes sure JACK took it: a peer that registered its port but is not yet
    // active refuses connections for a moment. Throws EngineError when it cannot be made.
    void connect(const std::string &source, const std::string &destination);
    bool connected(void *ownPort, const std::string &peer) const;
    // The full names of every port one of this client's ports is connected to.
    std::vector<std::string> connectionsOf(void *ownPort) const;
    // JACK applies a connection from a later cycle on; returns once it surely carries.
    void awaitConnectionInEffect();
    // Sleeps for about a quarter of a period (waiting for the cycle to take something).
    void napQuarterPeriod() const;

    // Any thread. Bumped for every port registered, renamed or gone and every connection
    // made or broken.
    std::uint64_t changeCount() const { return _changes.load(std::memory_order_acquire); }
    // Any thread. Set once the server shut this client down.
    bool gone() const { return _gone.load(std::memory_order_acquire); }

private:
    static void onRegistration(std::uint32_t port, int registered, void *self);
    static void onRename(std::uint32_t port, const char *oldName, const char *newName, void *self);
    static void onConnect(std::uint32_t a, std::uint32_t b, int connected, void *self);
    static void onShutdown(void *self);
    static void onInfoShutdown(JackStatus status, const char *reason, void *self);
    static int onProcess(std::uint32_t frames, void *cycle);

    void *_client = nullptr; // jack_client_t
    JackCycle &_cycle;
    std::string _name;
    std::uint32_t _sampleRate = 0;
    std::uint32_t _periodFrames = 0;
    std::size_t _midiBufferSize = 0;

    // Control thread: the MIDI ports as JACK last listed them, read again whenever a
    // registration or a rename was reported since (what JACK lists is its own live table,
    // so a port gone is never listed from a stale copy of it).
    std::vector<ListedPort> _listed;
    std::uint64_t _listedAt = ~std::uint64_t(0);
    // Bumped from JACK's notification thread for every port registered, renamed or gone.
    std::atomic<std::uint64_t> _portChanges{0};
    std::atomic<std::uint64_t> _changes{0};
    std::atomic<bool> _gone{false};
};

} // namespace tonoscope::engine::jack
