/*
 * Each test starts a Shell with chosen preferences, with the monitor commands replaced by closures
 * that record their names. It then drives the shell through key clicks, rail clicks and calls from
 * the host side, and checks the shown panel, the stored preferences, the log file and the calls
 * sent to the host. The cases cover destinations that depend on the UI mode, shortcuts, the
 * compact rail, auto-connect leaving the engine's ports alone, rail and divider theming, and
 * changes that fail to save.
 */
#include "app_services.h"
#include "await_task.h"
#include "core/diagnostics/detached_task.h"
#include "features/preferences/preferences_dialog.h"
#include "features/shell/input_auto_connector.h"
#include "features/shell/navigation_rail.h"
#include "features/shell/port_change_notifier.h"
#include "features/shell/shell.h"
#include "file_contents.h"
#include "l10n/app_localizations.h"
#include "platform/url_launcher.h"
#include "theme/app_theme.h"
#include "theme/snack_bar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QToolButton>

namespace {
// A main window's shell over the real engine (in-process backend), a real
// preferences file in a temporary home and a scripted host on the other end
// of the window channel.
class ShellTest : public testing::Test
{
protected:
    // Runs once before any fixture is constructed, so each AppServices starts its engine on the
    // in-process backend.
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    AppServices appServices;
    TempHome &home = appServices.home();
    AppLog &log = appServices.log();
    JsonFilePreferencesStore &store = appServices.store();
    EngineClient &client = appServices.client();
    MethodChannel &hostChannel = appServices.hostChannel();
    MethodChannel &uiChannel = appServices.uiChannel();
    RealWindowService &windows = appServices.windows();
    // One entry per call the shell makes to the host, written as the method name, a space and the
    // formatted arguments.
    QStringList hostCalls;
    PreferencesController *preferences = nullptr; // made by start()
    std::unique_ptr<Shell> shell;
    QStringList monitorRuns;

    void SetUp() override
    {
        // The scripted host records each call and always answers success.
        hostChannel.setMethodCallHandler([this](MethodCall call) -> QCoro::Task<MethodReply> {
            hostCalls.append(call.method + " " + formatMethodValue(call.arguments));
            co_return MethodReply::success();
        });
    }

    // The preferences controller is made here from `prefs`, so tests choose their starting
    // preferences. The shell is built on that controller, and its monitor actions are then
    // overwritten.
    void start(const AppPreferences &prefs)
    {
        preferences = &appServices.startPreferences(prefs);
        shell = std::make_unique<Shell>(Shell::Services{client, windows, uiChannel, *preferences, nullptr, log, false});
        // Each of the six names is bound to the MonitorActions member of the same name, and
        // running it appends that name to monitorRuns.
        for (const char *name : {"saveLog", "saveCsv", "openLog", "clear", "find", "copy"}) {
            std::function<void()> command = [this, name] { monitorRuns.append(QString::fromLatin1(name)); };
            MonitorActions &actions = shell->monitorActions();
            if (QLatin1String(name) == "saveLog") actions.saveLog = command;
            if (QLatin1String(name) == "saveCsv") actions.saveCsv = command;
            if (QLatin1String(name) == "openLog") actions.openLog = command;
            if (QLatin1String(name) == "clear") actions.clear = command;
            if (QLatin1String(name) == "find") actions.find = command;
            if (QLatin1String(name) == "copy") actions.copy = command;
        }
        shell->resize(900, 700);
        shell->show();
        QCoreApplication::processEvents();
    }

    // With no modifiers given, the key is sent with Ctrl; with no target, it goes to the shell.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier, QWidget *target = nullptr)
    {
        QTest::keyClick(target ? target : shell.get(), static_cast<Qt::Key>(key), modifiers);
    }

    // Delivers a call as if the host had sent it on the window channel, and waits for the shell's
    // reply.
    MethodReply hostCall(const QString &method, const QVariant &arguments = {})
    {
        return awaitTask(shell->handleNativeCall(MethodCall{method, arguments}));
    }
};
} // namespace

