// What the engine's one JACK client does inside the process cycle, checked with peers
// nobody here wrote: routes add no delay, stamps keep the sender's frames, a large SysEx
// crosses a real connection whole, and whatever the engine opens it stays one client.
#include "jack_fixture.h"
#include "jack_late_cycles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <thread>

using namespace tonoscope;
using namespace tonoscope::test;
using wire::FunctionId;
using namespace std::chrono_literals;

namespace {

// jack_midi_dump -a lines: "  23744: 90 3c 40 note on ..." (frame, then the bytes).
std::multimap<long, std::string> framesOf(const std::string &dump)
{
    std::multimap<long, std::string> stamped;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        try {
            stamped.emplace(std::stol(line.substr(0, colon)), line.substr(colon + 2, 8));
        } catch (const std::exception &) {
        }
    }
    return stamped;
}

std::string jackPorts()
{
    PeerProcess lsp({"jack_lsp"});
    lsp.wait(5000);
    return lsp.output();
}

} // namespace

TEST_F(JackEngine, ARoutedMessageLeavesInTheCycleAndAtTheFrameItCameIn)
{
    // One dump hears the sequencer twice: straight, and through a route that moves the
    // note an octave up so its copies can be told apart.
    // A client woken too late for its cycle (on a loaded machine) reads the peer's data a
    // cycle later than the dump does; such an attempt is made again.
    retryWhileJackRanLate([&] {
        PeerProcess seq({"jack_midiseq", "seqPair", "4800", "0", "60", "1200", "1700", "64", "900"});
        PeerProcess dump({"stdbuf", "-oL", "jack_midi_dump", "-a", "dumpPair"});
        ASSERT_TRUE(waitForPort(true, "jack:seqPair:out"));
        ASSERT_TRUE(waitForPort(false, "jack:dumpPair:input"));
        PeerProcess direct({"jack_connect", "seqPair:out", "dumpPair:input"});
        ASSERT_EQ(direct.wait(5000), 0);
        const Reply route = addRoute("jack:seqPair:out", "jack:dumpPair:input", 12);
        expectOk(route);
        ASSERT_TRUE(waitForOutput(dump, "90 48 40"));
        std::this_thread::sleep_for(600ms);
        auto r = route.reader();
        expectOk(callWithPort(FunctionId::RemoveRoute, r.readText()));

        const auto stamped = framesOf(dump.output());
        int pairs = 0;
        for (const auto &[frame, bytes] : stamped) {
            if (bytes.starts_with("90 48") || bytes.starts_with("80 48") || bytes.starts_with("90 4c")
                || bytes.starts_with("80 4c")) {
                // The route's copy stands at the very frame of the original, an octave down.
                std::string original = bytes;
                original.replace(3, 2, bytes.substr(3, 2) == "48" ? "3c" : "40");
                const auto [first, last] = stamped.equal_range(frame);
                EXPECT_TRUE(std::any_of(first, last, [&](const auto &e) { return e.second == original; }))
                    << "routed " << bytes << " at frame " << frame << " has no original beside it\n"
                    << dump.output().substr(0, 3000);
                ++pairs;
            }
        }
        EXPECT_GE(pairs, 8) << dump.output().substr(0, 3000);
    });
}

TEST_F(JackEngine, StampsKeepTheFrameSpacingTheSenderGave)
{
    retryWhileJackRanLate([&] {
        // Note on at 0, note off 1200 frames (25 ms) later, the next on 3600 frames (75 ms) after that.
        PeerProcess seq({"jack_midiseq", "seqSpacing", "4800", "0", "60", "1200"});
        const std::string id = "jack:seqSpacing:out";
        ASSERT_TRUE(waitForPort(true, id));
        const std::uint64_t since = newestSeq();
        expectOk(callWithPort(FunctionId::ConnectInput, id));
        const auto events = waitForEvents(since, 41, 15s);
        expectOk(callWithPort(FunctionId::DisconnectInput, id));
        ASSERT_GE(events.size(), 41u);

        constexpr double frameMs = 1000.0 / 48000.0;
        constexpr double periodMs = 256 * frameMs;
        int exact = 0;
        int cycleLate = 0; // off by whole periods: the server handed a cycle's data over late
        double worst = 0;
        for (std::size_t i = 1; i < events.size(); ++i) {
            // Each event's own time comes from the same stamp as its distance to the one before.
            EXPECT_NEAR(double(events[i].timeUs - events[i - 1].timeUs) / 1000.0, events[i].deltaMs, 0.002) << i;
            const double expected = events[i].kind == "note_off" ? 25.0 : 75.0;
            const double error = events[i].deltaMs - expected;
            const double periods = std::round(error / periodMs);
            if (std::abs(error) <= frameMs)
                ++exact;
            else if (periods != 0 && std::abs(error - periods * periodMs) <= frameMs)
                ++cycleLate;
            else
                worst = std::max(worst, std::abs(error));
        }
        // Stamps at the start of each cycle instead of at the frame would be off by parts of a
        // period nearly every time; only the clock's slow correction (once a second at most)
        // may move a spacing by some other amount.
        const int spacings = int(events.size()) - 1;
        const int other = spacings - exact - cycleLate;
        EXPECT_LE(other, 2) << exact << " of " << spacings << " spacings within a frame, " << cycleLate
                            << " off by whole periods; worst of the rest " << worst << " ms";
        EXPECT_GE(exact, spacings * 3 / 4) << cycleLate << " spacings off by whole periods";
    });
}

