// A real JACK peer's notes reach the Monitor panel's table.
#include "monitor_fixture.h"

#include "core/logfile/midi_log.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>
#include <cstdio>

namespace {
class MonitorJackTest : public MonitorTest
{
protected:
    static void SetUpTestSuite()
    {
        if (!std::getenv("JACK_DEFAULT_SERVER"))
            FAIL() << "JACK_DEFAULT_SERVER is not set: run this runner through tests/support/with_jack_server.sh";
        setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1);
    }
    // The JACK backend has no loopback pairs; the peer is the source.
    void SetUp() override
    {
        preferences = &appServices.preferences();
        virtualSource = std::make_unique<VirtualSourceController>(client, *preferences, log);
    }
};
} // namespace

TEST_F(MonitorJackTest, SequencerNotesBecomeRowsWithThePeersPortName)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("jack_midiseq").isEmpty())
        << "jack_midiseq is missing (Debian package jackd2 ships it)";
    // A 0.1 s loop: note 60 at 0, note 64 at 1/20 s, each 1200 samples long.
    QProcess seq;
    seq.start("jack_midiseq", {"seqMon", "4800", "0", "60", "1200", "2400", "64", "1200"});
    ASSERT_TRUE(seq.waitForStarted());
    const QString id = "jack:seqMon:out";
    QString name;
    for (int i = 0; i < 500 && name.isEmpty(); ++i) {
        for (const PortInfo &port : awaitTask(client.listInputs()))
            if (port.id.value == id)
                name = port.name;
        if (name.isEmpty())
            QTest::qWait(20);
    }
    ASSERT_FALSE(name.isEmpty()) << "the peer's port never appeared";

    startPanel();
    awaitTask(client.connectInput(PortId{id}));
    for (int i = 0; i < 300 && model().rowCount() < 8; ++i) {
        QTest::qWait(50);
        poll();
    }
    awaitTask(client.disconnectInput(PortId{id}));
    seq.terminate();
    seq.waitForFinished(5000);

    ASSERT_GE(model().rowCount(), 8);
    QSet<QString> details;
    for (int row = 0; row < model().rowCount(); ++row) {
        const MonitorEntry &event = *model().eventAt(row);
        EXPECT_EQ(model().text(event, MonitorEventModel::source), name);
        EXPECT_EQ(model().text(event, MonitorEventModel::channel), "1");
        details.insert(model().text(event, MonitorEventModel::kind) + " " +
                       model().text(event, MonitorEventModel::details).section(u' ', 0, 0));
    }
    EXPECT_TRUE(details.contains("Note On C4")) << details.values().join(", ").toStdString();
    EXPECT_TRUE(details.contains("Note On E4")) << details.values().join(", ").toStdString();
}

