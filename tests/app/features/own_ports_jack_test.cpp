// The main window's shell in the advanced mode over the engine's JACK backend, used as a
// person would: the program's own ports told apart in every list, lists that follow peers
// as they come and go, refusals and failed sends on screen in the user's language, and a
// route that feeds back through a JACK connection switched off with its reason.
#include "app_services.h"
#include "await_task.h"
#include "features/devices/devices_panel.h"
#include "features/devices/port_tile.h"
#include "features/routing/route_tile.h"
#include "features/routing/routing_panel.h"
#include "features/sender/sender_panel.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/shell.h"
#include "features/shell/virtual_source_controller.h"
#include "file_contents.h"
#include "l10n/app_localizations.h"
#include "peer_process.h"
#include "theme/app_theme.h"
#include "theme/snack_bar.h"
#include "theme/themed_label.h"
#include "theme/toggle_switch.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using tonoscope::test::PeerProcess;
using tonoscope::test::requireProgram;

namespace {

// A null combo gives an empty list, so a qWaitFor on a combo not yet built just keeps waiting
// instead of crashing.
QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Drops the backend prefix: "jack:dumpGone:input" becomes "dumpGone:input".
QString jackName(const QString &id)
{
    return id.mid(QStringLiteral("jack:").size());
}

// Each test builds a real shell over the engine's JACK backend; TearDown then removes the routes,
// loopbacks and published sources the test left behind.
class OwnPortsJackTest : public testing::Test
{
protected:
    // Runs once before any test in the suite, so the engine picks JACK; the 1 overwrites any value
    // already set.
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "jack", 1); }

    AppServices appServices;
    AppLog &log = appServices.log();
    EngineClient &client = appServices.client();
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Shell> shell; // in window, and gone before it

    void SetUp() override
    {
        if (!std::getenv("JACK_DEFAULT_SERVER"))
            FAIL() << "JACK_DEFAULT_SERVER is not set: run this runner through tests/support/with_jack_server.sh";
        // The tests start these external programs, so the runner requires them up front.
        requireProgram("jack_midi_dump");
        requireProgram("jack_connect");
    }

    void TearDown() override
    {
        // The shell goes first because it lives inside the window.
        shell.reset();
        window.reset();
        // Leave the engine as the next test expects to find it.
        for (const RouteInfo &route : awaitTask(client.listRoutes()))
            awaitTask(client.removeRoute(route.id));
        // Each loopback is removed through its input entry, so walking the inputs removes each one
        // once.
        for (const PortInfo &port : awaitTask(client.listInputs())) {
            if (port.role == PortRole::loopback)
                awaitTask(client.removeLoopback(port.id));
            else if (port.role == PortRole::virtualSource)
                awaitTask(client.unpublishSource(port.id));
        }
    }

    // An empty language gives English for the window's scope, while the preferences get the empty
    // string.
    void start(const QString &language = QString())
    {
        PreferencesController &preferences = appServices.startPreferences(
            AppPreferences().copyWith({.uiMode = UiMode::advanced, .language = language}));
        // The window's root speaks the language, as start-up's themed root does.
        window = std::make_unique<QWidget>();
        setL10nScope(window.get(), language.isEmpty() ? QStringLiteral("en") : language);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        shell = std::make_unique<Shell>(Shell::Services{client, appServices.windows(), appServices.uiChannel(),
                                                        preferences, nullptr, log, false},
                                        window.get());
        layout->addWidget(shell.get());
        window->resize(1000, 760);
        window->show();
        QCoreApplication::processEvents();
    }

    SenderPanel &sender() { return *shell->findChild<SenderPanel *>(); }
    RoutingPanelState &routing() { return *shell->findChild<RoutingPanelState *>(); }
    DevicesPanelState &devices() { return *shell->findChild<DevicesPanelState *>(); }
    // The combo is found by object name and may be null; items() accepts that.
    QComboBox *combo(const QString &key) { return shell->findChild<QComboBox *>(key); }

    // Asks the engine, not a panel, so it shows what the backend sees right now.
    bool listed(bool input, const QString &id)
    {
        const QList<PortInfo> ports = awaitTask(input ? client.listInputs() : client.listOutputs());
        return std::any_of(ports.begin(), ports.end(), [&](const PortInfo &p) { return p.id.value == id; });
    }

    // Turns the virtual source on and returns its port; on failure the error is recorded and an
    // empty PortId is returned so the test can go on.
    PortId publishedSource()
    {
        VirtualSourceController &source = shell->virtualSource();
        awaitTask(source.setActive(true));
        EXPECT_TRUE(source.port().has_value()) << source.lastError().value_or(QString()).toStdString();
        return source.port().value_or(PortId{});
    }
};

} // namespace

