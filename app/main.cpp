#include "main.h"

#include "core/diagnostics/app_links.h"
#include "core/diagnostics/app_log.h"
#include "core/diagnostics/detached_task.h"
#include "features/promo/promo_images.h"
#include "core/prefs/launch_args.h"
#include "l10n/host_strings.h"

#include <QTimer>

std::unique_ptr<UiEngine> startTonoscopeApp(const QStringList &args)
{
    auto engine = std::make_unique<UiEngine>(args);
    // Started on the next turn of the event loop, after the host has linked its
    // channel end and connected to rootWidgetReady.
    QTimer::singleShot(0, engine.get(), [raw = engine.get()] {
        // The log, not the engine: start-up may fail after the window closed.
        runDetached(raw->main(), [log = raw->sharedLog()](const QString &error) { logUncaughtError(*log, error); });
    });
    return engine;
}

QString tonoscopeHostText(const UiEngine &engine, const QString &key)
{
    return hostString(engine.language(), key);
}

QIcon tonoscopeAppIcon()
{
    return PromoImages::appIcon();
}

const QString tonoscopeKeyboardWindowArg = launch::keyboardWindowArg;

QList<TonoscopeHelpLink> tonoscopeHelpLinks()
{
    return {{"menu.help.website", appLinks::website},
            {"menu.help.privacy", appLinks::privacy},
            {nullptr, QString()},
            {"menu.help.chordnest.appstore", appLinks::chordnestAppStore},
            {"menu.help.chordnest.website", appLinks::chordnestWebsite}};
}
