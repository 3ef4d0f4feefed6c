// Routes kept across runs: a prefs.json written by an earlier run, read as start-up
// reads it, and the real engine (in-process backend) whose loopback pairs come and go.
#include "app_services.h"
#include "await_task.h"
#include "features/shell/route_keeper.h"
#include "loopback_sides.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <nlohmann/json.hpp>

#include <vector>

namespace {

class RouteKeeperTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    AppServices appServices;
    EngineClient &client = appServices.client();
    QStringList uncaught;
    std::unique_ptr<RouteKeeper> keeper;
    QList<PortId> loopbacks;

    void TearDown() override
    {
        keeper.reset();
        for (const RouteInfo &route : awaitTask(client.listRoutes()))
            awaitTask(client.removeRoute(route.id));
        for (const PortId &id : std::as_const(loopbacks))
            awaitTask(client.removeLoopback(id));
        EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
    }

    // The input and output side of a new pair.
    std::pair<PortInfo, PortInfo> makeLoopback(const QString &name)
    {
        return makeLoopbackSides(client, name, loopbacks);
    }

    // Writes prefs.json as an earlier run left it, then starts as start-up does.
    void startWith(const std::vector<nlohmann::ordered_json> &routes)
    {
        nlohmann::ordered_json file = AppPreferences().toJson();
        file["routes"] = routes;
        QFile out(appServices.store().path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(file.dump(2)));
        out.close();
        PreferencesController &controller = appServices.startPreferences(appServices.store().load());
        keeper = std::make_unique<RouteKeeper>(client, controller, appServices.log(),
                                               [this](const QString &error) { uncaught << error; });
        keeper->start();
    }

    static nlohmann::ordered_json entry(const PortInfo &from, const PortInfo &to)
    {
        return {{"fromId", from.id.value.toStdString()}, {"fromName", from.name.toStdString()},
                {"toId", to.id.value.toStdString()},     {"toName", to.name.toStdString()},
                {"enabled", true},                       {"transpose", 12},
                {"types", "note"},                       {"channels", "1-4"},
                {"toChannel", 10},                       {"velocity", "80%"}};
    }

    QString logText()
    {
        QFile file(appServices.log().path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void waitForRoutes(qsizetype count)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return awaitTask(client.listRoutes()).size() == count; }, 10000))
            << "routes now: " << awaitTask(client.listRoutes()).size();
    }
};

const RouteOptions savedOptions{.types = RouteOptions::typeBit(RouteType::note),
                                .channels = 0x000F,
                                .toChannel = 10,
                                .velocityMode = RouteVelocityMode::percent,
                                .velocity = 80};

TEST_F(RouteKeeperTest, RoutesOfAnEarlierRunAreMadeAgainWithTheirOptionsAndState)
{
    const auto [keysIn, keysOut] = makeLoopback("Keys");
    const auto [synthIn, synthOut] = makeLoopback("Synth");
    const auto [drumsIn, drumsOut] = makeLoopback("Drums");
    nlohmann::ordered_json off = entry(synthIn, drumsOut);
    off["enabled"] = false;
    off["transpose"] = 0;
    startWith({entry(keysIn, synthOut), off});
    waitForRoutes(2);
    const QList<RouteInfo> routes = awaitTask(client.listRoutes());
    EXPECT_EQ(routes[0].from, keysIn.id);
    EXPECT_EQ(routes[0].to, synthOut.id);
    EXPECT_TRUE(routes[0].enabled);
    EXPECT_EQ(routes[0].transpose, 12);
    EXPECT_EQ(routes[0].options, savedOptions);
    EXPECT_EQ(routes[1].from, synthIn.id);
    EXPECT_FALSE(routes[1].enabled) << "a route kept switched off comes back switched off";
    EXPECT_TRUE(keeper->pending(routes).isEmpty());
    EXPECT_TRUE(logText().contains("restored route Keys → Synth")) << logText().toStdString();

    // Forgetting one removes it from the file, so the next start leaves it out.
    keeper->forget(synthIn.id.value, drumsOut.id.value);
    ASSERT_TRUE(QTest::qWaitFor([&] { return appServices.store().readCurrent()->routes.size() == 1; }, 5000));
    EXPECT_EQ(appServices.store().readCurrent()->routes.first().fromId, keysIn.id.value);
}

TEST_F(RouteKeeperTest, ARouteWaitsForItsSourceAndComesAliveWhenItAppears)
{
    const auto [synthIn, synthOut] = makeLoopback("Synth");
    // The source of the earlier run, by the id and name it had then; it is not there yet.
    const PortInfo oldKeys{PortId{QStringLiteral("builtin:gone-keys")}, QStringLiteral("Late Keys"), true};
    startWith({entry(oldKeys, synthOut)});
    QTest::qWait(1500);
    const QList<RouteInfo> none = awaitTask(client.listRoutes());
    EXPECT_TRUE(none.isEmpty());
    ASSERT_EQ(keeper->pending(none).size(), 1) << "the route waits, listed as pending";
    EXPECT_EQ(keeper->pending(none).first().fromName, "Late Keys");

    QTest::qWait(1500); // three seconds after start, the port appears (under a new id)
    const auto [keysIn, keysOut] = makeLoopback("Late Keys");
    QElapsedTimer sinceAppeared;
    sinceAppeared.start();
    waitForRoutes(1);
    std::printf("[ FIGURES  ] the route came alive %lld ms after its source appeared\n",
                static_cast<long long>(sinceAppeared.elapsed()));
    const RouteInfo route = awaitTask(client.listRoutes()).first();
    EXPECT_EQ(route.from, keysIn.id);
    EXPECT_EQ(route.options, savedOptions);
    // The kept entry follows the port's new id.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return appServices.store().readCurrent()->routes.first().fromId == keysIn.id.value; }, 5000));
}

TEST_F(RouteKeeperTest, ABrokenEntryIsSkippedWithALogLineAndTheRestStillStarts)
{
    const auto [keysIn, keysOut] = makeLoopback("Keys");
    const auto [synthIn, synthOut] = makeLoopback("Synth");
    nlohmann::ordered_json badVelocity = entry(synthIn, keysOut);
    badVelocity["velocity"] = "loud";
    nlohmann::ordered_json badTranspose = entry(synthIn, keysOut);
    badTranspose["transpose"] = 60;
    startWith({"not a route", {{"fromId", 7}}, badVelocity, badTranspose, entry(keysIn, synthOut)});
    waitForRoutes(1);
    EXPECT_EQ(awaitTask(client.listRoutes()).first().from, keysIn.id);
    const QString log = logText();
    EXPECT_EQ(log.count("route skipped: "), 4) << log.toStdString();
    EXPECT_TRUE(log.contains("\"velocity\" is not 1-127 or 1%-200%: loud")) << log.toStdString();
    EXPECT_TRUE(log.contains("transpose 60 is outside -48..48")) << log.toStdString();
    EXPECT_FALSE(log.contains("load FAILED")) << "the other settings were read";
}

} // namespace
