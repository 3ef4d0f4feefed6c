#pragma once
// core/prefs — preferences, prefs.json, their controller and the launch arguments.
//
// The user's settings as immutable values. A change always makes a new record
// through copyWith; an argument left empty keeps the field.
#include "core/diagnostics/traced_error.h"
#include "core/prefs/preference_enums.h"
#include "core/prefs/saved_route.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

// A stored value had the wrong JSON type; the whole read falls back to defaults.
class PreferencesFormatError : public std::runtime_error, public TracedError
{
public:
    using std::runtime_error::runtime_error;
};

struct MonitorPrefs {
    bool colorCode = true;
    bool showSeq = true;
    bool showHex = false;
    double fontSize = 1.0;
    bool compact = false;
    bool showTime = true;
    bool middleC3 = false;
    bool programFromOne = true;
    // The Δ column: time since the previous shown event.
    bool showDelta = false;

    struct Changes {
        std::optional<bool> colorCode, showSeq, showHex;
        std::optional<double> fontSize;
        std::optional<bool> compact, showTime, middleC3, programFromOne, showDelta;
    };
    MonitorPrefs copyWith(const Changes &changes) const;

    nlohmann::ordered_json toJson() const;
    // Throws PreferencesFormatError for a member of the wrong type.
    static MonitorPrefs fromJson(const nlohmann::json &map);

    bool operator==(const MonitorPrefs &) const = default;
};

struct AppPreferences {
    static constexpr int currentVersion = 2;

    ThemeModePref themeMode = ThemeModePref::system;
    double uiScale = 1.0;
    UiMode uiMode = UiMode::simple;
    MonitorPrefs monitor;
    bool mainOnTop = false;
    bool keyboardOnTop = false;
    int selectedPanel = 0;
    bool keyboardOpen = false;
    LogLevel logLevel = LogLevel::on;
    QString language;
    bool publishSource = false;
    QList<SavedRoute> routes; // in the order they were made
    int sysexGapMs = 20;      // the Sender's pause after each message of a .syx file

    struct Changes {
        std::optional<ThemeModePref> themeMode;
        std::optional<double> uiScale;
        std::optional<UiMode> uiMode;
        std::optional<MonitorPrefs> monitor;
        std::optional<bool> mainOnTop, keyboardOnTop;
        std::optional<int> selectedPanel;
        std::optional<bool> keyboardOpen;
        std::optional<LogLevel> logLevel;
        std::optional<QString> language;
        std::optional<bool> publishSource;
        std::optional<QList<SavedRoute>> routes;
        std::optional<int> sysexGapMs;
    };
    AppPreferences copyWith(const Changes &changes) const;

    // uiScale limited to 0.8 … 2.0; the stored value itself is never clamped.
    double clampedScale() const;

    nlohmann::ordered_json toJson() const;
    // Reading rules of prefs.json; throws PreferencesFormatError for a member
    // of the wrong type (only the enumerations tolerate any value). A broken
    // route entry is left out instead, its reason added to `skipped`.
    static AppPreferences fromJson(const nlohmann::json &map, QStringList *skipped = nullptr);
    // Decodes JSON text that must hold one object; throws PreferencesFormatError.
    static AppPreferences fromJsonString(const std::string &text, QStringList *skipped = nullptr);
    // The exact text of prefs.json: two-space indent, no line break at the end.
    std::string toJsonString() const;

    bool operator==(const AppPreferences &) const = default;
};

// Value hashes combining every field, for use in hashed containers.
std::size_t qHash(const MonitorPrefs &prefs, std::size_t seed = 0);
std::size_t qHash(const AppPreferences &prefs, std::size_t seed = 0);

