/*
 * Tests the Devices panel widget and its state over the in-process engine, with the shell's port
 * change notifier, virtual source controller and input auto connector beside it. The fixture
 * builds each panel inside a fresh top-level window that sets the language scope, and loads the
 * state once. It records each loopback pair it makes, so TearDown can remove those still listed,
 * switch the published source off and fail on any uncaught error text. Tests act through clicks
 * and state calls, poll for the asynchronous reloads, and then check tiles, pills, tooltips and
 * summary text. They also check whether the engine records a note sent through a loopback's output
 * side. Layout tests repeat over themes, languages and widths.
 */
#include "../panel_layout_check.h"
#include "app_services.h"
#include "await_task.h"
#include "features/devices/devices_panel.h"
#include "features/devices/port_tile.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/virtual_source_controller.h"
#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "theme/empty_hint.h"
#include "theme/form_group.h"
#include "theme/form_row.h"
#include "theme/header_action.h"
#include "theme/hover_row.h"
#include "theme/icon_button.h"
#include "theme/panel_header.h"
#include "theme/status_pill.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The English texts the tests expect; open() uses the "en" scope unless a language is given.
const AppLocalizations &en = AppLocalizations::fallback();

// The engine client with one answer changed: this engine makes no loopbacks.
class NoLoopbackClient : public EngineClient
{
public:
    using EngineClient::EngineClient;
    // Only this answer differs. The object is built on the same binding as client, so it drives
    // the same engine.
    QCoro::Task<bool> supportsLoopback() override { co_return false; }
};

// A Devices panel over the real engine (in-process backend), with the shell's
// real notifier, virtual source and automatic input connection beside it.
class DevicesPanelTest : public testing::Test
{
protected:
    // Runs before the fixture members exist, so AppServices picks the in-process engine.
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    AppServices appServices;
    AppLog &log = appServices.log();
    JsonFilePreferencesStore &store = appServices.store();
    PreferencesController &preferences = appServices.preferences();
    EngineClient &client = appServices.client();
    NoLoopbackClient noLoopbackClient{appServices.binding()};
    PortChangeNotifier portChanges;
    VirtualSourceController source{client, preferences, log};
    QStringList uncaught;
    InputAutoConnector connector{client, [this](const QString &error) { uncaught << error; }};
    LinuxMidiAccess access = LinuxMidiAccess::ok;
    std::unique_ptr<DevicesPanel> panel;
    QList<PortId> loopbacks; // every pair made in a test, removed after it

    void TearDown() override
    {
        // The panel is parented to window, so it is reset first. Destroying the window first would
        // delete the panel as its child while the unique_ptr still holds it.
        panel.reset();
        window.reset();
        // A test that published the source leaves it active, so it is switched off before the
        // ports are cleaned up.
        if (source.isActive())
            awaitTask(source.setActive(false, false));
        // Only pairs still listed are removed, so a pair a test already deleted is not removed
        // twice. contains compares whole PortInfo values, hence the name looked up for each id.
        const QList<PortInfo> inputs = awaitTask(client.listInputs());
        for (const PortId &id : std::as_const(loopbacks)) {
            if (inputs.contains(PortInfo{id, nameOf(inputs, id)}))
                awaitTask(client.removeLoopback(id));
        }
        EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
    }

    // Returns an empty name when the id is not in the list.
    static QString nameOf(const QList<PortInfo> &ports, const PortId &id)
    {
        for (const PortInfo &port : ports) {
            if (port.id == id)
                return port.name;
        }
        return {};
    }

    // Every pair made here is recorded so that TearDown removes it.
    PortId makeLoopback(const QString &name)
    {
        const PortId id = awaitTask(client.createLoopback(name)).id;
        loopbacks << id;
        return id;
    }

    DevicesPanelState &state() { return panel->state(); }

    std::unique_ptr<QWidget> window; // the language scope a panel is made in

    // Each call replaces the previous window and panel with a fresh window, its own language scope
    // ("en" when none is given) and a panel inside it. accessCheck reads access at every check, so
    // a test can change it between reloads. A null autoConnector leaves the panel without the
    // shell's connector. The window starts at 900 by 700, wider than the 700 below which the
    // header turns compact. The closing reload waits for the first load, so every test starts with
    // the ports listed.
    void open(MIDIClient &engine, InputAutoConnector *autoConnector = nullptr, const QString &language = QString())
    {
        // The old panel goes before its parent window is replaced, for the same reason as in
        // TearDown.
        panel.reset();
        window = std::make_unique<QWidget>();
        setL10nScope(window.get(), language.isEmpty() ? QStringLiteral("en") : language);
        DevicesPanelServices services{
            .client = engine,
            .portChanges = portChanges,
            .virtualSource = source,
            .autoConnector = autoConnector,
            .accessCheck = [this] { return access; },
            .onUncaught = [this](const QString &error) { uncaught << error; },
            .preferences = &preferences,
        };
        panel = std::make_unique<DevicesPanel>(std::move(services), window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel.get());
        window->resize(900, 700);
        window->show();
        reload();
    }

