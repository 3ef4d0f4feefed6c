#pragma once
// What the engine's JACK tests share: the fixture that checks the peers are installed and
// picks the JACK backend, and waits on the engine's port lists and on a peer's output.
#include "engine_caller.h"
#include "peer_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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

} // namespace tonoscope::test
