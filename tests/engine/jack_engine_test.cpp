// The engine on its JACK backend against real peers (JACK's example clients and
// Debian's python3-rtmidi) through the private dummy server the runner starts.
#include "jack_fixture.h"

#include "jack_late_cycles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

using namespace tonoscope;
using namespace tonoscope::test;
using wire::FunctionId;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

TEST_F(JackEngine, SequencerNotesAreRecordedWithKindChannelAndSource)
{
    // A 0.1 s loop: note 60 at 0, note 63 at 1/20 s, each 1200 samples long.
    PeerProcess seq({"jack_midiseq", "seqA", "4800", "0", "60", "1200", "2400", "63", "1200"});
    const std::string id = "jack:seqA:out";
    ASSERT_TRUE(waitForPort(true, id));
    const std::uint64_t since = newestSeq();
    expectOk(callWithPort(FunctionId::ConnectInput, id));
    const auto events = waitForEvents(since, 8);
    expectOk(callWithPort(FunctionId::DisconnectInput, id));
    ASSERT_GE(events.size(), 8u);
    for (const auto &e : events) {
        EXPECT_EQ(e.source, id);
        EXPECT_TRUE(e.kind == "note_on" || e.kind == "note_off") << e.kind;
        EXPECT_EQ(e.channel, 0);
        EXPECT_TRUE(e.note == 60 || e.note == 63);
        EXPECT_EQ(e.velocity, 64);
        EXPECT_EQ(e.raw.size(), 3u);
        EXPECT_EQ(e.raw[0], e.kind == "note_on" ? 0x90 : 0x80);
    }
}

TEST_F(JackEngine, BytesSentArriveAtMidiDumpAndOversizeIsRefused)
{
    PeerProcess dump({"stdbuf", "-oL", "jack_midi_dump", "dumpA"});
    const std::string id = "jack:dumpA:input";
    ASSERT_TRUE(waitForPort(false, id));
    expectOk(callWithPort(FunctionId::ConnectOutput, id));
    // 4096 bytes is the largest event jack_midi_dump prints; the python peer takes a 16,000-byte
    // one. Each burst of twenty such SysEx back to back is 80 KiB, five periods of what a JACK
    // port carries, so the engine must pace it. Two bursts rather than one: jack_midi_dump keeps
    // a bounded backlog of its own while a loaded machine delays its printing (it says so on
    // standard error, in the test's output, when it has to skip a message).
    const auto sendAll = [&](const std::vector<Bytes> &burst) {
        // Dispatched without waiting, so the control thread sends them back to back.
        std::vector<std::int64_t> calls;
        for (const auto &m : burst) {
            wire::Writer w;
            w.writeText(id);
            w.writeBytes(m);
            calls.push_back(EngineCaller::dispatchAsync(static_cast<std::int32_t>(FunctionId::Send), w.take()));
        }
        for (const auto call : calls)
            expectOk(EngineCaller::awaitReply(call));
        for (const auto &m : burst)
            EXPECT_TRUE(waitForOutput(dump, hex(m))) << "not seen whole: " << hex(m).substr(0, 40) << "\n"
                                                     << dump.output().substr(0, 2000);
    };
    for (std::uint8_t half = 0; half < 2; ++half) {
        std::vector<Bytes> burst;
        if (half == 0)
            burst = {{0x91, 0x3c, 0x64}, {0xB2, 0x07, 0x7f}, {0xF8}};
        for (std::uint8_t seed = 0; seed < 20; ++seed)
            burst.push_back(sysex(4096, static_cast<std::uint8_t>(half * 20 + seed)));
        sendAll(burst);
    }
    // A JACK MIDI port buffer holds 32 KiB; a message that can never fit one is refused whole.
    const std::string refused = send(id, sysex(40000)).errorText();
    EXPECT_NE(refused.find("bytes the jack backend carries in one message"), std::string::npos) << refused;
    expectOk(callWithPort(FunctionId::DisconnectOutput, id));
}

TEST_F(JackEngine, RouteForwardsOnePeerToAnother)
{
    PeerProcess seq({"jack_midiseq", "seqR", "4800", "0", "62", "1200"});
    PeerProcess dump({"stdbuf", "-oL", "jack_midi_dump", "dumpR"});
    ASSERT_TRUE(waitForPort(true, "jack:seqR:out"));
    ASSERT_TRUE(waitForPort(false, "jack:dumpR:input"));
    const Reply added = addRoute("jack:seqR:out", "jack:dumpR:input");
    expectOk(added);
    EXPECT_TRUE(waitForOutput(dump, "90 3e 40"));
    EXPECT_TRUE(waitForOutput(dump, "80 3e 40"));
    auto r = added.reader();
    expectOk(callWithPort(FunctionId::RemoveRoute, r.readText()));
}

