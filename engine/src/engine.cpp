#include "engine.h"

#include "engine_error.h"
#include "engine_log.h"

#include <tonoscope/wire/refusals.h>

#include <algorithm>
#include <set>

namespace tonoscope::engine {

namespace {

using wire::RefusalKind;

EngineError refusal(RefusalKind kind, const std::map<std::string, std::string, std::less<>> &values)
{
    return EngineError(wire::refusalText(kind, values));
}

} // namespace

Engine::Engine(std::unique_ptr<MidiBackend> backend, BackendFactory reattach)
    : _backend(std::move(backend)), _reattach(std::move(reattach)), _backendName(_backend->name()),
      _recorder(_history, _notes, _routes)
{
    attachedBackend();
}

Engine::Engine(std::string backendName, BackendFactory reattach)
    : _reattach(std::move(reattach)), _backendName(std::move(backendName)), _recorder(_history, _notes, _routes)
{
}

Engine::~Engine()
{
    _recorder.setInputs({});
    for (auto &[id, input] : _inputs) {
        input->handle.reset();
        input->parked.reset();
    }
}

Engine::OwnPort Engine::ownPort(const std::string &id) const
{
    if (const auto it = _published.find(id); it != _published.end())
        return {it->second.name, std::string(wire::portRoleSource)};
    for (const auto &[first, loop] : _loopbacks)
        if (first == id || loop.secondId == id)
            return {loop.name, std::string(wire::portRoleLoopback)};
    return {};
}

// The engine's own ports carry the name they were created with (the system may show
// them under a client prefix) and say what they are, so the app tells them from other
// programs' ports of the same name.
std::vector<wire::PortInfoDto> Engine::listInputs()
{
    std::vector<wire::PortInfoDto> list;
    if (!attached())
        return list;
    for (const BackendPort &p : _backend->inputs()) {
        const OwnPort own = ownPort(p.id);
        list.push_back({p.id, own.role.empty() ? p.name : own.name, !own.role.empty(), own.role});
    }
    return list;
}

std::vector<wire::PortInfoDto> Engine::listOutputs()
{
    std::vector<wire::PortInfoDto> list;
    if (!attached())
        return list;
    for (const BackendPort &p : _backend->outputs()) {
        const OwnPort own = ownPort(p.id);
        list.push_back({p.id, own.role.empty() ? p.name : own.name, !own.role.empty(), own.role});
    }
    // The published source is a port for others to read; the app sends through it here.
    for (const auto &[id, published] : _published)
        list.push_back({id, published.name, true, std::string(wire::portRoleSource)});
    return list;
}

bool Engine::inputExists(const std::string &id)
{
    const auto ports = backend().inputs();
    return std::any_of(ports.begin(), ports.end(), [&](const BackendPort &p) { return p.id == id; });
}

bool Engine::outputExists(const std::string &id)
{
    MidiBackend &system = backend();
    if (_published.contains(id))
        return true;
    const auto ports = system.outputs();
    return std::any_of(ports.begin(), ports.end(), [&](const BackendPort &p) { return p.id == id; });
}

// An entry whose port went away is opened again here when a caller asks for it before
// upkeep noticed the port's return.
std::shared_ptr<InputState> Engine::retainInput(const std::string &id)
{
    if (const auto it = _inputs.find(id); it != _inputs.end()) {
        InputState &input = *it->second;
        if (!input.handle) {
            MidiBackend &system = backend();
            input.handle = revive(std::move(input.parked), [&] { return system.openInput(id, input.ring, _recorder); });
        }
        return it->second;
    }
    auto input = std::make_shared<InputState>(id);
    input->handle = backend().openInput(id, input->ring, _recorder);
    _inputs[id] = input;
    publishInputs();
    return input;
}

void Engine::releaseInput(const std::string &id)
{
    const auto it = _inputs.find(id);
    if (it == _inputs.end() || it->second->recorded || it->second->routeRefs > 0)
        return;
    // Delivery stops before the handle's destructor returns; the recorder drains what is left.
    // A port that is gone only has its parked handle, closed here as it is forgotten.
    it->second->handle.reset();
    it->second->parked.reset();
    _inputs.erase(it);
    publishInputs();
}

std::shared_ptr<OutputState> Engine::retainOutput(const std::string &id)
{
    if (const auto it = _outputs.find(id); it != _outputs.end()) {
        bool gone = false;
        {
            std::lock_guard lock(it->second->sendMutex);
            gone = !it->second->handle;
        }
        if (gone) {
            // Opened outside the send lock: JACK may take a while to accept the connection.
            MidiBackend &system = backend();
            auto handle = revive(std::move(it->second->parked), [&] { return system.openOutput(id); });
            std::lock_guard lock(it->second->sendMutex);
            it->second->handle = std::move(handle);
        }
        return it->second;
    }
    if (const auto it = _published.find(id); it != _published.end())
        return it->second.output;
    auto output = std::make_shared<OutputState>(id);
    output->handle = backend().openOutput(id);
    _outputs[id] = output;
    return output;
}

void Engine::releaseOutput(const std::string &id)
{
    const auto it = _outputs.find(id);
    if (it == _outputs.end() || it->second->userConnected || it->second->sentTo || it->second->routeRefs > 0)
        return;
    {
        std::lock_guard lock(it->second->sendMutex);
        it->second->handle.reset();
    }
    it->second->parked.reset();
    _outputs.erase(it);
}

void Engine::publishInputs()
{
    std::vector<std::shared_ptr<InputState>> all;
    for (const auto &[id, input] : _inputs)
        all.push_back(input);
    for (const auto &[id, loop] : _loopbacks)
        all.push_back(loop.receiver);
    _recorder.setInputs(std::move(all));
}

void Engine::attachedBackend()
{
    _recorder.setSystemCycles(_backend->forwardsInCycle());
    syncForwarding();
}

void Engine::syncForwarding()
{
    if (!_backend || !_backend->forwardsInCycle())
        return;
    std::vector<ForwardLink> links;
    for (const wire::RouteDto &route : _routes.list())
        if (route.enabled)
            links.push_back({route.from, route.to, route.transpose, route.filterBytes, route.options});
    // What arrives at a loopback's receiving side leaves through its sending side.
    for (const auto &[firstId, loop] : _loopbacks)
        links.push_back({loop.secondId, firstId, 0, {}});
    _backend->setForwarding(std::move(links));
}

void Engine::connectInput(const std::string &id)
{
    if (!inputExists(id))
        throw refusal(RefusalKind::unknownInput, {{"port", id}});
    retainInput(id)->recorded = true;
}

void Engine::disconnectInput(const std::string &id)
{
    const auto it = _inputs.find(id);
    if (it == _inputs.end() || !it->second->recorded)
        throw EngineError("input port '" + id + "' is not connected");
    it->second->recorded = false;
    releaseInput(id);
}

void Engine::connectOutput(const std::string &id)
{
    if (!outputExists(id))
        throw refusal(RefusalKind::unknownOutput, {{"port", id}});
    retainOutput(id)->userConnected = true;
}

void Engine::disconnectOutput(const std::string &id)
{
    if (const auto pub = _published.find(id); pub != _published.end() && pub->second.output->userConnected) {
        pub->second.output->userConnected = false;
        return;
    }
    const auto it = _outputs.find(id);
    if (it == _outputs.end() || !(it->second->userConnected || it->second->sentTo))
        throw EngineError("output port '" + id + "' is not connected");
    it->second->userConnected = false;
    it->second->sentTo = false;
    releaseOutput(id);
}

void Engine::send(const std::string &id, std::span<const std::uint8_t> bytes)
{
    if (const std::string problem = sendabilityProblem(bytes); !problem.empty())
        throw EngineError("cannot send to '" + id + "': " + problem);
    backend();
    std::shared_ptr<OutputState> output;
    if (const auto it = _outputs.find(id); it != _outputs.end()) {
        output = it->second;
        bool stale = false;
        {
            std::lock_guard lock(output->sendMutex);
            // A peer that restarted under the same name has a new port our link does not
            // reach: bytes sent over it would go nowhere without a word.
            if (output->handle && !output->handle->attached())
                output->parked = std::move(output->handle);
            stale = !output->handle;
        }
        // Back before upkeep noticed: open it now rather than refuse or lose the message.
        if (stale && outputExists(id))
            retainOutput(id);
    } else if (const auto pub = _published.find(id); pub != _published.end())
        output = pub->second.output;
    else if (outputExists(id)) {
        // A listed output nobody connected opens on first use and stays open (and
        // remembered) until it is disconnected.
        output = retainOutput(id);
        output->sentTo = true;
    } else
        throw refusal(RefusalKind::unknownOutput, {{"port", id}});
    std::lock_guard lock(output->sendMutex);
    if (!output->handle)
        throw refusal(RefusalKind::portGone, {{"port", id}});
    const std::size_t limit = output->handle->maxMessageSize();
    if (bytes.size() > limit)
        throw refusal(RefusalKind::tooLong, {{"size", std::to_string(bytes.size())},
                                             {"limit", std::to_string(limit)},
                                             {"system", _backendName}});
    output->handle->send(bytes);
    _notes.observe(bytes);
}

std::vector<wire::EventDto> Engine::lastEvents(std::uint64_t since, std::uint32_t max) const
{
    return _history.after(since, max);
}

std::uint32_t Engine::panic()
{
    const auto notes = _notes.list();
    std::uint32_t sent = 0;
    std::vector<std::shared_ptr<OutputState>> targets;
    for (const auto &[id, output] : _outputs)
        if (!output->engineOwned)
            targets.push_back(output);
    for (const auto &[id, published] : _published)
        targets.push_back(published.output);
    // A note whose Note Off reached no output still sounds wherever it was
    // played: it stays in the table, so what the app shows stays true.
    std::vector<wire::NoteDto> silenced;
    for (const wire::NoteDto &n : notes) {
        const std::array<std::uint8_t, 3> off{static_cast<std::uint8_t>(0x80 | n.channel), n.note, 0};
        bool reached = false;
        for (const auto &output : targets)
            if (Recorder::sendLocked(*output, off)) {
                ++sent;
                reached = true;
            }
        if (reached)
            silenced.push_back(n);
    }
    _notes.forget(silenced);
    return sent;
}

// Ports are nodes "i:<id>" and "o:<id>"; routes lead input to output, the engine's
// virtual ports lead output to input (what is sent there comes back in), and connections
// the system carries between the engine's own ports lead wherever they go.
std::multimap<std::string, std::string> Engine::portGraph(const std::vector<std::pair<std::string, std::string>> &routes)
{
    std::multimap<std::string, std::string> next;
    for (const auto &[f, t] : routes)
        next.emplace("i:" + f, "o:" + t);
    for (const auto &[first, loop] : _loopbacks)
        next.emplace("o:" + loop.secondId, "i:" + first);
    for (const auto &[id, published] : _published)
        next.emplace("o:" + id, "i:" + id);
    if (_backend) {
        const auto node = [](const SystemEnd &end) { return (end.input ? "i:" : "o:") + end.id; };
        for (const SystemLink &link : _backend->systemLinks())
            next.emplace(node(link.from), node(link.to));
    }
    return next;
}

bool Engine::leadsBack(const std::multimap<std::string, std::string> &graph, const std::string &from,
                       const std::string &to)
{
    std::set<std::string> seen;
    std::vector<std::string> stack{"o:" + to};
    while (!stack.empty()) {
        const std::string node = stack.back();
        stack.pop_back();
        if (node == "i:" + from)
            return true;
        if (!seen.insert(node).second)
            continue;
        for (auto [it, end] = graph.equal_range(node); it != end; ++it)
            stack.push_back(it->second);
    }
    return false;
}

namespace {

// Checked before a route takes them, so the forwarding paths never meet a value they
// would have to second-guess.
void checkTransform(std::int32_t transpose, const wire::RouteOptionsDto &options)
{
    if (transpose < -48 || transpose > 48)
        throw EngineError("transpose " + std::to_string(transpose) + " is outside -48..48 semitones");
    if (options.velocityMode == wire::RouteVelocity::fixed && (options.velocity < 1 || options.velocity > 127))
        throw EngineError("fixed velocity " + std::to_string(options.velocity) + " is outside 1..127");
    if (options.velocityMode == wire::RouteVelocity::percent && (options.velocity < 1 || options.velocity > 200))
        throw EngineError("velocity " + std::to_string(options.velocity) + " % is outside 1..200 %");
}

} // namespace
bool Engine::closesCycle(const std::string &from, const std::string &to)
{
    return leadsBack(portGraph(_routes.edges()), from, to);
}

void Engine::setRouteEnabled(const std::string &id, bool enabled)
{
    if (enabled) {
        for (const auto &route : _routes.list())
            if (route.id == id && !route.enabled && closesCycle(route.from, route.to))
                throw refusal(RefusalKind::routeLoop, {{"from", route.from}, {"to", route.to}});
    }
    _routes.setEnabled(id, enabled);
    syncForwarding();
}

// A route whose messages come back to its source through connections made outside the
// engine would repeat them for ever: it is switched off, one route at a time until no
// enabled route feeds itself.
void Engine::haltFeedback()
{
    const bool recorderHalted = _recorder.takeHalts();
    const std::uint64_t changes = _backend->changeCount();
    if (changes == _feedbackCheckedAt && !recorderHalted)
        return;
    _feedbackCheckedAt = changes;
    bool halted = recorderHalted;
    std::vector<RouteTable::Edge> routes = _routes.enabledEdges();
    for (std::size_t i = 0; i < routes.size();) {
        std::vector<std::pair<std::string, std::string>> edges;
        for (const RouteTable::Edge &route : routes)
            edges.emplace_back(route.from, route.to);
        const RouteTable::Edge route = routes[i];
        if (!leadsBack(portGraph(edges), route.from, route.to)) {
            ++i;
            continue;
        }
        if (_routes.halt(route.id, std::string(wire::routeHaltFeedback))) {
            halted = true;
            say(LogLevel::warning, "route " + route.id + " from '" + route.from + "' to '" + route.to
                                       + "' switched off: its messages came back to its source through connections"
                                         " made outside the engine");
        }
        routes.erase(routes.begin() + std::ptrdiff_t(i));
    }
    if (halted)
        syncForwarding();
}

std::string Engine::addRoute(const std::string &from, const std::string &to, std::int32_t transpose,
                             std::vector<std::uint8_t> filterBytes, const wire::RouteOptionsDto &options)
{
    if (!inputExists(from))
        throw refusal(RefusalKind::unknownInput, {{"port", from}});
    if (!outputExists(to))
        throw refusal(RefusalKind::unknownOutput, {{"port", to}});
    checkTransform(transpose, options);
    if (_routes.contains(from, to))
        throw refusal(RefusalKind::routeExists, {{"from", from}, {"to", to}});
    if (closesCycle(from, to))
        throw refusal(RefusalKind::routeLoop, {{"from", from}, {"to", to}});
    auto target = retainOutput(to);
    ++target->routeRefs;
    // The route is in the table before the input opens, so the first message a peer sends
    // on being connected is already forwarded.
    const std::string id = _routes.add({{}, from, to, true, transpose, std::move(filterBytes), target, options});
    syncForwarding();
    try {
        ++retainInput(from)->routeRefs;
    } catch (...) {
        _routes.remove(id);
        syncForwarding();
        --target->routeRefs;
        releaseOutput(to);
        throw;
    }
    return id;
}

void Engine::setRouteTransform(const std::string &id, std::int32_t transpose, const wire::RouteOptionsDto &options)
{
    checkTransform(transpose, options);
    _routes.setTransform(id, transpose, options);
    syncForwarding();
}

void Engine::removeRoute(const std::string &id)
{
    const Route removed = _routes.remove(id);
    syncForwarding();
    if (const auto it = _inputs.find(removed.from); it != _inputs.end()) {
        --it->second->routeRefs;
        releaseInput(removed.from);
    }
    --removed.target->routeRefs;
    releaseOutput(removed.to);
}

// Other programs see a loopback's two sides under names of their own: "<name> in" takes
// what they send, "<name> out" gives it back.
std::string Engine::loopbackSideName(const std::string &name, bool receiving)
{
    return name + (receiving ? " in" : " out");
}

// The first loopback takes the name asked for; further ones "<name> 2", "<name> 3"...,
// the lowest number no loopback holds, so every list tells them apart.
std::string Engine::freeLoopbackName(const std::string &base) const
{
    const auto taken = [this](const std::string &name) {
        return std::any_of(_loopbacks.begin(), _loopbacks.end(), [&](const auto &entry) { return entry.second.name == name; });
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n)
        name = base + " " + std::to_string(n);
    return name;
}

wire::LoopbackDto Engine::createLoopback(const std::string &requested)
{
    if (requested.empty())
        throw EngineError("a loopback needs a name");
    const std::string name = freeLoopbackName(requested);
    auto receiver = std::make_shared<InputState>("");
    auto sender = std::make_shared<OutputState>("");
    auto out = backend().createVirtualOutput(loopbackSideName(name, false));
    sender->handle = std::move(out.handle);
    sender->engineOwned = true;
    receiver->loopbackTarget = sender;
    auto in = backend().createVirtualInput(loopbackSideName(name, true), receiver->ring, _recorder);
    receiver->handle = std::move(in.handle);
    _loopbacks[out.listedId] = {receiver, sender, in.listedId, name, _nextSerial++};
    publishInputs();
    syncForwarding();
    return {out.listedId, in.listedId};
}

void Engine::removeLoopback(const std::string &inputId)
{
    const auto it = _loopbacks.find(inputId);
    if (it == _loopbacks.end())
        throw EngineError("'" + inputId + "' is not the input side of a loopback this engine created");
    for (const auto &r : _routes.list())
        if (r.from == inputId || r.to == it->second.secondId)
            removeRoute(r.id);
    if (_inputs.contains(inputId)) {
        _inputs[inputId]->recorded = false;
        releaseInput(inputId);
    }
    it->second.receiver->handle.reset();
    {
        std::lock_guard lock(it->second.sender->sendMutex);
        it->second.sender->handle.reset();
    }
    _loopbacks.erase(it);
    publishInputs();
    syncForwarding();
}

std::string Engine::publishSource(const std::string &name)
{
    if (name.empty())
        throw EngineError("a published source needs a name");
    auto out = backend().createVirtualOutput(name);
    auto state = std::make_shared<OutputState>(out.listedId);
    state->handle = std::move(out.handle);
    state->engineOwned = true;
    _published[out.listedId] = {state, name, _nextSerial++};
    return out.listedId;
}

void Engine::unpublishSource(const std::string &id)
{
    const auto it = _published.find(id);
    if (it == _published.end())
        throw EngineError("'" + id + "' is not a source this engine published");
    for (const auto &r : _routes.list())
        if (r.from == id || r.to == id)
            removeRoute(r.id);
    if (_inputs.contains(id)) {
        _inputs[id]->recorded = false;
        releaseInput(id);
    }
    {
        std::lock_guard lock(it->second.output->sendMutex);
        it->second.output->handle.reset();
    }
    _published.erase(it);
}

} // namespace tonoscope::engine
