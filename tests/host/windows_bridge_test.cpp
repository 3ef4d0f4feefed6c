#include "keyboard_window.h"
#include "main_window.h"
#include "titlebar_controls.h"
#include "windows_bridge.h"

#include "core/diagnostics/detached_task.h"
#include "core/prefs/preferences_controller.h"
#include "file_contents.h"
#include "runtime/ui_engine.h"
#include "temp_home.h"
#include "theme/palette.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// One main window with its real UI engine, as the program starts it.
class HostTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    TempHome home;
    std::unique_ptr<MainWindow> window;

    void SetUp() override { open({"--window-size=900x600"}); }

    void open(const QStringList &arguments)
    {
        if (QMainWindow *keyboard = WindowsBridge::shared().keyboardWindow())
            keyboard->close();
        window.reset();
        window = std::make_unique<MainWindow>(QStringList{"tonoscope"} + arguments);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->engine().rootWidget() != nullptr; }, 5000));
        QCoreApplication::processEvents();
    }

    QMainWindow *openKeyboard()
    {
        WindowsBridge::shared().openKeyboard();
        QMainWindow *keyboard = WindowsBridge::shared().keyboardWindow();
        if (keyboard == nullptr || !QTest::qWaitFor([&] { return keyboardEngineReady(keyboard); }, 5000))
            return nullptr;
        QCoreApplication::processEvents();
        return keyboard;
    }

    static bool keyboardEngineReady(QMainWindow *keyboard)
    {
        QWidget *content = keyboard->centralWidget();
        return content && content->findChild<QWidget *>("keyboard-window") != nullptr;
    }

    void TearDown() override
    {
        if (QMainWindow *keyboard = WindowsBridge::shared().keyboardWindow())
            keyboard->close();
        QCoreApplication::processEvents();
        window.reset();
    }

    QString logText() { return fileText(home.path() + "/.local/state/Tonoscope/app.log"); }
    QString prefsText() { return fileText(home.path() + "/.config/Tonoscope/prefs.json"); }
    bool waitForPrefs(const QString &text)
    {
        return QTest::qWaitFor([&] { return prefsText().contains(text); }, 3000);
    }
};
} // namespace

TEST_F(HostTest, PinChangesTheLevelAndTheUiStoresIt)
{
    auto *pin = window->findChild<PinButton *>("titlebar-pin");
    ASSERT_NE(pin, nullptr);
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(pin->isOn());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(waitForPrefs("\"mainOnTop\": true")) << prefsText().toStdString();
    EXPECT_TRUE(logText().contains("[shell] always-on-top(main) via titlebar = true"));
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(waitForPrefs("\"mainOnTop\": false"));
}

TEST_F(HostTest, KeyboardButtonOpensHidesAndShowsTheKeyboardWindow)
{
    auto *button = window->findChild<QToolButton *>("titlebar-keyboard");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    QMainWindow *keyboard = WindowsBridge::shared().keyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_TRUE(waitForPrefs("\"keyboardOpen\": true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardEngineReady(keyboard); }, 5000));
    EXPECT_TRUE(logText().contains("[keyboard] keyboard window isolate started (args: [--window=keyboard])"));

    // Shown and in front: the next click hides it but keeps its UI engine.
    keyboard->activateWindow();
    QApplication::setActiveWindow(keyboard);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(keyboard->isVisible());
    EXPECT_EQ(WindowsBridge::shared().keyboardWindow(), keyboard);
    EXPECT_TRUE(waitForPrefs("\"keyboardOpen\": false"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_TRUE(waitForPrefs("\"keyboardOpen\": true"));

    // Closing shuts its UI engine down and tells the main window.
    keyboard->close();
    EXPECT_EQ(WindowsBridge::shared().keyboardWindow(), nullptr);
    EXPECT_TRUE(waitForPrefs("\"keyboardOpen\": false"));
}

TEST_F(HostTest, KeyboardPinTogglesOnlyTheKeyboardWindow)
{
    QMainWindow *keyboard = openKeyboard();
    ASSERT_NE(keyboard, nullptr);
    PinButton *pin = WindowsBridge::shared().pinOf(keyboard);
    ASSERT_NE(pin, nullptr);
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(keyboard->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(waitForPrefs("\"keyboardOnTop\": true"));
    EXPECT_TRUE(logText().contains("[keyboard] always-on-top(keyboard) via titlebar = true"));
    EXPECT_FALSE(WindowsBridge::shared().pinOf(window.get())->isOn());
}

TEST_F(HostTest, FileMenuSendsMonitorActionsAndSettingsOpensPreferences)
{
    const QStringList expected{"openLog", "saveLog", "saveCsv", "clear"};
    QStringList shortcuts;
    // The commands reach the UI engine over the window channel; Open then shows
    // the real open dialog (saving an empty list shows none): cancel it once it is up.
    bool openDialogShown = false;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            openDialogShown = true;
            dialog->reject();
        }
    });
    canceller.start(20);
    for (const QString &name : expected) {
        auto *action = window->findChild<QAction *>("menu-" + name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        shortcuts.append(action->shortcut().toString());
        action->trigger();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return openDialogShown; }, 5000));
    canceller.stop();
    EXPECT_EQ(shortcuts, (QStringList{"Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+K"}));
    auto *settings = window->findChild<QAction *>("menu-settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->shortcut().toString(), "Ctrl+,");
    settings->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().contains("[shell] open preferences"); }, 3000));
    // A monitor command switches to the Monitor panel.
    EXPECT_TRUE(waitForPrefs("\"selectedPanel\": 1"));
}

