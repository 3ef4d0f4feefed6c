#include "url_launcher.h"

#include "core/diagnostics/app_log.h"
#include "core/midi/engine_errors.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
// A mail address carries its whole message in the query (a support report
// holds the log's last lines): the log and error texts name only the
// recipient, so a report never copies earlier reports into the log, nor
// into the status line a failure shows.
QString shown(const QString &url)
{
    if (!url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return url;
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    return query < 0 ? url : url.left(query);
}
} // namespace

RealUrlLauncher::RealUrlLauncher(AppLog &log) : _log(log) {}

QCoro::Task<> RealUrlLauncher::openUrl(QString url)
{
    const QString tag = QStringLiteral("url");
    try {
        const QUrl parsed(url, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.scheme().isEmpty())
            throw StateError(QStringLiteral("not a URL: ") + shown(url));
        if (!QDesktopServices::openUrl(parsed))
            throw StateError(QStringLiteral("no handler for ") + shown(url));
    } catch (const std::exception &error) {
        _log.add(tag, QStringLiteral("openUrl ") + shown(url) + QStringLiteral(" FAILED: ") + QString::fromUtf8(error.what()));
        throw;
    }
    _log.add(tag, QStringLiteral("openUrl ") + shown(url));
    co_return;
}
