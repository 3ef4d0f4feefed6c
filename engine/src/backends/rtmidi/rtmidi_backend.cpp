#include "backends/rtmidi/rtmidi_backend.h"

#include "engine_error.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace tonoscope::engine {

namespace {

// Clients that only carry the engine's own connections. Their ports are plumbing, not
// ports a person chose, so enumeration hides them.
constexpr std::string_view linkClient = "tonoscope-link";

struct ApiInfo {
    RtMidi::Api api;
    std::string prefix;
    std::size_t maxMessage;
};

ApiInfo apiInfo(const std::string &name)
{
    if (name == "alsa")
        return {RtMidi::LINUX_ALSA, "alsa:", 256 * 1024};
    // CoreMIDI packets carry at most 65,535 bytes.
    return {RtMidi::MACOSX_CORE, "coremidi:", 65535};
}

// A client name no other process uses at the same time.
std::string ownClientName(const std::string &role)
{
    return role + "-" + std::to_string(::getpid());
}

// Drops the engine's own plumbing and nameless entries from a system's port list.
std::vector<std::string> chosenPorts(std::vector<std::string> names)
{
    std::erase_if(names, [](const std::string &name) { return name.empty() || name.rfind(linkClient, 0) == 0; });
    return names;
}

template <typename Midi>
std::vector<std::string> portNames(Midi &midi)
{
    std::vector<std::string> names;
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i)
        names.push_back(midi.getPortName(i));
    return chosenPorts(std::move(names));
}

template <typename Midi>
std::optional<unsigned> indexOf(Midi &midi, const std::string &name)
{
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i)
        if (midi.getPortName(i) == name)
            return i;
    return std::nullopt;
}

struct CallbackTarget {
    SpscRing *ring;
    IngestSignal *signal;
};

// Runs on the MIDI system's thread: stamp, copy, wake. Nothing else.
void onMessage(double, std::vector<unsigned char> *message, void *user)
{
    auto *target = static_cast<CallbackTarget *>(user);
    if (message->empty())
        return;
    target->ring->push(steadyNowNs(), message->data(), message->size());
    target->signal->notify();
}

// Set up before the port opens: RtMidi queues whatever arrives while no callback is set
// (and filters SysEx, clock and active sensing unless told otherwise), so a peer that
// sends the moment it is connected would otherwise lose its first messages.
class RtInput final : public BackendInput {
public:
    RtInput(std::unique_ptr<RtMidiIn> midi, SpscRing &ring, IngestSignal &signal)
        : _midi(std::move(midi)), _target{&ring, &signal}
    {
        _midi->ignoreTypes(false, false, false);
        _midi->setCallback(&onMessage, &_target);
    }
    ~RtInput() override
    {
        _midi->cancelCallback();
        _midi->closePort();
    }

    RtMidiIn &midi() { return *_midi; }

private:
    std::unique_ptr<RtMidiIn> _midi;
    CallbackTarget _target;
};

class RtOutput final : public BackendOutput {
public:
    RtOutput(std::unique_ptr<RtMidiOut> midi, std::size_t maxMessage) : _midi(std::move(midi)), _maxMessage(maxMessage)
    {
    }
    ~RtOutput() override { _midi->closePort(); }

    void send(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.size() > _maxMessage)
            throw EngineError("message of " + std::to_string(bytes.size()) + " bytes exceeds the "
                              + std::to_string(_maxMessage) + "-byte limit of this output");
        try {
            _midi->sendMessage(bytes.data(), bytes.size());
        } catch (const RtMidiError &e) {
            throw EngineError(std::string("the MIDI system refused the message: ") + e.what());
        }
    }

    std::size_t maxMessageSize() const override { return _maxMessage; }

private:
    std::unique_ptr<RtMidiOut> _midi;
    std::size_t _maxMessage;
};

// RtMidi reports failures as its own exception; the caller gets them as engine errors.
template <typename Fn>
auto guarded(const std::string &what, Fn &&fn) -> decltype(fn())
{
    try {
        return fn();
    } catch (const RtMidiError &e) {
        throw EngineError("cannot " + what + ": " + e.what());
    }
}