TEST_F(ShellTest, ShortcutsFollowTheModesDestinations)
{
    start(AppPreferences());
    // The default simple mode has two destinations, so Ctrl+2 shows index 1.
    EXPECT_EQ(shell->destinationCount(), 2);
    key(Qt::Key_2);
    EXPECT_EQ(shell->shownIndex(), 1);
    key(Qt::Key_3); // only two destinations in the simple mode
    EXPECT_EQ(shell->shownIndex(), 1);
    key(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier); // Option held: not ours
    EXPECT_EQ(shell->shownIndex(), 1);
    // The choice made by key is stored at once.
    EXPECT_EQ(store.load().selectedPanel, 1);

    awaitTask(preferences->setUiMode(UiMode::advanced));
    // The advanced mode adds Sender and Routing, so Ctrl+3 now reaches index 2.
    EXPECT_EQ(shell->destinationCount(), 4);
    key(Qt::Key_3);
    EXPECT_EQ(shell->shownIndex(), 2);
    EXPECT_EQ(shell->panelAt(2)->objectName(), "panel-sender");
    EXPECT_EQ(store.load().selectedPanel, 2);
}

TEST_F(ShellTest, StoredPanelOutsideTheModeShowsDevicesUntilTheModeAllowsIt)
{
    // A stored panel 3 has no place in the simple mode. selectedPanel keeps 3 while Devices (index
    // 0) is shown and the rail marks it, until the advanced mode makes index 3 valid.
    start(AppPreferences().copyWith({.selectedPanel = 3}));
    EXPECT_EQ(shell->selectedPanel(), 3);
    EXPECT_EQ(shell->shownIndex(), 0);
    EXPECT_EQ(shell->rail().currentIndex(), 0);
    awaitTask(preferences->setUiMode(UiMode::advanced));
    EXPECT_EQ(shell->shownIndex(), 3);
    EXPECT_EQ(shell->rail().currentIndex(), 3);
    awaitTask(preferences->setUiMode(UiMode::simple));
    EXPECT_EQ(shell->panelAt(2), nullptr) << "leaving the advanced mode removes Sender and Routing";
}

TEST_F(ShellTest, MonitorCommandsSwitchToTheMonitorAndCopyRespectsTextFields)
{
    start(AppPreferences().copyWith({.uiMode = UiMode::advanced, .selectedPanel = 2}));
    // A menu command from the host switches from Sender (index 2) to Monitor (index 1) before
    // running the action.
    EXPECT_EQ(hostCall("menuAction", QVariantMap{{"name", "saveCsv"}}).kind, MethodReply::Kind::success);
    EXPECT_EQ(shell->shownIndex(), 1);
    EXPECT_EQ(monitorRuns, QStringList{"saveCsv"});

    // Ctrl+S, Ctrl+Shift+S, Ctrl+O, Ctrl+K, Ctrl+F and Ctrl+C run saveLog, saveCsv, openLog,
    // clear, find and copy, in that order.
    key(Qt::Key_S);
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_O);
    key(Qt::Key_K);
    key(Qt::Key_F);
    key(Qt::Key_C);
    EXPECT_EQ(monitorRuns, (QStringList{"saveCsv", "saveLog", "saveCsv", "openLog", "clear", "find", "copy"}));

    // Ctrl+C in a text field belongs to the field.
    auto *field = new QLineEdit(shell->panelAt(1));
    field->show();
    field->setFocus();
    key(Qt::Key_C, Qt::ControlModifier, field);
    EXPECT_EQ(monitorRuns.size(), 7);
    // With the Devices panel shown, Ctrl+C does nothing.
    key(Qt::Key_1);
    key(Qt::Key_C);
    EXPECT_EQ(monitorRuns.size(), 7);
    EXPECT_EQ(shell->shownIndex(), 0);

    // A name that is not a string, and a call with no arguments at all, run no command.
    hostCall("menuAction", QVariantMap{{"name", 5}});
    hostCall("menuAction");
    EXPECT_EQ(monitorRuns.size(), 7);
}

TEST_F(ShellTest, HostCallsStoreLogAndNotify)
{
    start(AppPreferences());
    int portChanges = 0;
    QObject::connect(&shell->portChanges(), &PortChangeNotifier::changed, [&] { ++portChanges; });
    int preferencesOpened = 0;
    QObject::connect(shell.get(), &Shell::preferencesRequested, [&] { ++preferencesOpened; });

    hostCall("toggleAlwaysOnTop", QVariantMap{{"on", true}});
    EXPECT_TRUE(store.load().mainOnTop);
    hostCall("toggleAlwaysOnTop"); // no arguments: false
    EXPECT_FALSE(store.load().mainOnTop);
    hostCall("keyboardVisibility", QVariantMap{{"visible", true}});
    EXPECT_TRUE(store.load().keyboardOpen);
    // The host reporting that the app became active makes the shell announce a port change exactly
    // once.
    hostCall("appBecameActive");
    EXPECT_EQ(portChanges, 1);
    hostCall("openPreferences");
    EXPECT_EQ(preferencesOpened, 1);
    // An unknown method is still answered with success.
    EXPECT_EQ(hostCall("somethingElse").kind, MethodReply::Kind::success);

    const QString text = fileText(log.path());
    EXPECT_TRUE(text.contains("[shell] always-on-top(main) via titlebar = true"));
    EXPECT_TRUE(text.contains("[shell] always-on-top(main) via titlebar = false"));
    EXPECT_TRUE(text.contains("[shell] app became active → refresh MIDI ports"));
    EXPECT_TRUE(text.contains("[shell] open preferences"));
}

