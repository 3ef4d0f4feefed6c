#pragma once
// What the engine's JACK tests share: the fixture that checks the peers are installed and
// picks the JACK backend, and waits on the engine's port lists and on a peer's output.
#include "engine_caller.h"
#include "peer_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tonoscope::test {

class JackEngine : public testing::Test {
protected:
    static void SetUpTestSuite();
};

// The python3-rtmidi peer script next to the tests.
std::string peerScript();

// Polls until the port appears (or disappears) in the engine's list.
bool waitForPort(bool input, const std::string &id, bool present = true,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Waits until the peer's output holds `text`.
bool waitForOutput(const PeerProcess &peer, const std::string &text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Stops ("--stop [SIGNAL]") or starts ("--start") the runner's JACK server through
// with_jack_server.sh; returns once it is gone or answers.
void controlJackServer(const std::string &what);

// A jack_midiseq peer: a 0.1 s loop with one note a quarter of that long.
std::vector<std::string> seqArgs(const std::string &name, const std::string &note);

// Every JACK port and its connections as `jack_lsp -c` prints them, for failure messages.
std::string jackGraph();

// The JACK name ("client:port") of an engine port id ("jack:client:port").
std::string systemName(const std::string &id);
// Bytes as jack_midi_dump and the python peer print them ("90 3c 40").
std::string hex(const std::vector<std::uint8_t> &bytes);
// A SysEx of `length` bytes, framing included, whose data bytes follow from `seed`.
std::vector<std::uint8_t> sysex(std::size_t length, std::uint8_t seed = 0);

// The reply's error text, or a text saying there was none (for messages of failed checks).
std::string errorOf(const Reply &reply);

} // namespace tonoscope::test
