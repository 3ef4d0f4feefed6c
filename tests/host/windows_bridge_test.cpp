#include "keyboard_window.h"
#include "main_window.h"
#include "titlebar_controls.h"
#include "windows_bridge.h"

#include "runtime/ui_engine.h"
#include "file_contents.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// One main window with its real UI engine, as the program starts it.
class HostTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    TempHome home;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = std::make_unique<MainWindow>(QStringList{"tonoscope", "--window-size=900x600"});
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->centralWidget() != nullptr; }, 5000));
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
    EXPECT_EQ(keyboard->size(), QSize(800, 320));
    EXPECT_EQ(keyboard->minimumSize(), QSize(400, 160));
    EXPECT_TRUE(waitForPrefs("\"keyboardOpen\": true"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->centralWidget() != nullptr; }, 5000));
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
    WindowsBridge::shared().openKeyboard();
    QMainWindow *keyboard = WindowsBridge::shared().keyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboard->centralWidget() != nullptr; }, 5000));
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

TEST_F(HostTest, MainWindowKeepsItsMinimumSize)
{
    EXPECT_EQ(window->minimumSize(), QSize(MainWindow::minimumWidth, MainWindow::minimumHeight));
    MainWindow tiny(QStringList{"tonoscope", "--window-size=300x200"});
    EXPECT_GE(tiny.width(), MainWindow::minimumWidth);
    EXPECT_GE(tiny.height(), MainWindow::minimumHeight);
}
