#include "features/shell/language_follower.h"

#include "core/prefs/preferences_controller.h"
#include "l10n/app_localizations.h"

#include <memory>

void followLanguage(QWidget *panel, PreferencesController *preferences, std::function<QWidget *()> screen,
                    std::function<void()> rebuild)
{
    if (!preferences)
        return;
    // The catalogue the screen was made in.
    auto language = std::make_shared<QString>(l10n(panel).localeName());
    // Queued, so the window's language scope has changed before the texts are read.
    QObject::connect(
        preferences, &PreferencesController::prefsChanged, panel,
        [panel, language, screen = std::move(screen), rebuild = std::move(rebuild)] {
            const QString now = l10n(panel).localeName();
            if (now == *language)
                return;
            *language = now;
            // A screen not made yet will be made in the new language.
            QWidget *old = screen();
            if (!old)
                return;
            // Deleted later: a handler of the old screen may still be running.
            old->hide();
            old->deleteLater();
            rebuild();
        },
        Qt::QueuedConnection);
}