TEST_F(OwnPortsJackTest, OwnPortsReadApartInEveryListAndPeersOfTheSameNameAreConnected)
{
    start();
    DevicesPanelState &panel = devices();
    QTest::qWait(300);
    // The second loopback is labelled "Tonoscope 2", as the lists below expect.
    awaitTask(panel.createLoopback());
    awaitTask(panel.createLoopback());
    publishedSource();
    // A program that calls its client "Tonoscope" as well.
    PeerProcess peer({"/usr/bin/python3", "-c",
                      "import rtmidi, time\n"
                      "out = rtmidi.MidiOut(rtmidi.API_UNIX_JACK, name='Tonoscope')\n"
                      "out.open_virtual_port('out')\n"
                      "print('ready', flush=True)\n"
                      "time.sleep(60)\n"});

    // Every list shows each own port once, by a label of its own.
    const QStringList own{QStringLiteral("Tonoscope · loopback"), QStringLiteral("Tonoscope 2 · loopback"),
                          QStringLiteral("Tonoscope · virtual source")};
    // Exactly one each: a missing label or a duplicate both fail.
    const auto showsOwn = [&](const QStringList &texts) {
        return std::all_of(own.begin(), own.end(), [&](const QString &label) { return texts.count(label) == 1; });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsOwn(items(combo(QStringLiteral("sender-output")))); }, 5000))
        << items(combo(QStringLiteral("sender-output"))).join(" | ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsOwn(items(combo(QStringLiteral("routing-source")))); }, 5000))
        << items(combo(QStringLiteral("routing-source"))).join(" | ").toStdString();
    // Only the loopbacks are checked among the targets; the virtual source is not asserted there.
    const QStringList targets = items(combo(QStringLiteral("routing-target")));
    EXPECT_EQ(targets.count(QStringLiteral("Tonoscope · loopback")), 1) << targets.join(" | ").toStdString();
    EXPECT_EQ(targets.count(QStringLiteral("Tonoscope 2 · loopback")), 1) << targets.join(" | ").toStdString();

    // Each own input tile becomes "name/tag", sorted so the order of the tiles does not matter.
    QStringList rows;
    for (PortTile *tile : panel.portTiles(PortSide::input)) {
        if (tile->port().isOwn())
            rows << tile->port().name + QLatin1Char('/') + tile->virtualTag()->text();
    }
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Tonoscope 2/loopback"), QStringLiteral("Tonoscope/loopback"),
                                 QStringLiteral("Tonoscope/virtual source")}));

    // The peer named like the program is connected automatically; the program's own ports not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.output().find("ready") != std::string::npos; }, 10000));
    QString peerId;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The peer's port is any input not owned by the program whose name starts with
            // "Tonoscope" and ends in ":out".
            for (const PortInfo &port : awaitTask(client.listInputs()))
                if (!port.isOwn() && port.name.startsWith(QLatin1String("Tonoscope")) &&
                    port.name.endsWith(QLatin1String(":out")))
                    peerId = port.id.value;
            return !peerId.isEmpty();
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.connectedInputs().contains(PortId{peerId}); }, 5000))
        << peerId.toStdString();
    // None of the program's own inputs may have been connected automatically.
    for (const PortInfo &port : panel.inputs()) {
        if (port.isOwn()) {
            EXPECT_FALSE(panel.connectedInputs().contains(port.id)) << port.id.value.toStdString();
        }
    }

    // Another program's view: tonoscope-cli lists the same ports under JACK's names, each
    // its own.
    QProcess cli;
    cli.start(QStringLiteral(TONOSCOPE_CLI_PATH), {QStringLiteral("ports")});
    ASSERT_TRUE(cli.waitForFinished(20000));
    const QString listing = QString::fromUtf8(cli.readAllStandardOutput());
    // The JACK client name of the program, taken from the source's id: "jack:client:port" gives
    // "client".
    const QString app = jackName(shell->virtualSource().port()->value).section(QLatin1Char(':'), 0, 0);
    QStringList names;
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The parsing takes the third tab-separated column to be the full JACK name and the first
        // to be the direction.
        const QString name = line.section(QLatin1Char('\t'), 2, 2);
        // Keeps the program's own ports whose port part starts with "Tonoscope", as "direction
        // portname".
        if (name.section(QLatin1Char(':'), 0, 0) == app && name.section(QLatin1Char(':'), 1).startsWith(QLatin1String("Tonoscope")))
            names << line.section(QLatin1Char('\t'), 0, 0) + QLatin1Char(' ') + name.section(QLatin1Char(':'), 1);
    }
    names.sort();
    // Five entries are expected: an input and an output for each of the two loopbacks, plus one
    // more input.
    EXPECT_EQ(names, (QStringList{QStringLiteral("in Tonoscope"), QStringLiteral("in Tonoscope 2 out"),
                                  QStringLiteral("in Tonoscope out"), QStringLiteral("out Tonoscope 2 in"),
                                  QStringLiteral("out Tonoscope in")}))
        << listing.toStdString();
}

