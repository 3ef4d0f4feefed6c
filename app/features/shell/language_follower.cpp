#include "features/shell/language_follower.h"

#include "core/prefs/preferences_controller.h"
#include "l10n/app_localizations.h"

#include <memory>

void onLanguageChange(QWidget *widget, PreferencesController *preferences, std::function<void()> changed)
{
    if (!preferences)
        return;
    // The catalogue the widget's texts were made in.
    auto language = std::make_shared<QString>(l10n(widget).localeName());
    // Queued, so the window's language scope has changed before the texts are read.
    QObject::connect(
        preferences, &PreferencesController::prefsChanged, widget,
        [widget, language, changed = std::move(changed)] {
            const QString now = l10n(widget).localeName();
            if (now == *language)
                return;
            *language = now;
            changed();
        },
        Qt::QueuedConnection);
}

void followLanguage(QWidget *panel, PreferencesController *preferences, std::function<QWidget *()> screen,
                    std::function<void()> rebuild)
{
    onLanguageChange(panel, preferences, [screen = std::move(screen), rebuild = std::move(rebuild)] {
        // A screen not made yet will be made in the new language.
        QWidget *old = screen();
        if (!old)
            return;
        // Deleted later: a handler of the old screen may still be running.
        old->hide();
        old->deleteLater();
        rebuild();
    });
}
