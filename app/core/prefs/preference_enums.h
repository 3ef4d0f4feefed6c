#pragma once
// The enumerations stored in prefs.json, by their value names (enum_names.h).
// The log level is the log's own (log_level.h).
#include "core/diagnostics/enum_names.h"
#include "core/diagnostics/log_level.h"

enum class ThemeModePref { system, light, dark };
enum class UiMode { simple, advanced };

template <>
struct EnumNames<ThemeModePref> {
    static constexpr std::string_view type = "ThemeModePref";
    static constexpr std::array<std::string_view, 3> values{"system", "light", "dark"};
};

template <>
struct EnumNames<UiMode> {
    static constexpr std::string_view type = "UiMode";
    static constexpr std::array<std::string_view, 2> values{"simple", "advanced"};
};
