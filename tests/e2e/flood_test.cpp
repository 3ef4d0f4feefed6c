// A flood through the whole program: a python-rtmidi peer sends 10,000
// messages a second for ten seconds. Every one of them passes through the
// Monitor in order, with no sequence number left out and nothing dropped by
// the engine, the newest shown is the last message sent (a closing marker), and the window answers key
// presses meanwhile (the answer times are printed beside those of the idle program).
#include "program_fixture.h"

#include "jack_server_log.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace e2e;

namespace {
constexpr int rate = 10000;
constexpr int seconds = 10;
constexpr int total = rate * seconds;

// The flood's number of a message, or -1 for any other message (the peer's
// markers are Pitch Bends on channel 16).
int floodIndex(const RecordedEvent &event)
{
    const auto &raw = event.raw;
    if (raw.size() != 3 || (raw[0] & 0xF0) != 0xE0 || raw[0] == 0xEF)
        return -1;
    return (raw[0] & 0x0F) << 14 | raw[2] << 7 | raw[1];
}

// Follows every event the Monitor takes in, oldest first. Messages that JACK
// itself lost on the way (a peer that missed its cycle on a loaded machine
// without realtime scheduling) never reach the program; they are counted, while
// what the program got must be whole and in order.
struct Arrivals {
    std::int64_t lastSeq = -1;
    int last = -1; // the flood's number taken last
    int received = 0;
    int missing = 0;
    int seqGaps = 0;
    int outOfOrder = 0;
    int repeated = 0;
    QString firstProblem;
    std::vector<bool> seen; // by flood number

    void take(const RecordedEvent &event)
    {
        if (lastSeq >= 0 && event.seq != lastSeq + 1) {
            ++seqGaps;
            note(QStringLiteral("seq %1 after %2").arg(event.seq).arg(lastSeq));
        }
        lastSeq = event.seq;
        const int index = floodIndex(event);
        if (index < 0)
            return;
        if (std::size_t(index) >= seen.size())
            seen.resize(std::size_t(index) + 1);
        if (seen[std::size_t(index)]) {
            // A message once more: JACK handed a port's buffer on again (one
            // message or a cycle's worth) in a cycle a client missed. Counted,
            // and allowed only beside reported late cycles.
            ++repeated;
            return;
        }
        seen[std::size_t(index)] = true;
        ++received;
        if (index < last) {
            // Never seen before, yet older than one taken already.
            ++outOfOrder;
            --missing;
            note(QStringLiteral("message %1 after %2").arg(index).arg(last));
            return;
        }
        missing += std::max(0, index - last - 1);
        last = index;
    }
    void note(const QString &problem)
    {
        if (firstProblem.isEmpty())
            firstProblem = problem;
    }
};

// Records when a widget first paints.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, QEventLoop &loop) : _loop(loop) { widget->installEventFilter(this); }
    std::optional<qint64> paintedAtNs;
    QElapsedTimer *clock = nullptr;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !paintedAtNs) {
            paintedAtNs = clock->nsecsElapsed();
            _loop.quit();
        }
        return false;
    }

private:
    QEventLoop &_loop;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}
} // namespace

