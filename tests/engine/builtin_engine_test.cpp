// Every engine operation through the C ABI on the builtin backend: encoded arguments
// in, decoded replies out, real recorder and control threads in between.
#include "engine_caller.h"

#include <tonoscope/wire/refusals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace tonoscope;
using namespace tonoscope::test;
using wire::FunctionId;
using Bytes = std::vector<std::uint8_t>;

namespace {

class BuiltinEngine : public testing::Test {
protected:
    // Each suite selects its backend once, before its first test; later tests in the suite share
    // that engine and any state it still holds, such as sequence numbers and the contents of the
    // event buffer.
    static void SetUpTestSuite() { EngineCaller::useBackend("builtin"); }

    // A loopback pair with its receiving side connected, removed after the test.
    wire::LoopbackDto openLoopback()
    {
        // The pair's firstId is an input and its secondId is an output of the same name, as the
        // listing test shows. Connecting the input lets the engine record what arrives. Connecting
        // the output lets sends go out through the pair.
        const auto pair = createLoopback("Tonoscope");
        expectOk(callWithPort(FunctionId::ConnectInput, pair.firstId));
        expectOk(callWithPort(FunctionId::ConnectOutput, pair.secondId));
        // Only the input id is kept, because RemoveLoopback takes the input id and removes the
        // whole pair. Passing the output id is refused with "not the input".
        _loopbacks.push_back(pair.firstId);
        return pair;
    }

    // Every recorded pair must still exist when the test ends, or expectOk fails here. Tests that
    // remove a pair themselves create it with createLoopback instead of openLoopback.
    void TearDown() override
    {
        for (const auto &id : _loopbacks)
            expectOk(callWithPort(FunctionId::RemoveLoopback, id));
    }

    // These are the input ids of pairs this test made, in the order they were opened, waiting to
    // be removed in TearDown.
    std::vector<std::string> _loopbacks;
};

// A port counts as listed only when its id, its name and its virtual flag all match. A real port
// with the same id and name does not count.
bool listed(const std::vector<wire::PortInfoDto> &ports, const std::string &id, const std::string &name)
{
    return std::any_of(ports.begin(), ports.end(),
                       [&](const auto &p) { return p.id == id && p.name == name && p.isVirtual; });
}

} // namespace

TEST_F(BuiltinEngine, InterfaceHashIsTheConfiguredValue)
{
    // The macro is cast to the function's 32-bit width, so the two values are compared as
    // equal-sized integers.
    EXPECT_EQ(tonoscope_engine_interface_hash(), static_cast<std::int32_t>(TONOSCOPE_ENGINE_INTERFACE_HASH));
}

TEST_F(BuiltinEngine, SupportsLoopback)
{
    const Reply reply = EngineCaller::call(FunctionId::SupportsLoopback);
    expectOk(reply);
    // The reply carries one byte, and 1 is the answer that the backend supports loopback pairs.
    EXPECT_EQ(reply.payload, Bytes{1});
}

TEST_F(BuiltinEngine, LoopbackPortsAreListedAndLeaveWithThePair)
{
    // This pair bypasses openLoopback, so TearDown does not remove it. The test removes it itself,
    // and a second removal must come back with a non-empty error text.
    const auto pair = createLoopback("Tonoscope");
    EXPECT_NE(pair.firstId, pair.secondId);
    EXPECT_TRUE(listed(listInputs(), pair.firstId, "Tonoscope"));
    EXPECT_TRUE(listed(listOutputs(), pair.secondId, "Tonoscope"));
    expectOk(callWithPort(FunctionId::RemoveLoopback, pair.firstId));
    EXPECT_FALSE(listed(listInputs(), pair.firstId, "Tonoscope"));
    EXPECT_FALSE(listed(listOutputs(), pair.secondId, "Tonoscope"));
    EXPECT_NE(callWithPort(FunctionId::RemoveLoopback, pair.firstId).errorText(), "");
}

