#include "rtmidi_backend.h"

#include "engine_error.h"
#include "engine_log.h"

#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
#include "frame_clock.h"
#include "jack_session.h"
#include "jack_wakeup_watch.h"
#endif

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <unistd.h>

namespace tonoscope::engine {

#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
bool jackServerAnswersImpl();
bool jackServerAnswers()
{
    return jackServerAnswersImpl();
}
#else
bool jackServerAnswers()
{
    return false;
}
#endif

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
    // RtMidi's JACK output keeps a 16 KiB ring per port; a message must fit it whole
    // together with its length word, so 16,000 bytes leaves a safe margin.
    if (name == "jack")
        return {RtMidi::UNIX_JACK, "jack:", 16000};
    if (name == "alsa")
        return {RtMidi::LINUX_ALSA, "alsa:", 256 * 1024};
    // CoreMIDI packets carry at most 65,535 bytes.
    return {RtMidi::MACOSX_CORE, "coremidi:", 65535};
}

// A client name no other process uses at the same time. JACK keeps a semaphore per client
// name: when a client closes while another process opens one under the same name, the
// newcomer may be refused, or wait on a semaphore the server no longer signals and so
// miss every cycle from then on (the server reports it late in each).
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

// How a handle tells whether its link to the port still stands. JACK drops a connection
// when either port goes away and does not restore it when a port of that name returns.
struct LinkCheck {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    const JackSession *session = nullptr;
    std::string source;
    std::string destination;
    bool attached() const { return !session || session->connected(source, destination); }
    // The handle's own client and port stay; only the connection is made again. A new
    // client would have to be activated under a server busy with the peer's return, and
    // JACK may then leave it inactive without a word.
    bool relink() const
    {
        if (!session)
            return false;
        session->ensureConnected(source, destination);
        session->awaitConnectionInEffect();
        return true;
    }
#else
    bool attached() const { return true; }
    bool relink() const { return false; }
#endif
};

struct CallbackTarget {
    SpscRing *ring;
    IngestSignal *signal;
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    // Over JACK a message is stamped with the start of the cycle that carried it, so the
    // times keep the spacing the sender gave in frames: a cycle run late and the ones run
    // at once after it would otherwise bunch their messages together.
    const JackSession *session = nullptr;
    FrameClock cycles{session ? session->sampleRate() : 1};
#endif
};

// Runs on the MIDI system's thread (JACK's realtime thread): stamp, copy, wake. Nothing else.
void onMessage(double, std::vector<unsigned char> *message, void *user)
{
    auto *target = static_cast<CallbackTarget *>(user);
    if (message->empty())
        return;
    std::int64_t stamp = steadyNowNs();
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    if (target->session)
        stamp = target->cycles.steadyNsOf(target->session->cycleStart(), stamp);
#endif
    target->ring->push(stamp, message->data(), message->size());
    target->signal->notify();
}

// Set up before the port opens: RtMidi queues whatever arrives while no callback is set
// (and filters SysEx, clock and active sensing unless told otherwise), so a peer that
// sends the moment it is connected would otherwise lose its first messages.
class RtInput final : public BackendInput {
public:
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    RtInput(std::unique_ptr<RtMidiIn> midi, SpscRing &ring, IngestSignal &signal, const JackSession *clock)
        : _midi(std::move(midi)), _target{&ring, &signal, clock}
#else
    RtInput(std::unique_ptr<RtMidiIn> midi, SpscRing &ring, IngestSignal &signal)
        : _midi(std::move(midi)), _target{&ring, &signal}
#endif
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
    void setLink(LinkCheck link) { _link = std::move(link); }
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    void setPulse(JackPulse pulse) { _pulse = pulse; }
    // A client JACK stopped waking carries nothing any more: a new handle is needed.
    bool attached() const override { return _pulse.alive() && _link.attached(); }
    bool relink() override { return _pulse.alive() && _link.relink(); }
#else
    bool attached() const override { return _link.attached(); }
    bool relink() override { return _link.relink(); }
#endif

private:
    std::unique_ptr<RtMidiIn> _midi;
    CallbackTarget _target;
    LinkCheck _link;
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    mutable JackPulse _pulse;
#endif
};