class RtMidiBackend final : public MidiBackend {
public:
    explicit RtMidiBackend(const std::string &apiName) : _apiName(apiName), _info(apiInfo(apiName))
    {
        std::vector<RtMidi::Api> compiled;
        RtMidi::getCompiledApi(compiled);
        if (std::find(compiled.begin(), compiled.end(), _info.api) == compiled.end())
            throw EngineError("RtMidi was built without " + apiName + " support");
        try {
            // Enumerators live as long as the backend: every RtMidi object is a client of the system.
            _inEnum = std::make_unique<RtMidiIn>(_info.api, ownClientName("tonoscope-enum-in"));
            _outEnum = std::make_unique<RtMidiOut>(_info.api, ownClientName("tonoscope-enum-out"));
        } catch (const RtMidiError &e) {
            throw EngineError("cannot open the " + apiName + " MIDI system: " + e.what());
        }
    }

    std::string name() const override { return _apiName; }

    std::vector<BackendPort> inputs() override { return listed(portNames(*_inEnum)); }
    std::vector<BackendPort> outputs() override { return listed(portNames(*_outEnum)); }

    std::unique_ptr<BackendInput> openInput(const std::string &id, SpscRing &ring, IngestSignal &signal) override
    {
        return guarded("open input '" + id + "'", [&]() -> std::unique_ptr<BackendInput> {
            auto midi = std::make_unique<RtMidiIn>(_info.api, nextLinkClient());
            const auto index = indexOf(*midi, systemName(id));
            if (!index)
                throw EngineError("unknown input port '" + id + "'");
            auto input = std::make_unique<RtInput>(std::move(midi), ring, signal);
            input->midi().openPort(*index, "in");
            return input;
        });
    }

    std::unique_ptr<BackendOutput> openOutput(const std::string &id) override
    {
        return guarded("open output '" + id + "'", [&]() -> std::unique_ptr<BackendOutput> {
            auto midi = std::make_unique<RtMidiOut>(_info.api, nextLinkClient());
            const auto index = indexOf(*midi, systemName(id));
            if (!index)
                throw EngineError("unknown output port '" + id + "'");
            midi->openPort(*index, "out");
            return std::make_unique<RtOutput>(std::move(midi), _info.maxMessage);
        });
    }

    VirtualPort<BackendInput> createVirtualInput(const std::string &name, SpscRing &ring,
                                                 IngestSignal &signal) override
    {
        return guarded("create virtual input '" + name + "'", [&] {
            const auto before = portNames(*_outEnum);
            auto input = std::make_unique<RtInput>(std::make_unique<RtMidiIn>(_info.api, name), ring, signal);
            input->midi().openVirtualPort(name);
            const std::string listed = newPort(before, portNames(*_outEnum), name);
            return VirtualPort<BackendInput>{std::move(input), listed};
        });
    }

    VirtualPort<BackendOutput> createVirtualOutput(const std::string &name) override
    {
        return guarded("create virtual output '" + name + "'", [&] {
            const auto before = portNames(*_inEnum);
            auto midi = std::make_unique<RtMidiOut>(_info.api, name);
            midi->openVirtualPort(name);
            const std::string listed = newPort(before, portNames(*_inEnum), name);
            return VirtualPort<BackendOutput>{std::make_unique<RtOutput>(std::move(midi), _info.maxMessage), listed};
        });
    }

private:
    std::vector<BackendPort> listed(std::vector<std::string> names) const
    {
        std::vector<BackendPort> ports;
        for (std::string &n : names)
            ports.push_back({_info.prefix + n, std::move(n)});
        return ports;
    }

    // Unique, so the system keeps the name as given.
    std::string nextLinkClient()
    {
        return std::string(linkClient) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++_links);
    }

    std::string systemName(const std::string &id) const
    {
        if (id.rfind(_info.prefix, 0) != 0)
            return {};
        return id.substr(_info.prefix.size());
    }

    // The system names the new port after its client; which client name it got is only
    // known by looking, so the port is found as the one that appeared.
    std::string newPort(const std::vector<std::string> &before, const std::vector<std::string> &after,
                        const std::string &name)
    {
        for (const std::string &n : after)
            if (std::find(before.begin(), before.end(), n) == before.end() && n.find(name) != std::string::npos)
                return _info.prefix + n;
        throw EngineError("the MIDI system did not list the new port '" + name + "'");
    }

    std::string _apiName;
    ApiInfo _info;
    std::unique_ptr<RtMidiIn> _inEnum;
    std::unique_ptr<RtMidiOut> _outEnum;
    unsigned _links = 0;
};

} // namespace

std::unique_ptr<MidiBackend> makeRtMidiBackend(const std::string &api)
{
    return std::make_unique<RtMidiBackend>(api);
}

std::unique_ptr<MidiBackend> reattachRtMidiBackend(const std::string &api)
{
    try {
        return makeRtMidiBackend(api);
    } catch (const EngineError &) {
        return nullptr;
    }
}

} // namespace tonoscope::engine
