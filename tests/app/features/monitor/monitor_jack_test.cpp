// A real JACK peer's notes reach the Monitor panel's table.
#include "monitor_fixture.h"

#include <QProcess>
#include <QStandardPaths>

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