TEST_F(BuiltinEngine, FurtherLoopbacksTakeTheLowestFreeNumberAndOwnPortsSayWhatTheyAre)
{
    // A base of its own, so pairs other tests leave behind cannot take the numbers.
    const auto name = [](const wire::LoopbackDto &pair) {
        // The name is looked up among the inputs by the pair's first id. The placeholder makes a
        // missing pair fail the name checks with readable output.
        for (const auto &p : listInputs())
            if (p.id == pair.firstId)
                return p.name;
        return std::string("(not listed)");
    };
    // Numbering: the first pair takes the bare name, and later ones take " 2", " 3" and so on.
    // Once b is removed, its number 2 is free, so d gets "Own 2" rather than "Own 4".
    const auto a = createLoopback("Own");
    const auto b = createLoopback("Own");
    const auto c = createLoopback("Own");
    EXPECT_EQ(name(a), "Own");
    EXPECT_EQ(name(b), "Own 2");
    EXPECT_EQ(name(c), "Own 3");
    expectOk(callWithPort(FunctionId::RemoveLoopback, b.firstId));
    const auto d = createLoopback("Own");
    EXPECT_EQ(name(d), "Own 2");

    // The reply's first text is the new source's id. Its port must keep the plain name "Own" even
    // though a loopback pair already carries that name.
    const Reply published = callWithPort(FunctionId::PublishSource, "Own");
    expectOk(published);
    auto r = published.reader();
    const std::string source = r.readText();
    // Both lists are scanned. A port with a non-empty role must be virtual, and a port with an
    // empty role must not be. Only the source and some ports of a and d are checked for a specific
    // role.
    for (const auto &ports : {listInputs(), listOutputs()}) {
        for (const auto &p : ports) {
            if (p.id == source) {
                EXPECT_EQ(p.name, "Own");
                EXPECT_EQ(p.role, wire::portRoleSource);
            } else if (p.id == a.firstId || p.id == a.secondId || p.id == d.secondId) {
                EXPECT_EQ(p.role, wire::portRoleLoopback) << p.id;
            }
            EXPECT_EQ(p.isVirtual, !p.role.empty()) << p.id;
        }
    }
    // Cleanup is done by hand because these pairs were not opened through openLoopback. b was
    // already removed above.
    expectOk(callWithPort(FunctionId::UnpublishSource, source));
    for (const auto &pair : {a, c, d})
        expectOk(callWithPort(FunctionId::RemoveLoopback, pair.firstId));
}

// The engine writes its refusals from the templates the app reads them back with; a
// text changed on one side only would leave the user with the engine's English.
TEST_F(BuiltinEngine, RefusalsReadBackWithTheirKindAndPorts)
{
    // Both pairs come from openLoopback, so they are removed after the test. The route a→b added
    // next is what the duplicate and loop cases collide with.
    const auto a = openLoopback();
    const auto b = openLoopback();
    expectOk(addRoute(a.firstId, b.secondId));
    // 300 × 1024 = 307200 bytes, framed by F0 and F7, so the message is well formed and is refused
    // only for its size. The expected "size" value is "307200".
    Bytes big(300 * 1024, 1);
    big.front() = 0xF0;
    big.back() = 0xF7;
    struct Case {
        const char *name;
        std::function<Reply()> call;
        wire::RefusalKind kind;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const std::vector<Case> cases{
        {"duplicate route", [&] { return addRoute(a.firstId, b.secondId); }, wire::RefusalKind::routeExists,
         {{"from", a.firstId}, {"to", b.secondId}}},
        {"loop", [&] { return addRoute(b.firstId, a.secondId); }, wire::RefusalKind::routeLoop,
         {{"from", b.firstId}, {"to", a.secondId}}},
        {"route from nowhere", [&] { return addRoute("jack:gone:out", b.secondId); }, wire::RefusalKind::unknownInput,
         {{"port", "jack:gone:out"}}},
        {"route to nowhere", [&] { return addRoute(a.firstId, "nowhere 'quoted'"); },
         wire::RefusalKind::unknownOutput, {{"port", "nowhere 'quoted'"}}},
        {"connect unknown", [&] { return callWithPort(FunctionId::ConnectInput, "none"); },
         wire::RefusalKind::unknownInput, {{"port", "none"}}},
        {"send to unknown", [&] { return send("none", {0xF8}); }, wire::RefusalKind::unknownOutput,
         {{"port", "none"}}},
        {"too long", [&] { return send(a.secondId, big); }, wire::RefusalKind::tooLong,
         {{"size", std::to_string(big.size())}, {"system", "builtin"}}},
    };
    // Each reply's error text must parse back into a refusal of the expected kind, with each named
    // value intact. The port "nowhere 'quoted'" checks that quotes inside a port id survive the
    // round trip.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.call().errorText();
        const auto refusal = wire::readRefusal(text);
        ASSERT_TRUE(refusal.has_value()) << text;
        EXPECT_EQ(refusal->kind, c.kind) << text;
        for (const auto &[key, value] : c.values)
            EXPECT_EQ(refusal->value(key), value) << key << " in " << text;
    }
    // Texts that are no refusal of these kinds are left alone.
    EXPECT_FALSE(wire::readRefusal(callWithPort(FunctionId::DisconnectInput, "none").errorText()).has_value());
    EXPECT_FALSE(wire::readRefusal("unknown input port ''").has_value());
}

// Empty optionals mark fields that the recorder leaves unset for a kind. In these cases note and
// velocity are set only for note on and note off.
struct KindCase {
    Bytes bytes;
    const char *kind;
    std::optional<std::uint8_t> channel, note, velocity;
};

