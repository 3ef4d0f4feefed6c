// The polling cycle and the event buffer, over the real engine.
#include "monitor_fixture.h"

#include <QSignalSpy>
#include <QThread>

TEST_F(MonitorTest, BufferKeepsTheNewestFiveThousandWithTheirArrivalTimes)
{
    startPanel();
    // Counting model resets: trimming the old end and inserting at the top must reach the view as
    // row insertions and removals, never as a full reset.
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    // 5100 notes is 100 more than the buffer keeps, so the oldest 100 must drop out.
    sendNotes(5100);
    poll();
    poll();
    const MonitorBuffer &buffer = state().buffer();
    // 5100 sent minus the 5000 cap leaves exactly the newest 5000.
    ASSERT_EQ(buffer.size(), 5000u);
    // The newest entry sits at index 0 and matches the feed's cursor, the highest sequence number
    // fetched so far.
    EXPECT_EQ(buffer.front().seq, state().feed().sequenceCursor());
    // Each sequence number is one below the row above it, so events were dropped only from the old
    // end and never from the middle.
    for (std::size_t i = 1; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i].seq, buffer[i - 1].seq - 1) << "newest first without gaps, at " << i;
    for (const MonitorEntry &entry : buffer)
        ASSERT_TRUE(entry.time.has_value()) << "every event keeps its arrival time, #" << entry.seq;
    // The model mirrors the buffer row for row, in the same newest-first order.
    EXPECT_EQ(model().rowCount(), 5000);
    EXPECT_EQ(model().eventAt(0)->seq, buffer.front().seq);
    EXPECT_EQ(model().eventAt(4999)->seq, buffer.back().seq);
    EXPECT_EQ(resets.count(), 0) << "rows come and go incrementally";
}