TEST_F(ShellTest, RestoresAlwaysOnTopThroughTheHost)
{
    start(AppPreferences().copyWith({.mainOnTop = true}));
    // Polls for up to 50 × 10 ms until the shell's restore call reaches the host.
    for (int i = 0; i < 50 && hostCalls.isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(hostCalls, QStringList{"setAlwaysOnTop {on: true}"});
    // A short wait so the restore has been logged before the file is read.
    QTest::qWait(20);
    EXPECT_TRUE(fileText(log.path()).contains("[shell] always-on-top(main) restored = true"));
}

TEST_F(ShellTest, RailIsCompactBelow620LogicalPixels)
{
    start(AppPreferences());
    // A height of 600 is compact and 620 is not, so the limit is below 620. Tooltips appear only
    // in compact mode, where the labels are not shown.
    shell->resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell->rail().isCompact());
    EXPECT_FALSE(shell->rail().findChild<QToolButton *>("nav-devices")->toolTip().isEmpty());
    shell->resize(900, 620);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell->rail().isCompact());
    EXPECT_TRUE(shell->rail().findChild<QToolButton *>("nav-devices")->toolTip().isEmpty());

    // Clicking a destination selects and stores it.
    QTest::mouseClick(shell->rail().findChild<QToolButton *>("nav-monitor"), Qt::LeftButton);
    EXPECT_EQ(shell->shownIndex(), 1);
    EXPECT_EQ(store.load().selectedPanel, 1);
}

// The engine's own ports are never connected automatically, whatever they are called;
// other programs' ports are (over JACK: own_ports_jack_tests, with a peer named "Tonoscope").
TEST_F(ShellTest, AutoConnectLeavesTheEnginesOwnPortsAlone)
{
    // Both loopbacks are created before start(), so they exist when the auto-connector's first
    // pass runs.
    const PortId own = awaitTask(client.createLoopback(QStringLiteral("Tonoscope"))).id;
    const PortId synth = awaitTask(client.createLoopback(QStringLiteral("Synth"))).id;
    start(AppPreferences());
    awaitTask(shell->autoConnector().runPass());
    // With the in-process backend both loopbacks are the engine's own ports, so neither is
    // attempted, whatever its name.
    EXPECT_FALSE(shell->autoConnector().attempted().contains(synth.value));
    EXPECT_FALSE(shell->autoConnector().attempted().contains(own.value));
    // The shell is destroyed before the loopbacks are removed, so nothing reacts to their removal.
    shell.reset();
    awaitTask(client.removeLoopback(own));
    awaitTask(client.removeLoopback(synth));
}