TEST_F(JackEngine, RouteCarriesTheMessagesAPeerSendsTheMomentItIsConnected)
{
    // jack_midi_latency_test starts sending as soon as both its ports are connected and
    // waits for each message to come back, so one message lost while the route is being
    // set up makes it time out.
    requireProgram("jack_midi_latency_test");
    // Generous per-message timeout: a loaded machine without realtime scheduling
    // can stall a cycle for seconds, but a lost message never arrives at all.
    retryWhileJackRanLate([&] {
        PeerProcess tester({"stdbuf", "-oL", "jack_midi_latency_test", "-s", "20", "-t", "8"});
        ASSERT_TRUE(waitForPort(true, "jack:jack_midi_latency_test:out"));
        ASSERT_TRUE(waitForPort(false, "jack:jack_midi_latency_test:in"));
        const Reply added = addRoute("jack:jack_midi_latency_test:out", "jack:jack_midi_latency_test:in");
        expectOk(added);
        EXPECT_TRUE(waitForOutput(tester, "Messages received: 20", 30s)) << tester.output();
        auto r = added.reader();
        expectOk(callWithPort(FunctionId::RemoveRoute, r.readText()));
    });
}

TEST_F(JackEngine, PublishedSourceAndLoopbackServeAPythonRtmidiPeer)
{
    const Reply published = callWithPort(FunctionId::PublishSource, "Tonoscope");
    expectOk(published);
    auto pr = published.reader();
    const std::string source = pr.readText();
    const auto ownPort = [&](const std::vector<wire::PortInfoDto> &ports) {
        return std::any_of(ports.begin(), ports.end(),
                           [&](const auto &p) { return p.id == source && p.name == "Tonoscope" && p.isVirtual; });
    };
    EXPECT_TRUE(ownPort(listOutputs()));
    EXPECT_TRUE(waitForPort(true, source));
    EXPECT_TRUE(ownPort(listInputs()));

    PeerProcess lister({"/usr/bin/python3", peerScript(), "list-sources"});
    ASSERT_EQ(lister.wait(10000), 0);
    const std::string sources = lister.output();
    EXPECT_NE(sources.find(systemName(source) + "\n"), std::string::npos) << sources;
    EXPECT_EQ(systemName(source).substr(systemName(source).rfind(':') + 1), "Tonoscope");

    PeerProcess listener({"/usr/bin/python3", peerScript(), "listen", systemName(source), "2", "10"});
    ASSERT_TRUE(waitForOutput(listener, "ready"));
    expectOk(send(source, {0x90, 0x40, 0x20}));
    expectOk(send(source, sysex(16000)));
    EXPECT_EQ(listener.wait(10000), 0);
    EXPECT_NE(listener.output().find("90 40 20\n"), std::string::npos);
    EXPECT_NE(listener.output().find(hex(sysex(16000)) + "\n"), std::string::npos);
    expectOk(callWithPort(FunctionId::UnpublishSource, source));
    EXPECT_TRUE(waitForPort(false, source, false));

    const auto pair = createLoopback("Tonoscope");
    expectOk(callWithPort(FunctionId::ConnectInput, pair.firstId));
    const std::uint64_t since = newestSeq();
    // A peer may send what MIDI does not define; it is recorded whole as "unknown".
    PeerProcess sender(
        {"/usr/bin/python3", peerScript(), "send", systemName(pair.secondId), "b5 0a 33", "f8", "f4 01 02"});
    EXPECT_EQ(sender.wait(10000), 0);
    const auto events = waitForEvents(since, 3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].raw, (Bytes{0xB5, 0x0A, 0x33}));
    EXPECT_EQ(events[0].source, pair.firstId);
    EXPECT_EQ(events[1].kind, "clock");
    EXPECT_EQ(events[2].kind, "unknown");
    EXPECT_EQ(events[2].raw, (Bytes{0xF4, 0x01, 0x02}));
    expectOk(callWithPort(FunctionId::RemoveLoopback, pair.firstId));
}

TEST_F(JackEngine, APeerThatVanishesMidStreamLeavesTheRestRecording)
{
    auto doomed = std::make_unique<PeerProcess>(
        std::vector<std::string>{"jack_midiseq", "seqGone", "2400", "0", "50", "600"});
    PeerProcess steady({"jack_midiseq", "seqStay", "2400", "0", "70", "600"});
    ASSERT_TRUE(waitForPort(true, "jack:seqGone:out"));
    ASSERT_TRUE(waitForPort(true, "jack:seqStay:out"));
    expectOk(callWithPort(FunctionId::ConnectInput, "jack:seqGone:out"));
    expectOk(callWithPort(FunctionId::ConnectInput, "jack:seqStay:out"));
    const auto before = waitForEvents(newestSeq(), 6);
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](auto &e) { return e.source == "jack:seqGone:out"; }));

    doomed.reset();
    EXPECT_TRUE(waitForPort(true, "jack:seqGone:out", false));
    const std::uint64_t since = newestSeq();
    const auto after = waitForEvents(since, 6);
    ASSERT_GE(after.size(), 6u);
    for (const auto &e : after)
        EXPECT_EQ(e.source, "jack:seqStay:out");
    expectOk(callWithPort(FunctionId::DisconnectInput, "jack:seqStay:out"));
    expectOk(callWithPort(FunctionId::DisconnectInput, "jack:seqGone:out"));
}