TEST_F(BuiltinEngine, RecordsEveryKindWithItsFields)
{
    const auto pair = openLoopback();
    // The status byte's low nibble is the channel: 0x93 gives channel 3 and 0xBF gives channel 15.
    // Messages with an F status carry no channel.
    const std::vector<KindCase> cases{
        {{0x93, 60, 100}, "note_on", 3, 60, 100},
        {{0x83, 60, 0}, "note_off", 3, 60, 0},
        {{0xA1, 61, 5}, "poly_aftertouch", 1, {}, {}},
        {{0xBF, 7, 127}, "control_change", 15, {}, {}},
        {{0xC0, 5}, "program_change", 0, {}, {}},
        {{0xD2, 9}, "channel_pressure", 2, {}, {}},
        {{0xE0, 0, 64}, "pitch_bend", 0, {}, {}},
        {{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, "sysex", {}, {}, {}},
        {{0xF1, 0x21}, "mtc_quarter_frame", {}, {}, {}},
        {{0xF2, 1, 2}, "song_position", {}, {}, {}},
        {{0xF3, 4}, "song_select", {}, {}, {}},
        {{0xF6}, "tune_request", {}, {}, {}},
        {{0xF8}, "clock", {}, {}, {}},
        {{0xFA}, "start", {}, {}, {}},
        {{0xFB}, "continue", {}, {}, {}},
        {{0xFC}, "stop", {}, {}, {}},
        {{0xFE}, "active_sensing", {}, {}, {}},
        {{0xFF}, "reset", {}, {}, {}},
    };
    // Everything recorded after this number belongs to this test. The sequence check below needs
    // these cases to be the only events recorded, numbered since+1, since+2 and so on in send
    // order.
    const std::uint64_t since = newestSeq();
    for (const auto &c : cases)
        expectOk(send(pair.secondId, c.bytes));
    // Events come back oldest first, so index i pairs with the i-th case sent.
    const auto events = waitForEvents(since, cases.size());
    ASSERT_EQ(events.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(events[i].kind, cases[i].kind);
        EXPECT_EQ(events[i].channel, cases[i].channel);
        EXPECT_EQ(events[i].note, cases[i].note);
        EXPECT_EQ(events[i].velocity, cases[i].velocity);
        EXPECT_EQ(events[i].raw, cases[i].bytes);
        EXPECT_EQ(events[i].source, pair.firstId);
        // An event recorded on an input has an empty destination, and its source is the pair's
        // input id.
        EXPECT_EQ(events[i].destination, "");
        EXPECT_EQ(events[i].seq, since + 1 + i);
    }
}

TEST_F(BuiltinEngine, A70000ByteSysexArrivesWhole)
{
    const auto pair = openLoopback();
    // 70000 is more than 65535, so the message is longer than any 16-bit length can express. Every
    // byte must still come back unchanged in one event.
    Bytes sysex(70000, 0x55);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    const std::uint64_t since = newestSeq();
    expectOk(send(pair.secondId, sysex));
    const auto events = waitForEvents(since, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, "sysex");
    EXPECT_EQ(events[0].raw, sysex);
}

TEST_F(BuiltinEngine, SequenceNumbersKeepGrowingAcrossClear)
{
    const auto pair = openLoopback();
    const std::uint64_t since = newestSeq();
    expectOk(send(pair.secondId, {0xF8}));
    const auto first = waitForEvents(since, 1);
    ASSERT_EQ(first.size(), 1u);
    const std::uint64_t before = first[0].seq;
    // ClearEvents replies with a count of the events it removed, and at least the clock just sent
    // is among them.
    const Reply cleared = EngineCaller::call(FunctionId::ClearEvents);
    expectOk(cleared);
    auto r = cleared.reader();
    EXPECT_GE(r.readU64(), 1u);
    // An empty read from 0 shows that the buffer really is empty. Because of that,
    // waitForEvents(0, 1) below can only see the new event.
    EXPECT_TRUE(lastEvents(0, 50).empty());
    expectOk(send(pair.secondId, {0xFA}));
    const auto after = waitForEvents(0, 1);
    ASSERT_EQ(after.size(), 1u);
    // Sequence numbers continue after the clear instead of restarting: a Start sent after a clock
    // whose number was n is recorded as n+1.
    EXPECT_EQ(after[0].seq, before + 1);
}

// Paging reads the events newer than a cursor, oldest first, with at most 50 per page. The 120
// events come back as pages of 50, 50 and 20, and then an empty page ends the loop.
TEST_F(BuiltinEngine, PagingWithSinceLosesNothingAndGivesTheOldestFirst)
{
    const auto pair = openLoopback();
    const std::uint64_t since = newestSeq();
    for (int i = 0; i < 120; ++i)
        expectOk(send(pair.secondId, {0xB0, 1, static_cast<std::uint8_t>(i)}));
    // The return value is ignored; the call only waits until all 120 events are recorded before
    // paging starts.
    waitForEvents(since, 120);
    std::uint64_t cursor = since;
    std::vector<int> values;
    for (;;) {
        const auto page = lastEvents(cursor, 50);
        if (page.empty())
            break;
        EXPECT_LE(page.size(), 50u);
        for (const auto &e : page)
            values.push_back(e.raw[2]);
        cursor = page.back().seq;
    }
    ASSERT_EQ(values.size(), 120u);
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(values[i], i);
    EXPECT_TRUE(lastEvents(cursor, 50).empty());
    // A cursor at the maximum value and a page size of 0 must both give an empty page, not an
    // error or the whole buffer.
    EXPECT_TRUE(lastEvents(std::numeric_limits<std::uint64_t>::max(), 50).empty());
    EXPECT_TRUE(lastEvents(since, 0).empty());
}

TEST_F(BuiltinEngine, DeltaIsPerSourceAndPerClockForClocks)
{
    // Clock, control change, clock, spaced about 30 ms apart. The control change's delta runs from
    // the previous event of its source, about 30 ms. The second clock's delta runs from the
    // previous clock, about 60 ms, not from the control change.
    const auto pair = openLoopback();
    const std::uint64_t since = newestSeq();
    expectOk(send(pair.secondId, {0xF8}));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    expectOk(send(pair.secondId, {0xB0, 1, 1}));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    expectOk(send(pair.secondId, {0xF8}));
    const auto events = waitForEvents(since, 3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_GE(events[1].deltaMs, 25.0);
    EXPECT_LT(events[1].deltaMs, events[2].deltaMs);
    EXPECT_GE(events[2].deltaMs, 55.0);
}

TEST_F(BuiltinEngine, StatsActiveNotesAndPanic)
{
    const auto pair = openLoopback();
    // The snapshot taken before sending lets the test compare counts, because earlier tests may
    // already have added to the totals.
    const auto before = stats();
    const std::uint64_t since = newestSeq();
    expectOk(send(pair.secondId, {0x90, 60, 100}));
    expectOk(send(pair.secondId, {0x91, 64, 90}));
    // The third Note On still counts as a note_on kind (+3 below), but it leaves no active note,
    // so only two notes are active.
    expectOk(send(pair.secondId, {0x92, 67, 0})); // velocity 0 ends, never starts, a note
    waitForEvents(since, 3);
    auto notes = activeNotes();
    // The test sorts by channel because the order of activeNotes is not part of the contract.
    std::sort(notes.begin(), notes.end(), [](auto a, auto b) { return a.channel < b.channel; });
    EXPECT_EQ(notes, (std::vector<wire::NoteDto>{{0, 60}, {1, 64}}));
    const auto after = stats();
    EXPECT_EQ(after.received, before.received + 3);
    EXPECT_EQ(after.notes, 2u);
    const auto count = [](const wire::StatsDto &s, const std::string &kind) {
        for (const auto &k : s.kinds)
            if (k.kind == kind)
                return k.count;
        return std::uint64_t{0};
    };
    EXPECT_EQ(count(after, "note_on"), count(before, "note_on") + 3);

    wire::Writer flag;
    // Panic takes one boolean argument; the malformed "panic_without_flag" case shows that leaving
    // it out is refused.
    flag.writeBool(false);
    const Reply panic = EngineCaller::call(FunctionId::Panic, flag);
    expectOk(panic);
    auto r = panic.reader();
    EXPECT_EQ(r.readU32(), 2u); // two notes, one output
    // The Note Offs go out through the connected output and loop back into the pair's input, so
    // they are recorded right after the three notes.
    const auto offs = waitForEvents(since + 3, 2);
    ASSERT_EQ(offs.size(), 2u);
    EXPECT_EQ(offs[0].kind, "note_off");
    EXPECT_TRUE(activeNotes().empty());
    EXPECT_EQ(stats().notes, 0u);
}

TEST_F(BuiltinEngine, PanicWithNoOutputKeepsTheNotesItCouldNotEnd)
{
    // Notes arrive through a pair that then goes: no output is left to send Note Off to.
    const auto gone = createLoopback("Tonoscope");
    expectOk(callWithPort(FunctionId::ConnectInput, gone.firstId));
    const std::uint64_t since = newestSeq();
    expectOk(send(gone.secondId, {0x90, 62, 100}));
    expectOk(send(gone.secondId, {0x95, 70, 90}));
    waitForEvents(since, 2);
    expectOk(callWithPort(FunctionId::RemoveLoopback, gone.firstId));

    // This helper sends Panic with the flag false and returns the count from the reply. The test
    // uses it twice, before and after an output exists again.
    const auto panic = [] {
        wire::Writer flag;
        flag.writeBool(false);
        const Reply reply = EngineCaller::call(FunctionId::Panic, flag);
        expectOk(reply);
        auto r = reply.reader();
        return r.readU32();
    };
    // With no output left, Panic sends nothing, reports 0, and the notes it could not end stay
    // active.
    EXPECT_EQ(panic(), 0u);
    auto notes = activeNotes();
    std::sort(notes.begin(), notes.end(), [](auto a, auto b) { return a.channel < b.channel; });
    EXPECT_EQ(notes, (std::vector<wire::NoteDto>{{0, 62}, {5, 70}})) << "nothing was sent, so nothing ended";

    // With an output again, the same panic ends them.
    openLoopback();
    // A fresh pair supplies one output, so the two notes still held are ended: the count is 2.
    EXPECT_EQ(panic(), 2u);
    EXPECT_TRUE(activeNotes().empty());
}

TEST_F(BuiltinEngine, RouteOptionsTravelWithTheRouteAndChangeInPlace)
{
    const auto a = openLoopback();
    const auto b = openLoopback();
    // channels is a bit mask: 0x000F lets channels 0 to 3 through. toChannel 10 maps to status
    // 0x99, so it counts from 1. Only notes pass.
    const wire::RouteOptionsDto drums{.types = wire::routeNotes, .channels = 0x000F, .toChannel = 10};
    const Reply added = addRouteWithOptions(a.firstId, b.secondId, 12, drums);
    expectOk(added);
    auto r = added.reader();
    // The route id read here is used later to change the route and to remove it.
    const std::string routeId = r.readText();

    const auto listed = [] {
        const Reply routes = EngineCaller::call(FunctionId::ListRoutes);
        auto rr = routes.reader();
        return wire::decodeWholeList<wire::RouteDto>(rr, "routes");
    };
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed()[0].options, drums);
    EXPECT_EQ(listed()[0].transpose, 12);

    // What arrives on b: the note moved to channel 10 and up an octave; the CC and the
    // note on channel 5 stay behind, the SysEx is not a note and stays behind too.
    const auto forwarded = [&](const std::vector<Bytes> &messages) {
        // The helper waits for twice as many events as it sent, giving up after 400 ms, because
        // dropped messages never reach b. It keeps only the events recorded on b's input.
        const std::uint64_t since = newestSeq();
        for (const Bytes &m : messages)
            expectOk(send(a.secondId, m));
        std::vector<Bytes> onB;
        for (const auto &e : waitForEvents(since, messages.size() * 2, std::chrono::milliseconds(400)))
            if (e.source == b.firstId)
                onB.push_back(e.raw);
        return onB;
    };
    // 0x91 60 99 is on channel 1, inside the mask, so it is transposed by +12 to 72 and moved to
    // 0x99. 0x94 is on channel 4, outside the mask, so it is dropped.
    EXPECT_EQ(forwarded({{0xB0, 7, 1}, {0x94, 60, 1}, {0xF0, 1, 0xF7}, {0x91, 60, 99}}),
              (std::vector<Bytes>{{0x99, 72, 99}}));

    // Changed in place: same id, same position, new behaviour at once.
    const wire::RouteOptionsDto halfVelocity{.velocityMode = wire::RouteVelocity::percent, .velocity = 50};
    // The call replaces the transpose with 0 and the options with the new ones. Default options
    // let a control change through, and percent 50 turns velocity 100 into 50.
    expectOk(setRouteTransform(routeId, 0, halfVelocity));
    ASSERT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed()[0].id, routeId);
    EXPECT_EQ(listed()[0].options, halfVelocity);
    EXPECT_EQ(forwarded({{0x90, 60, 100}, {0xB0, 7, 1}}), (std::vector<Bytes>{{0x90, 60, 50}, {0xB0, 7, 1}}));

    // Values out of range are refused and change nothing.
    struct Refused {
        std::int32_t transpose;
        wire::RouteOptionsDto options;
        const char *text;
    };
    // Accepted ranges: transpose −48 to 48, fixed velocity 1 to 127, percent velocity up to 200.
    // The range text is expected even for adding b to a, which would also close a loop.
    for (const Refused &c : {Refused{49, {}, "-48..48"}, Refused{-49, {}, "-48..48"},
                             Refused{0, {.velocityMode = wire::RouteVelocity::fixed, .velocity = 0}, "1..127"},
                             Refused{0, {.velocityMode = wire::RouteVelocity::fixed, .velocity = 128}, "1..127"},
                             Refused{0, {.velocityMode = wire::RouteVelocity::percent, .velocity = 201}, "1..200"}}) {
        EXPECT_NE(setRouteTransform(routeId, c.transpose, c.options).errorText().find(c.text), std::string::npos)
            << c.text;
        EXPECT_NE(addRouteWithOptions(b.firstId, a.secondId, c.transpose, c.options).errorText().find(c.text),
                  std::string::npos)
            << c.text;
    }
    // After every refusal the single route still has the half-velocity options set above.
    EXPECT_EQ(listed().size(), 1u);
    EXPECT_EQ(listed()[0].options, halfVelocity);
    EXPECT_NE(setRouteTransform("route-999", 0, {}).errorText().find("unknown route"), std::string::npos);
    expectOk(callWithPort(FunctionId::RemoveRoute, routeId));
}

