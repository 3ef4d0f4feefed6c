#pragma once
// What the JACK process callback works from: the client's ports the engine uses and the
// ways messages move between them. The control thread builds a new plan for every change
// and swaps it in whole, so the callback never sees one half made; slots outlive every
// plan that names them.
#include "midi_backend.h"
#include "spsc_ring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tonoscope::engine::jack {

// A place the engine reads from: a JACK input port of this client (connected to a peer,
// or a virtual port peers write to), or a listener on one of the client's own outputs.
struct InputSlot {
    InputSlot(std::string portId, void *jackPort, SpscRing &ingest, IngestSignal &wake)
        : id(std::move(portId)), port(jackPort), ring(&ingest), signal(&wake)
    {
    }

    const std::string id; // the engine's id of what the slot reads
    void *const port;     // jack_port_t; null for a listener
    SpscRing *const ring;
    IngestSignal *const signal;

    // Process thread only.
    void *buffer = nullptr;
    std::uint32_t count = 0;
    std::uint32_t next = 0;
};

// A place the engine writes to: a JACK output port of this client (connected to a peer,
// or a virtual port peers read), or a sender into one of the client's own inputs.
struct OutputSlot {
    // A queue holds several cycles' worth of messages before a sender waits.
    static constexpr std::size_t queueBytes = 256 * 1024;

    OutputSlot(std::string portId, void *jackPort) : id(std::move(portId)), port(jackPort) {}

    const std::string id;
    void *const port; // jack_port_t; null for a sender into the client's own input
    // Sends, in order: the control thread pushes (under the engine's send lock), the
    // process callback pops what fits the cycle.
    SpscRing queue{queueBytes};
    // Process thread only: messages that left the queue or came along a route but did not
    // fit this port's buffer; they go first in the next cycle.
    SpscRing carry{queueBytes};
    void *buffer = nullptr;
    bool full = false;
    // Process thread only: when the last send taken was made, and how far behind its
    // time this port's sends go since one came late.
    std::int64_t lastSentNs = 0;
    std::int64_t lateNs = 0;
};

struct PlannedLink {
    std::uint32_t to; // index into CyclePlan::outputs
    std::int32_t transpose;
    std::vector<std::uint8_t> filterBytes;
    wire::RouteOptionsDto options;
};

struct CyclePlan {
    std::vector<InputSlot *> inputs;
    std::vector<OutputSlot *> outputs;
    std::vector<std::vector<PlannedLink>> linksFrom;     // by input index
    std::vector<std::vector<std::uint32_t>> listenersOf; // by output index: input indexes
    std::vector<std::int32_t> sendsInto;                 // by output index: input index, or -1

    // Scratch for one cycle, process thread only: copies of what the cycle writes, made
    // before any output buffer is touched (a JACK input connected to one of this client's
    // outputs may read that output's very buffer). Sized by the control thread.
    struct Pending {
        std::uint32_t output;
        std::uint32_t frame;
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<std::uint8_t> arena;
    std::size_t arenaUsed = 0;
    std::vector<Pending> pending; // capacity fixed by the control thread
};

} // namespace tonoscope::engine::jack
