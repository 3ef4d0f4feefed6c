/*
 * Drives PreferencesController over JsonFilePreferencesStore in a temporary home, running each
 * setter's task to completion with awaitTask. It then checks the controller's record,
 * prefsChanged, saveFailed, the log level and the file. A setter changes the record and notifies
 * listeners first, then saves, then applies the log level. When the save throws, the change stays
 * in memory and the error reaches both the awaiting caller and saveFailed. Other tests cover two
 * controllers sharing one file, launch overrides written with the next save, and a corrupt file
 * replaced whole.
 */
#include "await_task.h"
#include "core/diagnostics/app_log.h"
#include "core/prefs/preferences_controller.h"
#include "core/prefs/preferences_store.h"
#include "file_contents.h"
#include "file_size_limit.h"
#include "preferences_printer.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <optional>
#include <QFileInfo>

namespace {
class PreferencesControllerTest : public testing::Test
{
protected:
    // Declared in this order so home exists before the log and the path are placed in it; the
    // store is built from both last.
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

    // One call per setter, so nine notifications are expected, the last one carrying the finished
    // record.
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
    // Nothing was on disk before the first setter, so a false here means listeners ran before that
    // save.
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
    // Off during notification and on afterwards: the new level is applied after the save, not when
    // the record changes.
    EXPECT_EQ(levelDuringNotify, LogLevel::off);
    EXPECT_EQ(log.level(), LogLevel::on);
}

TEST_F(PreferencesControllerTest, FailedSaveFailsTheSetterButKeepsTheChangeInMemory)
{
    QDir().mkpath(path); // prefs.json is a directory: the rename fails
    PreferencesController controller(AppPreferences(), store, log);
    int notified = 0;
    QObject::connect(&controller, &PreferencesController::prefsChanged, [&] { ++notified; });
    // The save's error comes out of the awaited task, yet mainOnTop stays set in memory and
    // listeners were notified once, before the save failed.
    EXPECT_THROW(awaitTask(controller.setMainOnTop(true)), std::runtime_error);
    EXPECT_TRUE(controller.prefs().mainOnTop);
    EXPECT_EQ(notified, 1);
}

// The places a user's settings really fail to save: a full disk and a
// settings folder that cannot be made (a file stands where it should be; this
// binds root as well as a normal user). The setter fails with the reason, the
// window hears of it, and what was stored before stays whole.
TEST_F(PreferencesControllerTest, AFailedSaveIsReportedAndKeepsTheStoredFile)
{
    struct Case {
        const char *name;
        QString path;
        const char *reason;
    };
    // The full-disk case saves into a folder that already holds a file; the other path sits under
    // blocked, which is made a plain file so its Tonoscope folder cannot be created.
    const Case cases[] = {
        {"full disk", home.file(QStringLiteral("full/prefs.json")), "File too large"},
        {"folder is a file", home.file(QStringLiteral("blocked/Tonoscope/prefs.json")), "Not a directory"},
    };
    QDir().mkpath(home.file(QStringLiteral("full")));
    QFile blocker(home.file(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AppPreferences stored = AppPreferences().copyWith({.language = QStringLiteral("de")});
    // Only the full-disk path gets a stored file, so that case can check the old bytes survive the
    // failed save.
    JsonFilePreferencesStore(cases[0].path, log).save(stored);
    const QByteArray storedBytes = fileBytes(cases[0].path);

    for (const Case &c : cases) {
        JsonFilePreferencesStore failing(c.path, log);
        PreferencesController controller(failing.load(), failing, log);
        QStringList reported;
        QObject::connect(&controller, &PreferencesController::saveFailed,
                         [&](const QString &error) { reported.append(error); });
        std::string error;
        try {
            // The full-disk case gets a FileSizeLimit of half the stored file's size; declared
            // inside the try, it goes out of scope before the checks below run.
            std::optional<FileSizeLimit> full;
            if (c.reason == std::string("File too large"))
                full.emplace(rlim_t(storedBytes.size()) / 2);
            awaitTask(controller.setMonitor(MonitorPrefs().copyWith({.showHex = true, .fontSize = 1.5})));
        } catch (const std::runtime_error &e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // saveFailed must fire once, with exactly the text the setter threw.
        EXPECT_EQ(reported, QStringList{QString::fromStdString(error)}) << c.name;
        EXPECT_TRUE(controller.prefs().monitor.showHex) << c.name << ": the change stays in memory";
        if (c.reason == std::string("File too large")) {
            // The old file keeps its bytes and no temporary file remains beside it.
            EXPECT_EQ(fileBytes(c.path), storedBytes) << c.name;
            EXPECT_EQ(QDir(home.file(QStringLiteral("full"))).entryList(QDir::Files), QStringList{"prefs.json"});
        } else {
            // With no folder, no file appears at all.
            EXPECT_FALSE(QFileInfo::exists(c.path)) << c.name;
        }
    }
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

    // All three changes must reach the file, so neither controller's save writes back its own
    // stale default for a field the other one changed.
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
    // The uiMode override makes the running record differ from the loaded one passed fourth, which
    // is how the controller can tell an override from a stored value.
    PreferencesController controller(overridden, store, log, loaded);
    EXPECT_FALSE(QFile::exists(path)) << "overrides are not written at start";
    awaitTask(controller.setMainOnTop(true));
    // A save caused by an unrelated setter still carries the override to disk.
    EXPECT_EQ(store.load().uiMode, UiMode::advanced);
}

TEST_F(PreferencesControllerTest, BrokenFileIsReplacedWholeByTheNextSave)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ broken");
    file.close();
    // The corrupt text loads as defaults, so the next save writes defaults plus the one change.
    PreferencesController controller(store.load(), store, log);
    awaitTask(controller.setLanguage(QStringLiteral("ko")));
    EXPECT_EQ(store.load(), AppPreferences().copyWith({.language = QStringLiteral("ko")}));
}
