#pragma once
// The system MIDI layer under the engine. A backend enumerates ports, opens them and
// creates virtual ports; recording, the route table and loopbacks are the engine's own.
// A backend with a processing cycle of its own (JACK) also forwards along routes and
// loopbacks inside that cycle, from the links the engine gives it. All functions run on
// the control thread unless stated otherwise.
#include "spsc_ring.h"

#include <tonoscope/wire/records.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tonoscope::engine {

struct BackendPort {
    std::string id;
    std::string name;
};

// Wakes the recorder after a push; safe to call from a MIDI callback.
class IngestSignal {
public:
    virtual ~IngestSignal() = default;
    virtual void notify() noexcept = 0;
};

// Closing (destruction) stops delivery before it returns, so the ring outlives every push.
class BackendInput {
public:
    virtual ~BackendInput() = default;
    // False once the system dropped this handle's link to its port (the port went away,
    // even when a port of the same name is back).
    virtual bool attached() const { return true; }
    // Links the handle again to its port, back under the same id. False when this handle
    // cannot (the engine then opens a new one); throws EngineError when the system refuses.
    virtual bool relink() { return false; }
    // Whether the handle is worth keeping while its port is gone, to be linked again when
    // it returns; one that holds a port of its own in the system for nothing is closed.
    virtual bool keepWhileGone() const { return true; }
};

class BackendOutput {
public:
    virtual ~BackendOutput() = default;
    // Called with the output's send lock held. Throws EngineError when the system refuses.
    virtual void send(std::span<const std::uint8_t> bytes) = 0;
    // The longest single message this output carries whole.
    virtual std::size_t maxMessageSize() const = 0;
    // As BackendInput::attached, BackendInput::relink and BackendInput::keepWhileGone.
    virtual bool attached() const { return true; }
    virtual bool relink() { return false; }
    virtual bool keepWhileGone() const { return true; }
};

// A route as the backend forwards it: from an input the engine opened (or a virtual input
// it created) to an output it opened (or a virtual output), by the ids the engine uses.
struct ForwardLink {
    std::string from;
    std::string to;
    std::int32_t transpose = 0;
    std::vector<std::uint8_t> filterBytes; // as Route::filterBytes
    wire::RouteOptionsDto options;
    bool operator==(const ForwardLink &) const = default;
};

// One end of a connection between two of the engine's own ports, by the engine's ids: an
// input id (messages arrive there; a virtual output's messages are heard as that input) or
// an output id (messages are sent there).
struct SystemEnd {
    std::string id;
    bool input = false;
    bool operator==(const SystemEnd &) const = default;
};

// A connection the MIDI system carries from one of the engine's own ports to another that
// the engine did not make (a patchbay, jack_connect): a way back its routes cannot see.
struct SystemLink {
    SystemEnd from;
    SystemEnd to;
    bool operator==(const SystemLink &) const = default;
};

template <typename Handle>
struct VirtualPort {
    std::unique_ptr<Handle> handle;
    // The port's id as the engine's enumeration lists it (a virtual input is listed
    // among outputs, a virtual output among inputs).
    std::string listedId;
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual std::string name() const = 0;
    virtual std::vector<BackendPort> inputs() = 0;
    virtual std::vector<BackendPort> outputs() = 0;
    // Messages arriving on the port are pushed into ring, stamped on the steady clock
    // (steadyNowNs) with when they arrived (over JACK: the frame that carried them), and
    // signal is notified. Throws EngineError for an unknown id or a system
    // failure.
    virtual std::unique_ptr<BackendInput> openInput(const std::string &id, SpscRing &ring, IngestSignal &signal) = 0;
    virtual std::unique_ptr<BackendOutput> openOutput(const std::string &id) = 0;
    // A port others send to, delivering into ring like an input.
    virtual VirtualPort<BackendInput> createVirtualInput(const std::string &name, SpscRing &ring,
                                                         IngestSignal &signal) = 0;
    // A port others receive from.
    virtual VirtualPort<BackendOutput> createVirtualOutput(const std::string &name) = 0;

    // Whether the backend forwards routes itself, inside the MIDI system's cycle; the
    // recorder then forwards nothing of what it drains.
    virtual bool forwardsInCycle() const { return false; }
    // Every link to forward along from now on; called again whenever they change. Links
    // whose ends are not open are kept and take effect once both are.
    virtual void setForwarding(std::vector<ForwardLink>) {}

    // Every connection between two of the engine's own ports that the system carries; empty
    // where the system does not show its connections.
    virtual std::vector<SystemLink> systemLinks() { return {}; }

    // Advances whenever the system reports ports or connections that appeared or went
    // away, so the engine knows when to look; stays 0 where the system does not tell.
    // Any thread.
    virtual std::uint64_t changeCount() const { return 0; }
    // True once the MIDI system itself went away (a JACK server that stopped): every
    // handle and the backend are dead and must be closed; another backend is needed.
    // Any thread.
    virtual bool lost() const { return false; }
};

// Makes a backend of the same kind anew after the old one was lost; nullptr while the
// MIDI system is still away. Control thread.
using BackendFactory = std::function<std::unique_ptr<MidiBackend>()>;

std::int64_t steadyNowNs() noexcept;

} // namespace tonoscope::engine