TEST_F(BuiltinEngine, RoutesForwardTransposeFilterAndRefuseLoops)
{
    const auto a = openLoopback();
    const auto b = openLoopback();
    // Transpose 12, with 0xF8 as a status this route does not carry. The list below shows these
    // two values stored as the route's transpose and its byte list.
    const Reply added = addRoute(a.firstId, b.secondId, 12, {0xF8});
    expectOk(added);
    auto r = added.reader();
    const std::string routeId = r.readText();

    EXPECT_NE(addRoute(a.firstId, b.secondId).errorText().find("already exists"), std::string::npos);
    EXPECT_NE(addRoute(b.firstId, a.secondId).errorText().find("loop"), std::string::npos);
    // A route from a pair's output back into that same pair's own input is also refused as a loop.
    EXPECT_NE(addRoute(a.firstId, a.secondId).errorText().find("loop"), std::string::npos);
    EXPECT_NE(addRoute("nope", b.secondId).errorText().find("unknown input"), std::string::npos);
    EXPECT_NE(addRoute(a.firstId, "nope").errorText().find("unknown output"), std::string::npos);

    const Reply routes = EngineCaller::call(FunctionId::ListRoutes);
    auto rr = routes.reader();
    const auto list = wire::decodeWholeList<wire::RouteDto>(rr, "routes");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (wire::RouteDto{routeId, a.firstId, b.secondId, true, 12, {0xF8}, {}}));

    std::uint64_t since = newestSeq();
    expectOk(send(a.secondId, {0xF8}));
    expectOk(send(a.secondId, {0x90, 60, 1}));
    // Three events are expected: the clock and the note on a, and only the note on b. The clock is
    // held back by the route's byte list, and the note arrives up 12, from 60 to 72.
    auto events = waitForEvents(since, 3);
    ASSERT_EQ(events.size(), 3u);
    const auto onB = std::find_if(events.begin(), events.end(), [&](const auto &e) { return e.source == b.firstId; });
    ASSERT_NE(onB, events.end());
    EXPECT_EQ(onB->raw, (Bytes{0x90, 72, 1}));

    // SetRouteEnabled reads the route id as text, then the new state as a boolean.
    wire::Writer off;
    off.writeText(routeId);
    off.writeBool(false);
    expectOk(EngineCaller::call(FunctionId::SetRouteEnabled, off));
    since = newestSeq();
    expectOk(send(a.secondId, {0x80, 60, 0}));
    // The test asks for 2 events but caps the wait at 300 ms. Only a's own event may arrive,
    // because the disabled route forwards nothing.
    events = waitForEvents(since, 2, std::chrono::milliseconds(300));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source, a.firstId);

    expectOk(callWithPort(FunctionId::RemoveRoute, routeId));
    EXPECT_NE(callWithPort(FunctionId::RemoveRoute, routeId).errorText().find("unknown route"), std::string::npos);
}

