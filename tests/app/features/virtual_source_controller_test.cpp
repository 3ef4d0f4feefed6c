/*
 * Tests VirtualSourceController against the fixture's live engine client. It covers switching a
 * published virtual MIDI source on and off, dropping a second request made while one is in flight,
 * a failed publish, and restoring from preferences at start-up. Each test builds a
 * PreferencesController over the fixture's store and log and hands it, with a client, to the
 * controller. It then awaits the coroutine tasks the controller returns and checks the port, the
 * client's output list, the preferences file and the log text. Whether the file exists on disk is
 * the evidence that a preference was or was not written.
 */
#include "bridge_fixture.h"
#include "core/midi/engine_errors.h"
#include "features/shell/virtual_source_controller.h"
#include "file_contents.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Fixture that exposes the shared log and preferences store and adds two readers over them.
class VirtualSourceTest : public BridgeTest
{
protected:
    AppLog &log = appServices.log();
    JsonFilePreferencesStore &store = appServices.store();
    // Captured once at construction, so a test can delete the file and later check whether
    // anything wrote it again.
    QString prefsPath = store.path();

    // Asks the engine for its current outputs and looks for one that equals a PortInfo built from
    // id, the app's name and the virtual flag set to true.
    bool published(const PortId &id)
    {
        return awaitTask(client.listOutputs()).contains(PortInfo{id, QStringLiteral("Tonoscope"), true});
    }

    // Rereads the whole log file on each call, so every check sees all lines written up to that
    // point.
    QString logText() { return fileText(log.path()); }
};

// A client whose publishing always fails, with the real engine for everything else.
class RefusingClient : public EngineClient
{
public:
    using EngineClient::EngineClient;
    // The co_return makes this a coroutine, so the exception is carried by the returned task and
    // comes out where the task is awaited, not at the call itself.
    QCoro::Task<PortId> publishSource(QString) override
    {
        throw EngineError(QStringLiteral("no virtual ports on this system"));
        co_return PortId{};
    }
};
} // namespace

TEST_F(VirtualSourceTest, SwitchesOnAndOffAndPersists)
{
    PreferencesController prefs(AppPreferences(), store, log);
    VirtualSourceController source(client, prefs, log);
    int notified = 0;
    // Counts emissions of changed, so the test can check how many state changes a sequence of
    // calls produced.
    QObject::connect(&source, &VirtualSourceController::changed, [&] { ++notified; });

    awaitTask(source.setActive(true));
    ASSERT_TRUE(source.port());
    EXPECT_TRUE(published(*source.port()));
    EXPECT_TRUE(store.load().publishSource);
    // Switching on produced exactly one notification.
    EXPECT_EQ(notified, 1);

    // The id is copied before switching off, because port() is empty afterwards.
    const PortId port = *source.port();
    awaitTask(source.setActive(false));
    EXPECT_FALSE(source.port());
    EXPECT_FALSE(published(port));
    EXPECT_FALSE(store.load().publishSource);
    // A successful round trip leaves no error text behind.
    EXPECT_EQ(source.lastError(), std::nullopt);
    EXPECT_TRUE(logText().contains("[source] virtual source on"));
    EXPECT_TRUE(logText().contains("[source] virtual source off"));

    // Removing the file lets the next step prove that a no-op request stores nothing.
    QFile::remove(prefsPath);
    awaitTask(source.setActive(false)); // already off: nothing happens, nothing stored
    EXPECT_FALSE(QFileInfo::exists(prefsPath));
    // Two notifications, one for on and one for off; the repeated off added none.
    EXPECT_EQ(notified, 2);
}

TEST_F(VirtualSourceTest, SecondRequestWhileBusyIsDropped)
{
    PreferencesController prefs(AppPreferences(), store, log);
    VirtualSourceController source(client, prefs, log);
    // The first task is started but not awaited, so the controller is still mid-request when
    // busy() is read.
    auto first = source.setActive(true);
    EXPECT_TRUE(source.busy());
    // The second request is issued while the first is in flight.
    auto second = source.setActive(true);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    ASSERT_TRUE(source.port());
    const QList<PortInfo> outputs = awaitTask(client.listOutputs());
    // Exactly one virtual output carries the app's name, so the dropped request published no
    // second port.
    EXPECT_EQ(std::count_if(outputs.begin(), outputs.end(), [](const PortInfo &p) { return p.name == "Tonoscope" && p.isVirtual; }),
              1 + 0) << "exactly one source was published";
    // Switches off so that the published port is removed before the test ends.
    awaitTask(source.setActive(false));
}

TEST_F(VirtualSourceTest, FailedPublishStaysOffRemembersTheTextAndStoresFalse)
{
    // The refusing client wraps the fixture's binding, so everything except publishing reaches the
    // real engine.
    RefusingClient refusing(binding);
    // Preferences start with publishSource true, so the final check shows that the failure wrote
    // false over the stored value.
    PreferencesController prefs(AppPreferences().copyWith({.publishSource = true}), store, log);
    VirtualSourceController source(refusing, prefs, log);
    awaitTask(source.setActive(true));
    EXPECT_FALSE(source.port());
    EXPECT_FALSE(source.busy());
    EXPECT_EQ(source.lastError(), QStringLiteral("no virtual ports on this system"));
    // The log line prints the requested state as "true", followed by the engine's message.
    EXPECT_TRUE(logText().contains("[source] ERROR: virtual source true FAILED: no virtual ports on this system"));
    EXPECT_FALSE(store.load().publishSource);
}

TEST_F(VirtualSourceTest, RestorePublishesWithoutWritingTheFile)
{
    PreferencesController prefs(AppPreferences().copyWith({.publishSource = true}), store, log);
    VirtualSourceController source(client, prefs, log);
    // restore reads publishSource from prefs, which is true here, and publishes without a call to
    // setActive.
    awaitTask(source.restore());
    ASSERT_TRUE(source.port());
    EXPECT_TRUE(published(*source.port()));
    EXPECT_FALSE(QFileInfo::exists(prefsPath));
    // Switching off cleans up the published port; the second argument is false.
    awaitTask(source.setActive(false, false));

    // With default preferences, restore leaves the source unpublished.
    PreferencesController off(AppPreferences(), store, log);
    VirtualSourceController idle(client, off, log);
    awaitTask(idle.restore());
    EXPECT_FALSE(idle.port());
}
