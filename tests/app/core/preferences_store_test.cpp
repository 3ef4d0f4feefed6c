/*
 * Checks JsonFilePreferencesStore at its platform path. The tests cover where the file lives under
 * HOME and XDG_CONFIG_HOME, and that a missing file loads as defaults without a log line. A save
 * must write exactly the record's JSON text and one log line. Malformed files fall back to
 * defaults while staying on disk, and failed saves throw std::runtime_error.
 */
#include "core/app_log.h"
#include "core/platform_paths.h"
#include "core/preferences_store.h"
#include "preferences_printer.h"
#include "file_contents.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {
// Creates the parent folders first and truncates, so a shorter bad text fully replaces a longer
// earlier one.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

class PreferencesStoreTest : public testing::Test
{
protected:
    TempHome home;
    AppLog log{home.file(QStringLiteral("logs"))};
    QString path = platformPrefsPath();
    JsonFilePreferencesStore store{path, log};

    void SetUp() override { QDir().mkpath(log.dirPath()); }

    // Empty pieces are dropped, so the newline after the last entry is not counted as a line.
    QStringList logLines() { return QString::fromUtf8(fileBytes(log.path())).split('\n', Qt::SkipEmptyParts); }
};
} // namespace

TEST_F(PreferencesStoreTest, PathFollowsXdgConfigHome)
{
    EXPECT_EQ(path, home.path() + "/.config/Tonoscope/prefs.json");
    qputenv("XDG_CONFIG_HOME", "/etc/xdg-test");
    EXPECT_EQ(platformPrefsPath(), "/etc/xdg-test/Tonoscope/prefs.json");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    // With neither variable set the path becomes relative to the working directory.
    EXPECT_EQ(platformPrefsPath(), "./Tonoscope/prefs.json");
}

TEST_F(PreferencesStoreTest, MissingFileGivesDefaultsSilently)
{
    EXPECT_EQ(store.load(), AppPreferences());
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(PreferencesStoreTest, SaveThenLoadRoundTripsAndWritesTheExactFile)
{
    const AppPreferences prefs = AppPreferences().copyWith(
        {.themeMode = ThemeModePref::dark, .uiScale = 1.5, .monitor = MonitorPrefs().copyWith({.fontSize = 1.2}),
         .selectedPanel = 3, .logLevel = LogLevel::extended, .language = QStringLiteral("zh"), .publishSource = true});
    store.save(prefs);
    EXPECT_EQ(store.load(), prefs);

    const QByteArray text = fileBytes(path);
    EXPECT_TRUE(text.startsWith("{\n  \"version\": 2,\n"));
    EXPECT_TRUE(text.endsWith('}'));
    EXPECT_EQ(QString::fromUtf8(text).toStdString(), prefs.toJsonString());
    // Listing only files in the folder shows that no temporary copy was left beside prefs.json.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"prefs.json"}) << "no temporary left";
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith("[prefs] saved → " + path));
}

TEST_F(PreferencesStoreTest, BadFilesFallBackToDefaultsWithOneLineAndStayOnDisk)
{
    // Each input must give defaults: a wrong member type, truncated text, a non-object top level,
    // a non-object monitor, arrays nested 100000 deep, 10 MiB of non-JSON bytes, and a string
    // holding bytes that are not valid UTF-8.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    QByteArray garbage(10 * 1024 * 1024, 'x');
    for (const QByteArray &bad : {QByteArray(R"({"version": 2, "mainOnTop": "yes"})"), QByteArray(R"({"version": 2, "the)"),
                                  QByteArray("42"), QByteArray(R"({"monitor": 7})"), deep, garbage,
                                  QByteArray("{\"language\": \"\xff\xfe\"}")}) {
        // Removing the log first lets each case count only its own line.
        QFile::remove(log.path());
        writeText(path, bad);
        EXPECT_EQ(store.load(), AppPreferences()) << bad.left(40).toStdString();
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains("[prefs] load FAILED (→ defaults): ")) << lines[0].toStdString();
        EXPECT_EQ(fileBytes(path), bad) << "the bad file stays until the next save";
    }
}

TEST_F(PreferencesStoreTest, FailedRenameRemovesTheTemporaryAndReportsTheError)
{
    // A directory where prefs.json should be: rename cannot replace it.
    QDir().mkpath(path);
    try {
        store.save(AppPreferences());
        FAIL() << "save into a directory must fail";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("prefs.json"), std::string::npos) << e.what();
    }
    // QDir::Files leaves out the prefs.json directory itself, so an empty list means the temporary
    // file was removed after the failed rename.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{});
}

TEST_F(PreferencesStoreTest, UncreatableDirectoryFailsTheSave)
{
    // A plain file where the Tonoscope folder should be means the folder cannot be created.
    writeText(home.file(".config/Tonoscope"), "a file, not a directory");
    EXPECT_THROW(store.save(AppPreferences()), std::runtime_error);
}