TEST_F(BuiltinEngine, PublishedSourceIsAnOutputOthersReceiveFrom)
{
    // A published source is one port id that shows up both as an output to send to and as an input
    // to record from.
    const Reply published = callWithPort(FunctionId::PublishSource, "Tonoscope");
    expectOk(published);
    auto r = published.reader();
    const std::string id = r.readText();
    EXPECT_TRUE(listed(listOutputs(), id, "Tonoscope"));
    EXPECT_TRUE(listed(listInputs(), id, "Tonoscope"));
    expectOk(callWithPort(FunctionId::ConnectInput, id));
    const std::uint64_t since = newestSeq();
    expectOk(send(id, {0xC5, 3}));
    const auto events = waitForEvents(since, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].raw, (Bytes{0xC5, 3}));
    expectOk(callWithPort(FunctionId::UnpublishSource, id));
    EXPECT_FALSE(listed(listOutputs(), id, "Tonoscope"));
    EXPECT_FALSE(listed(listInputs(), id, "Tonoscope"));
    // Once unpublished, the id is unknown, so unpublishing it again must return an error text.
    EXPECT_NE(callWithPort(FunctionId::UnpublishSource, id).errorText(), "");
}

TEST_F(BuiltinEngine, SendToAListedOutputNobodyConnectedOpensItOnFirstUse)
{
    // The output side is never connected, so the first send has to open it. The input id is
    // recorded for teardown by hand.
    const auto pair = createLoopback("Tonoscope");
    _loopbacks.push_back(pair.firstId);
    expectOk(callWithPort(FunctionId::ConnectInput, pair.firstId));
    const std::uint64_t since = newestSeq();
    expectOk(send(pair.secondId, {0x93, 60, 90}));
    expectOk(send(pair.secondId, {0x83, 60, 0}));
    const auto events = waitForEvents(since, 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].raw, (Bytes{0x93, 60, 90}));
    EXPECT_EQ(events[1].source, pair.firstId);
    // The output a send opened is let go like a connected one, once.
    expectOk(callWithPort(FunctionId::DisconnectOutput, pair.secondId));
    // Disconnecting the output a send had opened works once. The second attempt is refused with
    // "not connected", just as it would be for an output opened by ConnectOutput.
    EXPECT_NE(callWithPort(FunctionId::DisconnectOutput, pair.secondId).errorText().find("not connected"),
              std::string::npos);
    // After the disconnect, a send opens the output again, and the clock still arrives.
    expectOk(send(pair.secondId, {0xF8}));
    EXPECT_EQ(waitForEvents(events.back().seq, 1).size(), 1u);
}

