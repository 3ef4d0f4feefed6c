#pragma once
// Launch arguments and environment variables that shape a UI engine's start.
#include "core/prefs/preferences.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace launch {
inline const QString keyboardWindowArg = QStringLiteral("--window=keyboard");
inline const QString openSettingsArg = QStringLiteral("--open-settings");
inline const QString openKeyboardArg = QStringLiteral("--open-keyboard");
} // namespace launch

// The preferences with the overrides of "--panel=", "--ui-mode=", "--theme=" and
// "--lang=" applied through one copyWith. Only the first element with a prefix
// counts; matching is case-sensitive; values that do not parse are ignored.
AppPreferences applyLaunchArgs(const AppPreferences &prefs, const QStringList &args);

bool isKeyboardWindow(const QStringList &args);

// The UI engine's start-up flag, read once by the shell.
struct StartupFlags {
    bool openSettingsAtStart = false;
};

// TONOSCOPE_SCREENSHOT_DIR, trimmed; none when unset or blank.
std::optional<QString> screenshotDirectory();
// TONOSCOPE_SCREENSHOT_SETTLE_MS as an integer; 1500 when unset or not an
// integer, 0 when negative.
int screenshotSettleMs();

// "[--panel=2, --lang=de]": the list as the start-up log lines print it.
QString formatArgList(const QStringList &args);
