#include "backends/jack/jack_backend.h"

#include "backends/jack/cycle_plan.h"
#include "backends/jack/jack_client.h"
#include "backends/jack/jack_cycle.h"
#include "control_thread.h"
#include "engine_error.h"
#include "engine_log.h"

#include <algorithm>
#include <map>
#include <set>

namespace tonoscope::engine {

namespace jack {

namespace {

constexpr std::string_view idPrefix = "jack:";
// The client's own ports that only carry a connection to a peer port are named so, and
// are plumbing rather than ports a person chose: listings leave them out, also those of
// other Tonoscope processes.
constexpr std::string_view linkInPrefix = "link-in-";
constexpr std::string_view linkOutPrefix = "link-out-";
constexpr std::string_view ownClientPrefix = "Tonoscope";

bool isPlumbing(const std::string &fullName)
{
    const auto colon = fullName.find(':');
    if (colon == std::string::npos || fullName.compare(0, ownClientPrefix.size(), ownClientPrefix) != 0)
        return false;
    const std::string_view port = std::string_view(fullName).substr(colon + 1);
    return port.starts_with(linkInPrefix) || port.starts_with(linkOutPrefix);
}

std::string systemName(const std::string &id)
{
    return id.starts_with(idPrefix) ? id.substr(idPrefix.size()) : std::string();
}

// How long closing a port waits for the cycle to let go of it.
constexpr auto quietLimit = std::chrono::seconds(2);
// The most message bytes one cycle copies, in units of one port buffer (see rebuild()).
constexpr std::size_t arenaLimit = 16 * 1024 * 1024;

class JackBackend;

enum class InputKind { Peer, Virtual, Listener };
enum class OutputKind { Peer, Virtual, Sender };

class JackInput final : public BackendInput {
public:
    JackInput(JackBackend &backend, InputSlot *slot, InputKind kind, std::string peer)
        : _backend(backend), _slot(slot), _kind(kind), _peer(std::move(peer))
    {
    }
    ~JackInput() override;
    bool attached() const override;
    bool relink() override;
    // A port of the client's own stays only while what it reads is there: a peer that
    // never returns must not leave a port behind, and one that does gets a new one.
    bool keepWhileGone() const override { return false; }

private:
    JackBackend &_backend;
    InputSlot *_slot;
    InputKind _kind;
    std::string _peer; // the peer port's JACK name, for InputKind::Peer
};

class JackOutput final : public BackendOutput {
public:
    JackOutput(JackBackend &backend, OutputSlot *slot, OutputKind kind, std::string peer)
        : _backend(backend), _slot(slot), _kind(kind), _peer(std::move(peer))
    {
    }
    ~JackOutput() override;
    void send(std::span<const std::uint8_t> bytes) override;
    std::size_t maxMessageSize() const override;
    bool attached() const override;
    bool relink() override;
    bool keepWhileGone() const override { return false; }

private:
    JackBackend &_backend;
    OutputSlot *_slot;
    OutputKind _kind;
    std::string _peer;
};

class JackBackend final : public MidiBackend {
public:
    JackBackend() : _client(_cycle) {}
    ~JackBackend() override
    {
        // The engine closes every handle first; the client closes before the cycle and
        // the slots its plans name go away.
    }

    std::string name() const override { return "jack"; }
    std::vector<BackendPort> inputs() override { return listed(true); }
    std::vector<BackendPort> outputs() override { return listed(false); }

    std::unique_ptr<BackendInput> openInput(const std::string &id, SpscRing &ring, IngestSignal &signal) override
    {
        if (findOutput(id, OutputKind::Virtual))
            return std::make_unique<JackInput>(*this, addInput(id, nullptr, ring, signal), InputKind::Listener,
                                               std::string());
        const std::string peer = systemName(id);
        if (!peerListed(peer, true))
            throw EngineError("unknown input port '" + id + "'");
        void *port = _client.registerPort(std::string(linkInPrefix) + std::to_string(++_links), true);
        auto input = std::make_unique<JackInput>(*this, addInput(id, port, ring, signal), InputKind::Peer, peer);
        // Listening before the connection is made: the first message the peer sends on it counts.
        _client.connect(peer, _client.fullName(port));
        return input;
    }

    std::unique_ptr<BackendOutput> openOutput(const std::string &id) override
    {
        if (findInput(id, InputKind::Virtual))
            return std::make_unique<JackOutput>(*this, addOutput(id, nullptr), OutputKind::Sender, std::string());
        const std::string peer = systemName(id);
        if (!peerListed(peer, false))
            throw EngineError("unknown output port '" + id + "'");
        void *port = _client.registerPort(std::string(linkOutPrefix) + std::to_string(++_links), false);
        auto output = std::make_unique<JackOutput>(*this, addOutput(id, port), OutputKind::Peer, peer);
        _client.connect(_client.fullName(port), peer);
        _client.awaitConnectionInEffect();
        return output;
    }

