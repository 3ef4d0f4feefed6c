/*
 * Converts preferences to and from prefs.json and builds their changed copies and hashes. Reading
 * goes from fromJsonString to fromJson to per-member helpers that give a fallback for a missing or
 * null member and throw PreferencesFormatError for a wrong JSON type; enumerations and route
 * entries degrade instead of throwing. Writing builds an ordered_json, so keys appear in a fixed
 * order, and always stamps currentVersion.
 */
#include "core/prefs/preferences.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <limits>

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

const json *member(const json &map, const char *key)
{
    // A JSON null counts as a missing key, so "fontSize": null reads as the default instead of
    // throwing.
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char *key, const char *expected, const json &value)
{
    // Gives messages such as "showSeq" must be a boolean, not string.
    throw PreferencesFormatError(std::string("\"") + key + "\" must be " + expected + ", not " + value.type_name());
}

bool readBool(const json &map, const char *key, bool fallback)
{
    const json *value = member(map, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_boolean())
        wrongType(key, "a boolean", *value);
    return value->get<bool>();
}

double readDouble(const json &map, const char *key, double fallback)
{
    const json *value = member(map, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_number())
        wrongType(key, "a number", *value);
    return value->get<double>();
}

// Numbers are truncated towards zero; values beyond int saturate.
int readTruncatedInt(const json &map, const char *key, int fallback)
{
    const json *value = member(map, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_number())
        wrongType(key, "a number", *value);
    // Integers skip double, so large values saturate exactly: 5000000000 reads as 2147483647,
    // -5000000000 as -2147483648.
    if (value->is_number_integer()) {
        if (value->is_number_unsigned())
            return static_cast<int>(std::min<std::uint64_t>(value->get<std::uint64_t>(), std::numeric_limits<int>::max()));
        return static_cast<int>(std::clamp<std::int64_t>(value->get<std::int64_t>(), std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    }
    // 2.9 reads as 2 and -2.9 as -2; infinities clamp to the int limits, and NaN, which clamp
    // cannot order, takes the fallback.
    const double truncated = std::trunc(value->get<double>());
    if (std::isnan(truncated))
        return fallback;
    return static_cast<int>(std::clamp(truncated, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

QString readText(const json &map, const char *key)
{
    const json *value = member(map, key);
    if (value == nullptr)
        return {};
    if (!value->is_string())
        wrongType(key, "a text", *value);
    return QString::fromStdString(value->get_ref<const std::string &>());
}

// Enumerations tolerate anything: a value that names no member reads as the default.
template <typename Enum>
Enum readEnum(const json &map, const char *key, Enum fallback)
{
    const json *value = member(map, key);
    // Non-strings such as 1 or true fall back too, unlike the other readers.
    if (value == nullptr || !value->is_string())
        return fallback;
    return enumFromName<Enum>(value->get_ref<const std::string &>()).value_or(fallback);
}

// Rail of version 1 had five entries; two of them no longer exist.
int translateVersion1Panel(int index)
{
    // Any index outside 0…4, negative included, also becomes 0; for example an old 3 becomes 2.
    switch (index) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 0;
    case 3: return 2;
    case 4: return 3;
    default: return 0;
    }
}

template <typename T>
void combine(std::size_t &seed, const T &value)
{
    seed = qHashMulti(seed, value);
}

} // namespace

MonitorPrefs MonitorPrefs::copyWith(const Changes &c) const
{
    MonitorPrefs next = *this;
    // A set member replaces the field even when equal; an empty one keeps it.
    next.colorCode = c.colorCode.value_or(colorCode);
    next.showSeq = c.showSeq.value_or(showSeq);
    next.showHex = c.showHex.value_or(showHex);
    next.fontSize = c.fontSize.value_or(fontSize);
    next.compact = c.compact.value_or(compact);
    next.showTime = c.showTime.value_or(showTime);
    next.middleC3 = c.middleC3.value_or(middleC3);
    next.programFromOne = c.programFromOne.value_or(programFromOne);
    next.showDelta = c.showDelta.value_or(showDelta);
    return next;
}

ordered_json MonitorPrefs::toJson() const
{
    // ordered_json keeps insertion order, so keys are written in exactly this order.
    ordered_json out = ordered_json::object();
    out["colorCode"] = colorCode;
    out["showSeq"] = showSeq;
    out["showHex"] = showHex;
    out["fontSize"] = fontSize;
    out["compact"] = compact;
    out["showTime"] = showTime;
    out["middleC3"] = middleC3;
    out["programFromOne"] = programFromOne;
    out["showDelta"] = showDelta;
    return out;
}

MonitorPrefs MonitorPrefs::fromJson(const json &map)
{
    if (!map.is_object())
        throw PreferencesFormatError(std::string("\"monitor\" must be an object, not ") + map.type_name());
    // Missing members take a default-constructed record's values, so the header's initializers are
    // the only defaults; unknown keys are never looked up and so are ignored.
    const MonitorPrefs defaults;
    MonitorPrefs prefs;
    prefs.colorCode = readBool(map, "colorCode", defaults.colorCode);
    prefs.showSeq = readBool(map, "showSeq", defaults.showSeq);
    prefs.showHex = readBool(map, "showHex", defaults.showHex);
    prefs.fontSize = readDouble(map, "fontSize", defaults.fontSize);
    prefs.compact = readBool(map, "compact", defaults.compact);
    prefs.showTime = readBool(map, "showTime", defaults.showTime);
    prefs.middleC3 = readBool(map, "middleC3", defaults.middleC3);
    prefs.programFromOne = readBool(map, "programFromOne", defaults.programFromOne);
    prefs.showDelta = readBool(map, "showDelta", defaults.showDelta);
    return prefs;
}

AppPreferences AppPreferences::copyWith(const Changes &c) const
{
    AppPreferences next = *this;
    next.themeMode = c.themeMode.value_or(themeMode);
    next.uiScale = c.uiScale.value_or(uiScale);
    next.uiMode = c.uiMode.value_or(uiMode);
    next.monitor = c.monitor.value_or(monitor);
    next.mainOnTop = c.mainOnTop.value_or(mainOnTop);
    next.keyboardOnTop = c.keyboardOnTop.value_or(keyboardOnTop);
    next.selectedPanel = c.selectedPanel.value_or(selectedPanel);
    next.keyboardOpen = c.keyboardOpen.value_or(keyboardOpen);
    next.logLevel = c.logLevel.value_or(logLevel);
    next.language = c.language.value_or(language);
    next.publishSource = c.publishSource.value_or(publishSource);
    next.routes = c.routes.value_or(routes);
    next.sysexGapMs = c.sysexGapMs.value_or(sysexGapMs);
    return next;
}

double AppPreferences::clampedScale() const
{
    // NaN fails every comparison, so it maps to 1.0; otherwise 3.0 gives 2.0 and 0.5 gives 0.8.
    if (std::isnan(uiScale))
        return 1.0;
    return std::clamp(uiScale, 0.8, 2.0);
}

ordered_json AppPreferences::toJson() const
{
    ordered_json out = ordered_json::object();
    // A file read as version 1 is saved as version 2 with its panel already translated, so the
    // next read does not translate it again.
    out["version"] = currentVersion;
    out["themeMode"] = std::string(enumName(themeMode));
    out["uiScale"] = uiScale;
    out["uiMode"] = std::string(enumName(uiMode));
    out["monitor"] = monitor.toJson();
    out["mainOnTop"] = mainOnTop;
    out["keyboardOnTop"] = keyboardOnTop;
    out["selectedPanel"] = selectedPanel;
    out["keyboardOpen"] = keyboardOpen;
    out["logLevel"] = std::string(enumName(logLevel));
    out["language"] = language.toStdString();
    out["publishSource"] = publishSource;
    ordered_json savedRoutes = ordered_json::array();
    for (const SavedRoute &route : routes)
        savedRoutes.push_back(route.toJson());
    out["routes"] = savedRoutes;
    out["sysexGapMs"] = sysexGapMs;
    return out;
}

AppPreferences AppPreferences::fromJson(const json &map, QStringList *skipped)
{
    if (!map.is_object())
        throw PreferencesFormatError(std::string("preferences must be a JSON object, not ") + map.type_name());
    AppPreferences prefs;
    // Read before selectedPanel, whose translation depends on it; a file without "version" counts
    // as version 1.
    const int version = readTruncatedInt(map, "version", 1);
    prefs.themeMode = readEnum(map, "themeMode", ThemeModePref::system);
    prefs.uiMode = readEnum(map, "uiMode", UiMode::simple);
    prefs.uiScale = readDouble(map, "uiScale", 1.0);
    const json *monitor = member(map, "monitor");
    // An absent or null "monitor" gives all defaults; a present one must be an object.
    prefs.monitor = monitor == nullptr ? MonitorPrefs() : MonitorPrefs::fromJson(*monitor);
    prefs.mainOnTop = readBool(map, "mainOnTop", false);
    prefs.keyboardOnTop = readBool(map, "keyboardOnTop", false);
    const int panel = readTruncatedInt(map, "selectedPanel", 0);
    // For example version 1 with selectedPanel 4 becomes 3; version 2 keeps 4.
    prefs.selectedPanel = version < 2 ? translateVersion1Panel(panel) : panel;
    prefs.keyboardOpen = readBool(map, "keyboardOpen", false);
    prefs.logLevel = readEnum(map, "logLevel", LogLevel::on);
    prefs.language = readText(map, "language");
    prefs.publishSource = readBool(map, "publishSource", false);
    // Routes are many small records written over many runs; one that no longer reads
    // costs that route, not the user's other settings.
    const auto skip = [skipped](const QString &why) {
        if (skipped)
            skipped->append(why);
    };
    // A "routes" that is not a list is reported and leaves routes empty instead of throwing.
    if (const json *routes = member(map, "routes"); routes && !routes->is_array()) {
        skip(QStringLiteral("\"routes\" must be a list, not %1").arg(QString::fromLatin1(routes->type_name())));
    } else if (routes) {
        for (const json &entry : *routes) {
            // Only PreferencesFormatError is caught per entry; any other exception leaves
            // fromJson.
            try {
                prefs.routes.append(SavedRoute::fromJson(entry));
            } catch (const PreferencesFormatError &e) {
                skip(QString::fromUtf8(e.what()));
            }
        }
    }
    // Out-of-range gaps are limited, not rejected: 5000 reads as 1000, -1 as 0, and 12.7 truncates
    // to 12.
    prefs.sysexGapMs = std::clamp(readTruncatedInt(map, "sysexGapMs", 20), 0, 1000);
    return prefs;
}

AppPreferences AppPreferences::fromJsonString(const std::string &text, QStringList *skipped)
{
    json parsed;
    try {
        parsed = json::parse(text);
    } catch (const json::exception &e) {
        // Not only parse_error: a number beyond double's range is an out_of_range error.
        throw PreferencesFormatError(std::string("invalid JSON: ") + e.what());
    }
    // Text such as "[1]" parses, but fromJson then throws because the top level must be an object.
    return fromJson(parsed, skipped);
}

std::string AppPreferences::toJsonString() const
{
    // With ensure_ascii off, non-ASCII text stays UTF-8, and the replace handler writes invalid
    // UTF-8 as U+FFFD instead of throwing.
    return toJson().dump(2, ' ', false, json::error_handler_t::replace);
}

std::size_t qHash(const MonitorPrefs &p, std::size_t seed)
{
    return qHashMulti(seed, p.colorCode, p.showSeq, p.showHex, p.fontSize, p.compact, p.showTime, p.middleC3,
                      p.programFromOne, p.showDelta);
}

std::size_t qHash(const AppPreferences &p, std::size_t seed)
{
    std::size_t hash = qHashMulti(seed, static_cast<int>(p.themeMode), p.uiScale, static_cast<int>(p.uiMode),
                                  p.mainOnTop, p.keyboardOnTop, p.selectedPanel, p.keyboardOpen);
    combine(hash, static_cast<int>(p.logLevel));
    combine(hash, p.language);
    combine(hash, p.publishSource);
    combine(hash, qHashRange(p.routes.begin(), p.routes.end()));
    combine(hash, p.sysexGapMs);
    // The monitor record is hashed last, seeded with the hash of every field before it.
    return qHash(p.monitor, hash);
}
