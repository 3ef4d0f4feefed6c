#include "backends/jack/jack_client.h"

#include "engine_error.h"
#include "engine_log.h"

#include <jack/jack.h>
#include <jack/session.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace tonoscope::engine::jack {

namespace {

constexpr const char *clientName = "Tonoscope";

jack_client_t *raw(void *client)
{
    return static_cast<jack_client_t *>(client);
}

void quiet(const char *) {}

// JACK's own messages (it cannot lock memory, has no real-time scheduling…) are for
// people who asked for them: a program that wants them out of its output sets
// TONOSCOPE_JACK_MESSAGES=quiet before the engine starts. The engine's own
// diagnostics are not affected.
void restoreJackMessages()
{
    const char *wanted = std::getenv("TONOSCOPE_JACK_MESSAGES");
    const bool silent = wanted && std::string_view(wanted) == "quiet";
    jack_set_error_function(silent ? &quiet : nullptr);
    jack_set_info_function(silent ? &quiet : nullptr);
}

// Opens a client without starting a server. JACK refuses an open now and then while
// another client of the same server closes (the newcomer is told of a client whose
// semaphore is already gone), so a refusal from a server that answered is tried again;
// only a server that does not answer at all is taken as no server.
jack_client_t *openClient(const char *name, jack_status_t &status)
{
    for (int attempt = 0;; ++attempt) {
        status = {};
        jack_client_t *client = jack_client_open(name, JackNoStartServer, &status);
        if (client || (status & JackServerFailed) || attempt == 20)
            return client;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// jackd gives a taken name a suffix of its own; PipeWire's JACK library lets two clients
// share one, and then other clients see this one's ports under a name it does not know.
bool nameTakenByAnother(jack_client_t *client)
{
    char *mine = jack_client_get_uuid(client);
    char *named = jack_get_uuid_for_client_name(client, jack_get_client_name(client));
    const bool other = mine && named && std::string_view(mine) != std::string_view(named);
    jack_free(mine);
    jack_free(named);
    return other;
}

// A client under clientName, or under "Tonoscope-2", "-3"... where the server would let
// it share a name; null when no server answers.
jack_client_t *openUniquelyNamed(jack_status_t &status)
{
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? std::string(clientName) : std::string(clientName) + "-" + std::to_string(n);
        jack_client_t *client = openClient(name.c_str(), status);
        if (!client || n == 16 || !nameTakenByAnother(client))
            return client;
        jack_client_close(client);
    }
}

} // namespace

JackClient::JackClient(JackCycle &cycle) : _cycle(cycle)
{
    // A client JACK activates but never wakes (it happens on a loaded machine) would carry
    // nothing: it is closed and opened again.
    for (int attempt = 1;; ++attempt) {
        jack_status_t status{};
        // Asked every second while no server runs; JACK would print four lines each time.
        jack_set_error_function(&quiet);
        jack_client_t *client = openUniquelyNamed(status);
        restoreJackMessages();
        if (!client)
            throw EngineError("no JACK server answers (status " + std::to_string(static_cast<int>(status)) + ")");
        _client = client;
        _name = jack_get_client_name(client);
        _sampleRate = jack_get_sample_rate(client);
        _periodFrames = jack_get_buffer_size(client);
        // Fixed while the server runs: asked once, not at every send.
        _midiBufferSize = jack_port_type_get_buffer_size(client, JACK_DEFAULT_MIDI_TYPE);
        _cycle.start(client, _sampleRate);
        jack_set_process_callback(client, &JackClient::onProcess, &_cycle);
        jack_set_port_registration_callback(client, &JackClient::onRegistration, this);
        jack_set_port_rename_callback(client, &JackClient::onRename, this);
        jack_set_port_connect_callback(client, &JackClient::onConnect, this);
        // PipeWire's JACK library calls only the first, jackd the second when it is set.
        jack_on_shutdown(client, &JackClient::onShutdown, this);
        jack_on_info_shutdown(client, &JackClient::onInfoShutdown, this);
        if (jack_activate(client) != 0) {
            jack_client_close(client);
            _client = nullptr;
            throw EngineError("JACK refused to activate the client '" + _name + "'");
        }
        const std::uint64_t before = _cycle.cyclesDone();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (_cycle.cyclesDone() == before && !gone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (_cycle.cyclesDone() != before)
            return;
        jack_client_close(client);
        _client = nullptr;
        if (attempt == 3 || gone())
            throw EngineError("the JACK server does not run the client '" + _name + "'");
        say(LogLevel::warning, "JACK left the client '" + _name + "' asleep; opening it again");
    }
}

JackClient::~JackClient()
{
    if (_client)
        jack_client_close(raw(_client));
}

// JACK's notification thread: count, nothing else.
void JackClient::onRegistration(std::uint32_t, int, void *self)
{
    auto &client = *static_cast<JackClient *>(self);
    client._portChanges.fetch_add(1, std::memory_order_acq_rel);
    client._changes.fetch_add(1, std::memory_order_acq_rel);
}

void JackClient::onRename(std::uint32_t port, const char *, const char *, void *self)
{
    onRegistration(port, 1, self);
}

void JackClient::onConnect(std::uint32_t, std::uint32_t, int, void *self)
{
    static_cast<JackClient *>(self)->_changes.fetch_add(1, std::memory_order_acq_rel);
}

void JackClient::onShutdown(void *self)
{
    auto &client = *static_cast<JackClient *>(self);
    client._gone.store(true, std::memory_order_release);
    client._changes.fetch_add(1, std::memory_order_acq_rel);
    // Closing the dead client makes JACK complain once per call; the engine says in one
    // line what happened instead. The next probe for a server restores JACK's messages.
    jack_set_error_function(&quiet);
}

void JackClient::onInfoShutdown(JackStatus, const char *, void *self)
{
    onShutdown(self);
}

int JackClient::onProcess(std::uint32_t frames, void *cycle)
{
    static_cast<JackCycle *>(cycle)->process(frames);
    return 0;
}

void *JackClient::registerPort(const std::string &shortName, bool input)
{
    if (gone())
        throw EngineError("the JACK server stopped");
    jack_port_t *port = jack_port_register(raw(_client), shortName.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                           input ? JackPortIsInput : JackPortIsOutput, 0);
    if (!port)
        throw EngineError("JACK refused to make the port '" + _name + ":" + shortName + "'");
    return port;
}

void JackClient::unregisterPort(void *port)
{
    // A server that is gone took the ports with it; the client's close frees the rest.
    if (gone())
        return;
    // Disconnected first: PipeWire's JACK library, given a port to drop while it is still
    // linked, may leave the next port this client makes deliver nothing.
    jack_port_disconnect(raw(_client), static_cast<jack_port_t *>(port));
    jack_port_unregister(raw(_client), static_cast<jack_port_t *>(port));
}

std::string JackClient::fullName(void *port) const
{
    const char *name = jack_port_name(static_cast<jack_port_t *>(port));
    return name ? name : std::string();
}

bool JackClient::ownsPortNamed(const std::string &shortName) const
{
    const std::string full = _name + ":" + shortName;
    return jack_port_by_name(raw(_client), full.c_str()) != nullptr;
}

std::vector<ListedPort> JackClient::ports()
{
    if (gone())
        return {};
    const std::uint64_t changes = _portChanges.load(std::memory_order_acquire);
    if (changes == _listedAt)
        return _listed;
    _listedAt = changes;
    _listed.clear();
    const char **names = jack_get_ports(raw(_client), nullptr, JACK_DEFAULT_MIDI_TYPE, 0);
    for (const char **name = names; name && *name; ++name) {
        if (const jack_port_t *port = jack_port_by_name(raw(_client), *name))
            _listed.push_back({*name, (jack_port_flags(port) & JackPortIsOutput) != 0});
    }
    if (names)
        jack_free(static_cast<void *>(names));
    return _listed;
}

void JackClient::connect(const std::string &source, const std::string &destination)
{
    for (int attempt = 0; attempt < 200 && !gone(); ++attempt) {
        const int rc = jack_connect(raw(_client), source.c_str(), destination.c_str());
        if (rc == 0 || rc == EEXIST)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw EngineError("JACK refused to connect '" + source + "' to '" + destination + "'");
}

bool JackClient::connected(void *ownPort, const std::string &peer) const
{
    return !gone() && jack_port_connected_to(static_cast<jack_port_t *>(ownPort), peer.c_str()) != 0;
}

std::vector<std::string> JackClient::connectionsOf(void *ownPort) const
{
    std::vector<std::string> names;
    if (gone())
        return names;
    const char **connected = jack_port_get_connections(static_cast<jack_port_t *>(ownPort));
    for (const char **name = connected; name && *name; ++name)
        names.emplace_back(*name);
    if (connected)
        jack_free(static_cast<void *>(connected));
    return names;
}

void JackClient::awaitConnectionInEffect()
{
    const std::uint64_t target = _cycle.cyclesStarted() + 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (_cycle.cyclesDone() < target && !gone() && std::chrono::steady_clock::now() < deadline)
        napQuarterPeriod();
}

void JackClient::napQuarterPeriod() const
{
    const auto quarter = std::chrono::microseconds(
        std::max<std::int64_t>(50, std::int64_t(_periodFrames) * 250'000 / std::max<std::uint32_t>(1, _sampleRate)));
    std::this_thread::sleep_for(quarter);
}

} // namespace tonoscope::engine::jack
