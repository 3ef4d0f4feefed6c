/*
 * Builds the log directory and the preferences path from environment variables. On Linux an
 * absolute XDG variable comes first, then $HOME, then a fallback. A macOS build looks only at
 * $HOME. Both functions read the environment on every call and keep nothing between calls.
 */
#include "core/files/platform_paths.h"

#include <QDir>

#include <cstdlib>

namespace {
// Per the XDG rules a relative value is invalid and must be ignored.
QString absoluteEnv(const char *name)
{
    // An unset variable and one whose first byte is not '/' both give an empty string, and callers
    // treat that as absent. An empty value fails the same test, because its first byte is the
    // terminator.
    const char *value = std::getenv(name);
    if (value == nullptr || value[0] != '/')
        return {};
    return QFile::decodeName(value);
}

QString home()
{
    const char *value = std::getenv("HOME");
    return value == nullptr ? QString() : QFile::decodeName(value);
}
} // namespace

QString platformLogDirectory()
{
#ifdef Q_OS_MACOS
    const QString base = home();
    return base.isNull() ? QDir::tempPath() : base + QStringLiteral("/Library/Logs/Tonoscope");
#else
    if (const QString state = absoluteEnv("XDG_STATE_HOME"); !state.isEmpty())
        return state + QStringLiteral("/Tonoscope");
    const QString base = home();
    return base.isNull() ? QDir::tempPath() : base + QStringLiteral("/.local/state/Tonoscope");
#endif
}

QString platformPrefsPath()
{
#ifdef Q_OS_MACOS
    const QString base = home();
    return (base.isNull() ? QStringLiteral(".") : base) + QStringLiteral("/Library/Application Support/Tonoscope/prefs.json");
#else
    if (const QString config = absoluteEnv("XDG_CONFIG_HOME"); !config.isEmpty())
        return config + QStringLiteral("/Tonoscope/prefs.json");
    const QString base = home();
    return base.isNull() ? QStringLiteral("./Tonoscope/prefs.json") : base + QStringLiteral("/.config/Tonoscope/prefs.json");
#endif
}