// The sizes the host promises are those of the content, below the menu bar
// or the keyboard window's pin strip.
TEST_F(HostTest, SizesAndMinimumsAreTheContents)
{
    EXPECT_EQ(window->content()->size(), QSize(900, 600));
    EXPECT_EQ(window->engine().rootWidget()->size(), QSize(900, 600));
    window->resize(100, 100);
    EXPECT_EQ(window->content()->size(), QSize(MainWindow::minimumWidth, MainWindow::minimumHeight));
    open({"--window-size=300x200"});
    EXPECT_EQ(window->content()->size(), QSize(MainWindow::minimumWidth, MainWindow::minimumHeight));

    QMainWindow *keyboard = openKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->centralWidget()->size(), QSize(800, 320));
    keyboard->resize(100, 100);
    EXPECT_EQ(keyboard->centralWidget()->size(), QSize(400, 160));
    // The pin sits in a plain strip, not in a tool bar.
    QWidget *strip = keyboard->findChild<QWidget *>("titlebar-strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->metaObject(), &QWidget::staticMetaObject);
    EXPECT_EQ(keyboard->findChild<QToolBar *>(), nullptr);
}

// The host's texts are in the language of the window's UI: the launch
// argument's at start, a newly chosen one at once.
TEST_F(HostTest, HostTextsFollowTheUisLanguage)
{
    open({"--window-size=900x600", "--lang=de"});
    const auto texts = [&] {
        QStringList result;
        result << window->findChild<QMenu *>("menu-file")->title()
               << window->findChild<QAction *>("menu-saveLog")->text()
               << window->findChild<QAction *>("menu-settings")->text()
               << window->findChild<QMenu *>("menu-help")->title()
               << window->findChild<QToolButton *>("titlebar-keyboard")->toolTip()
               << window->findChild<QToolButton *>("titlebar-settings")->accessibleName()
               << WindowsBridge::shared().pinOf(window.get())->toolTip()
               << WindowsBridge::shared().pinOf(window.get())->accessibleDescription();
        return result;
    };
    EXPECT_EQ(texts(), (QStringList{"Datei", "Protokoll speichern…", "Einstellungen…", "Hilfe",
                                    "Klaviaturfenster ein- oder ausblenden", "Einstellungen öffnen",
                                    "Dieses Fenster über anderen Fenstern halten", "Immer im Vordergrund: aus"}));

    runDetached(window->engine().preferences()->setLanguage("fr"), {});
    EXPECT_EQ(texts(), (QStringList{"Fichier", "Enregistrer le journal…", "Paramètres…", "Aide",
                                    "Afficher ou masquer la fenêtre du clavier", "Ouvrir les paramètres",
                                    "Garder cette fenêtre au-dessus des autres fenêtres",
                                    QString::fromUtf8("Toujours au premier plan\u00A0: désactivé")}));

    // The keyboard window's title is in its own UI's language (the stored one).
    QMainWindow *keyboard = openKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->windowTitle(), "Clavier");
}

namespace {
// The colour of the strongest ink in a rendered widget: the pixel farthest
// from the background colour.
QColor inkOf(QWidget *widget, const QColor &background)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink = background;
    int farthest = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Seen over the background the button sits on.
            const QColor pixel = image.pixelColor(x, y);
            const double a = pixel.alphaF();
            const QColor c = QColor::fromRgbF(float(pixel.redF() * a + background.redF() * (1 - a)),
                                              float(pixel.greenF() * a + background.greenF() * (1 - a)),
                                              float(pixel.blueF() * a + background.blueF() * (1 - a)));
            const int distance = std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                 std::abs(c.blue() - background.blue());
            if (distance > farthest) {
                farthest = distance;
                ink = c;
            }
        }
    }
    return ink;
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
           std::abs(a.blue() - b.blue()) <= 12;
}
} // namespace

// Title-bar icons are drawn in the theme's icon colour, again on every theme
// change; the pin that is off is drawn as fully as the others.
TEST_F(HostTest, TitlebarIconsTakeTheThemesColour)
{
    open({"--window-size=900x600", "--theme=dark"});
    const struct {
        const char *name;
    } buttons[] = {{"titlebar-settings"}, {"titlebar-keyboard"}, {"titlebar-pin"}};
    for (const auto &button : buttons) {
        QWidget *widget = window->findChild<QToolButton *>(button.name);
        const QColor ink = inkOf(widget, Palette::dark().background);
        EXPECT_TRUE(near(ink, Palette::dark().textSecondary)) << button.name << " " << ink.name().toStdString();
    }
    runDetached(window->engine().preferences()->setThemeMode(ThemeModePref::light), {});
    QCoreApplication::processEvents();
    for (const auto &button : buttons) {
        QWidget *widget = window->findChild<QToolButton *>(button.name);
        const QColor ink = inkOf(widget, Palette::light().background);
        EXPECT_TRUE(near(ink, Palette::light().textSecondary)) << button.name << " " << ink.name().toStdString();
    }
}