TEST_F(MonitorJackTest, BufferedAndSavedTimesKeepThePeersSpacing)
{
    // A Note On or Off every 1008 frames: 21 ms at the server's 48 kHz. A
    // polling cycle fetches about ten of them at once; each keeps its own time.
    QProcess seq;
    seq.start("jack_midiseq", {"seqSpacing", "4032", "0", "60", "1008", "2016", "64", "1008"});
    ASSERT_TRUE(seq.waitForStarted()) << "jack_midiseq is missing (Debian package jackd2 ships it)";
    const QString id = "jack:seqSpacing:out";
    bool listed = false;
    for (int i = 0; i < 500 && !listed; ++i) {
        for (const PortInfo &port : awaitTask(client.listInputs()))
            listed = listed || port.id.value == id;
        if (!listed)
            QTest::qWait(20);
    }
    ASSERT_TRUE(listed) << "the peer's port never appeared";

    startPanel();
    awaitTask(client.connectInput(PortId{id}));
    for (int i = 0; i < 300 && state().buffer().size() < 41; ++i) {
        QTest::qWait(200);
        poll();
    }
    awaitTask(client.disconnectInput(PortId{id}));
    seq.terminate();
    seq.waitForFinished(5000);
    ASSERT_GE(state().buffer().size(), 41u);

    // Oldest first; the first event may have come in mid-loop, all are 21 ms apart.
    std::vector<std::int64_t> micros;
    for (auto it = state().buffer().events().crbegin(); it != state().buffer().events().crend(); ++it) {
        ASSERT_TRUE(it->time.has_value()) << it->seq;
        micros.push_back(it->time->sinceEpoch().count());
    }
    std::int64_t worst = 0;
    for (std::size_t i = 1; i < micros.size(); ++i) {
        const std::int64_t error = std::abs(micros[i] - micros[i - 1] - 21'000);
        worst = std::max(worst, error);
        EXPECT_LE(error, 1000) << "between events " << i - 1 << " and " << i << " of " << micros.size();
    }
    std::printf("[ figures ] %zu events 21 ms apart: largest spacing error %lld us\n", micros.size(),
                static_cast<long long>(worst));

    savePath = home.file("spacing");
    actions.run("saveLog");
    for (int i = 0; i < 500 && !panel->statusText().startsWith("Saved"); ++i)
        QTest::qWait(10);
    ASSERT_EQ(panel->statusText(), "Saved: spacing.midilog");
    QFile file(home.file("spacing.midilog"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const MidiLog saved = MidiLog::fromJsonString(file.readAll().toStdString());
    ASSERT_EQ(std::size_t(saved.events.size()), micros.size());
    for (qsizetype i = 0; i < saved.events.size(); ++i) {
        ASSERT_TRUE(saved.events[i].time.has_value()) << i;
        EXPECT_EQ(saved.events[i].time->sinceEpoch().count(), micros[micros.size() - 1 - std::size_t(i)])
            << "saved event " << i << " keeps its time to the microsecond";
    }
}

TEST_F(MonitorJackTest, ClockTempoAndSteadinessOfARealPeer)
{
    // 120 BPM, 24 clocks a quarter note: 20.833 ms apart, for 2.5 s.
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter: the one that has python3-rtmidi.
    const auto startPeer = [&peer] {
        peer.start("/usr/bin/python3", {TONOSCOPE_RTMIDI_PEER, "clock", "clock", "120", "120", "2"});
        return peer.waitForStarted();
    };
    ASSERT_TRUE(startPeer());
    QString id;
    int restarts = 0;
    for (int i = 0; i < 500 && id.isEmpty(); ++i) {
        // JACK now and then refuses a client that opens while another closes; RtMidi
        // does not try again, so the peer is started afresh.
        if (peer.state() == QProcess::NotRunning && restarts < 3) {
            ++restarts;
            std::printf("the clock peer ended before its port appeared (exit %d); starting it again\n",
                        peer.exitCode());
            ASSERT_TRUE(startPeer());
        }
        for (const PortInfo &port : awaitTask(client.listInputs()))
            if (port.id.value.startsWith("jack:peer-clock") && port.id.value.endsWith(":clock"))
                id = port.id.value;
        if (id.isEmpty())
            QTest::qWait(20);
    }
    ASSERT_FALSE(id.isEmpty()) << "the peer's port never appeared: " << peer.readAll().toStdString();
    startPanel();
    awaitTask(client.connectInput(PortId{id}));
    peer.waitForReadyRead(100);
    QString said = QString::fromUtf8(peer.readAll());
    ASSERT_FALSE(said.contains("sending")) << "connected only after the peer began";
    for (int i = 0; i < 100 && !said.contains("sent "); ++i) {
        peer.waitForReadyRead(200);
        said += QString::fromUtf8(peer.readAll());
        poll();
    }
    poll();
    peer.waitForFinished(5000);
    const QStringList own = said.section("sent ", 1).split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(own.size(), 4) << said.toStdString();
    const double peerMean = own[0].toDouble(), peerJitter = own[1].toDouble();
    const std::optional<ClockSteadiness> clock = state().feed().clock();
    ASSERT_TRUE(clock.has_value()) << "no tempo while the clock ran";

    // The figures are those of the stamps the list shows: the newest 48 intervals.
    std::vector<double> shownMs;
    const auto &events = state().buffer().events();
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        ASSERT_TRUE(it->time.has_value()) << it->seq;
        if (std::next(it) != events.crend())
            shownMs.push_back(double(std::next(it)->time->sinceEpoch().count() - it->time->sinceEpoch().count()) /
                              1000.0);
    }
    ASSERT_GE(shownMs.size(), 48u);
    const std::span<const double> newest(shownMs.data() + shownMs.size() - 48, 48);
    const std::optional<ClockSteadiness> fromList = clockSteadiness(newest);
    ASSERT_TRUE(fromList.has_value());
    EXPECT_NEAR(clock->bpm, fromList->bpm, 0.01);
    EXPECT_NEAR(clock->jitterMs, fromList->jitterMs, 0.01);
    EXPECT_NEAR(clock->shortestMs, fromList->shortestMs, 0.01);
    EXPECT_NEAR(clock->longestMs, fromList->longestMs, 0.01);

    // Both test servers run 256 frames at 48 kHz: a peer that writes its messages
    // at the start of the next cycle moves each by up to one period, and a late
    // cycle on a loaded machine by more, or loses it. So the jitter is printed, not
    // bounded, and the stamps' rate is checked over the whole run against the
    // peer's own, counting the clock ticks each interval spans: only the first and
    // last stamp's error counts, allowed a period and a late cycle.
    const double periodMs = 256 / 48.0;
    const double lateCycleMs = 20;
    const double peerBpm = 60'000.0 / (24 * peerMean);
    double spanMs = 0;
    long ticks = 0;
    for (const double interval : shownMs) {
        spanMs += interval;
        ticks += std::max(1L, std::lround(interval / peerMean));
    }
    const double tickMs = spanMs / double(ticks);
    const double tickTolerance = (2 * (periodMs + peerJitter) + lateCycleMs) / double(ticks);
    std::printf("[ figures ] peer: %.3f BPM, its own send jitter %.3f ms; monitor: %.2f BPM, jitter %.3f ms "
                "(one period alone gives up to %.3f), intervals %.3f..%.3f ms; %zu stamps over %ld ticks, "
                "%.4f ms a tick (peer %.4f)\n",
                peerBpm, peerJitter, clock->bpm, clock->jitterMs,
                std::sqrt(peerJitter * peerJitter + periodMs * periodMs / 6), clock->shortestMs, clock->longestMs,
                shownMs.size() + 1, ticks, tickMs, peerMean);
    EXPECT_NEAR(tickMs, peerMean, tickTolerance);
    EXPECT_GT(clock->jitterMs, 0) << "intervals of a real peer over JACK are never all equal";
}