    void reload() { awaitTask(state().load()); }

    // Uses the shared client, no connector and English.
    void open() { open(client); }

    // Searches the listed tiles of one side. It returns nullptr when the port is not listed, which
    // tests use to see a port leave.
    PortTile *tile(const PortId &id, bool input = true)
    {
        for (PortTile *tile : state().portTiles(input ? PortSide::input : PortSide::output)) {
            if (tile->port().id == id)
                return tile;
        }
        return nullptr;
    }

    // Header actions are found by object name; the result is nullptr when the panel did not make
    // that action.
    HeaderAction *action(const QString &key) { return state().header()->findChild<HeaderAction *>(key); }

    // Polls for up to 10 s. A failed ASSERT here returns from this helper only, so the calling
    // test goes on after the message.
    template <typename Condition>
    void waitFor(Condition condition, const char *what)
    {
        ASSERT_TRUE(QTest::qWaitFor(condition, 10000)) << what;
    }

    // What the engine records from an input after a note is sent to the loopback's other side.
    bool recordsFrom(const PortId &input, const QString &name)
    {
        const QList<PortInfo> outputs = awaitTask(client.listOutputs());
        const auto output = std::find_if(outputs.begin(), outputs.end(), [&](const PortInfo &p) {
            return p.name == name;
        });
        // A missing output side is reported and counts as nothing recorded.
        EXPECT_NE(output, outputs.end()) << "no output side of " << name.toStdString();
        if (output == outputs.end())
            return false;
        awaitTask(client.connectOutput(output->id));
        awaitTask(client.clearEvents());
        awaitTask(client.send({0x90, 60, 100}, output->id));
        for (int attempt = 0; attempt < 20; ++attempt) {
            const QList<RecordedEvent> events = awaitTask(client.lastEvents(0, 50));
            if (std::any_of(events.begin(), events.end(), [&](const RecordedEvent &e) { return e.source == input.value; }))
                return true;
            QTest::qWait(10);
        }
        return false;
    }
};
} // namespace

TEST_F(DevicesPanelTest, EmptyEngineShowsHintsZeroSummaryAndTheAutomaticGroup)
{
    // With no ports, each group holds one row, an empty hint, and every summary count is 0. The
    // auto-in switch starts on and auto-out starts off.
    open();
    EXPECT_TRUE(state().inputs().isEmpty());
    EXPECT_TRUE(state().outputs().isEmpty());
    EXPECT_EQ(state().header()->summary()->property("text").toString(), en.devicesSummary(0, 0, 0, 0));
    for (FormGroup *group : {state().inputsGroup(), state().outputsGroup()}) {
        ASSERT_EQ(group->rows().size(), 1);
        EXPECT_NE(qobject_cast<EmptyHint *>(group->rows().first()), nullptr);
    }
    EXPECT_EQ(qobject_cast<EmptyHint *>(state().inputsGroup()->rows().first())->label()->text(), en.devicesNoInputs());
    EXPECT_EQ(qobject_cast<EmptyHint *>(state().outputsGroup()->rows().first())->label()->text(), en.devicesNoOutputs());
    auto *autoIn = panel->findChild<ToggleSwitch *>("auto-in");
    auto *autoOut = panel->findChild<ToggleSwitch *>("auto-out");
    ASSERT_TRUE(autoIn && autoOut);
    EXPECT_TRUE(autoIn->isVisible() && autoIn->isChecked());
    EXPECT_TRUE(autoOut->isVisible() && !autoOut->isChecked());
    // The built-in engine makes loopbacks, so both loopback elements are there.
    EXPECT_NE(action("create-loopback"), nullptr);
    EXPECT_TRUE(panel->findChild<ToggleSwitch *>("devices-publish")->isVisible());
}

