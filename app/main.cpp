#include "main.h"

#include "core/app_log.h"
#include "core/detached_task.h"
#include "core/platform_paths.h"
#include "core/preferences_store.h"
#include "features/promo/promo_images.h"
#include "l10n/app_language.h"
#include "l10n/host_strings.h"

#include <QTimer>

std::unique_ptr<UiEngine> startTonoscopeApp(const QStringList &args)
{
    auto engine = std::make_unique<UiEngine>(args);
    // Started on the next turn of the event loop, after the host has linked its
    // channel end and connected to rootWidgetReady.
    QTimer::singleShot(0, engine.get(), [raw = engine.get()] {
        runDetached(raw->main(), [raw](const QString &error) {
            raw->log().error(UiEngine::uncaughtErrorTag, error);
        });
    });
    return engine;
}

QString tonoscopeHostText(const QString &key)
{
    // The host has no preferences controller of its own: it reads the stored
    // choice once, as the host's menus are built once.
    static const QString language = [] {
        AppLog silent;
        silent.setLevel(LogLevel::off);
        JsonFilePreferencesStore store(platformPrefsPath(), silent);
        return appLanguage(store.load().language);
    }();
    return hostString(language, key);
}

QIcon tonoscopeAppIcon()
{
    return PromoImages::appIcon();
}