TEST_F(OwnPortsJackTest, ANewReceiverIsListedWithoutTheWindowBeingActivated)
{
    start();
    QTest::qWait(500);
    QProcess dump;
    // The client name given here becomes the label "dumpNew:input".
    dump.start(QStringLiteral("jack_midi_dump"), {QStringLiteral("dumpNew")});
    ASSERT_TRUE(dump.waitForStarted(5000));
    const QString label = QStringLiteral("dumpNew:input");
    // No "appBecameActive" reaches the shell here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return items(combo(QStringLiteral("sender-output"))).contains(label); }, 5000))
        << items(combo(QStringLiteral("sender-output"))).join(" | ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return items(combo(QStringLiteral("routing-target"))).contains(label); }, 5000));
    // Once the receiver exits, the target list must drop it again.
    dump.terminate();
    dump.waitForFinished(3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !items(combo(QStringLiteral("routing-target"))).contains(label); }, 5000));
}

TEST_F(OwnPortsJackTest, ASendToAPeerThatWentAwayIsToldOnceOnScreenAndOnceInTheLog)
{
    start();
    // Held by pointer so it can be destroyed after being killed.
    auto dump = std::make_unique<QProcess>();
    dump->start(QStringLiteral("jack_midi_dump"), {QStringLiteral("dumpGone")});
    ASSERT_TRUE(dump->waitForStarted(5000));
    const QString id = QStringLiteral("jack:dumpGone:input");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return items(combo(QStringLiteral("sender-output"))).contains(QStringLiteral("dumpGone:input")); }, 5000));
    QComboBox *outputs = combo(QStringLiteral("sender-output"));
    outputs->setCurrentIndex(int(items(outputs).indexOf(QStringLiteral("dumpGone:input"))));
    // setCurrentIndex does not emit activated, so the signal is raised by hand as a user's choice
    // would.
    emit outputs->activated(outputs->currentIndex());
    ASSERT_EQ(sender().target()->id.value, id);
    auto *program = shell->findChild<QPushButton *>(QStringLiteral("sender-send-program"));
    ASSERT_NE(program, nullptr);
    program->click();
    QTest::qWait(300);
    EXPECT_EQ(SnackBar::current(&sender()), nullptr) << "the first send went through";

    dump->kill();
    dump->waitForFinished(3000);
    dump.reset();
    // First the engine stops listing the port; the extra pause lets the panels catch up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listed(false, id); }, 5000));
    QTest::qWait(1500); // the lists have followed
    EXPECT_EQ(sender().target()->id.value, id) << "the chosen target stays chosen while it is away";
    // Three presses at a gone target, yet below the log holds one "send FAILED".
    for (int press = 0; press < 3; ++press) {
        program->click();
        QTest::qWait(200);
    }
    const SnackBar *bar = SnackBar::current(&sender());
    ASSERT_NE(bar, nullptr);
    const AppLocalizations &texts = AppLocalizations::forLanguage(u"en");
    // The expected text is composed from the same English strings the app uses.
    EXPECT_EQ(bar->message(), texts.senderSendFailed(texts.refusalPortGone(QStringLiteral("dumpGone:input"))));
    const QString logged = fileText(log.path());
    EXPECT_EQ(logged.count(QStringLiteral("send FAILED")), 1) << logged.toStdString();
    // The failed send is logged without the word ERROR.
    EXPECT_FALSE(logged.contains(QStringLiteral("ERROR"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("output port 'jack:dumpGone:input' is gone"))) << logged.toStdString();
}