// The in-process engine's ports are all its own (loopback pairs): none is connected
// automatically, whatever its name; each connects by hand. Other programs' ports
// being connected automatically is checked over JACK with real peers.
TEST_F(DevicesPanelTest, OwnInputsAreSkippedAutomaticallyButConnectByHand)
{
    // The two pairs differ only in name, and neither is connected when the panel opens without a
    // connector.
    const PortId own = makeLoopback("Tonoscope");
    const PortId synth = makeLoopback("Synth");
    open();
    EXPECT_TRUE(state().connectedInputs().isEmpty());
    ASSERT_TRUE(tile(own) && tile(synth));
    for (const PortId &id : {own, synth}) {
        EXPECT_FALSE(tile(id)->isConnected()) << id.value.toStdString();
        EXPECT_EQ(tile(id)->pill()->label(), en.devicesOff());
        EXPECT_EQ(tile(id)->row()->toolTip(), en.devicesConnect());
    }
    // A rebuild after the ports changed may still be on its way.
    waitFor([&] { return tile(synth) && tile(synth)->virtualTag() && tile(synth)->virtualTag()->isVisible(); },
            "the virtual tag shows");
    // While unconnected, the input records nothing.
    EXPECT_FALSE(recordsFrom(own, "Tonoscope"));

    // A click on the name label toggles the port's connection.
    QTest::mouseClick(tile(own)->nameLabel(), Qt::LeftButton);
    waitFor([&] { return state().connectedInputs().contains(own); }, "a click on the row connects it");
    EXPECT_TRUE(tile(own)->isConnected());
    EXPECT_EQ(tile(own)->pill()->label(), en.devicesConnected());
    EXPECT_EQ(tile(own)->row()->toolTip(), en.devicesDisconnect());
    EXPECT_TRUE(recordsFrom(own, "Tonoscope")) << "the engine records the input connected by hand";

    // Outputs are connected automatically once asked, the engine's own included.
    panel->findChild<ToggleSwitch *>("auto-out")->click();
    waitFor([&] { return state().connectedOutputs().size() == 2; }, "both outputs connected");
    // The expected summary comes from the same localization call, with the counts after the
    // switch.
    EXPECT_EQ(state().header()->summary()->property("text").toString(), en.devicesSummary(1, 2, 2, 2));
}

TEST_F(DevicesPanelTest, SwitchingAutomaticInputsOffDisconnectsHandConnectedInputsToo)
{
    const PortId own = makeLoopback("Tonoscope");
    const PortId synth = makeLoopback("Synth");
    open(client, &connector);
    QTest::mouseClick(tile(own)->nameLabel(), Qt::LeftButton);
    QTest::mouseClick(tile(synth)->nameLabel(), Qt::LeftButton);
    waitFor([&] { return state().connectedInputs().size() == 2; }, "both connected by hand");

    // Switching automatic inputs off disconnects every input, hand-connected ones included, and
    // disables the connector passed to open.
    panel->findChild<ToggleSwitch *>("auto-in")->click();
    waitFor([&] { return state().connectedInputs().isEmpty(); }, "every input disconnected");
    EXPECT_FALSE(state().autoConnectInputs());
    EXPECT_FALSE(connector.isEnabled()) << "the shell's periodic pass is paused with the switch";
    EXPECT_FALSE(tile(own)->isConnected() || tile(synth)->isConnected());
    EXPECT_FALSE(recordsFrom(synth, "Synth"));
    EXPECT_FALSE(recordsFrom(own, "Tonoscope"));

    // Switched on again, the pass runs and still leaves the engine's own ports alone.
    panel->findChild<ToggleSwitch *>("auto-in")->click();
    EXPECT_TRUE(connector.isEnabled());
    awaitTask(connector.runPass());
    reload();
    EXPECT_TRUE(state().connectedInputs().isEmpty());
}

// An input connected outside the panel (the shell's automatic pass) shows as
// connected when the pass says so.
TEST_F(DevicesPanelTest, InputsTheShellConnectsShowAsConnectedAndListed)
{
    open(client, &connector);
    // The pair is made after the panel opened and is connected through the client directly. The
    // panel learns of it only through the connector's connected signal, emitted here with the new
    // id.
    const PortId synth = makeLoopback("Synth");
    awaitTask(client.connectInput(synth));
    emit connector.connected({synth});
    waitFor([&] { return tile(synth) != nullptr; }, "the new input is listed after the shell connected it");
    EXPECT_TRUE(state().connectedInputs().contains(synth));
    EXPECT_TRUE(tile(synth)->isConnected());
}