    VirtualPort<BackendInput> createVirtualInput(const std::string &name, SpscRing &ring,
                                                 IngestSignal &signal) override
    {
        void *port = registerVirtual(name, true);
        const std::string id = std::string(idPrefix) + _client.fullName(port);
        InputSlot *slot = addInput(id, port, ring, signal);
        _virtualInputs.insert(slot);
        return {std::make_unique<JackInput>(*this, slot, InputKind::Virtual, std::string()), id};
    }

    VirtualPort<BackendOutput> createVirtualOutput(const std::string &name) override
    {
        void *port = registerVirtual(name, false);
        const std::string id = std::string(idPrefix) + _client.fullName(port);
        OutputSlot *slot = addOutput(id, port);
        _virtualOutputs.insert(slot);
        return {std::make_unique<JackOutput>(*this, slot, OutputKind::Virtual, std::string()), id};
    }

    bool forwardsInCycle() const override { return true; }
    void setForwarding(std::vector<ForwardLink> links) override
    {
        if (links == _forwarding)
            return;
        _forwarding = std::move(links);
        rebuild();
    }

    std::vector<SystemLink> systemLinks() override;

    std::uint64_t changeCount() const override { return _client.changeCount(); }
    bool lost() const override { return _client.gone(); }

    // For the handles.
    JackClient &client() { return _client; }
    JackCycle &cycle() { return _cycle; }
    // The longest message an empty port buffer surely takes: the buffer less a margin for
    // what the server keeps in it (48 bytes in jackd's), or less where a cycle measured
    // more. The same figure from the first call on, whatever ports exist.
    std::size_t eventLimit() const
    {
        const std::size_t buffer = _client.midiBufferSize();
        const std::size_t limit = buffer > 256 ? buffer - 256 : buffer;
        const std::size_t measured = _cycle.maxEventSize();
        return measured ? std::min(limit, measured) : limit;
    }
    bool virtualInputExists(const std::string &id) const { return findInput(id, InputKind::Virtual) != nullptr; }
    bool virtualOutputExists(const std::string &id) const
    {
        return findOutput(id, OutputKind::Virtual) != nullptr;
    }
    void close(InputSlot *slot)
    {
        _virtualInputs.erase(slot);
        auto owned = take(_inputs, slot);
        release(slot->port, std::move(owned));
    }
    void close(OutputSlot *slot)
    {
        _virtualOutputs.erase(slot);
        auto owned = take(_outputs, slot);
        release(slot->port, std::move(owned));
    }

private:
    std::vector<BackendPort> listed(bool sends)
    {
        if (const std::uint64_t lost = _cycle.takeLost())
            say(LogLevel::warning, std::to_string(lost) + " MIDI messages found no room in a JACK cycle and were dropped");
        std::vector<BackendPort> ports;
        const auto add = [&](const std::string &name) {
            if (std::none_of(ports.begin(), ports.end(), [&](const BackendPort &p) { return p.name == name; }))
                ports.push_back({std::string(idPrefix) + name, name});
        };
        for (const ListedPort &port : _client.ports())
            if (port.sends == sends && !isPlumbing(port.name))
                add(port.name);
        // The client's own virtual ports are known from making them: a server may list a
        // new port a little later (PipeWire does).
        if (sends) {
            for (const OutputSlot *slot : _virtualOutputs)
                add(systemName(slot->id));
        } else {
            for (const InputSlot *slot : _virtualInputs)
                add(systemName(slot->id));
        }
        return ports;
    }

    bool peerListed(const std::string &name, bool sends)
    {
        if (name.empty() || isPlumbing(name))
            return false;
        const auto ports = _client.ports();
        return std::any_of(ports.begin(), ports.end(),
                           [&](const ListedPort &p) { return p.name == name && p.sends == sends; });
    }

    // Registers a virtual port under `name`, or "name-2", "name-3"... when the client has
    // one of that name already (a loopback's two sides, several loopbacks).
    void *registerVirtual(const std::string &name, bool input)
    {
        if (name.empty())
            throw EngineError("a JACK port needs a name");
        std::string candidate = name;
        for (int n = 2; _shortNames.contains(candidate); ++n)
            candidate = name + "-" + std::to_string(n);
        void *port = _client.registerPort(candidate, input);
        _shortNames.insert(candidate);
        _shortNameOf[port] = candidate;
        return port;
    }