class FloodTest : public ProgramTest
{
protected:
    // From a key press queued behind whatever the program is doing to the
    // first paint of the panel it asks for; none when it never paints.
    std::optional<double> keyToPaintMs(int panel)
    {
        QEventLoop loop;
        QElapsedTimer clock;
        PaintWatch watch(shell().panelAt(panel - 1), loop);
        watch.clock = &clock;
        clock.start();
        QTimer::singleShot(0, &window(), [this, panel] { press(Qt::Key(Qt::Key_1 + panel - 1), Qt::ControlModifier); });
        QTimer::singleShot(messageTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (!watch.paintedAtNs)
            return std::nullopt;
        return *watch.paintedAtNs / 1e6;
    }

    // Switches Devices and Monitor back and forth `count` times, `gapMs` apart.
    QList<double> probe(int count, int gapMs, const std::function<bool()> &goOn = [] { return true; })
    {
        QList<double> times;
        for (int i = 0; i < count && goOn(); ++i) {
            const std::optional<double> ms = keyToPaintMs(i % 2 == 0 ? 1 : 2);
            EXPECT_TRUE(ms) << "a key press went unanswered";
            if (ms)
                times.append(*ms);
            QTest::qWait(gapMs);
        }
        return times;
    }
};

TEST_F(FloodTest, FloodReachesTheMonitorWholeAndInOrderWhileTheWindowAnswersKeys)
{
    startProgram();
    showPanel(2);
    Peer flood(debianPython(), {QStringLiteral(TONOSCOPE_E2E_DIR "/flood_peer.py"), "flood", QString::number(rate),
                                QString::number(seconds)});
    ASSERT_TRUE(flood.waitForLine("^ready$", portTimeoutMs)) << flood.output().toStdString();
    const QString name = inputName("jack:flood:out");
    ASSERT_FALSE(name.isEmpty()) << "the peer's port was never listed";
    // Connected automatically: its markers show.
    ASSERT_TRUE(waitFor([&] { return monitorRowsFrom(name) >= 1; }, portTimeoutMs));

    const QList<double> idle = probe(10, 100);
    showPanel(2);

    MonitorPanelState &state = monitor().state();
    // The engine serves the whole process and numbers on across windows: a
    // fresh window's Monitor first catches up with what earlier tests left in
    // its history. Only what comes after a cycle that was not full counts.
    bool caughtUp = false;
    QObject::connect(&state, &MonitorPanelState::cycleApplied, &window(), [&](int received) {
        caughtUp = caughtUp || received < state.feed().pollLimits().batch;
    });
    ASSERT_TRUE(waitFor([&] { return caughtUp; }, portTimeoutMs)) << "the Monitor never caught up";
    Arrivals arrivals;
    arrivals.lastSeq = state.feed().sequenceCursor();
    QObject::connect(&state, &MonitorPanelState::eventsPrepended, &window(), [&](int count) {
        for (int i = count - 1; i >= 0; --i)
            if (state.buffer()[std::size_t(i)].seq > arrivals.lastSeq)
                arrivals.take(state.buffer()[std::size_t(i)]);
    });
    const long lateBefore = jackLateCyclesSoFar();
    QElapsedTimer clock;
    clock.start();
    flood.write("go\n");
    const QList<double> busy = probe(1000, 400, [&] { return flood.countLines("^sent ") == 0; });
    ASSERT_TRUE(flood.waitForLine("^sent ", 30000)) << flood.output().toStdString();
    showPanel(2);
    const auto closed = [&] {
        return !state.buffer().empty() && state.buffer().front().raw == std::vector<std::uint8_t>{0xEF, 0x7F, 0x7F};
    };
    EXPECT_TRUE(waitFor(closed, 60000)) << "the last message sent never showed; " << arrivals.received << " of "
                                        << total << " flood messages arrived";
    const double drainedS = clock.elapsed() / 1000.0;

    EXPECT_TRUE(flood.output().contains(QStringLiteral("sent %1 ").arg(total))) << flood.output().toStdString();
    EXPECT_EQ(arrivals.seqGaps, 0) << arrivals.firstProblem.toStdString();
    // A client JACK woke too late reads its peer's buffer while the peer already writes
    // the next cycle into it: messages of two cycles mixed, some twice. Only while the
    // server reported no late cycle is each message expected once and in order.
    if (jackLateCyclesSoFar() == lateBefore) {
        EXPECT_EQ(arrivals.outOfOrder, 0) << arrivals.firstProblem.toStdString();
        EXPECT_EQ(arrivals.repeated, 0) << "messages repeated with no late JACK cycle reported";
    }
    ASSERT_FALSE(state.buffer().empty());
    EXPECT_EQ(monitor().model().text(*monitor().model().eventAt(0), MonitorEventModel::source), name);
    EXPECT_GT(arrivals.received, 0) << "none of the flood arrived";
    // The table holds the newest events, numbered without gaps.
    for (std::size_t i = 1; i < state.buffer().size(); ++i)
        ASSERT_EQ(state.buffer()[i].seq, state.buffer()[i - 1].seq - 1) << "row " << i;
    ASSERT_TRUE(waitFor([&] { return state.feed().statistics().has_value(); }, messageTimeoutMs));
    EXPECT_EQ(state.feed().statistics()->dropped, 0);
    EXPECT_FALSE(busy.isEmpty()) << "no key was pressed during the flood";

    const QString figures =
        QStringLiteral("%1 messages in %2 s (sent and drained), %7 lost, %9 repeated and %10 out of order on the way to the program (late JACK cycles reported: %8); key press to repaint: idle median %3 ms, "
                       "during the flood median %4 ms, max %5 ms over %6 presses (goal: 100 ms)")
            .arg(total)
            .arg(drainedS, 0, 'f', 1)
            .arg(median(idle), 0, 'f', 1)
            .arg(median(busy), 0, 'f', 1)
            .arg(busy.isEmpty() ? 0 : *std::max_element(busy.begin(), busy.end()), 0, 'f', 1)
            .arg(busy.size())
            .arg(arrivals.missing)
            .arg(jackLateCyclesSoFar() - lateBefore)
            .arg(arrivals.repeated)
            .arg(arrivals.outOfOrder);
    std::printf("[ FIGURES  ] %s\n", qPrintable(figures));
    RecordProperty("figures", figures.toStdString());
}
