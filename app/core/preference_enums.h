#pragma once
// The enumerations stored in prefs.json. They are stored and parsed by their
// value names, which are also what the log prints after the type name
// ("UiMode.simple").
#include <array>
#include <optional>
#include <string_view>

enum class ThemeModePref { system, light, dark };
enum class UiMode { simple, advanced };
enum class LogLevel { off, on, extended };

template <typename Enum>
struct EnumNames;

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

template <>
struct EnumNames<LogLevel> {
    static constexpr std::string_view type = "LogLevel";
    static constexpr std::array<std::string_view, 3> values{"off", "on", "extended"};
};

template <typename Enum>
constexpr std::string_view enumName(Enum value)
{
    return EnumNames<Enum>::values[static_cast<std::size_t>(value)];
}

// Exact, case-sensitive match of a value name; none when nothing matches.
template <typename Enum>
constexpr std::optional<Enum> enumFromName(std::string_view name)
{
    const auto &values = EnumNames<Enum>::values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == name)
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}
