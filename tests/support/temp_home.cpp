/*
 * Saves HOME and both XDG variables, points HOME at the temporary directory and unsets the XDG
 * ones so their defaults follow HOME. On destruction each variable is put back as it was,
 * including unset.
 */
#include "temp_home.h"

#include <cstdlib>

namespace {
std::optional<QByteArray> takeEnv(const char *name)
{
    if (const char *value = std::getenv(name))
        return QByteArray(value);
    return std::nullopt;
}

void restoreEnv(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        setenv(name, value->constData(), 1);
    else
        unsetenv(name);
}
} // namespace

TempHome::TempHome()
    : _savedHome(takeEnv("HOME")), _savedConfig(takeEnv("XDG_CONFIG_HOME")), _savedState(takeEnv("XDG_STATE_HOME"))
{
    setenv("HOME", _dir.path().toUtf8().constData(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_STATE_HOME");
}

TempHome::~TempHome()
{
    restoreEnv("HOME", _savedHome);
    restoreEnv("XDG_CONFIG_HOME", _savedConfig);
    restoreEnv("XDG_STATE_HOME", _savedState);
}