struct RefusedCall {
    const char *name;
    FunctionId id;
    // The arguments are built from the test's pair, so cases that need a real output can use its
    // second id.
    std::function<Bytes(const wire::LoopbackDto &)> args;
    const char *expected;
};

TEST_F(BuiltinEngine, RefusedOperationsAnswerWithATextAndChangeNothing)
{
    const auto pair = openLoopback();
    const auto text = [](const std::string &s) {
        wire::Writer w;
        w.writeText(s);
        return w.take();
    };
    // Send's encoding is the port id as text, followed by the message as a byte block.
    const auto sendArgs = [](const std::string &port, Bytes bytes) {
        wire::Writer w;
        w.writeText(port);
        w.writeBytes(bytes);
        return w.take();
    };
    const std::vector<RefusedCall> cases{
        {"connect unknown input", FunctionId::ConnectInput, [&](auto &) { return text("none"); }, "unknown input"},
        {"connect unknown output", FunctionId::ConnectOutput, [&](auto &) { return text("none"); }, "unknown output"},
        {"disconnect idle input", FunctionId::DisconnectInput, [&](auto &) { return text("none"); }, "not connected"},
        {"disconnect idle output", FunctionId::DisconnectOutput, [&](auto &) { return text("none"); }, "not connected"},
        {"send to unknown", FunctionId::Send, [&](auto &) { return sendArgs("none", {0xF8}); }, "unknown output"},
        {"send data byte first", FunctionId::Send, [&](auto &p) { return sendArgs(p.secondId, {0x40, 1}); },
         "status byte"},
        {"send empty", FunctionId::Send, [&](auto &p) { return sendArgs(p.secondId, {}); }, "empty"},
        {"send short note", FunctionId::Send, [&](auto &p) { return sendArgs(p.secondId, {0x90, 60}); }, "takes 3"},
        {"send open sysex", FunctionId::Send, [&](auto &p) { return sendArgs(p.secondId, {0xF0, 1, 2}); }, "F7"},
        {"send undefined status", FunctionId::Send, [&](auto &p) { return sendArgs(p.secondId, {0xF4}); },
         "not a message"},
        {"oversized sysex", FunctionId::Send,
         [&](auto &p) {
             Bytes big(300 * 1024, 1);
             big.front() = 0xF0;
             big.back() = 0xF7;
             return sendArgs(p.secondId, big);
         },
         "longer than"},
        {"remove unknown loopback", FunctionId::RemoveLoopback, [&](auto &) { return text("none"); }, "not the input"},
        {"remove loopback by output", FunctionId::RemoveLoopback, [&](auto &p) { return text(p.secondId); },
         "not the input"},
        {"unpublish unknown", FunctionId::UnpublishSource, [&](auto &) { return text("none"); }, "not a source"},
        {"set unknown route", FunctionId::SetRouteEnabled,
         [&](auto &) {
             wire::Writer w;
             w.writeText("route-x");
             w.writeBool(true);
             return w.take();
         },
         "unknown route"},
        {"loopback without name", FunctionId::CreateLoopback, [&](auto &) { return text(""); }, "needs a name"},
    };
    const std::uint64_t since = newestSeq();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // callRaw takes the numeric function id with arguments the test has already encoded,
        // skipping the typed helpers.
        const Reply reply = EngineCaller::callRaw(static_cast<std::int32_t>(c.id), c.args(pair));
        EXPECT_NE(reply.errorText().find(c.expected), std::string::npos);
    }
    // No refused call may record anything. In particular, no malformed send may reach the pair's
    // input.
    EXPECT_TRUE(lastEvents(since, 50).empty());
}

