#pragma once
// How much the application log records (Settings → Support).
#include "core/diagnostics/enum_names.h"

enum class LogLevel { off, on, extended };

template <>
struct EnumNames<LogLevel> {
    static constexpr std::string_view type = "LogLevel";
    static constexpr std::array<std::string_view, 3> values{"off", "on", "extended"};
};
