/*
 * Connects the engine's own virtual ports to each other inside the process. Ports live in two
 * tables under one mutex: _sources holds virtual outputs, to which openInput attaches rings, and
 * _sinks holds virtual inputs, each with its own ring, to which openOutput sends. A send through
 * an output calls deliver, which pushes the bytes with one steady-clock stamp into every attached
 * ring and wakes its signal. A destroyed handle detaches its ring and, if it created the port,
 * removes the port.
 */
#include "backends/builtin/builtin_backend.h"

#include "engine_error.h"

#include <algorithm>
#include <chrono>

namespace tonoscope::engine {

std::int64_t steadyNowNs() noexcept
{
    // Monotonic time, not wall-clock time, so stamps never step back when the system clock is set.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class BuiltinInput final : public BackendInput {
public:
    BuiltinInput(BuiltinBackend &backend, std::string id, SpscRing *ring, bool ownsPort)
        : _backend(backend), _id(std::move(id)), _ring(ring), _ownsPort(ownsPort)
    {
    }
    ~BuiltinInput() override
    {
        // Detaching first takes the mutex, so a deliver in progress finishes before the ring can
        // be freed.
        _backend.detach(_id, _ring);
        // Only a handle from createVirtual* owns its port; a handle from openInput or openOutput
        // leaves the port to its creator.
        if (_ownsPort)
            _backend.removePort(_id);
    }

private:
    BuiltinBackend &_backend;
    std::string _id;
    SpscRing *_ring;
    bool _ownsPort;
};

class BuiltinOutput final : public BackendOutput {
public:
    BuiltinOutput(BuiltinBackend &backend, std::string id, bool ownsPort)
        : _backend(backend), _id(std::move(id)), _ownsPort(ownsPort)
    {
    }
    ~BuiltinOutput() override
    {
        if (_ownsPort)
            _backend.removePort(_id);
    }
    void send(std::span<const std::uint8_t> bytes) override { _backend.deliver(_id, bytes); }
    std::size_t maxMessageSize() const override { return BuiltinBackend::maxMessage; }

private:
    BuiltinBackend &_backend;
    std::string _id;
    bool _ownsPort;
};

namespace {

// Map order sorts ids as text, so "builtin:10:in" is listed before "builtin:2:in".
std::vector<BackendPort> listPorts(const auto &ports)
{
    std::vector<BackendPort> list;
    for (const auto &[id, port] : ports)
        list.push_back({id, port.name});
    return list;
}

} // namespace

std::vector<BackendPort> BuiltinBackend::inputs()
{
    std::lock_guard lock(_mutex);
    return listPorts(_sources);
}

std::vector<BackendPort> BuiltinBackend::outputs()
{
    std::lock_guard lock(_mutex);
    return listPorts(_sinks);
}

std::unique_ptr<BackendInput> BuiltinBackend::openInput(const std::string &id, SpscRing &ring, IngestSignal &signal)
{
    std::lock_guard lock(_mutex);
    const auto it = _sources.find(id);
    if (it == _sources.end())
        throw EngineError("unknown input port '" + id + "'");
    // Several rings may attach to one source, and each receives every message.
    it->second.sinks.push_back({&ring, &signal});
    return std::make_unique<BuiltinInput>(*this, id, &ring, false);
}

std::unique_ptr<BackendOutput> BuiltinBackend::openOutput(const std::string &id)
{
    std::lock_guard lock(_mutex);
    if (!_sinks.contains(id))
        throw EngineError("unknown output port '" + id + "'");
    return std::make_unique<BuiltinOutput>(*this, id, false);
}

VirtualPort<BackendInput> BuiltinBackend::createVirtualInput(const std::string &name, SpscRing &ring,
                                                             IngestSignal &signal)
{
    std::lock_guard lock(_mutex);
    // _nextPort is never reused, so ids stay unique after removals: a first virtual input gets
    // "builtin:1:in", a following output "builtin:2:out".
    const std::string id = "builtin:" + std::to_string(_nextPort++) + ":in";
    // The virtual input's own ring is its only sink, so outputs opened on this id deliver straight
    // into it.
    _sinks[id] = Port{name, {{&ring, &signal}}};
    return {std::make_unique<BuiltinInput>(*this, id, &ring, true), id};
}

VirtualPort<BackendOutput> BuiltinBackend::createVirtualOutput(const std::string &name)
{
    std::lock_guard lock(_mutex);
    const std::string id = "builtin:" + std::to_string(_nextPort++) + ":out";
    // A virtual output starts with no sinks; inputs opened on its id add them.
    _sources[id] = Port{name, {}};
    return {std::make_unique<BuiltinOutput>(*this, id, true), id};
}

void BuiltinBackend::deliver(const std::string &id, std::span<const std::uint8_t> bytes)
{
    std::lock_guard lock(_mutex);
    auto it = _sources.find(id);
    if (it == _sources.end())
        it = _sinks.find(id);
    if (it == _sinks.end())
        throw EngineError("port '" + id + "' no longer exists");
    // One stamp for all sinks, so every listener sees the same time for a message.
    const std::int64_t now = steadyNowNs();
    for (const Sink &sink : it->second.sinks) {
        sink.ring->push(now, bytes.data(), bytes.size());
        sink.signal->notify();
    }
}

void BuiltinBackend::detach(const std::string &id, SpscRing *ring)
{
    std::lock_guard lock(_mutex);
    for (auto *table : {&_sources, &_sinks}) {
        const auto it = table->find(id);
        if (it == table->end())
            continue;
        // Both tables are searched because the id may be in either; only this handle's ring is
        // removed, and other listeners keep receiving.
        std::erase_if(it->second.sinks, [ring](const Sink &s) { return s.ring == ring; });
    }
}

void BuiltinBackend::removePort(const std::string &id)
{
    std::lock_guard lock(_mutex);
    _sources.erase(id);
    _sinks.erase(id);
}

} // namespace tonoscope::engine
