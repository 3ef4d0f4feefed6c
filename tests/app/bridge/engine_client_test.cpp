/*
 * Runs the real engine behind EngineClient and checks its calls end to end. An unbound binding
 * fails at once, and a second bind or an interface hash mismatch is refused. A loopback carries
 * sent bytes back as recorded events, and routes, published sources and engine error texts pass
 * through. Many calls can be in flight at once, and a binding can be destroyed while its calls
 * wait. Event checks read only events after a sequence cursor taken before sending, so traffic
 * recorded earlier is not counted.
 */
#include "bridge_fixture.h"
#include "core/midi/engine_errors.h"

#include <QPointer>

#include <algorithm>

namespace {
// Gives the sequence number of the newest recorded event, or 0 when none are recorded, by asking
// for up to 1<<20 events after sequence 0 and taking the last one. Tests pass it as the `since`
// cursor.
std::int64_t lastSeq(EngineClient &client)
{
    const QList<RecordedEvent> events = awaitTask(client.lastEvents(0, 1 << 20));
    return events.isEmpty() ? 0 : events.last().seq;
}
} // namespace

TEST(EngineBindingTest, CallsBeforeBindingFailAtOnce)
{
    // This binding is never bound, so the call is refused by the binding itself with the
    // StateError text below.
    EngineBinding binding;
    EngineClient client(binding);
    try {
        awaitTask(client.listInputs());
        FAIL() << "an unbound client must fail";
    } catch (const StateError &error) {
        EXPECT_STREQ(error.what(), "binding not initialised");
    }
}

TEST(EngineBindingTest, SecondBindAndHashMismatchAreStateErrors)
{
    EngineBinding binding;
    binding.bind();
    EXPECT_THROW(binding.bind(), StateError);

    EngineBinding other;
    try {
        // Adding one makes the hash differ from the built one in every case, so the refusal path
        // is taken.
        other.bind(EngineBinding::builtInterfaceHash() + 1);
        FAIL() << "a different interface hash must be refused";
    } catch (const StateError &error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("out of sync"), std::string::npos) << text;
        // The message must contain the built hash as eight zero-padded lowercase hex digits: a
        // hash of 0x1a2b would appear as "00001a2b".
        EXPECT_NE(text.find(QStringLiteral("%1").arg(quint32(EngineBinding::builtInterfaceHash()), 8, 16, QLatin1Char('0')).toStdString()),
                  std::string::npos) << text;
    }
    EXPECT_FALSE(other.isBound());
}

TEST_F(BridgeTest, LoopbackCarriesMessagesAndTheRecordsConvert)
{
    // Taken before the loopback is opened, so every event the test sends has a larger sequence
    // number.
    const std::int64_t since = lastSeq(client);
    const Loop loop = openLoopback();
    const QList<PortInfo> inputs = awaitTask(client.listInputs());
    // The loopback's input is listed under the requested name and marked virtual.
    EXPECT_TRUE(inputs.contains(PortInfo{loop.input, QStringLiteral("Tonoscope"), true}));

    // Byte values are taken modulo 256: 0x164 leaves as 0x64.
    awaitTask(client.send({0x90, 0x3C, 0x164}, loop.output));
    awaitTask(client.send({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, loop.output));
    awaitTask(client.send({0xF8}, loop.output));

    // Waits for all three events, because the recorder runs on its own thread and a single read
    // right after sending could come back short.
    const QList<RecordedEvent> events = eventsAfter(since, 3);
    ASSERT_EQ(events.size(), 3);
    EXPECT_GT(events[0].seq, since);
    EXPECT_EQ(events[0].kind, "note_on");
    EXPECT_EQ(events[0].channel, 0);
    EXPECT_EQ(events[0].note, 0x3C);
    EXPECT_EQ(events[0].velocity, 0x64);
    EXPECT_EQ(events[0].raw, (std::vector<std::uint8_t>{0x90, 0x3C, 0x64}));
    EXPECT_EQ(events[0].source, loop.input.value);
    // A received event has no destination, so it is recorded as an empty string.
    EXPECT_EQ(events[0].destination, "");
    EXPECT_EQ(events[1].kind, "sysex");
    EXPECT_EQ(events[1].channel, std::nullopt);
    EXPECT_EQ(events[1].raw.size(), 6u);
    EXPECT_EQ(events[2].kind, "clock");
    EXPECT_EQ(events[2].note, std::nullopt);
    EXPECT_LT(events[0].seq, events[1].seq);

    // The cursor is exclusive: asking for events after the newest sequence number gives nothing.
    EXPECT_TRUE(awaitTask(client.lastEvents(events.last().seq, 50)).isEmpty());
    const QList<RecordedEvent> paged = awaitTask(client.lastEvents(since, 1));
    ASSERT_EQ(paged.size(), 1);
    EXPECT_EQ(paged[0].seq, events[0].seq) << "the oldest event after the cursor comes first";

    const EngineStats stats = awaitTask(client.stats());
    // Checked with "at least", since the counters can include traffic other than these three
    // messages.
    EXPECT_GE(stats.received, 3);
    EXPECT_GE(stats.notes, 1);
    EXPECT_TRUE(std::any_of(stats.kinds.begin(), stats.kinds.end(),
                            [](const KindCount &k) { return k.kind == "sysex" && k.count >= 1; }));
    // No Note Off was sent, so channel 0 note 0x3C is still active until panic, which reports at
    // least one note stopped.
    EXPECT_TRUE(awaitTask(client.activeNotes()).contains(ActiveNote{0, 0x3C}));
    EXPECT_GE(awaitTask(client.panic()), 1);
    EXPECT_FALSE(awaitTask(client.activeNotes()).contains(ActiveNote{0, 0x3C}));

    // Panic's Note Off comes back through the loopback; let it arrive before clearing.
    const QList<RecordedEvent> panicked = eventsAfter(events.last().seq, 1);
    ASSERT_TRUE(std::any_of(panicked.begin(), panicked.end(), [](const RecordedEvent &e) { return e.kind == "note_off"; }));
    awaitTask(client.clearEvents());
    EXPECT_TRUE(awaitTask(client.lastEvents(0, 50)).isEmpty());
    awaitTask(client.send({0xFE}, loop.output));
    const QList<RecordedEvent> after = eventsAfter(0, 1);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].kind, "active_sensing");
    // Clearing removes the recorded events but does not reset numbering: the next event still gets
    // a larger sequence number than anything before.
    EXPECT_GT(after[0].seq, events.last().seq) << "sequence numbers never restart";
}

