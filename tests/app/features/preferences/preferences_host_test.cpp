// The program's main window opens the preferences dialog from its Settings
// shortcut (Ctrl+,), its title-bar button and the --open-settings argument,
// each through the window channel into the shell, as on the desktop.
#include "main_window.h"

#include "features/preferences/preferences_dialog.h"
#include "main.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {
class PreferencesHostTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("TONOSCOPE_MIDI_BACKEND", "builtin", 1); }

    // Each test gets its own temporary home.
    TempHome home;
    std::unique_ptr<MainWindow> window;

    void start(QStringList extra = {})
    {
        // The program name comes first, as in a real argument list, and any extra arguments go
        // after the window size.
        window = std::make_unique<MainWindow>(QStringList{"tonoscope", "--window-size=900x700"} + extra);
        window->show();
        // Waits up to five seconds for the central widget to appear, then for the window to become
        // active so that key clicks reach it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->centralWidget() != nullptr; }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Looks the dialog up by object name among the window's descendants and gives nullptr when
    // none exists.
    PreferencesDialog *dialog() const { return window->findChild<PreferencesDialog *>("preferences-dialog"); }
    bool waitForDialog() const
    {
        // The dialog must exist and also be visible, for up to five seconds.
        return QTest::qWaitFor([&] { return dialog() != nullptr && dialog()->isVisible(); }, 5000);
    }
    void closeDialog()
    {
        // The QPointer turns null once the closed dialog is deleted; the wait fails if that does
        // not happen within three seconds.
        QPointer<PreferencesDialog> open = dialog();
        open->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 3000));
    }
};
} // namespace

TEST_F(PreferencesHostTest, ShortcutAndTitleBarButtonOpenTheDialog)
{
    start();
    EXPECT_EQ(dialog(), nullptr);
    // The shortcut goes to the main window, not to any particular child widget.
    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(waitForDialog()) << "Ctrl+,";
    closeDialog();

    auto *settings = window->findChild<QToolButton *>("titlebar-settings");
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings, Qt::LeftButton);
    ASSERT_TRUE(waitForDialog()) << "the title-bar button";
    closeDialog();
}

TEST_F(PreferencesHostTest, OpenSettingsArgumentOpensItAfterStart)
{
    start({"--open-settings"});
    ASSERT_TRUE(waitForDialog());
    // Opened from the argument, the dialog is window-modal just as when opened from the shortcut.
    EXPECT_EQ(dialog()->windowModality(), Qt::WindowModal);
}

TEST(AppIconTest, ComesFromTheProgramsResources)
{
    const QIcon icon = tonoscopeAppIcon();
    ASSERT_FALSE(icon.isNull()) << "the icon is built into the program's resources";
    // Asking for a 256-pixel pixmap must give exactly 256×256.
    EXPECT_EQ(icon.pixmap(256).size(), QSize(256, 256));
}