    InputSlot *findInput(const std::string &id, InputKind kind) const
    {
        if (kind == InputKind::Virtual) {
            for (InputSlot *slot : _virtualInputs)
                if (slot->id == id)
                    return slot;
        }
        return nullptr;
    }
    OutputSlot *findOutput(const std::string &id, OutputKind kind) const
    {
        if (kind == OutputKind::Virtual) {
            for (OutputSlot *slot : _virtualOutputs)
                if (slot->id == id)
                    return slot;
        }
        return nullptr;
    }

    InputSlot *addInput(const std::string &id, void *port, SpscRing &ring, IngestSignal &signal)
    {
        _inputs.push_back(std::make_unique<InputSlot>(id, port, ring, signal));
        rebuild();
        return _inputs.back().get();
    }
    OutputSlot *addOutput(const std::string &id, void *port)
    {
        _outputs.push_back(std::make_unique<OutputSlot>(id, port));
        rebuild();
        return _outputs.back().get();
    }

    template <typename Slot>
    static std::unique_ptr<Slot> take(std::vector<std::unique_ptr<Slot>> &slots, Slot *slot)
    {
        const auto it = std::find_if(slots.begin(), slots.end(), [&](const auto &owned) { return owned.get() == slot; });
        if (it == slots.end())
            return nullptr;
        auto owned = std::move(*it);
        slots.erase(it);
        return owned;
    }

    // Out of the plan first; the port and the slot go once no cycle can be using them.
    template <typename Slot>
    void release(void *port, std::unique_ptr<Slot> slot)
    {
        if (!slot)
            return;
        rebuild();
        if (const auto named = _shortNameOf.find(port); port && named != _shortNameOf.end()) {
            _shortNames.erase(named->second);
            _shortNameOf.erase(named);
        }
        if (!_client.gone() && !_cycle.awaitQuiet(quietLimit)) {
            // A server that stopped running the client may still run a cycle with the
            // slot later; it stays until the backend goes.
            say(LogLevel::warning, "JACK did not end its cycle; a closed port stays until the server is left");
            _stranded.push_back(std::shared_ptr<void>(slot.release(), [](void *p) { delete static_cast<Slot *>(p); }));
            return;
        }
        if (port)
            _client.unregisterPort(port);
    }

    // Builds the plan the cycle works from out of the slots and the links.
    void rebuild();