class RtOutput final : public BackendOutput {
public:
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    RtOutput(std::unique_ptr<RtMidiOut> midi, std::size_t maxMessage, const JackSession *clock)
        : _midi(std::move(midi)), _maxMessage(maxMessage), _clock(clock)
    {
    }
#else
    RtOutput(std::unique_ptr<RtMidiOut> midi, std::size_t maxMessage) : _midi(std::move(midi)), _maxMessage(maxMessage)
    {
    }
#endif
    ~RtOutput() override
    {
        _midi->closePort();
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        // RtMidi's JACK output frees its ring before it closes its client, and waits at
        // most a second for the process callback to finish with the ring; a callback run
        // late on a loaded machine then reads freed memory. With the port closed, every
        // callback from the next cycle on returns at once, so let those cycles pass first.
        if (_clock) {
            try {
                _clock->waitCycles(_clock->cycleStart(), 3);
            } catch (const EngineError &) {
                // The server stopped: no callback runs any more.
            }
        }
#endif
    }

    void send(std::span<const std::uint8_t> bytes) override
    {
        if (bytes.size() > _maxMessage)
            throw EngineError("message of " + std::to_string(bytes.size()) + " bytes exceeds the "
                              + std::to_string(_maxMessage) + "-byte limit of this output");
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        if (_clock)
            pace(bytes.size() + sizeof(int));
#endif
        try {
            _midi->sendMessage(bytes.data(), bytes.size());
        } catch (const RtMidiError &e) {
            throw EngineError(std::string("the MIDI system refused the message: ") + e.what());
        }
    }

    std::size_t maxMessageSize() const override { return _maxMessage; }
    void setLink(LinkCheck link) { _link = std::move(link); }
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    void setPulse(JackPulse pulse) { _pulse = pulse; }
    bool attached() const override { return _pulse.alive() && _link.attached(); }
    bool relink() override { return _pulse.alive() && _link.relink(); }
#else
    bool attached() const override { return _link.attached(); }
    bool relink() override { return _link.relink(); }
#endif

private:
    LinkCheck _link;
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    mutable JackPulse _pulse;
#endif
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    // At most windowBudget bytes enter the ring in any two consecutive JACK cycles, so
    // whatever one drain of the ring finds fits the port buffer. A message larger than a
    // window waits until the ring is surely empty, and so does the message after it.
    static constexpr std::size_t windowBudget = 7000;

    void pace(std::size_t cost)
    {
        std::uint32_t now = _clock->cycleStart();
        const bool big = cost > windowBudget;
        if (big || _afterBig) {
            _clock->waitCycles(_lastWriteCycle, 2);
            now = _clock->cycleStart();
            _windowBytes = 0;
            _windowCycle = now;
        } else {
            // RtMidi's own client drains the ring once per cycle, before or after the
            // client that counts cycles, so what was written one cycle ago may still be
            // waiting. The budget therefore spans two cycles: a late cycle that drains
            // both at once still fits the port buffer instead of JACK dropping the last
            // messages without a word.
            if (now - _windowCycle >= 2) {
                _windowBytes = 0;
                _windowCycle = now;
            }
            if (_windowBytes + cost > windowBudget) {
                _clock->waitCycles(_windowCycle, 2);
                now = _clock->cycleStart();
                _windowBytes = 0;
                _windowCycle = now;
            }
        }
        _windowBytes += cost;
        _lastWriteCycle = now;
        _afterBig = big;
    }

