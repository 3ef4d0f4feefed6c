// The Monitor going on after a peer crashed mid-stream and after the JACK
// server went away under the program and came back. It runs last in the
// runner: the server restart is the one test that disturbs the process-wide
// engine for whatever follows.
#include "program_fixture.h"

#include <QTest>

using namespace e2e;

namespace {
// A 0.1 s loop: C4 at 0 and E4 at 1/20 s, each 1200 samples long.
const QStringList twoNotes = {"4800", "0", "60", "1200", "2400", "64", "1200"};

// The newest sequence number the Monitor holds, 0 when it holds nothing.
std::int64_t newestSeq(const MonitorPanel &monitor)
{
    const auto &buffer = monitor.state().buffer();
    return buffer.empty() ? 0 : buffer.front().seq;
}

// Rows from `source` newer than `since`.
int rowsFromSince(const MonitorPanel &monitor, const QString &source, std::int64_t since)
{
    int count = 0;
    for (const MonitorEntry &event : monitor.state().buffer())
        if (event.seq > since && monitor.model().text(event, MonitorEventModel::source) == source)
            ++count;
    return count;
}

class ServerRestartTest : public ProgramTest
{
};
} // namespace

TEST_F(ServerRestartTest, MonitorGoesOnAfterAPeerCrashAndAJackServerRestart)
{
    const QByteArray control = qgetenv("TONOSCOPE_JACK_CONTROL");
    ASSERT_FALSE(control.isEmpty()) << "run this runner through tests/support/with_jack_server.sh";
    startProgram();
    showPanel(2);
    const QString id = "jack:seqCrash:out";
    auto seq = startSequencer("seqCrash", twoNotes);
    const QString name = inputName(id);
    ASSERT_FALSE(name.isEmpty()) << "the sequencer's port was never listed";
    ASSERT_TRUE(waitFor([&] { return monitorRowsFrom(name) >= 4; }, messageTimeoutMs));

    // Killed mid-stream, as a crash ends it, and started again under the same name.
    seq->kill();
    QTest::qWait(1000);
    std::int64_t since = newestSeq(monitor());
    seq = startSequencer("seqCrash", twoNotes);
    EXPECT_TRUE(waitFor([&] { return rowsFromSince(monitor(), name, since) >= 4; }, portTimeoutMs))
        << "no rows from the restarted peer";

    // The server goes away under the program and comes back.
    ASSERT_EQ(QProcess::execute(QString::fromLocal8Bit(control), {"--stop"}), 0);
    seq.reset();
    // The window answers meanwhile.
    showPanel(1);
    QTest::qWait(1500);
    showPanel(2);
    ASSERT_EQ(QProcess::execute(QString::fromLocal8Bit(control), {"--start"}), 0);
    since = newestSeq(monitor());
    seq = startSequencer("seqCrash", twoNotes);
    EXPECT_TRUE(waitFor([&] { return rowsFromSince(monitor(), name, since) >= 4; }, portTimeoutMs))
        << "no rows after the server came back; the log says:\n"
        << appLog().toStdString();
    EXPECT_GT(newestSeq(monitor()), since) << "sequence numbers go on";
}
