// Connections as intents, against real JACK peers: ports that leave and return, a route
// whose receiving peer restarts, a send to an output nobody connected, and the JACK server
// itself stopping and starting again under the running engine.
#include "jack_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

using namespace tonoscope;
using namespace tonoscope::test;
using wire::FunctionId;
using namespace std::chrono_literals;

namespace {

std::vector<std::string> dumpArgs(const std::string &name)
{
    return {"stdbuf", "-oL", "jack_midi_dump", name};
}

bool allFrom(const std::vector<wire::EventDto> &events, const std::string &source)
{
    return std::all_of(events.begin(), events.end(), [&](const auto &e) { return e.source == source; });
}

// What `jack_lsp -c` says is connected to the port (its lines under the port's own).
std::string connectionsOf(const std::string &jackName)
{
    PeerProcess lsp({"jack_lsp", "-c", jackName});
    lsp.wait(5000);
    const std::string out = lsp.output();
    const auto first = out.find('\n');
    return first == std::string::npos ? std::string() : out.substr(first + 1);
}

} // namespace

// The peer comes back after the engine saw it leave, or at once, perhaps before the engine
// looked (then only the broken connection tells).
class PeerRestart : public JackEngine, public testing::WithParamInterface<bool> {};

TEST_P(PeerRestart, AConnectedPeerThatRestartsIsRecordedAgainWithoutAnotherCall)
{
    const bool seenGone = GetParam();
    const std::string name = seenGone ? "seqBack" : "seqQuick";
    const std::string id = "jack:" + name + ":out";
    auto seq = std::make_unique<PeerProcess>(seqArgs(name, "61"));
    ASSERT_TRUE(waitForPort(true, id));
    expectOk(callWithPort(FunctionId::ConnectInput, id));
    const auto before = waitForEvents(newestSeq(), 4);
    ASSERT_GE(before.size(), 4u);
    EXPECT_TRUE(allFrom(before, id));

    seq.reset();
    if (seenGone) {
        ASSERT_TRUE(waitForPort(true, id, false)) << "a killed peer stays listed";
    }
    seq = std::make_unique<PeerProcess>(seqArgs(name, "61"));
    ASSERT_TRUE(waitForPort(true, id));
    const auto after = waitForEvents(newestSeq(), 4, 10s);
    ASSERT_GE(after.size(), 4u) << "the returning peer was not connected again\n" << jackGraph();
    EXPECT_TRUE(allFrom(after, id));
    EXPECT_EQ(after.front().note, 61);
    expectOk(callWithPort(FunctionId::DisconnectInput, id));
}

INSTANTIATE_TEST_SUITE_P(Timing, PeerRestart, testing::Values(true, false),
                         [](const auto &p) { return std::string(p.param ? "AfterLeaving" : "AtOnce"); });

TEST_F(JackEngine, ARouteForwardsAgainAfterItsReceivingPeerRestarts)
{
    PeerProcess seq(seqArgs("seqRt", "62"));
    auto dump = std::make_unique<PeerProcess>(dumpArgs("dumpRt"));
    ASSERT_TRUE(waitForPort(true, "jack:seqRt:out"));
    ASSERT_TRUE(waitForPort(false, "jack:dumpRt:input"));
    const Reply added = addRoute("jack:seqRt:out", "jack:dumpRt:input");
    expectOk(added);
    EXPECT_TRUE(waitForOutput(*dump, "90 3e 40"));

    dump.reset();
    ASSERT_TRUE(waitForPort(false, "jack:dumpRt:input", false));
    dump = std::make_unique<PeerProcess>(dumpArgs("dumpRt"));
    EXPECT_TRUE(waitForOutput(*dump, "90 3e 40")) << "the route did not forward to the restarted peer";
    EXPECT_TRUE(waitForOutput(*dump, "80 3e 40"));
    auto r = added.reader();
    expectOk(callWithPort(FunctionId::RemoveRoute, r.readText()));
}

TEST_F(JackEngine, SendToAListedOutputNobodyConnectedOpensItAndUnknownIdsAreRefused)
{
    PeerProcess dump(dumpArgs("dumpSend"));
    const std::string id = "jack:dumpSend:input";
    ASSERT_TRUE(waitForPort(false, id));
    expectOk(send(id, {0x90, 0x40, 0x7f}));
    expectOk(send(id, {0x80, 0x40, 0x00}));
    EXPECT_TRUE(waitForOutput(dump, "90 40 7f"));
    EXPECT_TRUE(waitForOutput(dump, "80 40 00"));
    const std::string refused = errorOf(send("jack:nobody:input", {0x90, 0x40, 0x7f}));
    EXPECT_NE(refused.find("unknown output port 'jack:nobody:input'"), std::string::npos) << refused;
    // An output opened by a send is let go like a connected one.
    expectOk(callWithPort(FunctionId::DisconnectOutput, id));
    EXPECT_EQ(connectionsOf("dumpSend:input"), "");
}

