#include "url_launcher.h"

#include "core/app_log.h"
#include "core/engine_errors.h"

#include <QDesktopServices>
#include <QUrl>

RealUrlLauncher::RealUrlLauncher(AppLog &log) : _log(log) {}

QCoro::Task<> RealUrlLauncher::openUrl(QString url)
{
    const QString tag = QStringLiteral("url");
    try {
        const QUrl parsed(url, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.scheme().isEmpty())
            throw StateError(QStringLiteral("not a URL: ") + url);
        if (!QDesktopServices::openUrl(parsed))
            throw StateError(QStringLiteral("no handler for ") + url);
    } catch (const std::exception &error) {
        _log.add(tag, QStringLiteral("openUrl ") + url + QStringLiteral(" FAILED: ") + QString::fromUtf8(error.what()));
        throw;
    }
    _log.add(tag, QStringLiteral("openUrl ") + url);
    co_return;
}