    std::unique_ptr<RtMidiOut> _midi;
    std::size_t _maxMessage;
    const JackSession *_clock;
    std::uint32_t _windowCycle = 0;
    std::uint32_t _lastWriteCycle = 0;
    std::size_t _windowBytes = 0;
    bool _afterBig = false;
#else
    std::unique_ptr<RtMidiOut> _midi;
    std::size_t _maxMessage;
#endif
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
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        // Under JACK the session's own client lists the ports. Every RtMidi object is a
        // JACK client with a process callback of its own, and on a loaded machine JACK now
        // and then activates one whose thread never runs: it is then late in every cycle.
        // Fewer such clients, fewer chances of that.
        if (_info.api == RtMidi::UNIX_JACK) {
            _session = std::make_unique<JackSession>();
            return;
        }
#endif
        try {
            // Enumerators live as long as the backend: every RtMidi object is a client of the system.
            _inEnum = std::make_unique<RtMidiIn>(_info.api, ownClientName("tonoscope-enum-in"));
            _outEnum = std::make_unique<RtMidiOut>(_info.api, ownClientName("tonoscope-enum-out"));
        } catch (const RtMidiError &e) {
            throw EngineError("cannot open the " + apiName + " MIDI system: " + e.what());
        }
    }

    std::string name() const override { return _apiName; }

    std::vector<BackendPort> inputs() override { return listed(sourceNames()); }
    std::vector<BackendPort> outputs() override { return listed(destinationNames()); }

    std::unique_ptr<BackendInput> openInput(const std::string &id, SpscRing &ring, IngestSignal &signal) override
    {
        return guarded("open input '" + id + "'", [&]() -> std::unique_ptr<BackendInput> {
            std::string client;
            auto midi = awakeClient("input '" + id + "'", [&] {
                client = nextLinkClient();
                return std::make_unique<RtMidiIn>(_info.api, client);
            });
            const auto index = indexOf(*midi, systemName(id));
            if (!index)
                throw EngineError("unknown input port '" + id + "'");
            auto input = wrapInput(std::move(midi), ring, signal);
            input->midi().openPort(*index, "in");
            checkConnected(systemName(id), client + ":in");
            input->setLink(link(systemName(id), client + ":in"));
            return input;
        });
    }

    std::unique_ptr<BackendOutput> openOutput(const std::string &id) override
    {
        return guarded("open output '" + id + "'", [&]() -> std::unique_ptr<BackendOutput> {
            std::string client;
            auto midi = awakeClient("output '" + id + "'", [&] {
                client = nextLinkClient();
                return std::make_unique<RtMidiOut>(_info.api, client);
            });
            const auto index = indexOf(*midi, systemName(id));
            if (!index)
                throw EngineError("unknown output port '" + id + "'");
            midi->openPort(*index, "out");
            auto output = wrapOutput(std::move(midi));
            checkConnected(client + ":out", systemName(id));
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
            if (_session)
                _session->awaitConnectionInEffect();
#endif
            output->setLink(link(client + ":out", systemName(id)));
            return output;
        });
    }

    VirtualPort<BackendInput> createVirtualInput(const std::string &name, SpscRing &ring,
                                                 IngestSignal &signal) override
    {
        return guarded("create virtual input '" + name + "'", [&] {
            const auto before = destinationNames();
            auto input = wrapInput(
                awakeClient("virtual input '" + name + "'", [&] { return std::make_unique<RtMidiIn>(_info.api, name); }),
                ring, signal);
            input->midi().openVirtualPort(name);
            const std::string listed = newPort(before, destinationNames(), name);
            return VirtualPort<BackendInput>{std::move(input), listed};
        });
    }

    VirtualPort<BackendOutput> createVirtualOutput(const std::string &name) override
    {
        return guarded("create virtual output '" + name + "'", [&] {
            const auto before = sourceNames();
            auto midi = awakeClient("virtual output '" + name + "'",
                                    [&] { return std::make_unique<RtMidiOut>(_info.api, name); });
            midi->openVirtualPort(name);
            const std::string listed = newPort(before, sourceNames(), name);
            return VirtualPort<BackendOutput>{wrapOutput(std::move(midi)), listed};
        });
    }

    std::uint64_t changeCount() const override
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        if (_session)
            return _session->changeCount();
#endif
        return 0;
    }

    bool lost() const override
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        if (_session)
            return _session->serverGone();