    JackCycle _cycle;
    JackClient _client; // after _cycle: the client closes first
    std::vector<std::unique_ptr<InputSlot>> _inputs;
    std::vector<std::unique_ptr<OutputSlot>> _outputs;
    std::set<InputSlot *> _virtualInputs;
    std::set<OutputSlot *> _virtualOutputs;
    std::set<std::string> _shortNames; // of the virtual ports
    std::map<void *, std::string> _shortNameOf;
    std::vector<ForwardLink> _forwarding;
    std::vector<std::shared_ptr<void>> _stranded;
    unsigned _links = 0;
};

// What leaves a virtual output is heard as the engine's input of that id; what leaves a
// link to a peer was sent to the engine's output of the peer's id. What reaches a virtual
// input was sent to that output id; what reaches a link from a peer arrives at its input id.
std::vector<SystemLink> JackBackend::systemLinks()
{
    std::map<std::string, SystemEnd> receivers; // by full JACK name
    for (const auto &slot : _inputs)
        if (slot->port)
            receivers[_client.fullName(slot->port)] = {slot->id, !_virtualInputs.contains(slot.get())};
    std::vector<SystemLink> links;
    for (const auto &slot : _outputs) {
        if (!slot->port)
            continue;
        const SystemEnd from{slot->id, _virtualOutputs.contains(slot.get())};
        for (const std::string &name : _client.connectionsOf(slot->port))
            if (const auto it = receivers.find(name); it != receivers.end())
                links.push_back({from, it->second});
    }
    return links;
}

void JackBackend::rebuild()
{
    auto plan = std::make_unique<CyclePlan>();
    std::map<std::string, std::uint32_t> inputIndex;
    std::map<std::string, std::uint32_t> outputIndex;
    for (const auto &slot : _inputs) {
        inputIndex.emplace(slot->id, std::uint32_t(plan->inputs.size()));
        plan->inputs.push_back(slot.get());
    }
    for (const auto &slot : _outputs) {
        outputIndex.emplace(slot->id, std::uint32_t(plan->outputs.size()));
        plan->outputs.push_back(slot.get());
    }

    std::size_t links = 0;
    plan->linksFrom.resize(plan->inputs.size());
    for (const ForwardLink &link : _forwarding) {
        const auto from = inputIndex.find(link.from);
        const auto to = outputIndex.find(link.to);
        if (from == inputIndex.end() || to == outputIndex.end())
            continue;
        plan->linksFrom[from->second].push_back({to->second, link.transpose, link.filterBytes, link.options});
        ++links;
    }
    plan->listenersOf.resize(plan->outputs.size());
    plan->sendsInto.assign(plan->outputs.size(), -1);
    for (std::uint32_t o = 0; o < plan->outputs.size(); ++o) {
        const OutputSlot *output = plan->outputs[o];
        if (_virtualOutputs.contains(const_cast<OutputSlot *>(output))) {
            for (std::uint32_t i = 0; i < plan->inputs.size(); ++i)
                if (!plan->inputs[i]->port && plan->inputs[i]->id == output->id)
                    plan->listenersOf[o].push_back(i);
        } else if (!output->port) {
            if (const InputSlot *target = findInput(output->id, InputKind::Virtual))
                plan->sendsInto[o] = std::int32_t(inputIndex.at(target->id));
        }
        links += plan->listenersOf[o].size();
    }

    // Room for what one cycle can move: a port buffer's worth from every queue and every
    // input, once more for every link it may take.
    const std::size_t buffer = std::max<std::size_t>(eventLimit(), 4096);
    const std::size_t units = 2 + plan->inputs.size() + plan->outputs.size() + links;
    plan->arena.resize(std::min(arenaLimit, buffer * units));
    plan->pending.reserve(std::max<std::size_t>(4096, plan->arena.size() / 8));
    _cycle.publish(std::move(plan));
}

JackInput::~JackInput()
{
    _backend.close(_slot);
}

bool JackInput::attached() const
{
    switch (_kind) {
    case InputKind::Peer:
        return _backend.client().connected(_slot->port, _peer);
    case InputKind::Listener:
        return _backend.virtualOutputExists(_slot->id);
    case InputKind::Virtual:
        break;
    }
    return true;
}

bool JackInput::relink()
{
    switch (_kind) {
    case InputKind::Peer:
        _backend.client().connect(_peer, _backend.client().fullName(_slot->port));
        return true;
    case InputKind::Listener:
        return _backend.virtualOutputExists(_slot->id);
    case InputKind::Virtual:
        break;
    }
    return false;
}

JackOutput::~JackOutput()
{
    _backend.close(_slot);
}

void JackOutput::send(std::span<const std::uint8_t> bytes)
{
    const std::size_t limit = maxMessageSize();
    if (bytes.size() > limit)
        throw EngineError("message of " + std::to_string(bytes.size()) + " bytes exceeds the "
                          + std::to_string(limit) + "-byte limit of a JACK MIDI port buffer");
    // A full queue is drained by the coming cycles; a sender waits for them rather than
    // lose or reorder a message.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Stamped with when the call was made: the cycle places the message that long
    // after it as every other, so two sends keep the spacing their sender gave them.
    const std::int64_t sentNs = runningCallDispatchedNs();
    while (!_slot->queue.push(sentNs, bytes.data(), bytes.size())) {
        if (_backend.client().gone() || std::chrono::steady_clock::now() > deadline)
            throw EngineError("the JACK server stopped processing; message not sent");
        _backend.client().napQuarterPeriod();
    }
}

std::size_t JackOutput::maxMessageSize() const
{
    return _backend.eventLimit();
}

bool JackOutput::attached() const
{
    switch (_kind) {
    case OutputKind::Peer:
        return _backend.client().connected(_slot->port, _peer);
    case OutputKind::Sender:
        return _backend.virtualInputExists(_slot->id);
    case OutputKind::Virtual:
        break;
    }
    return true;
}

bool JackOutput::relink()
{
    switch (_kind) {
    case OutputKind::Peer:
        _backend.client().connect(_backend.client().fullName(_slot->port), _peer);
        _backend.client().awaitConnectionInEffect();
        return true;
    case OutputKind::Sender:
        return _backend.virtualInputExists(_slot->id);
    case OutputKind::Virtual:
        break;
    }
    return false;
}

} // namespace

} // namespace jack

std::unique_ptr<MidiBackend> makeJackBackend()
{
    return std::make_unique<jack::JackBackend>();
}

std::unique_ptr<MidiBackend> reattachJackBackend()
{
    try {
        return makeJackBackend();
    } catch (const EngineError &) {
        return nullptr;
    }
}

} // namespace tonoscope::engine