TEST_F(MonitorTest, EventsFetchedInOnePollKeepTheTimesTheyArrivedAt)
{
    startPanel();
    // Four notes are sent 30 ms apart but fetched together in a single poll, so each needs the
    // engine's arrival stamp rather than the time of the poll.
    for (int i = 0; i < 4; ++i) {
        send({0x90, 60 + i, 100});
        QThread::msleep(30);
    }
    // Waits until the engine has recorded all four, so one cycle picks them all up.
    awaitRecorded(4);
    poll();
    const MonitorBuffer &buffer = state().buffer();
    ASSERT_EQ(buffer.size(), 4u);
    for (std::size_t i = 1; i < buffer.size(); ++i) {
        // Newest first: each row is at least the 30 ms the sender slept after the one below.
        ASSERT_TRUE(buffer[i - 1].time && buffer[i].time);
        const auto later = buffer[i - 1].time->sinceEpoch();
        const auto earlier = buffer[i].time->sinceEpoch();
        // 29'000 rather than 30'000 leaves a little slack below the 30 ms the sender slept.
        EXPECT_GE(later - earlier, LogDateTime::Fields(29'000)) << "row " << i;
        // The shown time is exactly the engine's arrivalUs converted, not a clock read during
        // polling.
        EXPECT_EQ(earlier, LogDateTime::fromUtcMicros(buffer[i].arrivalUs).sinceEpoch()) << "the engine's own stamp";
    }
}

TEST_F(MonitorTest, OneCycleCatchesUpWithABurstAndKeepsUpWithAStream)
{
    startPanel();
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    sendNotes(3000);
    // Asks the engine directly for up to 5000 events after the cursor, to learn the newest
    // sequence number before the panel polls.
    const std::int64_t newest = awaitTask(client.lastEvents(state().feed().sequenceCursor(), 5000)).last().seq;
    poll();
    EXPECT_EQ(state().buffer().size(), 3000u);
    EXPECT_EQ(state().feed().sequenceCursor(), newest);
    // A single rowsInserted signal shows the whole burst went in as one batch.
    ASSERT_EQ(inserted.count(), 1) << "one insertion for the whole cycle";
    // The signal's arguments are parent, first and last row; rows 0 to 2999 span all 3000 new
    // events at the top.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2999);

    // A steady stream: every cycle takes all that came since the last one.
    for (int round = 1; round <= 5; ++round) {
        sendNotes(400);
        poll();
        // After round r the size is 3000 + 400·r, for example 5000 after round 5, which is right
        // at the cap, so nothing is dropped yet.
        EXPECT_EQ(state().buffer().size(), 3000u + 400u * round);
        EXPECT_EQ(state().buffer().front().seq, state().feed().sequenceCursor());
        // Asking for one event past the cursor returns nothing, so the poll left no event behind.
        EXPECT_TRUE(awaitTask(client.lastEvents(state().feed().sequenceCursor(), 1)).isEmpty()) << "round " << round;
    }
}

TEST_F(MonitorTest, ClassicLimitsTakeFiftyPerCycle)
{
    startPanel();
    // With the limits at 50, a cycle takes at most 50 new events. The 120 notes give 50, then 100,
    // then the last 20 for 120, and a fourth poll finds nothing more.
    state().feed().setPollLimits({50, 50});
    sendNotes(120);
    const int sizes[] = {50, 100, 120, 120};
    for (int expected : sizes) {
        poll();
        EXPECT_EQ(state().buffer().size(), std::size_t(expected));
    }
}

TEST_F(MonitorTest, ClockIntervalsSkipZeroAndKeepTheLatestFortyEight)
{
    startPanel();
    send({0xF8});
    awaitRecorded(1);
    poll();
    ASSERT_EQ(state().buffer().size(), 1u);
    // The first clock from a source has no earlier clock to measure from, so its delta is 0.
    EXPECT_EQ(state().buffer().front().deltaMs, 0.0) << "the source's first clock";
    // The feed still remembers this clock's time, so the next clock can measure an interval from
    // it.
    EXPECT_TRUE(state().feed().lastClockTime().has_value());
    EXPECT_TRUE(state().feed().clockIntervals().isEmpty()) << "deltaMs 0 adds no interval";

    // 49 more clocks, 1 ms apart, give 49 nonzero intervals, one more than the 48 kept.
    for (int i = 0; i < 49; ++i) {
        QThread::msleep(1);
        send({0xF8});
    }
    awaitRecorded(49);
    poll();
    ASSERT_EQ(state().feed().clockIntervals().size(), 48) << "the 49th interval pushes out the oldest";
    // The buffer is newest first: its first 48 events hold the kept intervals.
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(state().feed().clockIntervals()[47 - i], state().buffer()[std::size_t(i)].deltaMs);
    // Buffer row 48 holds the oldest nonzero interval, the one that must have been pushed out.
    EXPECT_NE(state().feed().clockIntervals().front(), state().buffer()[48].deltaMs);
}

TEST_F(MonitorTest, ControllerValuesComeFromThreeByteControlChanges)
{
    startPanel();
    // Controllers 7 and 74 arrive on different channels; the map is keyed by controller number
    // only.
    send({0xB3, 7, 100});
    send({0xB0, 74, 5});
    awaitRecorded(2);
    poll();
    // A later poll overwrites controller 7 with 12 from yet another channel. The two-byte message
    // that follows has the same second byte and must leave the controller map alone.
    send({0xB5, 7, 12});
    send({0xC0, 7});
    awaitRecorded(2);
    poll();
    const std::map<int, int> expected{{7, 12}, {74, 5}};
    EXPECT_EQ(state().feed().controllerValues(), expected) << "any channel, the last value wins";
    // The engine refuses a two-byte control change, so none can reach the panel.
    EXPECT_THROW(send({0xB0, 7}), EngineError);
}

TEST_F(MonitorTest, FrozenTableStandsStillWhileNotesAndStatisticsMove)
{
    startPanel();
    send({0x90, 60, 100});
    awaitRecorded(1);
    poll();
    const std::int64_t receivedBefore = state().feed().statistics()->received;
    // Freezing stops the buffer from taking new rows, while the feed keeps counting messages and
    // tracking held notes.
    state().buffer().setFrozen(true);
    send({0x91, 64, 90});
    awaitRecorded(1);
    poll();
    EXPECT_EQ(state().buffer().size(), 1u);
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(state().feed().statistics()->received, receivedBefore + 1);
    // 0x91 carries channel 1 in its low four bits, so the held note is channel 1, key 64.
    EXPECT_TRUE(state().feed().activeNotes().contains(ActiveNote{1, 64}));

    state().buffer().setFrozen(false);
    send({0x92, 67, 80});
    awaitRecorded(1);
    poll();
    ASSERT_EQ(state().buffer().size(), 2u) << "what came while frozen never enters";
    // Newest first: the front is the note sent after unfreezing and the back is the first note;
    // the note sent while frozen is absent.
    EXPECT_EQ(state().buffer().front().raw, (std::vector<std::uint8_t>{0x92, 67, 80}));
    EXPECT_EQ(state().buffer().back().raw, (std::vector<std::uint8_t>{0x90, 60, 100}));
}

TEST_F(MonitorTest, RouteTargetsNameEnabledRoutesInRouteOrder)
{
    const Loop first = openLoopback("Synth A");
    const Loop second = openLoopback("Synth B");
    const Loop third = openLoopback("Synth C");
    startPanel();
    // Three routes are added in order, and the third is disabled, so its target must not appear.
    const QString toFirst = awaitTask(client.addRoute(loop.input, first.output));
    awaitTask(client.addRoute(loop.input, second.output));
    const QString toThird = awaitTask(client.addRoute(loop.input, third.output));
    awaitTask(client.setRouteEnabled(toThird, false));
    send({0x90, 60, 100});
    awaitRecorded(1);
    poll();
    ASSERT_FALSE(state().buffer().empty());
    const MonitorEntry *mine = nullptr;
    for (const MonitorEntry &event : state().buffer())
        if (event.source == loop.input.value)
            mine = &event;
    ASSERT_NE(mine, nullptr);
    // The destination joins the names of the enabled targets with ", ", in the order the routes
    // were added.
    EXPECT_EQ(mine->destination, "Synth A, Synth B");
    EXPECT_EQ(model().text(*mine, MonitorEventModel::dest), "Synth A, Synth B");

    // After a change only new events carry the new targets.
    awaitTask(client.removeRoute(toFirst));
    send({0x80, 60, 0});
    awaitRecorded(1);
    poll();
    // The earlier entry keeps its destination string, because it was stored with the event and is
    // not recomputed when routes change.
    EXPECT_EQ(mine->destination, "Synth A, Synth B");
    // The newest rows are the routed copies coming back in; find the sent one.
    const RecordedEvent *latest = nullptr;
    // Only the first match is taken, which is the newest event from the loop's input, since the
    // buffer is newest first.
    for (const RecordedEvent &event : state().buffer())
        if (!latest && event.source == loop.input.value)
            latest = &event;
    ASSERT_NE(latest, mine);
    EXPECT_EQ(latest->raw, (std::vector<std::uint8_t>{0x80, 60, 0}));
    EXPECT_EQ(latest->destination, "Synth B");
    // Removes every route the engine still lists.
    for (const RouteInfo &route : awaitTask(client.listRoutes()))
        awaitTask(client.removeRoute(route.id));
}

TEST_F(MonitorTest, NewPortShowsItsNameOnceTheReloadFinished)
{
    startPanel();
    const Loop late = openLoopback("Late Arrival");
    // The port opened after the panel started is not yet in the name table.
    EXPECT_FALSE(state().feed().portNames().contains(late.input.value));
    send({0x90, 1, 1}, &late);
    awaitRecorded(1);
    poll();
    const MonitorEntry &event = state().buffer().front();
    ASSERT_EQ(event.source, late.input.value);
    // Waits up to 200 × 5 ms for the name reload that the unknown source started.
    for (int i = 0; i < 200 && state().feed().portNames().value(late.input.value).isEmpty(); ++i)
        QTest::qWait(5);
    EXPECT_EQ(model().text(event, MonitorEventModel::source), "Late Arrival");
    // Once its name has been found, the identifier is not kept among the looked-up ids.
    EXPECT_FALSE(state().feed().lookedUpIds().contains(late.input.value));

    // An identifier no port has is looked up once and stays in the set.
    awaitTask(state().feed().maybeReloadPortNames({"builtin:nowhere"}));
    EXPECT_TRUE(state().feed().lookedUpIds().contains("builtin:nowhere"));
    // With no name known, resolveName falls back to the identifier itself.
    EXPECT_EQ(state().feed().resolveName("builtin:nowhere"), "builtin:nowhere");
}

TEST_F(MonitorTest, ClearWhileFrozenKeepsTheModeAndTheCursor)
{
    startPanel();
    sendNotes(3);
    poll();
    // Selects a row so the test can show that clear also drops a selection pointing into the rows.
    state().selection().select(&state().buffer().front());
    state().buffer().setFrozen(true);
    const std::int64_t cursor = state().feed().sequenceCursor();
    // Clear empties the rows, selection, statistics, held notes and controller values. It keeps
    // the frozen mode and the cursor, so events fetched before are not fetched again.
    actions.run("clear");
    EXPECT_TRUE(state().buffer().frozen());
    EXPECT_TRUE(state().buffer().empty());
    EXPECT_TRUE(state().selection().isEmpty());
    EXPECT_EQ(state().selectedEvent(), nullptr);
    EXPECT_FALSE(state().feed().statistics().has_value());
    EXPECT_TRUE(state().feed().activeNotes().isEmpty());
    EXPECT_TRUE(state().feed().controllerValues().empty());
    EXPECT_EQ(state().feed().sequenceCursor(), cursor);
    EXPECT_EQ(model().rowCount(), 0);
    // With statistics cleared, the status line falls back to the waiting text.
    EXPECT_EQ(panel->statusText(), "waiting for engine…");
    sendNotes(1);
    poll();
    EXPECT_TRUE(state().buffer().empty()) << "still frozen";
}