// The rail keeps one width whatever the language and the selection: 56 when
// compact, else enough for the longest label of any language. Its selected
// icon is drawn in the text colour at 20, the others in the secondary colour.
TEST_F(ShellTest, RailWidthAndIconsFollowTheDesignNotTheLabels)
{
    start(AppPreferences().copyWith({.uiMode = UiMode::advanced}));
    NavigationRail &rail = shell->rail();
    // Measured once, in the advanced mode with all four labels, then compared after every change
    // of language and selection.
    const int width = rail.width();
    EXPECT_GE(width, 72);
    for (const char *language : {"fr", "ja", "de", "en"}) {
        setL10nScope(shell.get(), QString::fromLatin1(language));
        // Started without waiting, and every rail click below changes the selection again.
        runDetached(preferences->setSelectedPanel(2), {});
        for (const char *key : {"nav-devices", "nav-monitor", "nav-sender", "nav-routing"}) {
            auto *button = rail.findChild<QToolButton *>(key);
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_EQ(rail.width(), width) << language << " " << key;
            // The label, selected (medium) or not, fits inside the button's padding.
            for (const int weight : {fontWeightRegular, fontWeightMedium}) {
                const QFontMetrics metrics(AppTheme::current().font(11, weight));
                // The label must fit in the button with 8 px to spare, at size 11 in both weights.
                EXPECT_LE(metrics.horizontalAdvance(button->text()), button->width() - 8) << language << " " << key;
            }
        }
    }
    auto *selected = rail.findChild<QToolButton *>("nav-routing");
    ASSERT_TRUE(selected->isChecked());
    EXPECT_EQ(selected->iconSize(), QSize(20, 20));
    // The glyph's solid pixels carry the colour.
    const auto solid = [&](QIcon::State state) {
        const QImage image = selected->icon().pixmap(QSize(20, 20), QIcon::Normal, state).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255)
                    return image.pixelColor(x, y).rgb();
        return QRgb(0);
    };
    EXPECT_EQ(solid(QIcon::On), Palette::light().text.rgb());
    EXPECT_EQ(solid(QIcon::Off), Palette::light().textSecondary.rgb());

    shell->resize(900, 600);
    QCoreApplication::processEvents();
    ASSERT_TRUE(rail.isCompact());
    EXPECT_EQ(rail.width(), 56);
    AppTheme::light().withScale(1.5).apply();
    QCoreApplication::processEvents();
    // The compact width scales with the theme: 56 × 1.5 = 84. The plain light theme is applied
    // again afterwards so later tests see scale 1.
    EXPECT_EQ(rail.width(), 84);
    AppTheme::light().apply();
}

// The line between the rail and the panels is the theme's divider colour.
TEST_F(ShellTest, DividerIsDrawnInTheBorderColour)
{
    // Each theme is applied before start(), so the shell is built in it. The shell is destroyed at
    // the end of each pass, so the next start() builds a new one.
    for (const AppTheme &theme : {AppTheme::dark(), AppTheme::light()}) {
        theme.apply();
        start(AppPreferences());
        QWidget *divider = shell->findChild<QWidget *>("rail-divider");
        ASSERT_NE(divider, nullptr);
        EXPECT_EQ(divider->width(), 1);
        const QImage image = shell->grab().toImage();
        // Samples the grabbed shell at the divider's x, halfway down.
        EXPECT_EQ(image.pixelColor(divider->x(), shell->height() / 2).rgb(), theme.palette().border.rgb())
            << (theme.isDark() ? "dark" : "light");
        shell.reset();
    }
}

// A change that cannot be stored is still applied, logged, and told to the
// user: over the main window, or over the settings dialog while it is open.
TEST_F(ShellTest, AChangeThatCannotBeSavedIsShownWhereItWasMade)
{
    start(AppPreferences());
    // A directory where prefs.json should be makes the store's final rename fail.
    ASSERT_TRUE(QDir().mkpath(home.file("prefs.json"))); // the rename onto it is refused
    const QString reason = "cannot replace " + home.file("prefs.json") + ": Is a directory";
    const QString message = l10n(shell.get()).prefsSaveFailed(reason);

    // Turning always-on-top on makes the shell save the preferences, and that save fails.
    hostCall("toggleAlwaysOnTop", QVariantMap{{"on", true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(shell.get()) != nullptr; }, 5000));
    EXPECT_EQ(SnackBar::current(shell.get())->message(), message);
    // For a look at the message over the window.
    QDir().mkpath(QStringLiteral(TONOSCOPE_SCREENS_DIR));
    // The window with its snack bar is saved as a PNG into the screenshots directory set at build
    // time.
    shell->window()->grab().save(QStringLiteral(TONOSCOPE_SCREENS_DIR "/shell_save_failed.png"));
    EXPECT_TRUE(preferences->prefs().mainOnTop) << "the change stays in memory";
    EXPECT_TRUE(fileText(log.path()).contains("[uncaught] ERROR: " + reason));
    SnackBar::current(shell.get())->dismiss();

    RealUrlLauncher launcher(log);
    // The dialog is opened over the shell. A failing save made from inside it shows the snack bar
    // over the dialog instead of the main window.
    PreferencesDialog *dialog = showPreferencesDialog(shell.get(), *preferences, launcher, log,
                                                      uncaughtErrorLogger(log));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto *dark = dialog->findChild<QPushButton *>("theme-mode-dark");
    ASSERT_NE(dark, nullptr);
    QTest::mouseClick(dark, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(dialog) != nullptr; }, 5000));
    EXPECT_EQ(SnackBar::current(dialog)->message(), message);
    EXPECT_EQ(preferences->prefs().themeMode, ThemeModePref::dark);
    dialog->close();
}