TEST_F(DevicesPanelTest, TwoQuickCreatePressesMakeOnePair)
{
    open();
    HeaderAction *create = action("create-loopback");
    ASSERT_NE(create, nullptr);
    // While busy, the create action is disabled, so the second mouse click and the direct click()
    // make nothing. Exactly one pair and one engine input result.
    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_TRUE(state().busy());
    EXPECT_FALSE(create->isEnabled()) << "disabled while busy";
    QTest::mouseClick(create, Qt::LeftButton);
    create->click();
    waitFor([&] { return !state().busy(); }, "creation finished");
    // The pair is added to loopbacks before the assertions, so TearDown removes it even if one of
    // them fails.
    loopbacks += state().loopbackInputs().values();
    ASSERT_EQ(state().loopbackInputs().size(), 1);
    EXPECT_EQ(awaitTask(client.listInputs()).size(), 1);
    const PortId made = *state().loopbackInputs().begin();
    ASSERT_NE(tile(made), nullptr);
    EXPECT_NE(tile(made)->deleteButton(), nullptr) << "loopbacks made here can be deleted here";
    // The built-in engine names the input side after the pair, "Tonoscope": not connected automatically.
    EXPECT_EQ(tile(made)->port().name, "Tonoscope");
    EXPECT_FALSE(tile(made)->isConnected());
    EXPECT_TRUE(action("create-loopback")->isEnabled());
    EXPECT_FALSE(state().errorLabel()->isVisible());
}

TEST_F(DevicesPanelTest, DeletingAConnectedLoopbackDisconnectsItFirst)
{
    // A pair made before the panel opened is not among the panel's own loopbacks, so it gets no
    // delete button.
    const PortId older = makeLoopback("Older");
    open();
    EXPECT_EQ(tile(older)->deleteButton(), nullptr) << "pairs from before the panel have no delete button";
    awaitTask(state().togglePort(PortSide::input, older));
    awaitTask(state().createLoopback());
    loopbacks += state().loopbackInputs().values();
    const PortId made = *state().loopbackInputs().begin();
    awaitTask(state().togglePort(PortSide::input, made));
    ASSERT_TRUE(state().connectedInputs().contains(made));

    // Deleting a connected pair disconnects its input first; the older pair keeps its connection.
    QTest::mouseClick(tile(made)->deleteButton(), Qt::LeftButton);
    waitFor([&] { return tile(made) == nullptr && !state().busy(); }, "the pair is gone");
    EXPECT_FALSE(state().connectedInputs().contains(made)) << "its input was disconnected, not left behind";
    EXPECT_TRUE(state().loopbackInputs().isEmpty());
    EXPECT_EQ(state().connectedInputs(), QSet<PortId>{older});
    EXPECT_EQ(awaitTask(client.listInputs()).size(), 1);
}

TEST_F(DevicesPanelTest, FailedLoopbackDeletionShowsTheEngineTextAndClearsBusy)
{
    const PortId made = makeLoopback("Gone");
    open();
    // The pair is already gone in the engine, so the panel's deletion must fail.
    awaitTask(client.removeLoopback(made)); // removed behind the panel's back
    awaitTask(state().deleteLoopback(made));
    ASSERT_TRUE(state().errorText().has_value());
    EXPECT_TRUE(state().errorLabel()->isVisible());
    EXPECT_EQ(state().errorLabel()->text(), *state().errorText());
    EXPECT_FALSE(state().busy());
    // Clears whatever the expected failure reported through onUncaught, so the TearDown check does
    // not count it.
    uncaught.clear();
}

TEST_F(DevicesPanelTest, WithoutLoopbackSupportNeitherLoopbackElementShows)
{
    // Without loopback support, the create action is absent and the publish switch is hidden,
    // while the refresh action stays.
    open(noLoopbackClient);
    EXPECT_FALSE(state().loopbackSupport());
    EXPECT_EQ(action("create-loopback"), nullptr);
    EXPECT_NE(action("refresh-ports"), nullptr);
    EXPECT_FALSE(panel->findChild<ToggleSwitch *>("devices-publish")->isVisible());
}

TEST_F(DevicesPanelTest, PublishSwitchFollowsTheVirtualSource)
{
    open();
    auto *publish = panel->findChild<ToggleSwitch *>("devices-publish");
    // Clicking publish activates the virtual source, and the switch shows checked once the source
    // is active. The row's description changes, the source's port is listed as an input but left
    // unconnected, and the choice is saved in the preferences store.
    publish->click();
    waitFor([&] { return source.isActive() && publish->isChecked(); }, "source published");
    auto *row = qobject_cast<FormRow *>(publish->parentWidget());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->description()->text(), en.senderPublishActive());
    waitFor([&] { return tile(*source.port()) != nullptr; }, "the source is listed as an input after the change");
    EXPECT_FALSE(tile(*source.port())->isConnected()) << "its own source is never connected automatically";
    EXPECT_TRUE(store.load().publishSource);
}