// The menu bar shares the theme: its titles scale with the UI, like the
// corner icons beside them.
TEST_F(HostTest, MenuBarScalesWithTheUi)
{
    QMenuBar *bar = window->menuBar();
    auto *settings = window->findChild<QToolButton *>("titlebar-settings");
    const qreal points = bar->font().pointSizeF();
    const int icon = settings->iconSize().width();
    runDetached(window->engine().preferences()->setUiScale(1.5), {});
    QCoreApplication::processEvents();
    EXPECT_NEAR(bar->font().pointSizeF(), 1.5 * points, 0.01);
    EXPECT_EQ(settings->iconSize().width(), qRound(1.5 * icon));
    runDetached(window->engine().preferences()->setUiScale(1.0), {});
}

// Settings and the File commands work while the keyboard window has focus,
// and act on the main window's UI.
TEST_F(HostTest, KeyboardWindowTakesTheMainWindowsShortcuts)
{
    QMainWindow *keyboard = openKeyboard();
    ASSERT_NE(keyboard, nullptr);
    keyboard->activateWindow();
    QApplication::setActiveWindow(keyboard);
    QTest::keyClick(keyboard, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().contains("[shell] open preferences"); }, 3000));
    // The settings dialog that opened is modal to the main window; close it as
    // a user would before the next shortcut.
    const auto openDialog = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("preferences-dialog") && widget->isVisible())
                return widget;
        return static_cast<QWidget *>(nullptr);
    };
    QWidget *dialog = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = openDialog()) != nullptr; }, 3000));
    if (dialog)
        dialog->close();
    QApplication::setActiveWindow(keyboard);
    QTest::keyClick(keyboard, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(waitForPrefs("\"selectedPanel\": 1")) << prefsText().toStdString();
}

// An error that escapes the asynchronous work of either window is logged with
// its stack trace: here a save of the preferences, which a directory in the
// file's place makes fail.
TEST_F(HostTest, UncaughtErrorsOfEitherWindowCarryTheirTrace)
{
    QMainWindow *keyboard = openKeyboard();
    ASSERT_NE(keyboard, nullptr);
    const QString prefsPath = home.path() + "/.config/Tonoscope/prefs.json";
    QFile::remove(prefsPath);
    ASSERT_TRUE(QDir().mkpath(prefsPath));
    const QString expected = "[uncaught] ERROR: cannot replace " + prefsPath + ": Is a directory\n#0 ";

    QTest::mouseClick(WindowsBridge::shared().pinOf(window.get()), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().count(expected) == 1; }, 3000)) << logText().toStdString();
    QTest::mouseClick(WindowsBridge::shared().pinOf(keyboard), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().count(expected) == 2; }, 3000)) << logText().toStdString();
}

// Renders both windows, menu bar and pin strip included, in both themes and in
// German and Japanese to PNG files in the build tree, for a look by eye. The
// checks make sure nothing draws a rule between the menu bar or the strip and
// the content: the rows there are the window's background colour.
TEST_F(HostTest, WindowGallery)
{
    const QString directory = QCoreApplication::applicationDirPath() + "/host_gallery";
    QDir().mkpath(directory);
    const struct {
        const char *theme;
        const char *language;
    } cases[] = {{"light", "en"}, {"dark", "en"}, {"light", "de"}, {"dark", "de"}, {"light", "ja"}, {"dark", "ja"}};
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.theme) + "_" + QString::fromLatin1(c.language);
        open({"--window-size=900x620", QStringLiteral("--theme=") + c.theme, QStringLiteral("--lang=") + c.language});
        // Stored, so the keyboard window's own UI shows the same.
        runDetached(window->engine().preferences()->setLanguage(QString::fromLatin1(c.language)), {});
        QMainWindow *keyboard = openKeyboard();
        ASSERT_NE(keyboard, nullptr) << name.toStdString();
        const QColor background = QString::fromLatin1(c.theme) == "dark" ? Palette::dark().background
                                                                          : Palette::light().background;
        const struct {
            QMainWindow *window;
            const char *file;
        } windows[] = {{window.get(), "main_"}, {keyboard, "keyboard_"}};
        for (const auto &shown : windows) {
            const QImage image = shown.window->grab().toImage();
            EXPECT_TRUE(image.save(directory + "/" + shown.file + name + ".png"));
            const int edge = shown.window->centralWidget()->y();
            ASSERT_GT(edge, 0) << shown.file << name.toStdString();
            for (const int y : {edge - 1, edge - 2})
                EXPECT_EQ(image.pixelColor(shown.window->width() / 2, y).rgb(), background.rgb())
                    << shown.file << name.toStdString() << " row " << y;
        }
    }
}
