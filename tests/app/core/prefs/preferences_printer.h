#pragma once
// Readable gtest output for settings records: their prefs.json text.
#include "core/prefs/preferences.h"

#include <ostream>

inline void PrintTo(const AppPreferences &prefs, std::ostream *out)
{
    *out << prefs.toJsonString();
}

inline void PrintTo(const MonitorPrefs &prefs, std::ostream *out)
{
    *out << prefs.toJson().dump();
}
