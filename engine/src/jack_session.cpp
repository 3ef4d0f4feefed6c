#include "jack_session.h"

#include "engine_error.h"

#include <jack/jack.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace tonoscope::engine {

namespace {

// JACK's notification thread: count, nothing else.
void onPortRegistration(jack_port_id_t, int, void *arg)
{
    static_cast<std::atomic<std::uint64_t> *>(arg)->fetch_add(1, std::memory_order_acq_rel);
}

void onPortConnect(jack_port_id_t, jack_port_id_t, int, void *arg)
{
    static_cast<std::atomic<std::uint64_t> *>(arg)->fetch_add(1, std::memory_order_acq_rel);
}

void quiet(const char *) {}

// Opens a client without starting a server. JACK refuses an open now and then while
// another client of the same server closes (the newcomer is told of a client whose
// semaphore is already gone), so a refusal from a server that answered is tried again;
// only a server that does not answer at all is taken as no server.
// The name carries the process id: JACK keeps a semaphore per client name, and a client
// closing under a name while another process opens one under the same name can leave the
// newcomer refused or waiting on a semaphore the server no longer signals.
jack_client_t *openClient(const char *role, jack_status_t &status)
{
    const std::string name = std::string(role) + "-" + std::to_string(::getpid());
    for (int attempt = 0;; ++attempt) {
        status = {};
        jack_client_t *client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (client || (status & JackServerFailed) || attempt == 20)
            return client;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void onShutdown(jack_status_t, const char *, void *arg)
{
    static_cast<std::atomic<bool> *>(arg)->store(true, std::memory_order_release);
    // Closing the dead clients makes JACK complain once per call; the engine says in one
    // line what happened instead. The next probe for a server restores JACK's messages.
    jack_set_error_function(&quiet);
}

} // namespace

JackSession::JackSession()
{
    jack_status_t status{};
    jack_client_t *client = openClient("tonoscope-clock", status);
    if (!client)
        throw EngineError("no JACK server answers (status " + std::to_string(static_cast<int>(status)) + ")");
    jack_set_port_registration_callback(client, &onPortRegistration, &_changes);
    jack_set_port_connect_callback(client, &onPortConnect, &_changes);
    jack_on_info_shutdown(client, &onShutdown, &_gone);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        throw EngineError("cannot activate a JACK client");
    }
    _client = client;
    _periodFrames = jack_get_buffer_size(client);
    _sampleRate = jack_get_sample_rate(client);
    _realtime = jack_is_realtime(client) != 0;
}

JackSession::~JackSession()
{
    jack_client_close(static_cast<jack_client_t *>(_client));
}

std::uint32_t JackSession::cycleStart() const
{
    return jack_last_frame_time(static_cast<jack_client_t *>(_client));
}

void JackSession::waitCycles(std::uint32_t since, std::uint32_t cycles) const
{
    const auto quarterPeriod = std::chrono::microseconds(
        std::max<std::int64_t>(50, std::int64_t(_periodFrames) * 250'000 / std::max<std::uint32_t>(1, _sampleRate)));
    // A server that stopped would never advance; give up rather than hang. A server in
    // synchronous mode holds a cycle for up to ten client timeouts when a client dies in
    // it, so a second is not yet proof.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (cycleStart() - since < cycles * _periodFrames) {
        if (serverGone() || std::chrono::steady_clock::now() > deadline)
            throw EngineError("the JACK server stopped processing; message not sent");
        std::this_thread::sleep_for(quarterPeriod);
    }
}

void JackSession::ensureConnected(const std::string &source, const std::string &destination) const
{
    auto *client = static_cast<jack_client_t *>(_client);
    for (int attempt = 0; attempt < 200 && !serverGone(); ++attempt) {
        const int rc = jack_connect(client, source.c_str(), destination.c_str());
        if (rc == 0 || rc == EEXIST)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw EngineError("JACK refused to connect '" + source + "' to '" + destination + "'");
}

bool JackSession::connected(const std::string &source, const std::string &destination) const
{
    if (serverGone())
        return false;
    auto *client = static_cast<jack_client_t *>(_client);
    const jack_port_t *from = jack_port_by_name(client, source.c_str());
    return from && jack_port_by_name(client, destination.c_str())
           && jack_port_connected_to(from, destination.c_str()) != 0;
}

std::vector<std::string> JackSession::midiPorts(Direction direction) const
{
    std::vector<std::string> names;
    if (serverGone())
        return names;
    const unsigned long flags = direction == Direction::Sends ? JackPortIsOutput : JackPortIsInput;
    const char **ports = jack_get_ports(static_cast<jack_client_t *>(_client), nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    if (!ports)
        return names;
    for (const char **port = ports; *port; ++port)
        names.emplace_back(*port);
    jack_free(static_cast<void *>(ports));
    return names;
}

bool jackServerAnswersImpl()
{
    // While no server runs this is asked every second; JACK would print four lines each time.
    jack_set_error_function(&quiet);
    jack_status_t status{};
    jack_client_t *client = openClient("tonoscope-probe", status);
    jack_set_error_function(nullptr);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

} // namespace tonoscope::engine
