// The Routing panel over the engine's JACK backend with real peers (JACK's
// example clients) through the private dummy server the runner starts.
#include "app_services.h"
#include "features/routing/route_tile.h"
#include "features/routing/routing_panel.h"
#include "features/shell/port_change_notifier.h"
#include "theme/themed_label.h"
#include "theme/icon_button.h"
#include "theme/toggle_switch.h"
#include "await_task.h"
#include "peer_process.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using tonoscope::test::PeerProcess;
using tonoscope::test::requireProgram;

namespace {
class RoutingPanelJackTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1);
    }

    AppServices appServices;
    EngineClient &client = appServices.client();
    PortChangeNotifier portChanges;
    QStringList uncaught;
    std::unique_ptr<RoutingPanel> panel;

    void SetUp() override
    {
        if (!std::getenv("JACK_DEFAULT_SERVER"))
            FAIL() << "JACK_DEFAULT_SERVER is not set: run this runner through tests/support/with_jack_server.sh";
        requireProgram("jack_midiseq");
        requireProgram("jack_midi_dump");
    }

    void TearDown() override
    {
        panel.reset();
        EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
    }

    bool listed(bool input, const QString &id)
    {
        const QList<PortInfo> ports = awaitTask(input ? client.listInputs() : client.listOutputs());
        return std::any_of(ports.begin(), ports.end(), [&](const PortInfo &p) { return p.id.value == id; });
    }

    bool waitForPort(bool input, const QString &id, bool present)
    {
        return QTest::qWaitFor([&] { return listed(input, id) == present; }, 10000);
    }
};
} // namespace

TEST_F(RoutingPanelJackTest, RouteWhoseSourceVanishedListsItsRawIdAndCanBeToggledAndDeleted)
{
    auto seq = std::make_unique<PeerProcess>(
        std::vector<std::string>{"jack_midiseq", "seqVanish", "4800", "0", "62", "1200"});
    PeerProcess dump({"jack_midi_dump", "dumpVanish"});
    const QString source = QStringLiteral("jack:seqVanish:out");
    ASSERT_TRUE(waitForPort(true, source, true));
    ASSERT_TRUE(waitForPort(false, QStringLiteral("jack:dumpVanish:input"), true));

    panel = std::make_unique<RoutingPanel>(RoutingPanelServices{
        .client = client,
        .portChanges = portChanges,
        .onUncaught = [this](const QString &error) { uncaught << error; },
    });
    panel->show();
    RoutingPanelState &state = panel->state();
    awaitTask(state.load());
    for (const auto &[dropdown, id] : {std::pair{state.sourceDropdown(), source},
                                       std::pair{state.targetDropdown(), QStringLiteral("jack:dumpVanish:input")}}) {
        const int index = dropdown->findData(id);
        ASSERT_GE(index, 0) << id.toStdString();
        dropdown->setCurrentIndex(index);
        emit dropdown->activated(index);
    }
    awaitTask(state.addRoute());
    ASSERT_EQ(state.routeTiles().size(), 1) << state.errorText().value_or("").toStdString();
    const QString named = state.routeTiles().first()->namesLabel()->text();
    EXPECT_FALSE(named.startsWith(source)) << "a listed source shows by name: " << named.toStdString();

    seq.reset();
    ASSERT_TRUE(waitForPort(true, source, false));
    portChanges.increment();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !state.routeTiles().isEmpty() &&
                   state.routeTiles().first()->namesLabel()->text().startsWith(source + QStringLiteral(" → "));
        },
        10000))
        << "the vanished source shows its raw id";

    state.routeTiles().first()->toggle()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.routes().isEmpty() && !state.routes().first().enabled; }, 10000));
    EXPECT_FALSE(state.errorText().has_value());
    QTest::mouseClick(state.routeTiles().first()->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.routes().isEmpty(); }, 10000));
    EXPECT_TRUE(awaitTask(client.listRoutes()).isEmpty());
}