TEST_F(OwnPortsJackTest, ADuplicateRouteIsRefusedInTheUsersLanguageWithPortNames)
{
    start(QStringLiteral("de"));
    QProcess dump;
    dump.start(QStringLiteral("jack_midi_dump"), {QStringLiteral("dumpDe")});
    ASSERT_TRUE(dump.waitForStarted(5000));
    // In German the loopback's tag reads "Loopback", capitalised.
    const auto loopback = awaitTask(client.createLoopback(QStringLiteral("Tonoscope")));
    RoutingPanelState &panel = routing();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return items(panel.targetDropdown()).contains(QStringLiteral("dumpDe:input")) &&
                   items(panel.sourceDropdown()).contains(QStringLiteral("Tonoscope · Loopback"));
        },
        5000))
        << items(panel.sourceDropdown()).join(" | ").toStdString();
    QComboBox *source = panel.sourceDropdown();
    source->setCurrentIndex(int(items(source).indexOf(QStringLiteral("Tonoscope · Loopback"))));
    emit source->activated(source->currentIndex());
    QComboBox *target = panel.targetDropdown();
    target->setCurrentIndex(int(items(target).indexOf(QStringLiteral("dumpDe:input"))));
    emit target->activated(target->currentIndex());
    panel.addButton()->click();
    // The first Add creates the route; the second with the same pair must be refused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.routes().size() == 1; }, 5000));
    panel.addButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.errorText().has_value(); }, 5000));
    EXPECT_EQ(panel.messageLabel()->text(),
              QStringLiteral("Eine Route von „Tonoscope · Loopback“ nach „dumpDe:input“ gibt es bereits."));
    // The log keeps the engine's own words.
    EXPECT_TRUE(fileText(log.path()).contains(QStringLiteral("a route from '") + loopback.id.value +
                                                  QStringLiteral("' to 'jack:dumpDe:input' already exists")));
    dump.terminate();
    dump.waitForFinished(3000);
}

TEST_F(OwnPortsJackTest, ARouteFedBackOutsideTheProgramIsSwitchedOffAndThePanelSaysWhy)
{
    start();
    const LoopbackPair loopback = awaitTask(client.createLoopback(QStringLiteral("Tonoscope")));
    const PortId source = publishedSource();
    QString receiving;
    // The receiving end is a loopback port among the outputs whose id is not loopback.id.
    for (const PortInfo &port : awaitTask(client.listOutputs()))
        if (port.role == PortRole::loopback && port.id != loopback.id)
            receiving = port.id.value;
    ASSERT_FALSE(receiving.isEmpty());
    // The route alone does not loop, so it starts running, with no halted label.
    awaitTask(client.addRoute(loopback.id, source));
    RoutingPanelState &panel = routing();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.routeTiles().size() == 1; }, 5000));
    EXPECT_EQ(panel.routeTiles().first()->haltedLabel(), nullptr);

    // jack_connect closes the loop outside the program: source to receiving.
    PeerProcess wire({"jack_connect", jackName(source.value).toStdString(), jackName(receiving).toStdString()});
    ASSERT_EQ(wire.wait(5000), 0);
    // One note into the receiving port sets the loop going.
    awaitTask(client.send({0x90, 0x3c, 0x64}, PortId{receiving}));
    QElapsedTimer shown;
    shown.start();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto tiles = panel.routeTiles();
            return tiles.size() == 1 && tiles.first()->haltedLabel() != nullptr;
        },
        5000));
    // Prints how long the panel took to show the halted route, counted from the send.
    std::printf("[ figure ] the Routing panel showed the stopped route %lld ms after the loop closed\n",
                static_cast<long long>(shown.elapsed()));
    RouteTile *tile = panel.routeTiles().first();
    EXPECT_FALSE(tile->toggle()->isChecked());
    EXPECT_EQ(tile->haltedLabel()->text(), AppLocalizations::forLanguage(u"en").routingHaltedFeedback());

    // Switched on again while the wire is there: refused, with the reason in words.
    tile->toggle()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.errorText().has_value(); }, 5000));
    EXPECT_EQ(panel.messageLabel()->text(),
              AppLocalizations::forLanguage(u"en").refusalRouteLoop(QStringLiteral("Tonoscope · loopback"),
                                                                    QStringLiteral("Tonoscope · virtual source")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.routeTiles().first()->toggle()->isChecked(); }, 3000));
}