struct MalformedCall {
    const char *name;
    std::int32_t id;
    Bytes args;
    const char *expected;
};

class MalformedArguments : public testing::TestWithParam<MalformedCall> {
protected:
    static void SetUpTestSuite() { EngineCaller::useBackend("builtin"); }
};

TEST_P(MalformedArguments, AreAnsweredWithOneErrorNamingTheProblem)
{
    const auto &c = GetParam();
    // The call is dispatched on its own reply port so that the replies posted to that port can be
    // counted afterwards.
    const std::int64_t port = EngineCaller::dispatchAsync(c.id, c.args);
    const Reply reply = EngineCaller::awaitReply(port);
    const std::string text = reply.errorText();
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    // A later call on the same queue proves no second reply was posted for this port.
    expectOk(EngineCaller::call(FunctionId::SupportsLoopback));
    EXPECT_EQ(EngineCaller::replyCount(port), 1);
}

// Each case names its fault, gives a raw function id and hand-encoded argument bytes, and expects
// a fragment of the single error text. Id 4's expected text names connectInput.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedArguments,
    testing::Values(MalformedCall{"unused_id_9", 9, {}, "unknown function id 9"},
                    MalformedCall{"unused_id_20", 20, {}, "unknown function id 20"},
                    MalformedCall{"negative_id", -1, {}, "unknown function id -1"},
                    MalformedCall{"empty_port_text", 4, {}, "connectInput: malformed arguments"},
                    MalformedCall{"short_count", 4, {2, 0}, "too short"},
                    MalformedCall{"text_past_end", 4, {9, 0, 0, 0, 'a'}, "exceeds"},
                    MalformedCall{"negative_count", 18, {0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}, "negative count"},
                    MalformedCall{"bad_utf8", 15, {2, 0, 0, 0, 0xC3, 0x28}, "UTF-8"},
                    MalformedCall{"trailing_bytes", 11, {0}, "trailing"},
                    MalformedCall{"last_events_11_bytes", 10, {5, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0}, "too short"},
                    MalformedCall{"route_without_list", 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "too short"},
                    MalformedCall{"panic_without_flag", 14, {}, "panic"}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(BuiltinEngine, ALengthBeyondTheBufferIsRefusedNotRead)
{
    std::uint8_t *buffer = tonoscope_engine_buffer_alloc(4);
    std::fill(buffer, buffer + 4, 0);
    const std::int64_t port = 1'000'000;
    // The engine is told about more bytes than the 4 allocated here, and it must answer "does not
    // fit" without reading past the buffer.
    tonoscope_engine_dispatch(static_cast<std::int32_t>(FunctionId::ConnectInput), port, buffer, 4, 4096);
    EXPECT_NE(EngineCaller::awaitReply(port).errorText().find("does not fit"), std::string::npos);
    tonoscope_engine_dispatch(static_cast<std::int32_t>(FunctionId::ListInputPorts), port + 1, nullptr, 0, 0);
    // A well-formed call with no arguments, made right after the refusal, is still answered with
    // action 0, the same value the concurrent test expects for every reply.
    EXPECT_EQ(EngineCaller::awaitReply(port + 1).action, 0);
    // Asking for a negative size returns null instead of a buffer.
    EXPECT_EQ(tonoscope_engine_buffer_alloc(-1), nullptr);
}

TEST_F(BuiltinEngine, ConcurrentCallersEachGetExactlyOneReply)
{
    std::vector<std::int64_t> ports(400);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Thread t fills indices t, t+4, t+8 and so on, so each element of ports is written by
            // exactly one thread, with no locking needed.
            for (int i = t; i < 400; i += 4)
                ports[i] = EngineCaller::dispatchAsync(static_cast<std::int32_t>(FunctionId::Stats), {});
        });
    for (auto &th : threads)
        th.join();
    // Every port must get a reply with action 0. The later SupportsLoopback call then shows that
    // none of them got a second reply.
    for (const auto port : ports)
        EXPECT_EQ(EngineCaller::awaitReply(port).action, 0);
    expectOk(EngineCaller::call(FunctionId::SupportsLoopback));
    for (const auto port : ports)
        EXPECT_EQ(EngineCaller::replyCount(port), 1);
}