TEST_F(JackEngine, ALargeSysExCrossesARealJackConnectionWhole)
{
    // The published source is wired by JACK itself to a loopback's receiving side, whose
    // sending side the engine records: the message leaves through one JACK port buffer and
    // comes back in through another.
    const Reply published = callWithPort(FunctionId::PublishSource, "Tonoscope");
    expectOk(published);
    auto pr = published.reader();
    const std::string source = pr.readText();
    const auto pair = createLoopback("Tonoscope");
    PeerProcess wire({"jack_connect", systemName(source), systemName(pair.secondId)});
    ASSERT_EQ(wire.wait(5000), 0) << jackGraph();
    expectOk(callWithPort(FunctionId::ConnectInput, pair.firstId));
    const std::uint64_t since = newestSeq();

    const auto big = sysex(32000, 7);
    expectOk(send(source, big));
    expectOk(send(source, {0x90, 0x40, 0x21}));
    const auto events = waitForEvents(since, 2);
    ASSERT_EQ(events.size(), 2u) << jackGraph();
    EXPECT_EQ(events[0].raw, big);
    EXPECT_EQ(events[1].raw, (std::vector<std::uint8_t>{0x90, 0x40, 0x21}));

    expectOk(callWithPort(FunctionId::DisconnectInput, pair.firstId));
    expectOk(callWithPort(FunctionId::RemoveLoopback, pair.firstId));
    expectOk(callWithPort(FunctionId::UnpublishSource, source));
}

TEST_F(JackEngine, TheEngineIsOneJackClientWhateverItOpens)
{
    PeerProcess seq(seqArgs("seqOne", "60"));
    PeerProcess dump({"stdbuf", "-oL", "jack_midi_dump", "dumpOne"});
    ASSERT_TRUE(waitForPort(true, "jack:seqOne:out"));
    ASSERT_TRUE(waitForPort(false, "jack:dumpOne:input"));
    expectOk(callWithPort(FunctionId::ConnectInput, "jack:seqOne:out"));
    expectOk(callWithPort(FunctionId::ConnectOutput, "jack:dumpOne:input"));
    const Reply route = addRoute("jack:seqOne:out", "jack:dumpOne:input");
    expectOk(route);
    const auto pair = createLoopback("Tonoscope");
    const Reply published = callWithPort(FunctionId::PublishSource, "Tonoscope");
    expectOk(published);

    std::set<std::string> clients;
    std::istringstream lines(jackPorts());
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("Tonoscope") || line.starts_with("tonoscope"))
            clients.insert(line.substr(0, line.find(':')));
    EXPECT_EQ(clients.size(), 1u) << jackPorts();
    // Its own ports are the loopback's two sides, the source, and one link per peer port.
    const std::string name = *clients.begin();
    for (const std::string port : {":Tonoscope out\n", ":Tonoscope in\n", ":Tonoscope\n", ":link-in-", ":link-out-"})
        EXPECT_NE(jackPorts().find(port), std::string::npos) << port << " missing:\n" << jackPorts();
    // The links are plumbing: the engine does not offer them as ports.
    for (const auto &ports : {listInputs(), listOutputs()})
        for (const auto &port : ports)
            EXPECT_EQ(port.id.find(":link-"), std::string::npos) << port.id;

    auto r = route.reader();
    expectOk(callWithPort(FunctionId::RemoveRoute, r.readText()));
    expectOk(callWithPort(FunctionId::DisconnectInput, "jack:seqOne:out"));
    expectOk(callWithPort(FunctionId::DisconnectOutput, "jack:dumpOne:input"));
    expectOk(callWithPort(FunctionId::RemoveLoopback, pair.firstId));
    auto p = published.reader();
    expectOk(callWithPort(FunctionId::UnpublishSource, p.readText()));
}
