/*
 * Runs PreferencesController over a JsonFilePreferencesStore that writes inside a temporary home.
 * Each setter's task is run to the end by awaitTask, and then the tests check the record, the
 * prefsChanged signal, the log level and the file. They fix the order inside a setter: the record
 * changes and listeners hear of it first, the file is written next, and the log level is applied
 * last. Failing saves, two controllers sharing one file, launch overrides and a corrupt file are
 * covered too.
 */
#include "core/app_log.h"
#include "core/preferences_controller.h"
#include "core/preferences_store.h"
#include "preferences_printer.h"
#include "await_task.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

namespace {
class PreferencesControllerTest : public testing::Test
{
protected:
    // Fields initialise in declaration order, so home exists before the log and the preferences
    // path are placed inside it, and the store is built last from both.
    TempHome home;
    AppLog log{home.file(QStringLiteral("logs"))};
    QString path = home.file(QStringLiteral("cfg/prefs.json"));
    JsonFilePreferencesStore store{path, log};
};
} // namespace

TEST_F(PreferencesControllerTest, SettersReplaceNotifyBeforeSavingAndPersist)
{
    PreferencesController controller(store.load(), store, log);
    std::vector<std::pair<AppPreferences, bool>> seen; // record, file existed when notified
    QObject::connect(&controller, &PreferencesController::prefsChanged,
                     [&](const AppPreferences &p) { seen.emplace_back(p, QFile::exists(path)); });

    awaitTask(controller.setUiMode(UiMode::advanced));
    awaitTask(controller.setUiScale(1.25));
    awaitTask(controller.setThemeMode(ThemeModePref::light));
    awaitTask(controller.setLanguage(QStringLiteral("fr")));
    awaitTask(controller.setMonitor(MonitorPrefs().copyWith({.middleC3 = true})));
    awaitTask(controller.setSelectedPanel(2));
    awaitTask(controller.setMainOnTop(true));
    awaitTask(controller.setKeyboardOpen(true));
    awaitTask(controller.setKeyboardOnTop(true));

    const AppPreferences expected = AppPreferences().copyWith(
        {.themeMode = ThemeModePref::light, .uiScale = 1.25, .uiMode = UiMode::advanced,
         .monitor = MonitorPrefs().copyWith({.middleC3 = true}), .mainOnTop = true, .keyboardOnTop = true,
         .selectedPanel = 2, .keyboardOpen = true, .language = QStringLiteral("fr")});
    EXPECT_EQ(controller.prefs(), expected);
    EXPECT_EQ(store.load(), expected);
    ASSERT_EQ(seen.size(), 9u);
    // The file does not exist before the first setter finishes, so false here shows the signal
    // fired before that save wrote anything.
    EXPECT_FALSE(seen.front().second) << "listeners run before the first save";
    EXPECT_EQ(seen.back().first, expected);
}

TEST_F(PreferencesControllerTest, LogLevelIsSetFromTheLoadedRecordAndAfterTheSave)
{
    PreferencesController controller(AppPreferences().copyWith({.logLevel = LogLevel::off}), store, log);
    EXPECT_EQ(log.level(), LogLevel::off);
    LogLevel levelDuringNotify = LogLevel::extended;
    QObject::connect(&controller, &PreferencesController::prefsChanged,
                     [&](const AppPreferences &) { levelDuringNotify = log.level(); });
    awaitTask(controller.setLogLevel(LogLevel::on));
    // The listener still saw off, so the new level is applied only after notification and the
    // save, not when the record changes.
    EXPECT_EQ(levelDuringNotify, LogLevel::off);
    EXPECT_EQ(log.level(), LogLevel::on);
}

TEST_F(PreferencesControllerTest, FailedSaveFailsTheSetterButKeepsTheChangeInMemory)
{
    QDir().mkpath(path); // prefs.json is a directory: the rename fails
    PreferencesController controller(AppPreferences(), store, log);
    int notified = 0;
    QObject::connect(&controller, &PreferencesController::prefsChanged, [&] { ++notified; });
    // Awaiting the setter throws std::runtime_error, yet the record keeps mainOnTop and listeners
    // were told once, so a failed save rolls nothing back in memory.
    EXPECT_THROW(awaitTask(controller.setMainOnTop(true)), std::runtime_error);
    EXPECT_TRUE(controller.prefs().mainOnTop);
    EXPECT_EQ(notified, 1);
}

// The main and the keyboard window each hold a controller over one file; a
// save of one must not revert what the other stored.
TEST_F(PreferencesControllerTest, TwoControllersDoNotRevertEachOther)
{
    PreferencesController mainWindow(store.load(), store, log);
    PreferencesController keyboardWindow(store.load(), store, log);

    awaitTask(mainWindow.setThemeMode(ThemeModePref::dark));
    awaitTask(keyboardWindow.setKeyboardOnTop(true));
    awaitTask(mainWindow.setSelectedPanel(1));

    // The file must hold all three changes: the keyboard controller's save must not write back its
    // stale default theme, and the main controller's later save must keep keyboardOnTop.
    const AppPreferences onDisk = store.load();
    EXPECT_EQ(onDisk.themeMode, ThemeModePref::dark);
    EXPECT_TRUE(onDisk.keyboardOnTop);
    EXPECT_EQ(onDisk.selectedPanel, 1);
    EXPECT_EQ(keyboardWindow.prefs().themeMode, ThemeModePref::system) << "a controller never reloads";
}

TEST_F(PreferencesControllerTest, LaunchOverridesAreWrittenWithTheNextSave)
{
    const AppPreferences loaded = store.load();
    const AppPreferences overridden = loaded.copyWith({.uiMode = UiMode::advanced});
    // The first argument is the record the app runs with and the fourth is the record as loaded,
    // before overrides.
    PreferencesController controller(overridden, store, log, loaded);
    EXPECT_FALSE(QFile::exists(path)) << "overrides are not written at start";
    awaitTask(controller.setMainOnTop(true));
    EXPECT_EQ(store.load().uiMode, UiMode::advanced);
}

TEST_F(PreferencesControllerTest, BrokenFileIsReplacedWholeByTheNextSave)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ broken");
    file.close();
    PreferencesController controller(store.load(), store, log);
    awaitTask(controller.setLanguage(QStringLiteral("ko")));
    // The file now equals defaults plus the one change, so nothing of the broken text survives.
    EXPECT_EQ(store.load(), AppPreferences().copyWith({.language = QStringLiteral("ko")}));
}