TEST_F(DevicesPanelTest, VanishedPortStaysInTheConnectedSet)
{
    // A connected port that vanishes loses its tile but stays in the connected set.
    const PortId synth = makeLoopback("Synth");
    open();
    awaitTask(state().togglePort(PortSide::input, synth));
    ASSERT_TRUE(state().connectedInputs().contains(synth));
    awaitTask(client.removeLoopback(synth));
    reload();
    EXPECT_EQ(tile(synth), nullptr);
    EXPECT_TRUE(state().connectedInputs().contains(synth));
    // The summary counts the ports listed: a connected port that went away is not one.
    EXPECT_EQ(state().header()->summary()->property("text").toString(), en.devicesSummary(0, 0, 0, 0));
}

TEST_F(DevicesPanelTest, AccessHintFollowsEachReload)
{
    const struct {
        LinuxMidiAccess access;
        QString text;
    } cases[] = {
        {LinuxMidiAccess::noPermission, en.devicesAccessNoPermission()},
        {LinuxMidiAccess::noMidiSystem, en.devicesAccessNoSystem()},
        {LinuxMidiAccess::ok, QString()},
    };
    // Each increment of portChanges reloads the panel, which calls accessCheck again. An ok result
    // hides the hint and leaves its text empty.
    open();
    for (const auto &c : cases) {
        access = c.access;
        portChanges.increment();
        waitFor([&] { return state().access() == c.access; }, "the check ran again on the reload");
        EXPECT_EQ(state().accessHint()->isVisible(), !c.text.isEmpty());
        EXPECT_EQ(state().accessHint()->text(), c.text);
    }
}

TEST_F(DevicesPanelTest, HeaderCollapsesBelow700AndTextsFollowTheLanguage)
{
    open();
    // 690 is below and 720 above the 700 threshold. processEvents lets each resize reach the
    // header before it is checked.
    window->resize(690, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(state().header()->isCompact());
    window->resize(720, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(state().header()->isCompact());

    // The window's root changes its language scope, then the stored choice is announced.
    setL10nScope(panel.get(), u"de");
    // The texts are polled for, because the panel updates them after the preference change is
    // announced.
    awaitTask(preferences.update([](const AppPreferences &p) { return p.copyWith({.language = QStringLiteral("de")}); }));
    const AppLocalizations &de = AppLocalizations::forLanguage(u"de");
    waitFor([&] { return state().header()->findChild<ThemedLabel *>()->text() == de.navDevices(); }, "German title");
    EXPECT_EQ(state().header()->summary()->property("text").toString(), de.devicesSummary(0, 0, 0, 0));
    EXPECT_EQ(state().inputsGroup()->titleLabel()->text(), de.devicesInputs());
    waitFor([&] { return action("refresh-ports")->displayedLabel() == de.devicesRefresh(); }, "German action");
}

TEST_F(DevicesPanelTest, FitsItsWidthInBothThemesAndLanguages)
{
    // Each case opens a new panel in its own language and width, adds a pair and checks the
    // layout. Pairs accumulate over the cases, because cleanup runs only once per test. The long
    // name checks that port names are cut to fit.
    makeLoopback("Tonoscope");
    makeLoopback("Keystation 88 MK3 MIDI 1 — a very long port name that has to be cut");
    const struct {
        bool dark;
        const char *language;
        int width;
    } cases[] = {{false, "en", 900}, {true, "en", 1200}, {false, "de", 560}, {true, "de", 900}, {false, "ja", 420}};
    for (const auto &c : cases) {
        (c.dark ? AppTheme::dark() : AppTheme::light()).apply();
        // With no MIDI system reported, the access hint shows and becomes part of the layout
        // check.
        access = LinuxMidiAccess::noMidiSystem;
        open(client, nullptr, QString::fromLatin1(c.language));
        window->resize(c.width, 720);
        awaitTask(state().createLoopback());
        loopbacks += state().loopbackInputs().values();
        // A short wait lets the layout and the reload after the new pair settle before measuring.
        QTest::qWait(50);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.dark ? "dark" : "light", c.language).arg(c.width).toStdString());
        EXPECT_EQ(state().header()->isCompact(), c.width < 700);
        EXPECT_TRUE(state().accessHint()->isVisible());
        const QStringList problems = layoutProblems(panel.get());
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        // Pictures are named by theme, language and width, so each case gets its own file.
        savePanelPicture(panel.get(), QStringLiteral("devices-%1-%2-%3").arg(c.dark ? "dark" : "light", c.language).arg(c.width));
    }
    // Restores the light theme so later tests do not start in dark.
    AppTheme::light().apply();
}
