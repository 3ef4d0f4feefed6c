#pragma once
// Enumerations known by their value names: prefs.json stores and parses them
// by these names, and the log prints them after the type name ("UiMode.simple").
// Each enumeration specialises EnumNames beside its definition.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

template <typename Enum>
struct EnumNames;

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
