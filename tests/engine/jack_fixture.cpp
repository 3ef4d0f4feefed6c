/*
 * Helpers shared by the JACK engine tests. The suite setup checks the test environment and the
 * peer programs before selecting the JACK backend. The wait helpers poll the engine's port lists
 * or a peer's captured output until a condition holds or a deadline passes. The formatting helpers
 * build and print MIDI bytes in the form the peers print them.
 */
#include "jack_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace tonoscope::test {

using namespace std::chrono_literals;

void JackEngine::SetUpTestSuite()
{
    // FAIL() returns from this function at once, so no later check runs and the JACK backend is
    // not chosen.
    if (!std::getenv("JACK_DEFAULT_SERVER"))
        FAIL() << "JACK_DEFAULT_SERVER is not set: run this runner through tests/support/with_jack_server.sh";
    requireProgram("jack_midiseq");
    requireProgram("jack_midi_dump");
    requireProgram("stdbuf");
    if (std::system("/usr/bin/python3 -c 'import rtmidi' 2>/dev/null") != 0)
        FAIL() << "Debian's /usr/bin/python3 lacks the rtmidi module (package python3-rtmidi)";
    EngineCaller::useBackend("jack");
}

std::string peerScript()
{
    return std::string(TONOSCOPE_ENGINE_TEST_DIR) + "/rtmidi_peer.py";
}

bool waitForPort(bool input, const std::string &id, bool present, std::chrono::milliseconds timeout)
{
    // Polls every 20 ms. Comparing with `present` lets one loop wait for a port to appear or to
    // go. A zero timeout returns false without looking.
    for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
        const auto ports = input ? listInputs() : listOutputs();
        if (std::any_of(ports.begin(), ports.end(), [&](const auto &p) { return p.id == id; }) == present)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

bool waitForOutput(const PeerProcess &peer, const std::string &text, std::chrono::milliseconds timeout)
{
    for (auto deadline = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < deadline;) {
        if (peer.output().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

void controlJackServer(const std::string &what)
{
    const char *control = std::getenv("TONOSCOPE_JACK_CONTROL");
    // ASSERT_NE returns from this void function on failure, so the script is never run without a
    // path.
    ASSERT_NE(control, nullptr) << "TONOSCOPE_JACK_CONTROL is not set: run through tests/support/with_jack_server.sh";
    ASSERT_EQ(std::system((std::string(control) + " " + what).c_str()), 0) << "with_jack_server.sh " << what;
}

std::string systemName(const std::string &id)
{
    // Drops the five characters of "jack:" without checking that they are there.
    return id.substr(std::string("jack:").size());
}

std::string hex(const std::vector<std::uint8_t> &bytes)
{
    std::ostringstream out;
    // std::hex sets no width, so single-digit bytes get their zero by hand: {0x90, 0x0a} gives "90
    // 0a".
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i ? " " : "") << std::hex << (bytes[i] < 16 ? "0" : "") << int(bytes[i]);
    return out.str();
}

std::vector<std::uint8_t> sysex(std::size_t length, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(length);
    // Data bytes stay below 128 so none reads as a status byte; seed 3 and i = 1 give 4. The first
    // and last bytes are set after the loop.
    for (std::size_t i = 1; i + 1 < length; ++i)
        bytes[i] = static_cast<std::uint8_t>((i + seed) % 128);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
}

std::vector<std::string> seqArgs(const std::string &name, const std::string &note)
{
    return {"jack_midiseq", name, "4800", "0", note, "1200"};
}

std::string jackGraph()
{
    PeerProcess lsp({"jack_lsp", "-c"});
    lsp.wait(5000);
    return lsp.output();
}

std::string errorOf(const Reply &reply)
{
    // Action 1 marks an error reply; any other action is reported by its number.
    return reply.action == 1 ? reply.errorText() : "(no error, action " + std::to_string(reply.action) + ")";
}

} // namespace tonoscope::test
