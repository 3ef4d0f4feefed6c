// The Devices panel over the engine's JACK backend with a real peer (JACK's
// jack_midiseq) through the private dummy server the runner starts, beside
// the shell's periodic connection of new inputs.
#include "app_services.h"
#include "await_task.h"
#include "features/devices/devices_panel.h"
#include "features/devices/port_tile.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "peer_process.h"
#include "theme/themed_label.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

using tonoscope::test::PeerProcess;
using tonoscope::test::requireProgram;

namespace {
// Members are built in declaration order, so source and connector come after the services they
// take.
class DevicesPanelJackTest : public testing::Test
{
protected:
    // Runs before any fixture object exists, so AppServices is constructed with the JACK backend
    // selected.
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1); }

    AppServices appServices;
    AppLog &log = appServices.log();
    PreferencesController &preferences = appServices.preferences();
    EngineClient &client = appServices.client();
    PortChangeNotifier portChanges;
    VirtualSourceController source{client, preferences, log};
    QStringList uncaught;
    // Errors from the connector's periodic pass are collected here, and the list must be empty at
    // TearDown.
    InputAutoConnector connector{client, [this](const QString &error) { uncaught << error; }};
    std::unique_ptr<DevicesPanel> panel;

    void SetUp() override
    {
        // The wrapper script starts the dummy server and sets this variable; without it the test
        // fails rather than skips. The peer program is checked for as well.
        if (!std::getenv("JACK_DEFAULT_SERVER"))
            FAIL() << "JACK_DEFAULT_SERVER is not set: run this runner through tests/support/with_jack_server.sh";
        requireProgram("jack_midiseq");
    }

    void TearDown() override
    {
        // The panel goes first, so errors raised while it is destroyed still reach uncaught before
        // the list is checked.
        panel.reset();
        EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
    }

    PortTile *tile(const QString &id)
    {
        for (PortTile *tile : panel->state().portTiles(PortSide::input)) {
            if (tile->port().id.value == id)
                return tile;
        }
        return nullptr;
    }

    // Whether the engine records messages from the input, newer than `since`.
    bool recordsFrom(const QString &id, std::int64_t since)
    {
        // Polls for up to 10 s, each time asking for up to 500 events newer than since. It returns
        // true once at least 4 of them come from id.
        return QTest::qWaitFor(
            [&] {
                const QList<RecordedEvent> events = awaitTask(client.lastEvents(since, 500));
                return std::count_if(events.begin(), events.end(), [&](const RecordedEvent &e) {
                           return e.source == id;
                       }) >= 4;
            },
            10000);
    }

    // Pages through the engine's events 5000 at a time, taking each batch's last seq as the next
    // start, and stops at a short batch. It returns 0 when nothing was recorded. Its result goes
    // to recordsFrom so that only later events count.
    std::int64_t newestSeq()
    {
        std::int64_t newest = 0;
        for (;;) {
            const QList<RecordedEvent> batch = awaitTask(client.lastEvents(newest, 5000));
            if (!batch.isEmpty())
                newest = batch.last().seq;
            if (batch.size() < 5000)
                return newest;
        }
    }
};

std::vector<std::string> seqArgs(const std::string &name)
{
    // A 0.1 s loop at 48 kHz: note 64 at its start, a quarter of it long.
    return {"jack_midiseq", name, "4800", "0", "64", "1200"};
}
} // namespace

TEST_F(DevicesPanelJackTest, APeerThatRestartsIsConnectedAgainWithoutACallFromThePanel)
{
    panel = std::make_unique<DevicesPanel>(DevicesPanelServices{
        .client = client,
        .portChanges = portChanges,
        .virtualSource = source,
        .autoConnector = &connector,
        .accessCheck = checkLinuxMidiAccess,
        .onUncaught = [this](const QString &error) { uncaught << error; },
    });
    panel->show();
    // Starting the periodic pass is what connects a new peer; the panel is never asked to refresh.
    connector.start();
    DevicesPanelState &state = panel->state();
    const QString id = QStringLiteral("jack:seqPanel:out");

    auto seq = tonoscope::test::startLastingPeer(seqArgs("seqPanel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile(id) && tile(id)->isConnected(); }, 15000))
        << "a new peer is listed and connected without a refresh";
    EXPECT_EQ(state.access(), LinuxMidiAccess::ok) << "a JACK server answers";
    EXPECT_FALSE(state.accessHint()->isVisibleTo(panel.get()));
    ASSERT_TRUE(recordsFrom(id, newestSeq()));

    // Destroying the handle stops the peer.
    seq.reset();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Nothing signals the panel here, so each poll reloads its state directly.
            awaitTask(state.load());
            return tile(id) == nullptr;
        },
        10000))
        << "the stopped peer leaves the list";
    EXPECT_TRUE(state.connectedInputs().contains(PortId{id})) << "its id stays connected";

    // The peer is restarted under the same name, so the returning port has the same id.
    seq = tonoscope::test::startLastingPeer(seqArgs("seqPanel"));
    EXPECT_TRUE(recordsFrom(id, newestSeq())) << "the engine opened the returning port by itself";
    // Announcing a port change makes the panel reload and list the port again.
    portChanges.increment();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tile(id) != nullptr; }, 10000));
    EXPECT_TRUE(tile(id)->isConnected());
}
