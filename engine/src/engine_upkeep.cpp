// The engine's upkeep between calls: ports that leave and return, and a MIDI system
// (a JACK server) that goes away and comes back. Control thread only, like every
// other engine function.
#include "engine.h"

#include "engine_error.h"
#include "engine_log.h"

#include <tonoscope/wire/refusals.h>

#include <algorithm>
#include <set>

namespace tonoscope::engine {

namespace {

// How often every remembered port is checked even when the system reports no change.
constexpr auto sweepInterval = std::chrono::seconds(1);
// How often a lost MIDI system is looked for again.
constexpr auto attachInterval = std::chrono::seconds(1);
// A port that is listed again but was slow to refuse opening is tried again after this.
constexpr auto retryInterval = std::chrono::seconds(3);
constexpr auto slowRefusal = std::chrono::milliseconds(200);

std::set<std::string> idsOf(const std::vector<BackendPort> &ports)
{
    std::set<std::string> ids;
    for (const BackendPort &p : ports)
        ids.insert(p.id);
    return ids;
}

// What the user knows the MIDI system as.
std::string systemTitle(const std::string &backend)
{
    if (backend == "jack")
        return "JACK server";
    if (backend == "alsa")
        return "ALSA sequencer";
    return backend + " MIDI system";
}

// Links or opens a remembered port that is listed again. justClosed: its handle lost its
// link while the port still showed (a peer that restarted at once, or one caught leaving).
template <typename State, typename Open>
void reopen(const std::string &side, const std::string &id, State &state, bool justClosed, Open &&open)
{
    const auto started = std::chrono::steady_clock::now();
    try {
        open();
        state.retryAfter = {};
        state.reopenRefused = false;
        say(LogLevel::info, side + " '" + id + "' is back and open again");
    } catch (const EngineError &e) {
        const auto now = std::chrono::steady_clock::now();
        if (justClosed)
            say(LogLevel::warning, side + " '" + id + "' is gone; it opens again when it returns");
        else if (!state.reopenRefused)
            say(LogLevel::warning, side + " '" + id + "' is back but does not open yet: " + e.what());
        state.reopenRefused = !justClosed;
        // A refusal that took its time (JACK retrying a connection) is not repeated at once;
        // a port caught leaving is tried again at the next look.
        state.retryAfter = now - started > slowRefusal ? now + retryInterval : decltype(now){};
    }
}

} // namespace

bool Engine::attached()
{
    if (_backend && _backend->lost())
        detachLostBackend();
    return _backend != nullptr;
}

MidiBackend &Engine::backend()
{
    if (!attached()) {
        throw EngineError(wire::refusalText(wire::RefusalKind::noServer, {{"system", systemTitle(_backendName)}}));
    }
    return *_backend;
}

void Engine::upkeep()
{
    const auto now = Clock::now();
    if (!attached()) {
        if (_reattach && now >= _nextAttach) {
            _nextAttach = now + attachInterval;
            tryReattach();
        }
        return;
    }
    haltFeedback();
    if (_inputs.empty() && _outputs.empty())
        return;
    // Read before sweeping, so changes the sweep itself causes lead to one more look.
    const std::uint64_t changes = _backend->changeCount();
    if (changes == _seenChanges && now < _nextSweep)
        return;
    _seenChanges = changes;
    _nextSweep = now + sweepInterval;
    sweep();
}

// Parks the handles whose port left and links or opens again the remembered ports that
// are listed again (also those whose link the system dropped while they still showed: a
// peer that restarted at once). Routes hold the same port states, so they forward again
// as soon as both ends are open.
void Engine::sweep()
{
    const auto now = Clock::now();
    const std::set<std::string> inputs = idsOf(_backend->inputs());
    const std::set<std::string> outputs = idsOf(_backend->outputs());

    for (const auto &[id, input] : _inputs) {
        const bool listed = inputs.contains(id);
        if (input->handle && listed && input->handle->attached())
            continue;
        if (!listed) {
            if (input->handle) {
                if (input->handle->keepWhileGone())
                    input->parked = std::move(input->handle);
                input->handle.reset();
                say(LogLevel::warning, "input '" + id + "' is gone; it opens again when it returns");
            }
            continue;
        }
        if (now < input->retryAfter)
            continue;
        const bool wasOpen = input->handle != nullptr;
        auto old = wasOpen ? std::move(input->handle) : std::move(input->parked);
        reopen("input", id, *input, wasOpen, [&] {
            input->handle = revive(std::move(old), [&] { return _backend->openInput(id, input->ring, _recorder); });
        });
    }

    for (const auto &[id, output] : _outputs) {
        const bool listed = outputs.contains(id);
        std::unique_ptr<BackendOutput> old;
        {
            std::lock_guard lock(output->sendMutex);
            if (output->handle && listed && output->handle->attached())
                continue;
            old = std::move(output->handle);
        }
        if (!listed) {
            if (old) {
                if (old->keepWhileGone())
                    output->parked = std::move(old);
                old.reset();
                say(LogLevel::warning, "output '" + id + "' is gone; it opens again when it returns");
            }
            continue;
        }
        if (now < output->retryAfter) {
            output->parked = std::move(old);
            continue;
        }
        const bool wasOpen = old != nullptr;
        if (!old)
            old = std::move(output->parked);
        reopen("output", id, *output, wasOpen, [&] {
            // Outside the send lock: JACK may take a while to accept the connection.
            auto handle = revive(std::move(old), [&] { return _backend->openOutput(id); });
            std::lock_guard lock(output->sendMutex);
            output->handle = std::move(handle);
        });
    }
}

void Engine::detachLostBackend()
{
    say(LogLevel::warning, "the " + systemTitle(_backendName) + " stopped; its ports are closed until it is back");
    // Every handle belongs to the dead system: all close before the backend does.
    for (const auto &[id, input] : _inputs) {
        input->handle.reset();
        input->parked.reset();
    }
    const auto closeOutput = [](OutputState &output) {
        std::unique_ptr<BackendOutput> old;
        {
            std::lock_guard lock(output.sendMutex);
            old = std::move(output.handle);
        }
        output.parked.reset();
    };
    for (const auto &[id, output] : _outputs)
        closeOutput(*output);
    for (const auto &[id, loop] : _loopbacks) {
        loop.receiver->handle.reset();
        closeOutput(*loop.sender);
    }
    for (const auto &[id, published] : _published)
        closeOutput(*published.output);
    _backend.reset();
    _nextAttach = Clock::now() + attachInterval;
}

void Engine::tryReattach()
{
    auto fresh = _reattach();
    if (!fresh)
        return;
    _backend = std::move(fresh);
    _seenChanges = _backend->changeCount();
    _nextSweep = Clock::now() + sweepInterval;
    recreateOwnPorts();
    // After the own ports, whose ids may have changed; before the sweep opens the others,
    // so the first messages they carry are already forwarded.
    attachedBackend();
    sweep();
    const auto open = [](const auto &table) {
        return std::count_if(table.begin(), table.end(), [](const auto &entry) { return entry.second->handle != nullptr; });
    };
    say(LogLevel::info, "attached to the " + systemTitle(_backendName) + "; " + std::to_string(open(_inputs))
                            + " of " + std::to_string(_inputs.size()) + " remembered inputs and "
                            + std::to_string(open(_outputs)) + " of " + std::to_string(_outputs.size())
                            + " outputs open");
}

// The loopbacks and the published source are made again in the order they were first
// made, so a fresh server gives them the ids they had.
void Engine::recreateOwnPorts()
{
    std::vector<std::pair<std::uint64_t, std::string>> order; // serial, key ("l" or "p" + id)
    for (const auto &[id, loop] : _loopbacks)
        order.emplace_back(loop.serial, "l" + id);
    for (const auto &[id, published] : _published)
        order.emplace_back(published.serial, "p" + id);
    std::sort(order.begin(), order.end());

    for (const auto &[serial, key] : order) {
        const std::string id = key.substr(1);
        try {
            if (key[0] == 'l') {
                Loopback &loop = _loopbacks.at(id);
                auto out = _backend->createVirtualOutput(loopbackSideName(loop.name, false));
                {
                    std::lock_guard lock(loop.sender->sendMutex);
                    loop.sender->handle = std::move(out.handle);
                }
                auto in = _backend->createVirtualInput(loopbackSideName(loop.name, true), loop.receiver->ring, _recorder);
                loop.receiver->handle = std::move(in.handle);
                if (out.listedId != id || in.listedId != loop.secondId) {
                    say(LogLevel::info, "loopback '" + loop.name + "' came back as '" + out.listedId + "' / '"
                                            + in.listedId + "' (was '" + id + "' / '" + loop.secondId + "')");
                    auto node = _loopbacks.extract(id);
                    node.key() = out.listedId;
                    node.mapped().secondId = in.listedId;
                    _loopbacks.insert(std::move(node));
                }
            } else {
                Published &published = _published.at(id);
                auto out = _backend->createVirtualOutput(published.name);
                {
                    std::lock_guard lock(published.output->sendMutex);
                    published.output->handle = std::move(out.handle);
                }
                if (out.listedId != id) {
                    say(LogLevel::info, "published source '" + published.name + "' came back as '" + out.listedId
                                            + "' (was '" + id + "')");
                    auto node = _published.extract(id);
                    node.key() = out.listedId;
                    _published.insert(std::move(node));
                }
            }
        } catch (const EngineError &e) {
            say(LogLevel::warning, "cannot make '" + id + "' again: " + e.what());
        }
    }
}

} // namespace tonoscope::engine