TEST_F(JackEngine, ASendTheEngineTakesRightAfterItsPeerRestartedReachesTheNewPeer)
{
    const std::string id = "jack:dumpAgain:input";
    auto dump = std::make_unique<PeerProcess>(dumpArgs("dumpAgain"));
    ASSERT_TRUE(waitForPort(false, id));
    expectOk(callWithPort(FunctionId::ConnectOutput, id));
    expectOk(send(id, {0x90, 0x41, 0x7f}));
    EXPECT_TRUE(waitForOutput(*dump, "90 41 7f"));

    // Back as soon as JACK let the old port go, so the engine may not have looked yet. A
    // send is refused while no port of that name is listed; the first one it takes must
    // reach the new peer, not the connection that went with the old one. (Before JACK has
    // let the old port go, a send to it is lost with it, as it would be to any peer that
    // dies while a message is on its way.)
    dump.reset();
    const auto jackLists = [](const std::string &port) {
        PeerProcess lsp({"jack_lsp", port});
        lsp.wait(5000);
        return lsp.output().find(port) != std::string::npos;
    };
    for (const auto until = std::chrono::steady_clock::now() + 10s;
         jackLists("dumpAgain:input") && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(jackLists("dumpAgain:input")) << "JACK kept the stopped peer's port";
    dump = std::make_unique<PeerProcess>(dumpArgs("dumpAgain"));
    Reply sent;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
        sent = send(id, {0x90, 0x42, 0x7f});
        if (sent.action == 0)
            break;
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    expectOk(sent);
    EXPECT_TRUE(waitForOutput(*dump, "90 42 7f")) << "a send taken after the restart went nowhere\n" << jackGraph();
    expectOk(callWithPort(FunctionId::DisconnectOutput, id));
}

struct GonePortCase {
    const char *name;
    bool input;
    FunctionId connect;
    FunctionId disconnect;
};

class RememberedGonePort : public JackEngine, public testing::WithParamInterface<GonePortCase> {};

TEST_P(RememberedGonePort, DisconnectSucceedsForgetsItAndItStaysClosedWhenItReturns)
{
    const GonePortCase &c = GetParam();
    const std::string peerName = std::string("gone") + c.name;
    const std::string jackName = peerName + (c.input ? ":out" : ":input");
    const auto start = [&] {
        return std::make_unique<PeerProcess>(c.input ? seqArgs(peerName, "64") : dumpArgs(peerName));
    };
    auto peer = start();
    ASSERT_TRUE(waitForPort(c.input, "jack:" + jackName));
    expectOk(callWithPort(c.connect, "jack:" + jackName));
    EXPECT_NE(connectionsOf(jackName), "");

    peer.reset();
    ASSERT_TRUE(waitForPort(c.input, "jack:" + jackName, false));
    expectOk(callWithPort(c.disconnect, "jack:" + jackName));
    const std::string again = errorOf(callWithPort(c.disconnect, "jack:" + jackName));
    EXPECT_NE(again.find("is not connected"), std::string::npos) << again;

    peer = start();
    ASSERT_TRUE(waitForPort(c.input, "jack:" + jackName));
    // Upkeep looks at least once a second; a forgotten port must not be opened again.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(connectionsOf(jackName), "");
}

INSTANTIATE_TEST_SUITE_P(Sides, RememberedGonePort,
                         testing::Values(GonePortCase{"Input", true, FunctionId::ConnectInput,
                                                      FunctionId::DisconnectInput},
                                         GonePortCase{"Output", false, FunctionId::ConnectOutput,
                                                      FunctionId::DisconnectOutput}),
                         [](const auto &p) { return std::string(p.param.name); });

// Stopped in order (TERM) and crashed (KILL).
class ServerRestart : public JackEngine, public testing::WithParamInterface<const char *> {};

TEST_P(ServerRestart, TheServerStopsAndStartsAgainUnderTheEngineAndRecordingGoesOn)
{
    const Reply published = callWithPort(FunctionId::PublishSource, "Tonoscope");
    expectOk(published);
    auto pr = published.reader();
    const std::string source = pr.readText();
    const std::string id = "jack:seqSrv:out";
    auto seq = std::make_unique<PeerProcess>(seqArgs("seqSrv", "65"));
    ASSERT_TRUE(waitForPort(true, id));
    expectOk(callWithPort(FunctionId::ConnectInput, id));
    ASSERT_GE(waitForEvents(newestSeq(), 4).size(), 4u);

    ASSERT_NO_FATAL_FAILURE(controlJackServer(std::string("--stop ") + GetParam()));
    EXPECT_TRUE(waitForPort(true, id, false)) << "ports of a stopped server stay listed";
    EXPECT_TRUE(listOutputs().empty());
    for (const Reply &refused : {callWithPort(FunctionId::ConnectInput, id), send(source, {0x90, 0x40, 0x7f}),
                                 addRoute(id, source)}) {
        const std::string text = errorOf(refused);
        EXPECT_NE(text.find("no JACK server runs"), std::string::npos) << text;
    }
    // The old peer lost its server too; it is replaced by one of the same name.
    seq.reset();

    ASSERT_NO_FATAL_FAILURE(controlJackServer("--start"));
    seq = std::make_unique<PeerProcess>(seqArgs("seqSrv", "65"));
    EXPECT_TRUE(waitForPort(true, id, true, 15s)) << "the engine did not attach to the new server";
    const auto after = waitForEvents(newestSeq(), 4, 15s);
    ASSERT_GE(after.size(), 4u) << "recording did not go on after the server came back";
    EXPECT_TRUE(allFrom(after, id));
    EXPECT_TRUE(waitForPort(false, source)) << "the published source was not made again";
    EXPECT_TRUE(waitForPort(true, source));
    expectOk(send(source, {0x90, 0x40, 0x7f}));
    expectOk(callWithPort(FunctionId::DisconnectInput, id));
    expectOk(callWithPort(FunctionId::UnpublishSource, source));
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerRestart, testing::Values("TERM", "KILL"),
                         [](const auto &p) { return std::string(p.param); });
