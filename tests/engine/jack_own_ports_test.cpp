// The engine's own ports on JACK: names a person and other programs tell apart, and
// routes that feed back through connections made outside the engine, which it stops.
#include "jack_fixture.h"

#include <tonoscope/wire/refusals.h>

#include <gtest/gtest.h>

#include <thread>

using namespace tonoscope;
using namespace tonoscope::test;
using wire::FunctionId;
using namespace std::chrono_literals;

namespace {

std::vector<wire::RouteDto> routes()
{
    const Reply reply = EngineCaller::call(FunctionId::ListRoutes);
    expectOk(reply);
    auto r = reply.reader();
    return wire::decodeWholeList<wire::RouteDto>(r, "routes");
}

std::optional<wire::RouteDto> route(const std::string &id)
{
    for (const auto &r : routes())
        if (r.id == id)
            return r;
    return std::nullopt;
}

std::string routeId(const Reply &added)
{
    expectOk(added);
    auto r = added.reader();
    return r.readText();
}

Reply setEnabled(const std::string &id, bool on)
{
    wire::Writer w;
    w.writeText(id);
    w.writeBool(on);
    return EngineCaller::call(FunctionId::SetRouteEnabled, w);
}

std::string publish()
{
    const Reply published = callWithPort(FunctionId::PublishSource, "Tonoscope");
    expectOk(published);
    auto r = published.reader();
    return r.readText();
}

const wire::PortInfoDto *find(const std::vector<wire::PortInfoDto> &ports, const std::string &id)
{
    for (const auto &p : ports)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Waits until the route is off; gives how long that took.
std::optional<std::chrono::milliseconds> awaitHalt(const std::string &id, std::chrono::milliseconds timeout)
{
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < timeout) {
        if (const auto r = route(id); r && !r->enabled)
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

std::size_t eventsSince(std::uint64_t since)
{
    return lastEvents(since, 100000).size();
}

} // namespace

TEST_F(JackEngine, OwnPortsAreNamedApartInTheListsAndInJack)
{
    const auto first = createLoopback("Tonoscope");
    const auto second = createLoopback("Tonoscope");
    const std::string source = publish();
    const auto inputs = listInputs();
    const auto outputs = listOutputs();

    struct Expected {
        const std::vector<wire::PortInfoDto> *list;
        std::string id;
        std::string name;
        std::string_view role;
    };
    const Expected cases[] = {
        {&inputs, first.firstId, "Tonoscope", wire::portRoleLoopback},
        {&outputs, first.secondId, "Tonoscope", wire::portRoleLoopback},
        {&inputs, second.firstId, "Tonoscope 2", wire::portRoleLoopback},
        {&outputs, second.secondId, "Tonoscope 2", wire::portRoleLoopback},
        {&inputs, source, "Tonoscope", wire::portRoleSource},
        {&outputs, source, "Tonoscope", wire::portRoleSource},
    };
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.id);
        const wire::PortInfoDto *port = find(*c.list, c.id);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->name, c.name);
        EXPECT_EQ(port->role, c.role);
        EXPECT_TRUE(port->isVirtual);
    }
    // Other programs see JACK's names: the source under the name asked for, each side of a
    // loopback under its loopback's name and its direction.
    EXPECT_EQ(systemName(source).substr(systemName(source).find(':') + 1), "Tonoscope");
    for (const auto &[id, shortName] : {std::pair{first.firstId, "Tonoscope out"}, {first.secondId, "Tonoscope in"},
                                        {second.firstId, "Tonoscope 2 out"}, {second.secondId, "Tonoscope 2 in"}}) {
        const std::string full = systemName(id);
        EXPECT_EQ(full.substr(full.find(':') + 1), shortName) << jackGraph();
    }
    // A peer's port keeps the name JACK gives it and has no role.
    PeerProcess dump({"jack_midi_dump", "Tonoscope-peer"});
    ASSERT_TRUE(waitForPort(false, "jack:Tonoscope-peer:input"));
    const auto withPeer = listOutputs();
    const wire::PortInfoDto *peer = find(withPeer, "jack:Tonoscope-peer:input");
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->name, "Tonoscope-peer:input");
    EXPECT_EQ(peer->role, "");

    // The lowest free number is taken again.
    expectOk(callWithPort(FunctionId::RemoveLoopback, first.firstId));
    const auto again = createLoopback("Tonoscope");
    const auto withAgain = listInputs();
    const wire::PortInfoDto *back = find(withAgain, again.firstId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "Tonoscope");
    const auto third = createLoopback("Tonoscope");
    const auto withThird = listInputs();
    ASSERT_NE(find(withThird, third.firstId), nullptr);
    EXPECT_EQ(find(withThird, third.firstId)->name, "Tonoscope 3");

    for (const auto &pair : {again, second, third})
        expectOk(callWithPort(FunctionId::RemoveLoopback, pair.firstId));
    expectOk(callWithPort(FunctionId::UnpublishSource, source));
}