#endif
        return false;
    }

private:
    // Ports that send MIDI (the engine reads from them).
    std::vector<std::string> sourceNames()
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        if (_session)
            return chosenPorts(_session->midiPorts(JackSession::Direction::Sends));
#endif
        return portNames(*_inEnum);
    }

    // Ports that take MIDI (the engine writes to them).
    std::vector<std::string> destinationNames()
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        if (_session)
            return chosenPorts(_session->midiPorts(JackSession::Direction::Takes));
#endif
        return portNames(*_outEnum);
    }

    std::vector<BackendPort> listed(std::vector<std::string> names) const
    {
        std::vector<BackendPort> ports;
        for (std::string &n : names)
            ports.push_back({_info.prefix + n, std::move(n)});
        return ports;
    }

    // Makes an RtMidi object, which under JACK is a client of its own, and makes sure JACK
    // runs it: one left asleep is closed and made again (under a fresh name where make
    // picks one).
    template <typename Make>
    auto awakeClient([[maybe_unused]] const std::string &what, Make &&make) -> decltype(make())
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        for (int attempt = 1; _session; ++attempt) {
            JackWakeupWatch watch;
            auto midi = make();
            if (watch.newClientWakes(*_session)) {
                _lastPulse = watch.pulse();
                return midi;
            }
            if (attempt == 3)
                throw EngineError("JACK does not run the client it opened for " + what);
            say(LogLevel::warning, "JACK left the client for " + what + " asleep; opening it again");
        }
#endif
        return make();
    }

    // Unique, so the system keeps the name as given and our port's full name is known.
    std::string nextLinkClient()
    {
        return std::string(linkClient) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++_links);
    }

    LinkCheck link([[maybe_unused]] const std::string &source, [[maybe_unused]] const std::string &destination) const
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        return {_session.get(), source, destination};
#else
        return {};
#endif
    }

    void checkConnected([[maybe_unused]] const std::string &source, [[maybe_unused]] const std::string &destination)
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        if (_session)
            _session->ensureConnected(source, destination);
#endif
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

    // The pulse of the client awakeClient made last goes with the handle that wraps it.
    std::unique_ptr<RtInput> wrapInput(std::unique_ptr<RtMidiIn> midi, SpscRing &ring, IngestSignal &signal)
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        auto input = std::make_unique<RtInput>(std::move(midi), ring, signal, _session.get());
        input->setPulse(std::exchange(_lastPulse, JackPulse()));
        return input;
#else
        return std::make_unique<RtInput>(std::move(midi), ring, signal);
#endif
    }

    std::unique_ptr<RtOutput> wrapOutput(std::unique_ptr<RtMidiOut> midi)
    {
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
        auto output = std::make_unique<RtOutput>(std::move(midi), _info.maxMessage, _session.get());
        output->setPulse(std::exchange(_lastPulse, JackPulse()));
        return output;
#else
        return std::make_unique<RtOutput>(std::move(midi), _info.maxMessage);
#endif
    }

    std::string _apiName;
    ApiInfo _info;
    // ALSA and CoreMIDI only: under JACK the session lists the ports.
    std::unique_ptr<RtMidiIn> _inEnum;
    std::unique_ptr<RtMidiOut> _outEnum;
    unsigned _links = 0;
#if defined(TONOSCOPE_ENGINE_HAVE_JACK)
    std::unique_ptr<JackSession> _session;
    JackPulse _lastPulse;
#endif
};

} // namespace

std::unique_ptr<MidiBackend> makeRtMidiBackend(const std::string &api)
{
    return std::make_unique<RtMidiBackend>(api);
}

std::unique_ptr<MidiBackend> reattachRtMidiBackend(const std::string &api)
{
    // Probed first: RtMidi warns on standard error for every client that finds no server.
    if (api == "jack" && !jackServerAnswers())
        return nullptr;
    try {
        return makeRtMidiBackend(api);
    } catch (const EngineError &) {
        return nullptr;
    }
}

} // namespace tonoscope::engine
