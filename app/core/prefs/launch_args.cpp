/*
 * Turns command-line arguments into preference overrides and a window choice, and reads the
 * screenshot environment variables. applyLaunchArgs looks up each prefix with firstValue, converts
 * its text and passes every override to one copyWith, so an argument that is absent or does not
 * parse leaves its Changes member empty and the stored field unchanged.
 */
#include "core/prefs/launch_args.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The rest of the first element that starts with `prefix`.
std::optional<QString> firstValue(const QStringList &args, QLatin1StringView prefix)
{
    // Arguments are scanned in order and the first hit wins: with "--lang=de" before "--lang=fr"
    // the result is "de"; a bare "--lang=" gives an empty text.
    for (const QString &arg : args) {
        if (arg.startsWith(prefix, Qt::CaseSensitive))
            return arg.mid(prefix.size());
    }
    return std::nullopt;
}

template <typename Enum>
std::optional<Enum> enumValue(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return enumFromName<Enum>(text->toStdString());
}
} // namespace

AppPreferences applyLaunchArgs(const AppPreferences &prefs, const QStringList &args)
{
    AppPreferences::Changes changes;
    if (const auto panel = firstValue(args, QLatin1StringView("--panel="))) {
        bool ok = false;
        const int value = panel->toInt(&ok);
        // "--panel=abc" or a bare "--panel=" fails toInt, so selectedPanel keeps the stored value.
        if (ok)
            changes.selectedPanel = value;
    }
    changes.uiMode = enumValue<UiMode>(firstValue(args, QLatin1StringView("--ui-mode=")));
    changes.themeMode = enumValue<ThemeModePref>(firstValue(args, QLatin1StringView("--theme=")));
    changes.language = firstValue(args, QLatin1StringView("--lang="));
    return prefs.copyWith(changes);
}

bool isKeyboardWindow(const QStringList &args)
{
    // The whole element must match exactly; "--window=keyboard2" or another casing does not count.
    return args.contains(launch::keyboardWindowArg);
}

std::optional<QString> screenshotDirectory()
{
    const char *value = std::getenv("TONOSCOPE_SCREENSHOT_DIR");
    if (value == nullptr)
        return std::nullopt;
    // A value of only spaces counts as unset.
    const QString trimmed = QString::fromLocal8Bit(value).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

int screenshotSettleMs()
{
    constexpr int defaultSettleMs = 1500;
    const char *value = std::getenv("TONOSCOPE_SCREENSHOT_SETTLE_MS");
    if (value == nullptr)
        return defaultSettleMs;
    bool ok = false;
    const int parsed = QString::fromLocal8Bit(value).toInt(&ok);
    // A timer refuses a negative interval and would never fire; a negative wait is none.
    return ok ? std::max(0, parsed) : defaultSettleMs;
}

QString formatArgList(const QStringList &args)
{
    return QLatin1Char('[') + args.join(QStringLiteral(", ")) + QLatin1Char(']');
}
