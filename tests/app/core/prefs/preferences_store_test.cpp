/*
 * Checks JsonFilePreferencesStore at its platform path: the location chosen from HOME and
 * XDG_CONFIG_HOME, defaults without a log line for a missing file, an exact JSON file and one log
 * line after a save, and std::runtime_error when a save cannot finish. For bad files, load returns
 * defaults, writes one log line and leaves the file untouched. The last test walks every member
 * through wrong JSON types and checks the logged message. The three enumerations instead fall back
 * alone to their default.
 */
#include "core/diagnostics/app_log.h"
#include "core/files/platform_paths.h"
#include "core/prefs/preferences_store.h"
#include "file_contents.h"
#include "preferences_printer.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {
// Makes the parent folders and truncates, so a short bad text fully replaces a longer earlier one.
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

    // Empty pieces are dropped, so a trailing newline is not counted as a line.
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
    // Without HOME or XDG_CONFIG_HOME the path is relative to the working directory.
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
    // Listing only files shows no temporary copy was left beside prefs.json.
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
    // was removed.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{});
}

TEST_F(PreferencesStoreTest, UncreatableDirectoryFailsTheSave)
{
    // A plain file where the Tonoscope folder belongs stops the folder from being made.
    writeText(home.file(".config/Tonoscope"), "a file, not a directory");
    EXPECT_THROW(store.save(AppPreferences()), std::runtime_error);
}

// Every member of a saved file given every JSON type it must not have. A
// wrong type fails the whole load with a message naming the member and both
// types, and the file is left as it was; the three enumerations alone take
// any value and fall back to their default, keeping the other members.
TEST_F(PreferencesStoreTest, EveryMemberWithEveryWrongTypeIsReportedAndTheFileKept)
{
    // Every member differs from its default, so both a whole-record fallback and a single
    // enumeration's fallback show up in the comparisons.
    const AppPreferences stored = AppPreferences().copyWith(
        {.themeMode = ThemeModePref::dark, .uiScale = 1.5, .uiMode = UiMode::advanced,
         .monitor = MonitorPrefs().copyWith({.colorCode = false, .showHex = true, .fontSize = 1.25}),
         .mainOnTop = true, .keyboardOnTop = true, .selectedPanel = 3, .keyboardOpen = true,
         .logLevel = LogLevel::extended, .language = QStringLiteral("ja"), .publishSource = true});
    const nlohmann::ordered_json good = stored.toJson();

    // As a member kind, enumeration marks the three members that accept any value; as a value
    // kind, it tags the array, which stands for any other type.
    enum class Kind { boolean, number, text, object, enumeration };
    const std::vector<std::pair<std::string, Kind>> members = {
        {"version", Kind::number},       {"themeMode", Kind::enumeration},  {"uiScale", Kind::number},
        {"uiMode", Kind::enumeration},   {"monitor", Kind::object},         {"mainOnTop", Kind::boolean},
        {"keyboardOnTop", Kind::boolean}, {"selectedPanel", Kind::number},  {"keyboardOpen", Kind::boolean},
        {"logLevel", Kind::enumeration}, {"language", Kind::text},          {"publishSource", Kind::boolean},
        {"monitor.colorCode", Kind::boolean}, {"monitor.showSeq", Kind::boolean}, {"monitor.showHex", Kind::boolean},
        {"monitor.fontSize", Kind::number},   {"monitor.compact", Kind::boolean}, {"monitor.showTime", Kind::boolean},
        {"monitor.middleC3", Kind::boolean},  {"monitor.programFromOne", Kind::boolean},
        {"monitor.showDelta", Kind::boolean},
    };
    // Six values: a text, an integer, a negative fraction, a boolean, an array and an object.
    const std::vector<std::pair<Kind, nlohmann::ordered_json>> values = {
        {Kind::text, "yes"}, {Kind::number, 7}, {Kind::number, -2.5}, {Kind::boolean, true},
        {Kind::enumeration, nlohmann::ordered_json::array({1, 2})},
        {Kind::object, nlohmann::ordered_json::object({{"a", 1}})},
    };
    // No entry for enumeration: those members never produce the message, so at() is never asked
    // for it.
    const std::map<Kind, std::string> expected = {{Kind::boolean, "a boolean"}, {Kind::number, "a number"},
                                                  {Kind::text, "a text"}, {Kind::object, "an object"}};
    // The array above stands for "any other type"; an array is wrong for every kind.
    auto fits = [](Kind member, Kind value, const nlohmann::ordered_json &json) {
        // A number member accepts both the integer and the fraction, and an array fits no member.
        return !json.is_array() && (member == value || (member == Kind::number && value == Kind::number));
    };

    int cases = 0; // each member meets at least four wrong types
    for (const auto &[key, kind] : members) {
        for (const auto &[valueKind, value] : values) {
            // Values a member's type accepts are skipped, except for enumerations, which take all
            // six. A number member meets four wrong values; boolean, text and object members meet
            // five each.
            if (kind != Kind::enumeration && fits(kind, valueKind, value))
                continue;
            nlohmann::ordered_json bad = good;
            const std::size_t dot = key.find('.');
            // For monitor.fontSize the key splits into the monitor object and fontSize; only the
            // inner name is written, and only it appears in the message.
            const std::string name = dot == std::string::npos ? key : key.substr(dot + 1);
            (dot == std::string::npos ? bad : bad["monitor"])[name] = value;
            // Indented by two like a saved file, so the byte comparison below shows the file was
            // not rewritten.
            const QByteArray text = QByteArray::fromStdString(bad.dump(2));
            QFile::remove(log.path());
            writeText(path, text);
            ++cases;
            const std::string label = key + " = " + value.dump();

            const AppPreferences loaded = store.load();
            EXPECT_EQ(fileBytes(path), text) << label << ": the file stays as it was";
            // An enumeration with a wrong value loads the stored record with just that field
            // reset, and logs nothing.
            if (kind == Kind::enumeration) {
                AppPreferences withDefault = stored;
                if (key == "themeMode") withDefault.themeMode = AppPreferences().themeMode;
                if (key == "uiMode") withDefault.uiMode = AppPreferences().uiMode;
                if (key == "logLevel") withDefault.logLevel = AppPreferences().logLevel;
                EXPECT_EQ(loaded, withDefault) << label;
                EXPECT_EQ(logLines().size(), 0) << label;
                continue;
            }
            // Any other wrong type discards the whole file in favour of defaults.
            EXPECT_EQ(loaded, AppPreferences()) << label;
            const QStringList lines = logLines();
            ASSERT_EQ(lines.size(), 1) << label;
            // For mainOnTop = "yes" the line must end with "mainOnTop" must be a boolean, not
            // string; the last word is the JSON value's type name.
            const std::string message = "[prefs] load FAILED (→ defaults): \"" + name + "\" must be " +
                                        expected.at(kind) + ", not " + value.type_name();
            EXPECT_TRUE(lines[0].endsWith(QString::fromStdString(message))) << label << "\n" << lines[0].toStdString();
        }
    }
    // The per-member counts above give each member at least four cases, so the total has that
    // floor.
    EXPECT_GE(cases, int(members.size()) * 4) << "each member meets at least four types it must not have";
}