// Renders the screens these changes touch to PNG files in the build tree (light, dark,
// German, and at twice the size) for a look by eye: own ports with their tags, the
// Sender aimed at the published source, a route switched off with its reason and the
// refusal to switch it on again.
TEST_F(OwnPortsJackTest, Gallery)
{
    const QString dir = QStringLiteral(TONOSCOPE_OWN_PORTS_GALLERY_DIR);
    QDir().mkpath(dir);
    struct Look {
        const char *name;
        ThemeModePref theme;
        double scale;
        const char *language;
    };
    const Look looks[] = {{"light", ThemeModePref::light, 1.0, "en"},
                          {"dark", ThemeModePref::dark, 1.0, "en"},
                          {"de", ThemeModePref::light, 1.0, "de"},
                          {"scale2", ThemeModePref::light, 2.0, "en"}};
    // Two loopbacks are made once and kept for every look; the first feeds the route.
    const LoopbackPair first = awaitTask(client.createLoopback(QStringLiteral("Tonoscope")));
    awaitTask(client.createLoopback(QStringLiteral("Tonoscope")));
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        AppTheme::forMode(look.theme, look.scale).apply();
        start(QString::fromLatin1(look.language));
        const PortId source = publishedSource();
        QString receiving;
        // The receiving port is the loopback output named exactly "Tonoscope".
        for (const PortInfo &port : awaitTask(client.listOutputs()))
            if (port.role == PortRole::loopback && port.name == QLatin1String("Tonoscope"))
                receiving = port.id.value;
        awaitTask(client.addRoute(first.id, source));
        PeerProcess wire({"jack_connect", jackName(source.value).toStdString(), jackName(receiving).toStdString()});
        ASSERT_EQ(wire.wait(5000), 0);
        // The window grows with the theme's scale so the layout matches the 1.0 looks.
        window->resize(int(1000 * look.scale), int(760 * look.scale));
        RoutingPanelState &panel = routing();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return panel.routeTiles().size() == 1 && panel.routeTiles().first()->haltedLabel(); }, 5000));
        // Switching the halted route on produces the refusal that appears in the pictures.
        panel.routeTiles().first()->toggle()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.errorText().has_value(); }, 5000));
        // Ctrl+1, Ctrl+3 and Ctrl+4 open the pages named devices, sender and routing, each saved
        // as, for example, sender-dark.png.
        for (const auto &[index, name] : {std::pair{0, "devices"}, {2, "sender"}, {3, "routing"}}) {
            QTest::keyClick(window.get(), Qt::Key(Qt::Key_1 + index), Qt::ControlModifier);
            QTest::qWait(400);
            const QImage image = window->grab().toImage();
            const QString path = dir + QStringLiteral("/%1-%2.png").arg(QLatin1String(name), QLatin1String(look.name));
            EXPECT_TRUE(image.save(path)) << path.toStdString();
        }
        // Undoes this look's wire, routes, widgets and source; the loopbacks stay for the next
        // look and TearDown removes them.
        PeerProcess unwire({"jack_disconnect", jackName(source.value).toStdString(), jackName(receiving).toStdString()});
        unwire.wait(5000);
        for (const RouteInfo &route : awaitTask(client.listRoutes()))
            awaitTask(client.removeRoute(route.id));
        shell.reset();
        window.reset();
        for (const PortInfo &port : awaitTask(client.listInputs()))
            if (port.role == PortRole::virtualSource)
                awaitTask(client.unpublishSource(port.id));
    }
    // Restores the light theme for the tests that follow.
    AppTheme::light().apply();
}