TEST_F(JackEngine, ARouteFedBackThroughAJackConnectionIsSwitchedOffWithItsReason)
{
    // A loopback's input routed to the published source, and the source wired back into the
    // loopback by jack_connect: one note would go round once a cycle for ever.
    const auto pair = createLoopback("Tonoscope");
    const std::string source = publish();
    expectOk(callWithPort(FunctionId::ConnectInput, pair.firstId));
    const std::string id = routeId(addRoute(pair.firstId, source));
    expectOk(send(pair.secondId, {0x90, 0x3c, 0x64}));

    const std::uint64_t since = newestSeq();
    PeerProcess wire({"jack_connect", systemName(source), systemName(pair.secondId)});
    ASSERT_EQ(wire.wait(5000), 0) << jackGraph();
    expectOk(send(pair.secondId, {0x90, 0x3e, 0x64}));
    const auto took = awaitHalt(id, 1s);
    ASSERT_TRUE(took.has_value()) << "the route still forwards after 1 s; " << eventsSince(since) << " messages\n"
                                  << jackGraph();
    std::printf("[ figure ] feedback through a JACK connection stopped %lld ms after jack_connect returned\n",
                static_cast<long long>(took->count()));
    EXPECT_EQ(route(id)->haltReason, wire::routeHaltFeedback);

    // Nothing goes round any more.
    std::this_thread::sleep_for(200ms);
    const std::size_t settled = eventsSince(since);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(eventsSince(since), settled);
    EXPECT_LT(settled, 200u);

    // While the wire is there the route cannot be switched on, nor made again.
    const std::string refused = setEnabled(id, true).errorText();
    const auto refusal = wire::readRefusal(refused);
    ASSERT_TRUE(refusal.has_value()) << refused;
    EXPECT_EQ(refusal->kind, wire::RefusalKind::routeLoop);
    expectOk(callWithPort(FunctionId::RemoveRoute, id));
    const auto again = wire::readRefusal(addRoute(pair.firstId, source).errorText());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->kind, wire::RefusalKind::routeLoop);
    EXPECT_EQ(again->value("from"), pair.firstId);
    EXPECT_EQ(again->value("to"), source);

    // Without it the route is an ordinary one again.
    PeerProcess unwire({"jack_disconnect", systemName(source), systemName(pair.secondId)});
    ASSERT_EQ(unwire.wait(5000), 0) << jackGraph();
    const std::string fresh = routeId(addRoute(pair.firstId, source));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(route(fresh)->enabled);
    EXPECT_EQ(route(fresh)->haltReason, "");

    expectOk(callWithPort(FunctionId::RemoveRoute, fresh));
    expectOk(callWithPort(FunctionId::DisconnectInput, pair.firstId));
    expectOk(callWithPort(FunctionId::RemoveLoopback, pair.firstId));
    expectOk(callWithPort(FunctionId::UnpublishSource, source));
}

TEST_F(JackEngine, ARouteThroughAPeerThatEchoesIsStoppedWhenItsMessagesKeepComingBack)
{
    // A peer that sends on whatever it receives: JACK's graph shows no way back, only the
    // messages themselves do.
    PeerProcess echo({"/usr/bin/python3", peerScript(), "echo", "echoPeer", "30"});
    ASSERT_TRUE(waitForOutput(echo, "ready"));
    ASSERT_TRUE(waitForPort(true, "jack:echoPeer-out:out"));
    ASSERT_TRUE(waitForPort(false, "jack:echoPeer-in:in"));
    const std::string id = routeId(addRoute("jack:echoPeer-out:out", "jack:echoPeer-in:in"));
    const auto start = std::chrono::steady_clock::now();
    expectOk(send("jack:echoPeer-in:in", {0x90, 0x40, 0x50}));
    const auto took = awaitHalt(id, 5s);
    ASSERT_TRUE(took.has_value()) << "the route was not stopped within 5 s; " << echo.stop() << " "
                                  << echo.output();
    std::printf("[ figure ] a loop through an echoing peer stopped %lld ms after the first note\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                        .count()));
    EXPECT_EQ(route(id)->haltReason, wire::routeHaltFeedback);
    expectOk(callWithPort(FunctionId::RemoveRoute, id));
}

TEST_F(JackEngine, ARouteCarryingAPeersSteadyStreamIsNotMistakenForALoop)
{
    // jack_midiseq repeats the same Note On and Note Off twenty times a second, as a fast
    // hi-hat would; the stream never comes back, so the route stays on.
    PeerProcess seq({"jack_midiseq", "seqSteady", "2400", "0", "60", "600"});
    PeerProcess dump({"jack_midi_dump", "dumpSteady"});
    ASSERT_TRUE(waitForPort(true, "jack:seqSteady:out"));
    ASSERT_TRUE(waitForPort(false, "jack:dumpSteady:input"));
    const std::string id = routeId(addRoute("jack:seqSteady:out", "jack:dumpSteady:input"));
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(route(id)->enabled);
    EXPECT_EQ(route(id)->haltReason, "");
    expectOk(callWithPort(FunctionId::RemoveRoute, id));
}