TEST_F(BridgeTest, RoutesPublishedSourceAndEngineErrorTexts)
{
    const Loop first = openLoopback();
    const Loop second = openLoopback();
    EXPECT_TRUE(awaitTask(client.supportsLoopback()));

    // The route runs from the first pair's input to the second pair's output and starts enabled.
    const QString routeId = awaitTask(client.addRoute(first.input, second.output));
    QList<RouteInfo> routes = awaitTask(client.listRoutes());
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].id, routeId);
    EXPECT_EQ(routes[0].from, first.input);
    EXPECT_EQ(routes[0].to, second.output);
    EXPECT_TRUE(routes[0].enabled);
    awaitTask(client.setRouteEnabled(routeId, false));
    EXPECT_FALSE(awaitTask(client.listRoutes())[0].enabled);
    awaitTask(client.removeRoute(routeId));
    EXPECT_TRUE(awaitTask(client.listRoutes()).isEmpty());

    // A published source appears among the outputs as a virtual port with the given name, and
    // disappears again once unpublished.
    const PortId source = awaitTask(client.publishSource(QStringLiteral("Tonoscope")));
    EXPECT_TRUE(awaitTask(client.listOutputs()).contains(PortInfo{source, QStringLiteral("Tonoscope"), true}));
    awaitTask(client.unpublishSource(source));
    EXPECT_FALSE(awaitTask(client.listOutputs()).contains(PortInfo{source, QStringLiteral("Tonoscope"), true}));

    // Each failure carries the engine's own text as the error.
    const auto engineText = [](auto task) -> std::string {
        try {
            awaitTask(std::move(task));
        } catch (const EngineError &error) {
            return error.text().toStdString();
        }
        return "(no error)";
    };
    EXPECT_NE(engineText(client.connectInput(PortId{"no-such-port"})), "(no error)");
    EXPECT_NE(engineText(client.send({0x90, 1, 2}, PortId{"no-such-port"})), "(no error)");
    EXPECT_NE(engineText(client.removeRoute(QStringLiteral("no-such-route"))), "(no error)");
    EXPECT_NE(engineText(client.unpublishSource(PortId{"no-such-port"})), "(no error)");
    EXPECT_NE(engineText(client.removeLoopback(PortId{"no-such-port"})), "(no error)");
    // Comma expression: the first identical addRoute must succeed and its id is discarded; only
    // the second one, a duplicate, must fail.
    const std::string duplicate = (awaitTask(client.addRoute(first.input, second.output)),
                                   engineText(client.addRoute(first.input, second.output)));
    EXPECT_NE(duplicate, "(no error)");
}

TEST_F(BridgeTest, ConcurrentCallsAllComplete)
{
    const Loop loop = openLoopback();
    int finished = 0;
    std::vector<QCoro::Task<QList<PortInfo>>> lists;
    std::vector<QCoro::Task<>> sends;
    // All 80 tasks are created before any is awaited, so the calls are outstanding together. Each
    // send is a control change on controller 7 with value i.
    for (int i = 0; i < 40; ++i) {
        lists.push_back(client.listInputs());
        sends.push_back(client.send({0xB0, 7, i}, loop.output));
    }
    for (auto &task : lists) {
        // Never empty, because the loopback's input side exists while the test runs.
        EXPECT_FALSE(awaitTask(std::move(task)).isEmpty());
        ++finished;
    }
    for (auto &task : sends) {
        awaitTask(std::move(task));
        ++finished;
    }
    EXPECT_EQ(finished, 80);
}

// A UI engine that shuts down while its calls are in flight: the late replies
// are dropped, nothing crashes, and other UI engines go on working.
TEST_F(BridgeTest, ShutDownWithCallsInFlight)
{
    bool completed = false;
    {
        // A separate binding, not the fixture's, so destroying it leaves the fixture's client
        // untouched.
        auto doomed = std::make_unique<EngineBinding>();
        doomed->bind();
        EngineClient doomedClient(*doomed);
        auto runner = [&]() -> QCoro::Task<> {
            co_await doomedClient.listInputs();
            completed = true;
        };
        // The runner tasks are started but never awaited. Each suspends at listInputs, so all ten
        // calls are still pending when the binding is reset.
        for (int i = 0; i < 10; ++i)
            runner();
        doomed.reset();
    }
    // The sleep and event processing give any late reply time to arrive and resume a runner;
    // `completed` staying false shows none did.
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_FALSE(completed);
    EXPECT_TRUE(awaitTask(client.supportsLoopback())) << "other UI engines keep working";
}
